#!/usr/bin/env python3
"""A replay that runs away, crashes or tries to write outside its scratch folder costs that one
job: it is refused with its reason and the board goes on verifying the next. The replaying
program is swapped for a script that misbehaves as the session's seed line asks (and hands the
others to the real paperdoor-verify).

    confine_test.py BOARD PAPERDOOR ASSETS E2E_DIR WORKDIR
"""
import os
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_support as bs  # noqa: E402
import player_sessions  # noqa: E402

SCRIPT = """#!/bin/sh
# $1: --build or the recording; $2: the assets
if [ "$1" = --build ]; then exec {verify} "$@"; fi
case "$(sed -n 's/^seed //p' "$1")" in
  1) while :; do :; done ;;                       # runs away
  2) kill -SEGV $$ ;;                             # crashes
  3) truncate -s 0 {outside}/keep; rm -f {outside}/keep           # empties and removes a file,
     echo forged >{outside}/written; echo x >"$1" ;;              # writes outside, over its input
  4) sleep 1000 ;;                                # waits instead of working
esac
exec {verify} "$@"
"""


def main():
    board, paperdoor, assets, e2e, work = sys.argv[1:6]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    recs = os.path.join(work, "sessions")
    player_sessions.record(paperdoor, assets, player_sessions.level_script(e2e, 5), recs, "level_05", 5)
    with open(os.path.join(recs, "level_05.rec")) as f:
        good = f.read()
    outside = os.path.join(work, "outside")
    os.makedirs(outside)
    with open(os.path.join(outside, "keep"), "w") as f:
        f.write("kept\n")
    fake = os.path.join(work, "fake-verify")
    with open(fake, "w") as f:
        f.write(SCRIPT.format(verify=os.path.join(os.path.dirname(os.path.abspath(board)), "paperdoor-verify"),
                             outside=outside))
    os.chmod(fake, os.stat(fake).st_mode | stat.S_IXUSR)
    b = bs.Board(board, assets, os.path.join(work, "board.db"), work,
                 ["--verify-program", fake, "--cpu-seconds", "1"])
    check = bs.Checker()
    try:
        p = b.register()
        auth = {"Authorization": "Bearer " + p["player"] + "." + p["secret"]}
        # (what, seed, state, reason)
        table = [
            # Stopped by its CPU limit, or by the clock first on a machine too busy to give it
            # the CPU: either way refused and over.
            ("a runaway replay", 1, "refused", ("cpu-limit", "time-limit")),
            ("a crashing replay", 2, "refused", "crashed"),
            ("a replay writing outside its folder", 3, None, None),
            ("a replay that sleeps", 4, "refused", "time-limit"),
            ("the next session", 12345, "verified", None),
        ]
        ids = [(what, b.upload(auth, good.replace("seed 12345\n", f"seed {seed}\n")), state, reason)
               for what, seed, state, reason in table]
        b.wait_verified([i for _, i, _, _ in ids], timeout=120)
        for what, sid, state, reason in ids:
            s = b.get(f"/v1/sessions/{sid}")[1]
            if isinstance(reason, tuple):
                check.eq(what, (s["state"], s.get("reason") in reason), (state, True))
            elif state:
                check.eq(what, (s["state"], s.get("reason")), (state, reason))
        if "Landlock" in b.banner and "no Landlock" not in b.banner:
            check.eq("nothing written outside the scratch folder", os.listdir(outside), ["keep"])
            with open(os.path.join(outside, "keep")) as f:
                check.eq("a file outside neither emptied nor removed", f.read(), "kept\n")
        else:  # the file-size limit still stops the bytes
            print("this kernel has no Landlock: only the file-size limit is checked")
            check.eq("nothing written outside the scratch folder",
                     [os.path.getsize(os.path.join(outside, f)) for f in os.listdir(outside) if f != "keep"],
                     [0] * len([f for f in os.listdir(outside) if f != "keep"]))
    finally:
        b.stop()
    check.done()


if __name__ == "__main__":
    main()
