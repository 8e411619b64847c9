#!/usr/bin/env python3
"""Writes docs/levels.md: every place in the code that names a level, level by level.

Each per-level rule is a row of a switch on the level inside the operation it concerns, so one
level is spread over many files. This reads those switches (and the runs of levels in
game/level_ranges.hpp, and the kLevelN... places) and lists, for each level, its title and hint,
then every row that names it: operation, file:line and the row's first line.

    python3 tools/levels_doc.py           # rewrite docs/levels.md
    python3 tools/levels_doc.py --check   # exit 1 if docs/levels.md is not what it would write
"""
import argparse
import difflib
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE_DIRS = ("game", "player", "camera")
RANGES_HEADER = "game/level_ranges.hpp"
DOC = "docs/levels.md"
LEVELS = range(1, 31)
TITLE_OP = "GameManager::UpdateLevelText"
HINT_OP = "GameManager::UpdateHintText"

STRING = r'"(?:[^"\\]|\\.)*"'
FUNCTION = re.compile(r"^(?!namespace\b|return\b|case\b)[\w:<>,*& ]*?\b((?:\w+::)*~?\w+)\(")
SWITCH = re.compile(r"\bswitch \((.*)\) \{")
LABEL = re.compile(r"^(?:case\s+([^:]+?)|default)\s*:(?!:)\s*")
PLACE = re.compile(r"^\s*constexpr\s+[\w:]+\s+(kLevel(\d+)\w*)\s*[{=]")
PREDICATE = re.compile(r"((?:///[^\n]*\n)*)constexpr bool (\w+)\(int level\)\s*\{\s*return ([^;]+);\s*\}")
CONSTANT = re.compile(r"constexpr int (\w+) = (\d+);")


def code_of(line, in_comment):
    """The line without strings, characters and comments (for counting braces), and whether a
    block comment is still open at its end."""
    out, i = [], 0
    while i < len(line):
        if in_comment:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            i, in_comment = end + 2, False
            continue
        c = line[i]
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            in_comment, i = True, i + 2
            continue
        if c in "\"'":
            j = i + 1
            while j < len(line) and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), in_comment


def split_comment(text):
    """(code, comment) of one line, the comment without its slashes."""
    i, in_str = 0, None
    while i < len(text):
        c = text[i]
        if in_str:
            if c == "\\":
                i += 2
                continue
            if c == in_str:
                in_str = None
        elif c in "\"'":
            in_str = c
        elif text.startswith("//", i):
            return text[:i].rstrip(), text[i + 2:].strip()
        i += 1
    return text.rstrip(), ""


class Row:
    def __init__(self, labels, line):
        self.default = None in labels
        self.labels = sorted(l for l in labels if l is not None)  # the levels it names
        self.line = line      # 1-based line of its first label
        self.body = []        # (line number, text) of the row's lines, labels stripped

    def first_line(self):
        comment = ""
        for _, text in self.body:
            code, note = split_comment(text)
            code = code.strip()
            if code in ("", "{"):
                comment = comment or note
                continue
            return code + ("  // " + comment if comment else ("  // " + note if note else ""))
        return comment and "// " + comment

    def does_something(self):
        return split_comment(self.first_line())[0].strip() not in ("break;", "return;", "")


class Switch:
    def __init__(self, path, op, line, depth):
        self.path, self.op, self.line, self.depth = path, op, line, depth
        self.rows = []


def label_value(text, constants, where):
    text = text.strip()
    if re.fullmatch(r"\d+", text):
        return int(text)
    if text in constants:
        return constants[text]
    raise SystemExit("%s: a case label the tool cannot read: %s" % (where, text))


def read_sources(root):
    files = []
    for d in SOURCE_DIRS:
        folder = os.path.join(root, d)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith((".cpp", ".hpp")):
                rel = d + "/" + name
                with open(os.path.join(root, rel), encoding="utf-8") as f:
                    files.append((rel, f.read().split("\n")))
    return files


def read_ranges(root):
    path = os.path.join(root, RANGES_HEADER)
    if not os.path.exists(path):
        return {}, []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    constants = {m.group(1): int(m.group(2)) for m in CONSTANT.finditer(text)}
    predicates = []
    for m in PREDICATE.finditer(text):
        doc = " ".join(l.strip()[3:].strip() for l in m.group(1).splitlines())
        expr = m.group(3)
        if not re.fullmatch(r"[\w\s<>=!&|()]+", expr):
            raise SystemExit("%s: %s: an expression the tool cannot read" % (RANGES_HEADER, m.group(2)))
        py = expr.replace("&&", " and ").replace("||", " or ")
        py = re.sub(r"!(?!=)", " not ", py)
        for name, value in constants.items():
            py = re.sub(r"\b%s\b" % name, str(value), py)
        levels = [n for n in LEVELS if eval(py, {"__builtins__": {}}, {"level": n})]  # noqa: S307
        predicates.append((m.group(2), levels, doc))
    return constants, predicates


