#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once under the sanitizers,
# then the fuzz targets (clang) for a bounded time each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
