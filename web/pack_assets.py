#!/usr/bin/env python3
"""Makes the page's copy of the assets in DIR smaller where nothing the game reads changes: every
JSON file loses the whitespace between its tokens (the text of strings, numbers and keys stays byte
for byte what it was, so the loader reads the same values, in the same order, duplicates and all).

    pack_assets.py DIR"""
import pathlib
import sys


def strip_json(text):
    out = []
    in_string = escaped = False
    for c in text:
        if in_string:
            out.append(c)
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c not in " \t\r\n":
            out.append(c)
    return "".join(out)


def main():
    for f in sorted(pathlib.Path(sys.argv[1]).rglob("*.json")):
        text = f.read_text(encoding="utf-8")
        f.write_text(strip_json(text), encoding="utf-8")


if __name__ == "__main__":
    main()
