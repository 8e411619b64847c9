"""Helpers of the board's tests: the service started on loopback, a PostgreSQL cluster of the
test's own, HTTP calls and a checker that reports every failed case before failing."""
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


class Checker:
    def __init__(self):
        self.failed = []
        self.count = 0

    def eq(self, what, got, want):
        self.count += 1
        if got != want:
            self.failed.append(what)
            print(f"FAILED {what}: got {got!r}, wanted {want!r}", file=sys.stderr)

    def done(self):
        if self.failed:
            sys.exit(f"{len(self.failed)} of {self.count} cases failed")
        print(f"{self.count} cases held")


class Board:
    """paperdoor-board on a free loopback port."""

    def __init__(self, program, assets, db, work, extra=()):
        self.program, self.assets, self.db, self.work, self.extra = program, assets, db, work, list(extra)
        self.start()

    def start(self):
        scratch = os.path.join(self.work, "scratch")
        os.makedirs(scratch, exist_ok=True)
        self.log = open(os.path.join(self.work, "board.log"), "a")
        self.proc = subprocess.Popen(
            [self.program, "--db", self.db, "--listen", "127.0.0.1:0", "--assets", self.assets,
             "--scratch", scratch, "--verifiers", "2", "--upload-burst", "100"] + self.extra,
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.banner = ""
        for line in self.proc.stdout:
            self.banner += line
            m = re.search(r"listening on (http://[0-9.:]+)/v1/", line)
            if m:
                self.base = m.group(1)
                return
        raise RuntimeError("the board did not start: see " + self.log.name)

    def stop(self, sig=None):
        if self.proc.poll() is None:
            if sig:
                self.proc.send_signal(sig)
            else:
                self.proc.terminate()
            self.proc.wait(30)
        self.proc.stdout.close()
        self.log.close()

    def call(self, method, path, body=None, headers=None):
        """(status, json or {}, raw bytes, headers)"""
        data = None
        h = dict(headers or {})
        if isinstance(body, dict):
            data = json.dumps(body).encode()
            h["Content-Type"] = "application/json"
        elif isinstance(body, str):
            data = body.encode()
            h["Content-Type"] = "text/plain"
        elif isinstance(body, bytes):
            data = body
            h["Content-Type"] = "application/json"
        req = urllib.request.Request(self.base + path, data=data, method=method, headers=h)
        try:
            with urllib.request.urlopen(req, timeout=30) as r:
                raw, status, rh = r.read(), r.status, dict(r.headers)
        except urllib.error.HTTPError as e:
            raw, status, rh = e.read(), e.code, dict(e.headers)
        try:
            j = json.loads(raw)
        except ValueError:
            j = {}
        return status, j if isinstance(j, dict) else {}, raw, rh

    def get(self, path):
        s = self.call("GET", path)
        return s[0], s[1]

    def register(self):
        s = self.call("POST", "/v1/players", b"")
        assert s[0] == 201, s
        return s[1]

    def upload(self, auth, text):
        s = self.call("POST", "/v1/sessions", text, auth)
        assert s[0] == 202, s[:2]
        return s[1]["session"]

    def wait_verified(self, ids=None, timeout=300):
        """Until no session is pending (ids: those sessions)."""
        deadline = time.time() + timeout
        pending = list(ids) if ids else None
        n = 1
        while time.time() < deadline:
            if pending is None:
                # Sessions are numbered from 1: poll them in turn.
                s = self.get(f"/v1/sessions/{n}")
                if s[0] == 404:
                    return
                if s[1].get("state") != "pending":
                    n += 1
                    continue
            else:
                pending = [i for i in pending if self.get(f"/v1/sessions/{i}")[1].get("state") == "pending"]
                if not pending:
                    return
            time.sleep(0.05)
        raise RuntimeError("sessions still pending after %d s" % timeout)


class Postgres:
    """A cluster of the test's own in WORKDIR/pg, on a unix socket there."""

    def __init__(self, work):
        bindir = "/usr/lib/postgresql/15/bin"
        self.data = os.path.join(work, "pg")
        # A socket's path is limited to about 100 bytes: a short folder of its own.
        self.sock = tempfile.mkdtemp(prefix="pdb")
        self.user = None
        if os.getuid() == 0:
            # PostgreSQL refuses to run as root: the cluster belongs to 'nobody'.
            self.user = "nobody"
            nobody = pwd.getpwnam("nobody")
            for p in (work, self.sock):
                os.chown(p, nobody.pw_uid, nobody.pw_gid)
        self.run([os.path.join(bindir, "initdb"), "-D", self.data, "-A", "trust", "-U", "board", "--no-sync"])
        self.run([os.path.join(bindir, "pg_ctl"), "-D", self.data, "-l", os.path.join(self.data, "log"),
                  "-o", f"-k {self.sock} -c listen_addresses='' -c fsync=on", "-w", "start"])
        self.bindir = bindir
        self.url = f"postgresql:///postgres?host={self.sock}&user=board"

    def run(self, args):
        if self.user:
            args = ["runuser", "-u", self.user, "--"] + args
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)

    def stop(self):
        self.run([os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-m", "fast", "-w", "stop"])
        shutil.rmtree(self.sock, ignore_errors=True)