def definitions(files):
    """Where each function of these files is defined, by its own name (names defined more than
    once, like the behaviours' onStart, are left out)."""
    found = {}
    for path, lines in files:
        for number, text in enumerate(lines, 1):
            if text.startswith((" ", "\t", "}", "#", "/")):
                continue
            code, _ = code_of(text, False)
            m = FUNCTION.match(code)
            if m and not code.rstrip().endswith(";"):
                found.setdefault(m.group(1).split("::")[-1], []).append((path, number))
    return {name: at[0] for name, at in found.items() if len(at) == 1}


def calls(row, defined, op):
    """The functions of these files a row calls, in order, each once."""
    seen = []
    for _, text in row.body:
        code, _ = code_of(text, False)
        for m in re.finditer(r"\b(\w+)\(", code):
            name = m.group(1)
            if name in defined and name != op.split("::")[-1] and name not in seen:
                seen.append(name)
    return seen


def parse(files, constants):
    """The level switches with their rows, the places named after a level."""
    switches, places = [], []
    for path, lines in files:
        depth, in_comment, op = 0, False, None
        open_switches = []   # innermost last
        pending = None       # labels waiting for their row's code: (labels, line)
        for number, text in enumerate(lines, 1):
            code, in_comment_after = code_of(text, in_comment)
            if not in_comment and not text.startswith((" ", "\t", "}", "#", "/")):
                m = FUNCTION.match(code)
                if m and not code.rstrip().endswith(";"):
                    op = m.group(1)
            m = PLACE.match(text)
            if m:
                places.append((int(m.group(2)), m.group(1), path, number, text.strip()))
            current = open_switches[-1] if open_switches else None
            stripped = code.strip()
            if current is not None and depth == current.depth and LABEL.match(stripped):
                rest, labels = text.strip(), []
                while True:
                    m = LABEL.match(rest)
                    if not m:
                        break
                    value = m.group(1)
                    labels.append(None if value is None else
                                  label_value(value, constants, "%s:%d" % (path, number)))
                    rest = rest[m.end():]
                if pending:
                    labels, start = pending[0] + labels, pending[1]
                else:
                    start = number
                if rest.strip():
                    current.rows.append(Row(labels, start))
                    current.rows[-1].body.append((number, rest))
                    pending = None
                else:
                    pending = (labels, start)
            elif current is not None and depth >= current.depth and \
                    not (depth == current.depth and stripped.startswith("}")):
                if pending:
                    current.rows.append(Row(pending[0], pending[1]))
                    pending = None
                if current.rows:
                    current.rows[-1].body.append((number, text.strip()))
            m = SWITCH.search(code)
            if m and re.search(r"(?i)level", m.group(1)):
                sw = Switch(path, op, number, depth + code.count("{") - code.count("}"))
                open_switches.append(sw)
                switches.append(sw)
            depth += code.count("{") - code.count("}")
            while open_switches and depth < open_switches[-1].depth:
                open_switches.pop()
            in_comment = in_comment_after
    return switches, places


def range_uses(files, predicates):
    uses = []
    for name, levels, doc in predicates:
        call = re.compile(r"\b%s\(" % name)
        for path, lines in files:
            if path == RANGES_HEADER:
                continue
            op = None
            for number, text in enumerate(lines, 1):
                code, _ = code_of(text, False)
                if not text.startswith((" ", "\t", "}", "#", "/")):
                    m = FUNCTION.match(code)
                    if m and not code.rstrip().endswith(";"):
                        op = m.group(1)
                if call.search(code):
                    uses.append((name, levels, op, path, number, text.strip()))
    return uses


def runs(levels):
    out, start = [], None
    for i, n in enumerate(levels):
        if start is None:
            start = n
        if i + 1 == len(levels) or levels[i + 1] != n + 1:
            out.append(str(start) if start == n else "%d-%d" % (start, n))
            start = None
    return ", ".join(out)


def cell(text):
    return "`%s`" % text.replace("|", "\\|") if text else ""


