#!/usr/bin/env python3
"""Writes tests/e2e/full_game.pds: the whole game from a fresh store, through the menu, with real
inputs only. Each level's part is that level's recorded solution (tests/e2e/play_level_NN.pds,
level 1 from level1_pointer.pds) without its `pref set` and `load` lines; between levels the
script waits for the natural level change (`wait load`). Run it after changing a solution:

    python3 tools/full_game_script.py
"""
import os

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
out=["# The whole game from a fresh store, through the menu, with real inputs only: Play is pressed",
     "# through the hit test and every level's recorded solution follows the one before it, each",
     "# starting when its level has loaded. Ends on the final screen.",
     "# Written by tools/full_game_script.py from the levels' own solutions: change those, then rerun it.",
     "frames 2",
     "expect scene 0",
     "click Play",
     "frames 2"]
def body(path, n):
    lines=open(path).read().splitlines()
    res=[]
    for l in lines:
        if l.startswith("pref set levels") or l.strip()=="load 1" or l.startswith("call LoadLevel"): continue
        res.append(l)
    # The header comment goes, and level 1's first wait (the menu's part is the game's own).
    while res and (res[0].startswith("#") or res[0].strip()==""): res.pop(0)
    if n==1 and res[0]=="frames 2": res.pop(0)
    last=max([i for i,l in enumerate(res) if l.startswith("expect pref levels")] or [len(res)-1])
    if n<30: res=res[:last+1]
    # The wait for the next level is the full game's own.
    if n<30 and any('"skipcall"' in l for l in res):
        at=[i for i,l in enumerate(res) if '"skipcall"' in l][0]
        res=res[:at+1]+[l for l in res[at+1:] if not (l.startswith("seconds") or l.startswith("expect level"))]
    return res
for n in range(1,31):
    path="tests/e2e/level1_pointer.pds" if n==1 else "tests/e2e/play_level_%02d.pds"%n
    out.append("# ---- level %d" % n)
    b=body(path,n)
    if n>1:
        # Each solution starts as its own script does: 29 frames after its level loaded.
        w=b[0].split()
        assert w[0]=="frames", (n, b[0])
        b[0]="frames %d" % (int(w[1])-1)
    out+=b
    held=set()
    for l in b:
        w=l.split()
        if w and w[0]=="press": held.add(w[1])
        if w and w[0]=="release": held.discard(w[1])
    for t in sorted(held): out.append("release %s" % t)
    if n<30:
        out.append("hold none")
        out.append("expect level %d" % (n+1))
        out.append("wait load")
open("tests/e2e/full_game.pds","w").write("\n".join(out)+"\n")
