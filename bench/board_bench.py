#!/usr/bin/env python3
"""The board's figures, in one run: board reads a second and their p99 latency (Debian's wrk),
uploads accepted a second, verifications a second a core (recorded game time / CPU time), and a
rank query on a board of 10^6 entries. The service runs on two cores (taskset), wrk on others.

    bench/board_bench.py BUILD_DIR [WORKDIR]    (wrk: PAPERDOOR_BENCH_TOOLS=1 scripts/setup.sh)
"""
import json
import os
import random
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "board"))
import board_support as bs  # noqa: E402
import player_sessions  # noqa: E402

SERVER_CORES, CLIENT_CORES = "0,1", "2-5"


def wrk(url, seconds=10, script=None, connections=32):
    args = ["taskset", "-c", CLIENT_CORES, "wrk", "-t4", f"-c{connections}", f"-d{seconds}s", "--latency"]
    if script:
        args += ["-s", script]
    out = subprocess.run(args + [url], check=True, capture_output=True, text=True).stdout
    rate = float([l for l in out.splitlines() if l.startswith("Requests/sec")][0].split()[1])
    p99 = [l for l in out.splitlines() if l.strip().startswith("99%")][0].split()[1]
    p50 = [l for l in out.splitlines() if l.strip().startswith("50%")][0].split()[1]
    non2xx = [l for l in out.splitlines() if "Non-2xx" in l]
    return rate, p50, p99, non2xx


def start(build, db, work, extra=()):
    b = bs.Board.__new__(bs.Board)
    b.program = os.path.join(build, "server", "paperdoor-board")
    b.assets, b.db, b.work = os.path.join(build, "assets"), db, work
    b.extra = ["--read-rate", "0", "--upload-burst", "1000000000", "--upload-rate", "1000000000"] + list(extra)
    real = b.program
    b.program = "taskset"
    b.extra = b.extra
    # taskset -c 0,1 paperdoor-board ...
    import subprocess as sp
    scratch = os.path.join(work, "scratch")
    os.makedirs(scratch, exist_ok=True)
    b.log = open(os.path.join(work, "board.log"), "a")
    b.proc = sp.Popen(["taskset", "-c", SERVER_CORES, real, "--db", db, "--listen", "127.0.0.1:0",
                       "--assets", b.assets, "--scratch", scratch] + b.extra,
                      stdout=sp.PIPE, stderr=b.log, text=True)
    import re
    for line in b.proc.stdout:
        m = re.search(r"listening on (http://[0-9.:]+)/v1/", line)
        if m:
            b.base = m.group(1)
            return b
    raise RuntimeError("no board")


