#!/usr/bin/env python3
"""Writes the digest of the desktop's asset folder, as the game makes it (app/record.cpp,
assetsDigest), for the page's packed copy of the assets: the page records sessions with it, so
that the desktop build, which has the folder itself, replays them.

  assets_digest.py ASSETS_DIR OUT [NAME=FILE ...]

NAME=FILE adds FILE under the folder as NAME (the font the build copies in)."""
import os
import struct
import sys

FNV_OFFSET, FNV_PRIME, MASK = 1469598103934665603, 1099511628211, (1 << 64) - 1


class Hasher:
    def __init__(self):
        self.h = FNV_OFFSET

    def bytes(self, data):
        h = self.h
        for b in data:
            h = ((h ^ b) * FNV_PRIME) & MASK
        self.h = h

    def num(self, v):
        self.bytes(struct.pack('<q', v))

    def text(self, s):
        data = s.encode()
        self.num(len(data))
        self.bytes(data)


def main():
    folder, out, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            if os.path.isfile(path):
                files[os.path.relpath(path, folder).replace(os.sep, '/')] = path
    for item in extra:
        name, path = item.split('=', 1)
        files[name] = path
    h = Hasher()
    for name in sorted(files, key=lambda n: n.encode()):
        h.text(name)
        with open(files[name], 'rb') as f:
            data = f.read()
        h.bytes(data)
        h.num(len(data))
    with open(out, 'w') as f:
        f.write('%016x\n' % h.h)


main()