def where(path, line):
    return "[%s:%d](../%s#L%d)" % (path, line, path, line)


def literals(row, pattern):
    """The texts a row assigns; one built from live values ends in an ellipsis."""
    found = []
    for _, text in row.body:
        for m in re.finditer(pattern, text):
            built = re.match(r"\s*\+", text[m.end():])
            found.append(m.group(1) + (" …" if built else ""))
    return found


def render(root):
    constants, predicates = read_ranges(root)
    files = read_sources(root)
    switches, places = parse(files, constants)
    uses = range_uses(files, predicates)
    defined = definitions(files)

    titles, hints = {}, {}
    for sw in switches:
        for row in sw.rows:
            for n in row.labels:
                if sw.op == TITLE_OP:
                    titles[n] = literals(row, r"(?:title|live)\s*=\s*(%s)" % STRING)
                elif sw.op == HINT_OP:
                    hints[n] = literals(row, r"(?:hint|->text)\s*=\s*(%s)" % STRING)

    out = ["# Levels", "",
           "Written by `tools/levels_doc.py` from the code: do not edit it by hand. After changing a",
           "per-level rule, run `python3 tools/levels_doc.py` and commit the result (CI runs it with",
           "`--check`).", "",
           "Every level-specific rule is a row of the switch on the level in the operation it concerns;",
           "levels sharing a rule share one row. For each level: its title and hint; every row that names",
           "it, with the other levels of the row (or the run of levels, from `%s`," % RANGES_HEADER,
           "when the rule is one) and the functions the row calls; the places named after it; the",
           "default rows it falls to where an operation has no row for it (a default that only",
           "breaks or returns is left out).", "",
           "Levels: " + " · ".join("[%d](#level-%d)" % (n, n) for n in LEVELS), ""]

    out += ["## Runs of levels", "", "| run | levels | |", "|---|---|---|"]
    for name, levels, doc in predicates:
        out.append("| `%s` | %s | %s |" % (name, runs(levels), doc))
    out.append("")

    for n in LEVELS:
        out.append("## Level %d" % n)
        out.append("")
        out.append("Title: " + (" / ".join(titles.get(n, [])) or "(none)"))
        out.append("")
        out.append("Hint: " + (" / ".join(hints.get(n, [])) or "(none)"))
        out.append("")
        out += ["| operation | where | row | with | calls |", "|---|---|---|---|---|"]
        entries = []
        for sw in switches:
            for row in sw.rows:
                if n in row.labels:
                    others = runs([l for l in row.labels if l != n])
                    called = ", ".join("[%s](../%s#L%d)" % ((f,) + defined[f])
                                       for f in calls(row, defined, sw.op))
                    entries.append((sw.path, row.line, sw.op, row.first_line(), others, called))
        for name, levels, op, path, line, text in uses:
            if n in levels:
                entries.append((path, line, op, text, "`%s` (%s)" % (name, runs(levels)), ""))
        for path, line, op, text, others, called in sorted(entries):
            out.append("| `%s` | %s | %s | %s | %s |" % (op, where(path, line), cell(text), others,
                                                         called))
        out.append("")
        mine = [p for p in places if p[0] == n]
        if mine:
            out.append("Places: " + ", ".join("`%s` (%s)" % (name, where(path, line))
                                              for _, name, path, line, _ in mine))
            out.append("")
        defaults = []
        for sw in switches:
            if any(n in row.labels for row in sw.rows):
                continue
            for row in sw.rows:
                if row.default and row.does_something():
                    defaults.append("- `%s` %s %s" % (sw.op, where(sw.path, row.line),
                                                       cell(row.first_line())))
        if defaults:
            out += ["Default rows it falls to:", ""] + defaults + [""]
    return "\n".join(out).rstrip("\n") + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write docs/levels.md from the code.")
    parser.add_argument("--root", default=ROOT, help="the source tree (default: this one)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if docs/levels.md differs from what would be written")
    args = parser.parse_args(argv)
    text = render(args.root)
    path = os.path.join(args.root, DOC)
    if args.check:
        try:
            with open(path, encoding="utf-8") as f:
                old = f.read()
        except FileNotFoundError:
            old = ""
        if old == text:
            return 0
        print("%s is not what tools/levels_doc.py writes (run it and commit the result):" % DOC,
              file=sys.stderr)
        diff = list(difflib.unified_diff(old.splitlines(), text.splitlines(), DOC, "written", lineterm=""))
        print("\n".join(diff[:60]), file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
