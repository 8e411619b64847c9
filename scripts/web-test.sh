#!/usr/bin/env bash
# Builds the browser version and plays it in Debian's chromium as a phone (tests/web/play.mjs):
# size budget, start-up, level 1 by touch, stored progress, back gesture, sound switch, game
# ended screen, lost WebGL context, no storage; and the same replays on both builds (the touch
# play of level 1 recorded in the page and replayed by the desktop build, the desktop's baseline
# recordings replayed by the page's code under Node). Then the page on the online board
# (tests/web/board.mjs). Screenshots and figures go to build/web/test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
# The desktop build replays what the page recorded (CI has built it already).
export PAPERDOOR_NATIVE="${PAPERDOOR_NATIVE:-$PWD/build/release/app/paperdoor}"
# And the board the page plays on in tests/web/board.mjs (the service and its verifier).
export PAPERDOOR_BOARD="${PAPERDOOR_BOARD:-$PWD/build/release/server/paperdoor-board}"
if [ ! -x "$PAPERDOOR_NATIVE" ] || [ ! -x "$PAPERDOOR_BOARD" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target paperdoor paperdoor-board paperdoor-verify
fi
# The page's replayer under Node replays the desktop's recordings.
(. scripts/web-env.sh && cmake --build build/web --target paperdoor_replay_node ${PAPERDOOR_WEB_JOBS:+-j "$PAPERDOOR_WEB_JOBS"})
export PAPERDOOR_WEB_REPLAY="$PWD/build/web/replay/replay.js" PAPERDOOR_WEB_ASSETS="$PWD/build/web/web/assets"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
# A browser that hangs must not hold the whole run: the test takes about a minute here.
timeout --kill-after=30 900 node tests/web/play.mjs build/web/site build/web/test
# The page on the online board: the service started on loopback, two levels won by touch and
# their times found verified on the board and on the page's board screen (about 25 s here).
timeout --kill-after=30 300 node tests/web/board.mjs build/web/site build/web/test
