#!/usr/bin/env bash
# Sets up, checks the C++ format, builds and runs every test: once in the release build, once
# under the sanitizers, then the fuzz targets (clang) for a bounded time each, then the browser
# version in chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
scripts/web-test.sh
