#!/usr/bin/env python3
"""Fails when the source folders include each other in a circle.

It reads the includes twice. Finely, each folder is a layer (engine/object, engine/platform/sdl,
game, menu, ...) and a file directly in engine/ is a layer of its own (engine/engine.hpp with
engine.cpp). Coarsely, each top folder (game, app, ...) and each engine/<layer> is one layer with
all its subfolders (engine/platform holds sdl/, headless/ and web/), and the files directly in
engine/ are the layer "engine". An include of one layer's file by another is an arrow between
them; in neither view may the arrows close a circle, so every folder's dependencies run one way.
Tests, benchmarks and tools are left out.

    tools/include_layers.py [ROOT]   exit 0 when there is no circle, 1 (listing them) otherwise
"""
import os
import re
import sys

SOURCE_DIRS = ("engine", "app", "game", "player", "camera", "menu", "services", "common", "classes",
               "server")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    folder, name = os.path.split(path)
    if folder == "engine":
        return "engine/" + os.path.splitext(name)[0]
    return folder


def coarse_layer_of(path):
    parts = path.split("/")
    if parts[0] == "engine":
        return "engine" if len(parts) == 2 else "engine/" + parts[1]
    return parts[0]


def read_arrows(root, layer_of):
    arrows = {}  # (from layer, to layer) -> one include that makes it
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".hpp", ".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or not os.path.isfile(os.path.join(root, m.group(1))):
                            continue
                        a, b = layer_of(path), layer_of(m.group(1))
                        if a != b:
                            arrows.setdefault((a, b), f"{path}:{number} includes {m.group(1)}")
    return arrows


def circles(arrows):
    """Strongly connected groups of more than one layer (Tarjan)."""
    graph = {}
    for a, b in arrows:
        graph.setdefault(a, []).append(b)
        graph.setdefault(b, [])
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    failed = False
    for view, layer in (("folders", layer_of), ("folders with their subfolders", coarse_layer_of)):
        arrows = read_arrows(root, layer)
        for group in circles(arrows):
            failed = True
            print(f"these {view} include each other in a circle: " + ", ".join(group))
            for (a, b), where in sorted(arrows.items()):
                if a in group and b in group:
                    print(f"  {a} -> {b}: {where}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