def fill(db_path, n, board="level/5"):
    """n players with a time each on `board`, straight into the database."""
    c = sqlite3.connect(db_path)
    c.execute("PRAGMA journal_mode=WAL")
    rng = random.Random(1)
    now = int(time.time())
    players = [(f"{i:016x}", "0" * 64, f"Player {i}", now) for i in range(n)]
    c.executemany("INSERT INTO players (id, secret, name, created) VALUES (?, ?, ?, ?)", players)
    c.executemany("INSERT INTO entries (board, player, score, at, detail) VALUES (?, ?, ?, ?, ?)",
                  ((board, p[0], rng.randint(30, 3000), now - rng.randint(0, 10 ** 6), '{"session": 1}') for p in players))
    c.execute("INSERT INTO score_buckets (board, bucket, n) SELECT board, score / 16, COUNT(*) FROM entries "
              "WHERE board = ? GROUP BY board, score / 16", (board,))
    c.execute("INSERT INTO board_sizes (board, n) VALUES (?, ?) ON CONFLICT (board) DO UPDATE SET n = excluded.n",
              (board, n))
    c.commit()
    c.close()


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "board-bench")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    paperdoor, assets = os.path.join(build, "app", "paperdoor"), os.path.join(build, "assets")
    e2e = os.path.join(here, "..", "tests", "e2e")
    recs = os.path.join(work, "sessions")
    player_sessions.main_with(paperdoor, assets, e2e, recs)
    figures = {}

    # Verification: the game's replay of the full-game run, as the verifier runs it.
    verify = os.path.join(build, "server", "paperdoor-verify")
    full = os.path.join(recs, "full_game.rec")
    frames = int(open(full).read().rsplit("\nend ", 1)[1].split()[0])
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    runs = 10
    for _ in range(runs):
        subprocess.run(["taskset", "-c", "0", verify, full, assets], check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) / runs
    figures["verify_full_game_cpu_s"] = round(cpu, 3)
    figures["verify_times_real_time"] = round(frames / 60 / cpu)
    figures["verifications_per_s_per_core_full_game"] = round(1 / cpu, 2)

    # Uploads accepted a second (API only: the verifiers would take the same cores).
    db = os.path.join(work, "board.db")
    b = start(build, db, work, ["--verifiers", "0"])
    p = b.register()
    body = open(os.path.join(recs, "level_05.rec")).read()
    lua = os.path.join(work, "upload.lua")
    with open(lua, "w") as f:
        f.write('wrk.method = "POST"\nwrk.body = %s\nwrk.headers["Content-Type"] = "text/plain"\n'
                'wrk.headers["Authorization"] = "Bearer %s.%s"\n' % (json.dumps(body), p["player"], p["secret"]))
    rate, p50, p99, bad = wrk(b.base + "/v1/sessions", 10, lua, connections=16)
    figures["uploads_per_s"] = round(rate)
    figures["upload_p50"], figures["upload_p99"] = p50, p99
    if bad:
        figures["upload_errors"] = bad
    b.stop()

    # Board reads and the rank query, on a board of 10^6 entries.
    db2 = os.path.join(work, "million.db")
    b = start(build, db2, work, ["--verifiers", "0"])
    b.stop()
    t = time.time()
    fill(db2, 10 ** 6)
    figures["fill_10e6_s"] = round(time.time() - t, 1)
    figures["db_bytes_10e6_entries"] = os.path.getsize(db2) + (os.path.getsize(db2 + "-wal") if os.path.exists(db2 + "-wal") else 0)
    b = start(build, db2, work, ["--verifiers", "0"])
    mid, last = f"{500000:016x}", f"{999999:016x}"
    for who, name in ((mid, "rank_query_ms_median_player"), (None, "top10_ms")):
        lat = []
        for _ in range(50):
            t = time.perf_counter()
            urllib.request.urlopen(b.base + "/v1/boards/level/5" + (f"?player={who}" if who else "")).read()
            lat.append((time.perf_counter() - t) * 1000)
        figures[name] = round(statistics.median(lat), 2)
    # The worst rank: the slowest entry on the board.
    worst = sqlite3.connect(db2).execute(
        "SELECT player FROM entries WHERE board='level/5' ORDER BY score DESC, at DESC LIMIT 1").fetchone()[0]
    lat = []
    for _ in range(20):
        t = time.perf_counter()
        urllib.request.urlopen(b.base + f"/v1/boards/level/5?player={worst}").read()
        lat.append((time.perf_counter() - t) * 1000)
    figures["rank_query_ms_last_player"] = round(statistics.median(lat), 2)
    rate, p50, p99, bad = wrk(b.base + "/v1/boards/level/5", 10)
    figures["board_reads_per_s_top10"], figures["board_read_p50"], figures["board_read_p99"] = round(rate), p50, p99
    rate, p50, p99, bad = wrk(b.base + f"/v1/boards/level/5?player={mid}", 10)
    figures["board_reads_per_s_with_rank_median"], figures["rank_read_p50"], figures["rank_read_p99"] = round(rate), p50, p99
    b.stop()

    # A board of a day's size: 10^4 entries, the ordinary read with a rank.
    db3 = os.path.join(work, "small.db")
    b = start(build, db3, work, ["--verifiers", "0"])
    b.stop()
    fill(db3, 10 ** 4)
    b = start(build, db3, work, ["--verifiers", "0"])
    rate, p50, p99, bad = wrk(b.base + f"/v1/boards/level/5?player={5000:016x}", 10)
    figures["board_reads_per_s_10e4_with_rank"], figures["small_read_p50"], figures["small_read_p99"] = round(rate), p50, p99
    rate, p50, p99, bad = wrk(b.base + f"/v1/boards/level/5?player={5000:016x}", 10, connections=8)
    figures["board_reads_per_s_10e4_with_rank_c8"], figures["small_read_p50_c8"], figures["small_read_p99_c8"] = round(rate), p50, p99
    b.stop()
    print(json.dumps(figures, indent=1))


if __name__ == "__main__":
    main()
