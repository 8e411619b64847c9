#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once under the sanitizers, then
# the browser version in chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
# The browser version, played in chromium as a phone.
scripts/web-test.sh
