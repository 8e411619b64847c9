#!/usr/bin/env python3
"""Records the level solutions and the full-game run as a player's sessions would be recorded.

The level solutions (tests/e2e/play_level_NN.pds) start their level with script lines (`pref set
levels N`, `load 1`), which a player's session never holds. Here each one is played as a player
would play it: the store holds `levels N` when the game starts (so the recording's start state is
its `pref` header lines), Play is clicked on the menu, and the level's solution follows once the
level has loaded, as the full-game script chains it (tests/e2e/full_game.pds, each level from its
load on, where `wait load` puts it on the beat the solution was written for). The recordings hold
inputs only.

    player_sessions.py PAPERDOOR ASSETS E2E_DIR OUT_DIR   writes OUT_DIR/level_NN.rec, full_game.rec
"""
import os
import re
import subprocess
import sys


def record(paperdoor, assets, script_text, out_dir, name, level=None):
    os.makedirs(out_dir, exist_ok=True)
    script = os.path.join(out_dir, name + ".pds")
    prefs = os.path.join(out_dir, name + ".prefs")
    rec = os.path.join(out_dir, name + ".rec")
    for path in (prefs, rec):
        if os.path.exists(path):
            os.remove(path)
    if level is not None:
        setup = os.path.join(out_dir, name + ".setup.pds")
        with open(setup, "w") as f:
            f.write(f"pref set levels {level}\n")
        subprocess.run([paperdoor, "--headless", "--assets", assets, "--prefs", prefs, "--script", setup],
                       check=True, stdout=subprocess.DEVNULL)
    with open(script, "w") as f:
        f.write(script_text)
    args = [paperdoor, "--headless", "--assets", assets, "--script", script, "--record", rec]
    if level is not None:
        args[1:1] = ["--prefs", prefs]
    run = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"{name}: the solution did not play as a player session: {run.stderr[-2000:]}")
    with open(rec) as f:
        if " script " in f.read():
            sys.exit(f"{name}: the recording holds script lines")
    return rec


def main():
    main_with(*sys.argv[1:5])


def segments(e2e):
    """Each level's part of the full-game script, by level."""
    with open(os.path.join(e2e, "full_game.pds")) as f:
        full = f.read()
    parts = re.split(r"(?m)^# ---- level (\d+)\n", full)
    return {int(parts[i]): parts[i + 1] for i in range(1, len(parts), 2)}


def level_script(e2e, level):
    """Level LEVEL's solution as a player plays it: Play on the menu, then the solution."""
    return "frames 2\nclick Play\nwait load\n" + segments(e2e)[level]


def main_with(paperdoor, assets, e2e, out):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(e2e, "full_game.pds")) as f:
        full = f.read()
    # The full-game script chains the levels' own solutions, each from its level's load on.
    for level in range(2, 31):
        record(paperdoor, assets, level_script(e2e, level), out, f"level_{level:02d}", level)
    record(paperdoor, assets, full, out, "full_game")
    # The first two levels alone: a session that ends with level 3 started.
    record(paperdoor, assets, full[:full.index("# ---- level 3")], out, "levels_1_2")


if __name__ == "__main__":
    main()
