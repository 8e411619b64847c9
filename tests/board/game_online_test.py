#!/usr/bin/env python3
"""The game on the online board: the full-game script played in the desktop runner with
`--board URL`, and every level's clear time found verified on the board under the player the game
registered; then the board misbehaving (down, slow, answering garbage, 429 with Retry-After,
refusing the upload) and a queue folder that cannot be written: the game plays on, its exit and
its time unchanged, the queue keeps what it can.

    game_online_test.py BOARD PAPERDOOR ASSETS E2E_DIR WORKDIR
"""
import http.server
import json
import os
import shutil
import socketserver
import stat
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_support as bs  # noqa: E402


def play(paperdoor, assets, script, prefs, url, timeout=600):
    start = time.time()
    run = subprocess.run([paperdoor, "--headless", "--assets", assets, "--prefs", prefs, "--script", script,
                          "--board", url], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         timeout=timeout)
    return run, time.time() - start


def folder(prefs):
    base, _ = os.path.splitext(prefs)
    return base + "-board"


def queued(prefs):
    q = os.path.join(folder(prefs), "queue")
    return sorted(f for f in os.listdir(q) if f.endswith(".rec")) if os.path.isdir(q) else []


class Fake(http.server.BaseHTTPRequestHandler):
    """A board gone wrong, as MODE says."""
    mode = "garbage"
    seen = []

    def log_message(self, *a):
        pass

    def answer(self):
        n = int(self.headers.get("Content-Length") or 0)
        if n:
            self.rfile.read(n)
        Fake.seen.append((self.command, self.path))
        if Fake.mode == "slow":
            time.sleep(30)
        if Fake.mode == "garbage":
            body, status = b"\x00{not json at all", 200
        elif Fake.mode == "429":
            body, status = b'{"error":"rate-limited","message":"slow down"}', 429
        elif Fake.mode == "refuse":
            if self.path == "/v1/players":
                body, status = json.dumps({"player": "0123456789abcdef", "secret": "ab" * 32,
                                           "name": "Player"}).encode(), 201
            elif self.path == "/v1/sessions":
                body, status = b'{"error":"refused","reason":"diverged","message":"no"}', 422
            else:
                body, status = b"{}", 200
        else:
            body, status = b"", 500
        try:
            self.send_response(status)
            if Fake.mode == "429":
                self.send_header("Retry-After", "1")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass

    do_GET = do_POST = do_PUT = do_DELETE = answer


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    board, paperdoor, assets, e2e, work = sys.argv[1:6]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check = bs.Checker()
    full = os.path.join(e2e, "full_game.pds")
    two = os.path.join(work, "two_levels.pds")
    with open(full) as f:
        text = f.read()
    with open(two, "w") as f:
        f.write(text[:text.index("# ---- level 3")])

    # Without a board the two levels take this long: the bad boards below may add the close's
    # few seconds of upload, never a wait per request.
    run, alone = play(paperdoor, assets, two, os.path.join(work, "alone.prefs"), "http://127.0.0.1:9")
    check.eq("two levels with the board down", run.returncode, 0)

    server = bs.Board(board, assets, os.path.join(work, "board.db"), work,
                      ["--cors-origin", "http://page.test"])
    try:
        # The game's page may call the board from a browser; another page may not.
        page = {"Origin": "http://page.test"}
        s, _, _, h = server.call("OPTIONS", "/v1/sessions", None, dict(page, **{
            "Access-Control-Request-Method": "POST", "Access-Control-Request-Headers": "authorization"}))
        check.eq("preflight from the game's page", (s, h.get("Access-Control-Allow-Origin"),
                 "Authorization" in (h.get("Access-Control-Allow-Headers") or "")), (204, "http://page.test", True))
        s, _, _, h = server.call("GET", "/v1/build", None, page)
        check.eq("a read from the game's page", (s, h.get("Access-Control-Allow-Origin"),
                 "Retry-After" in (h.get("Access-Control-Expose-Headers") or "")), (200, "http://page.test", True))
        s, _, _, h = server.call("GET", "/v1/build", None, {"Origin": "http://other.test"})
        check.eq("another page is not let in", (s, h.get("Access-Control-Allow-Origin")), (200, None))
        prefs = os.path.join(work, "player.prefs")
        run, _ = play(paperdoor, assets, full, prefs, server.base)
        check.eq("full game on the board", run.returncode, 0)
        if run.returncode:
            print(run.stderr[-3000:])
        cred = os.path.join(folder(prefs), "player")
        check.eq("the player's id is readable by the player alone",
                 stat.S_IMODE(os.stat(cred).st_mode), 0o600)
        player = open(cred).read().strip().split(".")[0]
        check.eq("nothing left in the queue", queued(prefs), [])
        server.wait_verified()
        missing = []
        for level in range(1, 30):
            s, j = server.get(f"/v1/boards/level/{level}?player={player}")
            you = j.get("you") if s == 200 else None
            if not you or you.get("player") != player or not you.get("value"):
                missing.append(level)
        check.eq("every level's verified time on the board", missing, [])
        s, j = server.get(f"/v1/boards/levels?player={player}")
        check.eq("levels board: level 30 reached", (j.get("you") or {}).get("value"), 30)
        s, j = server.get(f"/v1/players/{player}")
        # The script starts levels faster than a player can: past the board's burst of 20 reports
        # some are turned away (429), and a report is never sent again.
        check.eq("the reports reached the board", j.get("reported", 0) >= 20, True)
        # A second run with the same store keeps the same player.
        run, _ = play(paperdoor, assets, two, prefs, server.base)
        check.eq("same player on the next start", open(cred).read().strip().split(".")[0], player)
        # The board screen in the game: the levels board, then level 1's times; its Watch control
        # downloads the best run, which plays back without touching the player's store.
        screen = os.path.join(work, "screen.pds")
        with open(screen, "w") as f:
            f.write("frames 2\ncall PlayService.ShowLeaderBoardUI\nframes 2\nexpect active sdk.leaderboard yes\n"
                    "wait active sdk.leaderboard.top0\nclick sdk.leaderboard.next\nframes 2\nwait active sdk.leaderboard.top0.watch\n"
                    "expect active sdk.leaderboard.best yes\nclick sdk.leaderboard.top0.watch\nwait active sdk.leaderboard.opened\nkey back\nframes 3\n"
                    "expect active sdk.leaderboard no\n")
        watched = os.path.join(folder(prefs), "watch.rec")
        run, _ = play(paperdoor, assets, screen, prefs, server.base)
        check.eq("board screen: shown, paged, closed", (run.returncode, run.stderr[-300:]), (0, ""))
        check.eq("board screen: the best run downloaded", os.path.exists(watched), True)
        store = open(prefs, "rb").read()
        w = subprocess.run([paperdoor, "--watch", watched, "--headless", "--assets", assets, "--frames", "700",
                            "--window", "390", "844", "--screenshot", os.path.join(work, "watch.png")],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        check.eq("watch: the best run plays", (w.returncode, w.stderr), (0, ""))
        check.eq("watch: the player's store untouched", open(prefs, "rb").read(), store)
        # Watched from the level's start (the board screen's Watch names the entry's level); the
        # run of level 1's best time was uploaded as level 1 was cleared: no level 2 in it.
        for level, want in (("1", (0, "")), ("2", (2, "never reaches level 2"))):
            w = subprocess.run([paperdoor, "--watch", watched, "--from-level", level, "--headless", "--assets",
                                assets, "--frames", "60", "--screenshot", os.path.join(work, "watch-from.png")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
            check.eq("watch: from level " + level, (w.returncode, w.stderr.strip()[-len(want[1]):] if want[1] else w.stderr),
                     want)
        bad = os.path.join(work, "bad.rec")
        with open(bad, "w") as f:
            f.write("paperdoor-record 1\nseed x\n")
        w = subprocess.run([paperdoor, "--watch", bad, "--headless", "--assets", assets],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        check.eq("watch: a broken recording is said, not played", (w.returncode, "bad.rec" in w.stderr), (2, True))
        # The hint of a level tried a few times offers the board's best run inside the panel; the
        # session with the offer tapped replays to its end without a board (the tap comes to
        # nothing there: the panel keeps it from the game).
        hint = os.path.join(work, "hint.pds")
        with open(hint, "w") as f:
            f.write("pref set levels 1\nload 1\nframes 30\nclick HintButton\nframes 30\nexpect active sdk.hint.watch no\n"
                    "click CloseHint\n"
                    "frames 2\ncall ResetObjectStats\ncall ResetObjectStats\nframes 2\nclick HintButton\n"
                    "wait active sdk.hint.watch\nclick sdk.hint.watch\nwait text sdk.hint.watch \"It plays in its own window\"\n"
                    "click CloseHint\nframes 30\n")
        os.remove(watched)
        rec = os.path.join(work, "hint.rec")
        run = subprocess.run([paperdoor, "--headless", "--assets", assets, "--prefs", prefs, "--script", hint,
                              "--board", server.base, "--record", rec], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=120)
        check.eq("hint: the best run offered after three tries and taken", (run.returncode, run.stderr[-300:]),
                 (0, ""))
        check.eq("hint: the best run downloaded", os.path.exists(watched), True)
        r = subprocess.run([paperdoor, "--headless", "--assets", assets, "--replay", rec], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, timeout=120)
        check.eq("hint: that session replays without a board", (r.returncode, r.stderr[-300:]), (0, ""))
        # Forget me: the player, their entries and recordings go; the secret stops working.
        auth = {"Authorization": "Bearer " + open(cred).read().strip()}
        s, j, _, _ = server.call("GET", f"/v1/boards/level/1?player={player}")
        session = j["you"]["session"]
        check.eq("a verified run can be downloaded", server.call("GET", f"/v1/sessions/{session}/recording")[0], 200)
        time.sleep(1.5)  # the reports above spent the player's writes: one comes back in 0.5 s
        check.eq("forget me", server.call("DELETE", "/v1/players/me", None, auth)[:2],
                 (200, {"player": player, "forgotten": True}))
        check.eq("forgotten: no such player", server.get(f"/v1/players/{player}")[0], 404)
        s, j = server.get(f"/v1/boards/level/1?player={player}")
        check.eq("forgotten: off the board", (j.get("you"), j.get("total")), (None, 0))
        check.eq("forgotten: the recording gone", server.call("GET", f"/v1/sessions/{session}/recording")[0], 404)
        check.eq("forgotten: the secret refused", server.call("DELETE", "/v1/players/me", None, auth)[0], 401)
        # Forget me from the game's Options page: another player's two levels on the board, then
        # the control, whose answer the page says.
        prefs = os.path.join(work, "forget.prefs")
        run, _ = play(paperdoor, assets, two, prefs, server.base)
        cred = os.path.join(folder(prefs), "player")
        secret = open(cred).read().strip()
        player = secret.split(".")[0]
        # (The sessions numbered before it were the forgotten player's: wait for this one's time.)
        deadline = time.time() + 120
        while True:
            s, j = server.get(f"/v1/boards/level/1?player={player}")
            if (j.get("you") or {}).get("player") == player or time.time() > deadline:
                break
            time.sleep(0.25)
        check.eq("forget in the game: the player's time on the board first",
                 ((j.get("you") or {}).get("player"), queued(prefs), run.stderr[-600:]), (player, [], ""))
        forget = os.path.join(work, "forget.pds")
        with open(forget, "w") as f:
            f.write("frames 2\nclick OptionsButton\nframes 2\nclick ForgetMe\n"
                    "wait text OnlineNote \"The board has forgotten you.\"\n")
        run, _ = play(paperdoor, assets, forget, prefs, server.base, timeout=120)
        check.eq("forget in the game: the board says it has forgotten", (run.returncode, run.stderr[-400:]), (0, ""))
        check.eq("forget in the game: no such player", server.get(f"/v1/players/{player}")[0], 404)
        s, j = server.get(f"/v1/boards/level/1?player={player}")
        check.eq("forget in the game: off the board", j.get("you"), None)
        check.eq("forget in the game: the old secret refused",
                 server.call("DELETE", "/v1/players/me", None, {"Authorization": "Bearer " + secret})[0], 401)
        # Playing on with the board on is playing as a new anonymous player, never as the old one.
        kept = open(cred).read().strip() if os.path.exists(cred) else ""
        check.eq("forget in the game: the old id no longer kept", kept.split(".")[0] != player, True)
    finally:
        server.stop()

    # The board misbehaving: the game plays on; with a board that will not take the upload the
    # recording waits in the queue for the next start.
    fake = Server(("127.0.0.1", 0), Fake)
    threading.Thread(target=fake.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d" % fake.server_address[1]
    for mode, keeps in (("garbage", True), ("slow", True), ("429", None), ("refuse", False)):
        Fake.mode, Fake.seen = mode, []
        prefs = os.path.join(work, mode + ".prefs")
        run, took = play(paperdoor, assets, two, prefs, url, timeout=120)
        check.eq(mode + ": the game played on", run.returncode, 0)
        check.eq(mode + ": no wait but the close's", took < alone + 15, True)
        if keeps is not None:
            check.eq(mode + ": the recording kept in the queue", len(queued(prefs)) >= 1, keeps)
        else:
            # Registration is refused too (429): nothing was uploaded, the recording waits.
            check.eq(mode + ": the recording waits", len(queued(prefs)), 1)
        if mode == "refuse":
            check.eq("refused upload: dropped", queued(prefs), [])
            check.eq("refused upload: it was tried", ("POST", "/v1/sessions") in Fake.seen, True)
    fake.shutdown()

    # The Options switch: what is sent is said before it is on; turning it off deletes the queue
    # (here left by a run whose board was down).
    prefs = os.path.join(work, "garbage.prefs")
    check.eq("switch: a recording waits first", len(queued(prefs)) >= 1, True)
    switch = os.path.join(work, "switch.pds")
    with open(switch, "w") as f:
        f.write("frames 2\nclick OptionsButton\nframes 2\n"
                "expect text OnlineBoard \"Online leaderboard: Off\"\n"
                "expect text OnlineNote \"Sent to the board: your display name and the recordings of your play, nothing else.\"\n"
                "click ForgetMe\nframes 2\nexpect text OnlineNote \"Nothing to forget: the online leaderboard is not on.\"\n"
                "click OnlineBoard\nframes 2\nexpect text OnlineBoard \"Online leaderboard: On\"\nexpect pref online_board 1\n"
                "click OnlineBoard\nframes 2\nexpect text OnlineBoard \"Online leaderboard: Off\"\nexpect pref online_board 0\n")
    run = subprocess.run([paperdoor, "--headless", "--assets", assets, "--prefs", prefs, "--script", switch],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    check.eq("switch: said, turned on and off", (run.returncode, run.stderr[-400:]), (0, ""))
    check.eq("switch off: the queue deleted", queued(prefs), [])
    prefs = os.path.join(work, "slow.prefs")
    with open(switch) as f:
        text = f.read()
    with open(switch, "w") as f:
        f.write(text.replace("click ForgetMe\nframes 2\nexpect text OnlineNote \"Nothing to forget: the online "
                             "leaderboard is not on.\"\n", ""))
    run, _ = play(paperdoor, assets, switch, prefs, "http://127.0.0.1:9", timeout=120)
    check.eq("switch off with the board on: the queue deleted, nothing queued at the close",
             (run.returncode, queued(prefs)), (0, []))

    # A queue that cannot be written (its folder is a file): the game plays on, says so once.
    prefs = os.path.join(work, "full-disk.prefs")
    os.makedirs(folder(prefs))
    open(os.path.join(folder(prefs), "queue"), "w").close()
    run, _ = play(paperdoor, assets, two, prefs, "http://127.0.0.1:9", timeout=120)
    check.eq("queue unwritable: the game played on", run.returncode, 0)
    check.eq("queue unwritable: said", "cannot queue a recording" in run.stderr, True)
    check.done()
    print("game on the board: every case held")


if __name__ == "__main__":
    main()
