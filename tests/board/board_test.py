#!/usr/bin/env python3
"""The board as the game will use it: the API's paths and errors as a table of cases, the level
solutions and the full-game run verified as player sessions with their known frame counts, forged
uploads refused with their reasons, and a session from an unreached level counting only as times.

    board_test.py BOARD PAPERDOOR ASSETS E2E_DIR WORKDIR [--postgres]

With --postgres the same cases run on a PostgreSQL cluster the test makes in WORKDIR (initdb and
pg_ctl from Debian's postgresql-15, on a unix socket in WORKDIR, run as a user of its own when
the test runs as root), stopped at the end.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_support as bs  # noqa: E402
import player_sessions  # noqa: E402

# Frames of each level's clear as the run timer counts them: in a session of its own (from the
# level's load) and in the full-game run (from the clear before, the level change included).
ALONE = {2: 353, 3: 353, 4: 1055, 5: 37, 6: 569, 7: 353, 8: 353, 9: 281, 10: 639, 11: 385,
         12: 283, 13: 32, 14: 383, 15: 393, 16: 388, 17: 711, 18: 336, 19: 475, 20: 353,
         21: 379, 22: 283, 23: 459, 24: 568, 25: 483, 26: 329, 27: 494, 28: 671, 29: 1495}
CHAINED = {1: 346, 2: 445, 3: 444, 4: 1146, 5: 128, 6: 658, 7: 444, 8: 444, 9: 372, 10: 730,
           11: 478, 12: 372, 13: 121, 14: 477, 15: 484, 16: 481, 17: 803, 18: 429, 19: 567,
           20: 442, 21: 470, 22: 372, 23: 548, 24: 661, 25: 575, 26: 392, 27: 555, 28: 735,
           29: 1556}


PAPERDOOR_AND_ASSETS = []


def main():
    board, paperdoor, assets, e2e, work = sys.argv[1:6]
    PAPERDOOR_AND_ASSETS[:] = [paperdoor, assets]
    postgres = "--postgres" in sys.argv[6:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    recs = os.path.join(work, "sessions")
    player_sessions.main_with(paperdoor, assets, e2e, recs)
    cluster = bs.Postgres(work) if postgres else None
    db = cluster.url if cluster else os.path.join(work, "board.db")
    server = bs.Board(board, assets, db, work)
    try:
        run_cases(server, recs)
    finally:
        server.stop()
        if cluster:
            cluster.stop()
    print("board: every case held" + (" on PostgreSQL" if postgres else " on SQLite"))


def long_frames(text, work):
    """TEXT's inputs replayed with frames of 0.1 s: a recording the game would make on a device
    that slow (its state hashes and end line as the replay finds them)."""
    paperdoor, assets = PAPERDOOR_AND_ASSETS
    lines = [l for l in text.splitlines(keepends=True) if not l.startswith(("hash ", "end "))]
    end = int(text.rsplit("\nend ", 1)[1].split()[0])
    out, frames = [], {}
    for l in lines:
        f = l.split()[0]
        if f.isdigit():
            frames.setdefault(int(f), []).append(l)
        else:
            out.append(l)
    for f in range(end):
        out += frames.get(f, [])
        out.append(f"{f} dt 0x1.99999ap-4\n")
    body = "".join(out)
    path = os.path.join(work, "long_frames.rec")
    with open(path, "w") as fh:
        fh.write(body + f"end {end} 0000000000000000\n")
    got = subprocess.run([paperdoor, "--assets", assets, "--replay", path], capture_output=True, text=True)
    final = [l.split()[1] for l in got.stdout.splitlines() if l.startswith("hash ")][0]
    return body + f"end {end} {final}\n"


def read(path):
    with open(path) as f:
        return f.read()


def run_cases(b, recs):
    check = bs.Checker()
    build = b.get("/v1/build")
    check.eq("build", build[0], 200)
    rec = lambda name: read(os.path.join(recs, name + ".rec"))
    full = rec("full_game")
    check.eq("build digest is the recording's", "assets " + build[1]["assets"] in full, True)

    ann = b.register()
    bob = b.register()
    eve = b.register()
    auth = lambda p: {"Authorization": "Bearer " + p["player"] + "." + p["secret"]}
    wrong = {"Authorization": "Bearer " + ann["player"] + "." + "0" * 64}

    # (what, method, path, headers, body, status, error)
    table = [
        ("name without a secret", "PUT", "/v1/players/me/name", {}, {"name": "Ann"}, 401, "unauthorised"),
        ("name with a wrong secret", "PUT", "/v1/players/me/name", wrong, {"name": "Ann"}, 401, "unauthorised"),
        ("empty name", "PUT", "/v1/players/me/name", auth(ann), {"name": ""}, 400, "bad-name"),
        ("name of 21", "PUT", "/v1/players/me/name", auth(ann), {"name": "A" * 21}, 400, "bad-name"),
        ("name of spaces", "PUT", "/v1/players/me/name", auth(ann), {"name": "   "}, 400, "bad-name"),
        ("name not ASCII", "PUT", "/v1/players/me/name", auth(ann), {"name": "Ann\u00e9"}, 400, "bad-name"),
        ("name with a tab", "PUT", "/v1/players/me/name", auth(ann), {"name": "A\tb"}, 400, "bad-name"),
        ("name not text", "PUT", "/v1/players/me/name", auth(ann), {"name": 7}, 400, "bad-name"),
        ("body not JSON", "PUT", "/v1/players/me/name", auth(ann), b"nope", 400, "bad-request"),
        ("body too large", "PUT", "/v1/players/me/name", auth(ann), {"name": "x" * 2000}, 413, "too-large"),
        ("name of 20 with markup", "PUT", "/v1/players/me/name", auth(ann), {"name": "<b>Ann</b> & \"co\"!!"}, 200, None),
        ("same name for two", "PUT", "/v1/players/me/name", auth(bob), {"name": "<b>Ann</b> & \"co\"!!"}, 200, None),
        ("report level 0", "POST", "/v1/reports", auth(bob), {"level": 0}, 400, "bad-level"),
        ("report level 31", "POST", "/v1/reports", auth(bob), {"level": 31}, 400, "bad-level"),
        ("report a text", "POST", "/v1/reports", auth(bob), {"level": "12"}, 400, "bad-level"),
        ("report level 12", "POST", "/v1/reports", auth(bob), {"level": 12}, 200, None),
        ("report level 9 keeps 12", "POST", "/v1/reports", auth(bob), {"level": 9}, 200, None),
        ("unknown player", "GET", "/v1/players/0123456789abcdef", {}, None, 404, "not-found"),
        ("unknown session", "GET", "/v1/sessions/999999", {}, None, 404, "not-found"),
        ("no board of level 30", "GET", "/v1/boards/level/30", {}, None, 404, "not-found"),
        ("top too large", "GET", "/v1/boards/levels?top=1000", {}, None, 400, "bad-request"),
        ("upload without a secret", "POST", "/v1/sessions", {}, full, 401, "unauthorised"),
    ]
    for what, method, path, headers, body, status, err in table:
        got = b.call(method, path, body, headers)
        check.eq(what, got[0], status)
        if err:
            check.eq(what + ": error", got[1].get("error"), err)
    check.eq("player shows its name", b.get("/v1/players/" + ann["player"])[1]["name"], "<b>Ann</b> & \"co\"!!")

    # Forged uploads: each refused with its reason, at upload or by the replay.
    def edit(text, old, new, count=1):
        assert old in text, old
        return text.replace(old, new, count)
    lines = full.splitlines(keepends=True)
    end_line = [l for l in lines if l.startswith("end ")][0]
    first_input = [l for l in lines if l[0].isdigit() and " down " in l][3]
    digest = build[1]["assets"]
    forged_at_upload = [
        ("a script line", edit(full, "seed 12345\n", "seed 12345\n0 script \"pref set levels 30\"\n"), "script-line"),
        ("a screenshot line", edit(full, "seed 12345\n", "seed 12345\n0 script \"screenshot x.png\"\n"), "script-line"),
        ("a truncated file", full[: len(full) // 2], "truncated"),
        ("a short event line", edit(full, "seed 12345\n", "seed 12345\n3 key\n"), "bad-line"),
        ("a NaN pointer", edit(full, first_input, first_input.split()[0] + " down 9 nan 0x1p+0\n"), "bad-line"),
        ("10^9 frames", edit(full, end_line, "end 1000000000 " + end_line.split()[2] + "\n"), "too-long"),
        ("10^18 frames", edit(full, end_line, "end 1000000000000000000 0000000000000000\n"), "too-long"),
        ("other assets", edit(full, "assets " + digest, "assets 0123456789abcdef"), "other-assets"),
        ("another version", edit(full, "version " + build[1]["version"], "version 0.0.1"), "other-version"),
        ("no build lines", edit(edit(full, "version " + build[1]["version"] + "\n", ""), "assets " + digest + "\n", ""), "no-build"),
        ("not a recording", "hello\n", "not-a-recording"),
    ]
    for what, text, reason in forged_at_upload:
        got = b.call("POST", "/v1/sessions", text, auth(eve))
        check.eq("forged, " + what, (got[0], got[1].get("reason")), (422, reason))
    got = b.call("POST", "/v1/sessions", "x" * (4 * 1024 * 1024 + 1), auth(eve))
    check.eq("forged, larger than the cap", got[0], 413)

    # An input a frame earlier, where the frames stay in order.
    moved = None
    for i in range(1, len(lines)):
        f = lines[i].split()[0]
        if f.isdigit() and lines[i - 1].split()[0].isdigit() and int(lines[i - 1].split()[0]) < int(f) - 1:
            moved = lines[:i] + [str(int(f) - 1) + lines[i][len(f):]] + lines[i + 1:]
            break

    def sooner(text, by):
        out = []
        for l in text.splitlines(keepends=True):
            f = l.split()[0]
            out.append(str(max(4, int(f) - by)) + l[len(f):] if f.isdigit() and int(f) > 4 else l)
        return "".join(out)
    forged_by_replay = [
        ("an input moved", "".join(moved), "diverged"),
        ("a state hash edited", re.sub(r"(?m)^hash 120 [0-9a-f]{16}$", "hash 120 0123456789abcdef", full), "diverged"),
    ]
    forged_ids = []
    for what, text, reason in forged_by_replay:
        got = b.call("POST", "/v1/sessions", text, auth(eve))
        check.eq("forged, " + what + ": accepted for replay", got[0], 202)
        forged_ids.append((what, got[1].get("session"), reason))

    # The level solutions as sessions of players who reached them (the start state's level).
    # Ann plays the whole game in one session, then each level alone again.
    s_full = b.upload(auth(ann), full)
    level_ids = {}
    for level in range(2, 31):
        level_ids[level] = b.upload(auth(ann), rec(f"level_{level:02d}"))
    # Level 5 played with frames of 0.1 s (a slow device, or a forger's dt lines): the timer
    # counts six times fewer frames, the board counts the time they took.
    s_slow = b.upload(auth(bob), long_frames(rec("level_05"), recs))
    # Bob has reached nothing verified: level 10 from an edited store counts as a time only.
    s_bob10 = b.upload(auth(bob), rec("level_10"))
    # Eve plays levels 1 and 2, then level 3 on its own: one chain, so far.
    s_eve12 = b.upload(auth(eve), rec("levels_1_2"))
    s_eve3 = b.upload(auth(eve), rec("level_03"))
    b.wait_verified()

    for what, sid, reason in forged_ids:
        s = b.get(f"/v1/sessions/{sid}")[1]
        check.eq("forged, " + what, (s["state"], s.get("reason")), ("refused", reason))
    s = b.get(f"/v1/sessions/{s_full}")[1]
    check.eq("full game verified", (s["state"], s["counted"]), ("verified", "progress"))
    check.eq("full game clears", {c["level"]: c["frames"] for c in s["proved"]["clears"]}, CHAINED)
    check.eq("full game highest", (s["proved"]["highest"], s["proved"]["skips"]), (30, []))
    for level, sid in level_ids.items():
        s = b.get(f"/v1/sessions/{sid}")[1]
        want = [{"level": level, "frames": ALONE[level], "timer_frames": ALONE[level]}] if level in ALONE else []
        check.eq(f"level {level} session", (s["state"], s["proved"]["clears"], s["proved"]["started"][0]),
                 ("verified", want, level))
    s = b.get(f"/v1/sessions/{s_slow}")[1]
    slow = s["proved"]["clears"][0] if s.get("proved", {}).get("clears") else {}
    check.eq("long frames: verified", s["state"], "verified")
    print("long frames: level 5 in", slow)
    check.eq("long frames: the timer counts fewer, the board the time",
             slow.get("timer_frames", 0) * 5 <= slow.get("frames", 0) and slow.get("frames", 0) >= 30, True)
    s = b.get(f"/v1/sessions/{s_bob10}")[1]
    check.eq("unreached level: times only", (s["state"], s["counted"]), ("verified", "times"))
    check.eq("eve's level 3 continues her progress", b.get(f"/v1/sessions/{s_eve3}")[1]["counted"], "progress")

    # Boards.
    levels = b.get(f"/v1/boards/levels?player={bob['player']}")[1]
    check.eq("levels board: ann first at 30", (levels["top"][0]["player"], levels["top"][0]["value"]), (ann["player"], 30))
    check.eq("levels board: bob's unreached level not there", levels["you"], None)
    check.eq("levels board: eve at 4", [e["value"] for e in levels["top"] if e["player"] == eve["player"]], [4])
    b.call("POST", "/v1/reports", {"level": 20}, auth(eve))
    levels = b.get(f"/v1/boards/levels?player={eve['player']}")[1]
    check.eq("levels board: a higher report only marked", (levels["you"]["value"], levels["you"].get("reported"), levels["you"].get("unverified")), (4, 20, True))
    check.eq("levels board: ranks", (levels["you"]["rank"], levels["total"]), (2, 2))
    l10 = b.get(f"/v1/boards/level/10?player={bob['player']}&around=1")[1]
    check.eq("level 10 board: bob's time counts beside ann's", sorted((e["player"], e["value"]) for e in l10["top"]),
             sorted([(bob["player"], ALONE[10]), (ann["player"], ALONE[10])]))
    mine = [e["rank"] for e in l10["top"] if e["player"] == bob["player"]][0]
    check.eq("level 10 board: bob's rank and neighbours", (l10["you"]["rank"], [e["rank"] for e in l10["around"]]),
             (mine, [1, 2]))
    check.eq("level 10 board: the day", l10["top"][0]["day"], time.strftime("%Y-%m-%d", time.gmtime()))
    l5 = b.get("/v1/boards/level/5")[1]
    check.eq("level 5 board: ann's best", l5["top"][0]["value"], ALONE[5])
    fullb = b.get(f"/v1/boards/full?player={ann['player']}")[1]
    check.eq("full-game board", (fullb["you"]["value"], fullb["you"]["sessions"]), (sum(CHAINED.values()), [s_full]))
    cleared = b.get("/v1/boards/cleared")[1]
    check.eq("cleared board", [(e["player"], e["value"]) for e in cleared["top"]],
             [(ann["player"], 29), (eve["player"], 3), (bob["player"], 2)])

    # Runs: a board entry's recording, byte for byte; refused ones are not offered.
    got = b.call("GET", f"/v1/sessions/{l5['top'][0]['session']}/recording")
    check.eq("recording download", got[2] == rec("level_05").encode(), True)
    check.eq("refused recording not offered", b.call("GET", f"/v1/sessions/{forged_ids[0][1]}/recording")[0], 404)

    # Rate limits: answered with 429 and when to come back.
    statuses = [b.call("POST", "/v1/sessions", "x\n", auth(bob)) for _ in range(120)]
    limited = [s for s in statuses if s[0] == 429]
    check.eq("uploads rate-limited", bool(limited) and int(limited[0][3].get("Retry-After", "0")) >= 1, True)
    statuses = [b.call("POST", "/v1/players", b"") for _ in range(12)]
    check.eq("registrations rate-limited", any(s[0] == 429 for s in statuses), True)
    check.done()


if __name__ == "__main__":
    main()
