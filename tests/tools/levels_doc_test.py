#!/usr/bin/env python3
"""tools/levels_doc.py on a small source tree: rows with several labels, a row opening a block,
a switch inside a row, a default that does something, a run of levels, a place, titles and hints,
the function a row calls; --check tells a stale docs/levels.md from a current one."""
import os
import subprocess
import sys
import tempfile

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "levels_doc.py")

RANGES = """#pragma once
namespace game {
constexpr int kLastLevel = 30;
/// Levels 1-2 are early.
constexpr bool early(int level) {
    return level <= 2 && level != 0;
}
}  // namespace game
"""

FLOW = """// A fixture.
namespace game {

namespace {
constexpr eng::Vec2 kLevel3Door{1.0f, 2.0f};  // "case 9:" in a comment is no row
}  // namespace

void GameManager::UpdateLevelText(int levelcode) {
    switch (levelcode) {
        case 1: title = "1. One"; break;
        case 3:
            if (x) title = "3. Three";
            else title = "3. Tree";
            break;
        default: return;
    }
}

void GameManager::UpdateHintText() {
    switch (CurrentLevel) {
        case 1: hint = "Go \\"there\\""; break;
        default: return;
    }
}

void GameManager::setUp() {
    if (early(CurrentLevel)) slide();
    switch (CurrentLevel) {
        case 2:
        case 3: both(); break;
        case kLastLevel: {
            last();
            break;
        }
        case 4:
            switch (CurrentLevel) {  // a switch inside a row
                case 4: inner(); break;
                default: break;
            }
            break;
        default:
            plain();
            break;
    }
}

}  // namespace game
void GameManager::both() {
}
"""
BOTH_AT = FLOW.count("\n") - 1  # the line of both()'s definition


def run(root, *args):
    return subprocess.run([sys.executable, GEN, "--root", root, *args], capture_output=True, text=True)


def section(doc, n):
    start = doc.index("## Level %d\n" % n)
    end = doc.find("## Level", start + 1)
    return doc[start:end if end >= 0 else len(doc)]


def main():
    failures = []

    def expect(what, ok):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "game"))
        with open(os.path.join(root, "game", "level_ranges.hpp"), "w") as f:
            f.write(RANGES)
        with open(os.path.join(root, "game", "flow.cpp"), "w") as f:
            f.write(FLOW)
        missing = run(root, "--check")
        expect("--check without the file fails: %r" % missing.stderr,
               missing.returncode == 1 and "docs/levels.md is not what" in missing.stderr)
        wrote = run(root)
        expect("writes: %r" % wrote.stderr, wrote.returncode == 0)
        with open(os.path.join(root, "docs", "levels.md")) as f:
            doc = f.read()
        one, two, three, four = (section(doc, n) for n in (1, 2, 3, 4))
        expect("title and hint of level 1", 'Title: "1. One"' in one and 'Hint: "Go \\"there\\""' in one)
        expect("both titles of level 3", 'Title: "3. Three" / "3. Tree"' in three)
        expect("the run's row under levels 1 and 2, not 3",
               "flow.cpp:27" in one and "`early` (1-2)" in two and "flow.cpp:27" not in three)
        expect("a row of two labels, under both, first line from the second label's line",
               "flow.cpp:29](../game/flow.cpp#L29) | `both(); break;` | 3 | [both]" in two
               and "| `both(); break;` | 2 |" in three)
        expect("the row links the function it calls",
               "[both](../game/flow.cpp#L%d)" % BOTH_AT in two)
        expect("a row opening a block shows the block's first line",
               "`last();`" in section(doc, 30))
        expect("the outer and the inner row of level 4",
               "flow.cpp:35" in four and "flow.cpp:37" in four and "`inner(); break;`" in four)
        expect("level 1 falls to setUp's default row", "flow.cpp:41" in one and "`plain();`" in one)
        expect("a default that only returns is left out", "flow.cpp:15" not in one)
        expect("no row from a comment", "| 9 |" not in doc and "Level 9\n\nTitle: (none)" in doc)
        expect("the place under level 3", "`kLevel3Door` ([game/flow.cpp:5]" in three)
        current = run(root, "--check")
        expect("a fresh file passes --check: %r" % current.stderr, current.returncode == 0)
        with open(os.path.join(root, "game", "flow.cpp")) as f:
            text = f.read()
        with open(os.path.join(root, "game", "flow.cpp"), "w") as f:
            f.write("// moved down a line\n" + text)
        stale = run(root, "--check")
        expect("a stale file fails --check with the diff: %r" % stale.stderr,
               stale.returncode == 1 and "flow.cpp:30" in stale.stderr)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
