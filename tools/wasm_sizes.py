#!/usr/bin/env python3
"""Where the bytes of a WebAssembly module are: each function's code summed by the static library
that defines it.

    tools/wasm_sizes.py MODULE.wasm LIB.a... [--markdown]

MODULE must keep its function names (link with --profiling-funcs). A function is counted for the
first library (in the order given) whose archive defines a symbol of that name; what no library
defines is counted as "other" (emscripten's own helpers, functions merged or renamed by the
optimiser). The data segments and the rest of the module are listed on lines of their own.
Archives of emscripten's sysroot (libc, libc++, ...) may be given like any other."""
import collections
import os
import subprocess
import sys


def leb(b, i):
    result = shift = 0
    while True:
        x = b[i]
        i += 1
        result |= (x & 0x7F) << shift
        shift += 7
        if not x & 0x80:
            return result, i


def sections(b):
    i = 8
    while i < len(b):
        sid = b[i]
        size, j = leb(b, i + 1)
        yield sid, b[j:j + size], j + size - i
        i = j + size


def parse(path):
    b = open(path, "rb").read()
    imported = 0
    bodies, names, data, total, other = [], {}, 0, len(b), 0
    for sid, body, whole in sections(b):
        if sid == 2:  # imports: functions come first in the index space
            n, i = leb(body, 0)
            for _ in range(n):
                for _ in range(2):
                    ln, i = leb(body, i)
                    i += ln
                kind = body[i]
                i += 1
                if kind == 0:
                    _, i = leb(body, i)
                    imported += 1
                elif kind == 1:
                    i += 1
                    flags, i = leb(body, i)
                    _, i = leb(body, i)
                    if flags & 1:
                        _, i = leb(body, i)
                elif kind == 2:
                    flags, i = leb(body, i)
                    _, i = leb(body, i)
                    if flags & 1:
                        _, i = leb(body, i)
                elif kind == 3:
                    i += 2
                else:  # tag
                    i += 1
                    _, i = leb(body, i)
        elif sid == 10:
            n, i = leb(body, 0)
            for _ in range(n):
                size, j = leb(body, i)
                bodies.append(j + size - i)
                i = j + size
        elif sid == 11:
            data += whole
        elif sid == 0:
            ln, i = leb(body, 0)
            if body[i:i + ln] == b"name":
                i += ln
                while i < len(body):
                    sub = body[i]
                    size, j = leb(body, i + 1)
                    if sub == 1:
                        n, k = leb(body, j)
                        for _ in range(n):
                            idx, k = leb(body, k)
                            ln2, k = leb(body, k)
                            names[idx] = body[k:k + ln2].decode("utf-8", "replace")
                            k += ln2
                    i = j + size
            total -= whole  # names are not shipped
        else:
            other += whole
    return imported, bodies, names, data, total, other


def defined(archive):
    # The module's names are demangled: so are these.
    out = subprocess.run(["llvm-nm", "--defined-only", "--no-sort", "-j", "-C", archive],
                         capture_output=True, text=True, check=False).stdout
    return {line.strip() for line in out.splitlines() if line.strip() and not line.endswith(":")}


# Header-only libraries have no archive: their code is instantiated in the game's objects.
HEADER_ONLY = (("nlohmann::", "nlohmann_json (header-only)"),)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) < 1:
        sys.exit(__doc__)
    wasm, libs = args[0], args[1:]
    imported, bodies, names, data, total, other = parse(wasm)
    owner = {}
    for lib in libs:
        name = os.path.basename(lib)
        name = name[3:] if name.startswith("lib") else name
        name = name[:-2] if name.endswith(".a") else name
        for sym in defined(lib):
            owner.setdefault(sym, name)
            owner.setdefault(sym.split("(")[0], name)
    sizes = collections.Counter()
    counts = collections.Counter()
    for n, size in enumerate(bodies):
        sym = names.get(imported + n, "")
        lib = next((h for prefix, h in HEADER_ONLY if sym.startswith(prefix)), None)
        lib = lib or owner.get(sym) or owner.get(sym.split("(")[0], "other")
        sizes[lib] += size
        counts[lib] += 1
    rows = sorted(sizes.items(), key=lambda kv: -kv[1])
    code = sum(bodies)
    md = "--markdown" in sys.argv
    if md:
        print("| library | functions | code bytes | share |")
        print("|---|---:|---:|---:|")
    for lib, size in rows:
        line = (lib, counts[lib], size, 100.0 * size / total)
        print(("| %s | %d | %d | %.1f %% |" if md else "%-22s %6d %9d  %5.1f %%") % line)
    for label, size in (("(data segments)", data), ("(rest of the module)", other)):
        share = 100.0 * size / total
        print("| %s | | %d | %.1f %% |" % (label, size, share) if md else
              "%-22s %6s %9d  %5.1f %%" % (label, "", size, share))
    if md:
        print("| **module** | %d | **%d** | |" % (len(bodies), total))
    else:
        print("%-22s %6d %9d" % ("module", len(bodies), total))


if __name__ == "__main__":
    main()
