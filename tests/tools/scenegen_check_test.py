#!/usr/bin/env python3
"""tools/scenegen.py: --check tells a stale or missing generated file apart from a current one,
and an argument it does not know is refused rather than ignored."""
import os
import shutil
import subprocess
import sys
import tempfile

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "scenegen.py")


def run(*args):
    return subprocess.run([sys.executable, GEN, *args], capture_output=True, text=True)


def main():
    failures = []

    def expect(what, result, code, text=""):
        if result.returncode != code or text not in result.stderr:
            failures.append("%s: exit %d (want %d), stderr %r" % (what, result.returncode, code, result.stderr))

    with tempfile.TemporaryDirectory() as tmp:
        expect("unknown argument", run("--chek"), 2, "unrecognized arguments: --chek")
        expect("missing folder", run("--check", "--assets", tmp), 1, "scenes/level.json")
        expect("write", run("--assets", tmp), 0)
        expect("fresh output", run("--check", "--assets", tmp), 0)
        level = os.path.join(tmp, "scenes", "level.json")
        with open(level, "a", encoding="utf-8") as f:
            f.write(" ")
        os.remove(os.path.join(tmp, "resources", "paper.json"))
        stale = run("--check", "--assets", tmp)
        expect("edited file", stale, 1, "scenes/level.json")
        expect("removed file", stale, 1, "resources/paper.json")
        if "menu.json" in stale.stderr:
            failures.append("an unchanged file was reported: %r" % stale.stderr)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
