#!/usr/bin/env python3
"""The board killed with SIGKILL while uploads come in, again and again: no upload it answered 202
is lost, and every queued session is verified once it runs again.

    kill_test.py BOARD PAPERDOOR ASSETS E2E_DIR WORKDIR [--postgres] [--rounds N]
"""
import os
import random
import shutil
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_support as bs  # noqa: E402
import player_sessions  # noqa: E402


def main():
    board, paperdoor, assets, e2e, work = sys.argv[1:6]
    postgres = "--postgres" in sys.argv[6:]
    rounds = int(sys.argv[sys.argv.index("--rounds") + 1]) if "--rounds" in sys.argv else 6
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    recs = os.path.join(work, "sessions")
    player_sessions.record(paperdoor, assets, player_sessions.level_script(e2e, 5), recs, "level_05", 5)
    with open(os.path.join(recs, "level_05.rec")) as f:
        recording = f.read()
    cluster = bs.Postgres(work) if postgres else None
    db = cluster.url if cluster else os.path.join(work, "board.db")
    extra = ["--upload-burst", "100000", "--upload-rate", "100000", "--read-rate", "0"]
    rng = random.Random(25)
    accepted = []
    try:
        b = bs.Board(board, assets, db, work, extra)
        players = [b.register() for _ in range(3)]
        for r in range(rounds):
            stop = threading.Event()

            def upload(player):
                auth = {"Authorization": "Bearer " + player["player"] + "." + player["secret"]}
                while not stop.is_set():
                    try:
                        s = b.call("POST", "/v1/sessions", recording, auth)
                    except Exception:  # the connection cut by the kill
                        continue
                    if s[0] == 202:
                        accepted.append(s[1]["session"])
                    time.sleep(0.05)  # a steady stream, not a flood: each is replayed after

            threads = [threading.Thread(target=upload, args=(p,)) for p in players]
            for t in threads:
                t.start()
            time.sleep(rng.uniform(0.2, 0.6))
            b.proc.kill()  # SIGKILL: no chance to finish anything
            b.proc.wait()
            stop.set()
            for t in threads:
                t.join()
            b.stop()
            b = bs.Board(board, assets, db, work, extra)
        b.wait_verified(accepted, timeout=600)
        check = bs.Checker()
        states = {}
        for sid in accepted:
            s = b.get(f"/v1/sessions/{sid}")
            states[s[1].get("state", "lost")] = states.get(s[1].get("state", "lost"), 0) + 1
        check.eq(f"{len(accepted)} accepted uploads over {rounds} kills, all verified", states,
                 {"verified": len(accepted)})
        check.eq("uploads were accepted between the kills", len(accepted) > rounds, True)
        b.stop()
        check.done()
    finally:
        if cluster:
            cluster.stop()


if __name__ == "__main__":
    main()
