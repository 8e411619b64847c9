#!/usr/bin/env bash
# Builds the browser version and plays it in Debian's chromium as a phone (tests/web/play.mjs):
# size budget, start-up, level 1 by touch, stored progress, back gesture, sound switch, game
# ended screen, lost WebGL context, no storage. Screenshots and figures go to build/web/test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
# A browser that hangs must not hold the whole run: the test takes about a minute here.
timeout --kill-after=30 900 node tests/web/play.mjs build/web/site build/web/test
