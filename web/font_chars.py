#!/usr/bin/env python3
"""Writes to OUT, as U+XXXX codes for the font subsetter, every character the game can show: printable
ASCII and Latin-1, and each character in the scene and template files and in the game's own
string literals (titles, hints, switch labels)."""
import json
import pathlib
import sys

root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {0x2026}


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for k, v in node.items():
            yield k
            yield from strings(v)
    elif isinstance(node, list):
        for v in node:
            yield from strings(v)


for f in sorted((root / "assets").rglob("*.json")):
    for s in strings(json.loads(f.read_text(encoding="utf-8"))):
        chars.update(ord(c) for c in s)
for folder in ("game", "menu", "player", "camera", "services"):
    for f in sorted((root / folder).rglob("*.[ch]pp")):
        chars.update(ord(c) for c in f.read_text(encoding="utf-8"))
out.write_text("\n".join(f"U+{c:04X}" for c in sorted(c for c in chars if c >= 0x20)) + "\n")
