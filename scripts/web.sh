#!/usr/bin/env bash
# Builds the browser version into build/web/site (static files) and, with "serve", serves it on
# http://127.0.0.1:8080/ (PORT=... for another port), sending the brotli and gzip copies the
# build made (scripts/web_serve.py). Nothing is downloaded but Debian packages.
#   scripts/web.sh          build
#   scripts/web.sh serve    build, then serve on 127.0.0.1 until Ctrl-C
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/setup.sh
# The optimiser that --closure runs (web/package.json), from the npm registry like the test's
# driver; named to Emscripten through the environment, as its config file must stay the same.
[ web/node_modules/.package-lock.json -nt web/package-lock.json ] ||
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
export EM_CLOSURE_COMPILER="$root/web/node_modules/.bin/google-closure-compiler"
. scripts/web-env.sh
prefix="$(scripts/web-deps.sh | tail -1)"
build="$root/build/web"
# CMake remembers where it found each library: a rebuilt cache starts the configure afresh.
if [ "$(cat "$build/deps-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$build/CMakeCache.txt"
  mkdir -p "$build"
  echo "$prefix" >"$build/deps-prefix"
fi
# Each file's optimisation level is web/CMakeLists.txt's: none here.
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_CXX_FLAGS_MINSIZEREL="-DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL="-Oz" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$build" --target paperdoor_web ${PAPERDOOR_WEB_JOBS:+-j "$PAPERDOOR_WEB_JOBS"}
echo "web: the page is in $build/site"
if [ "${1:-}" = serve ]; then
  port="${PORT:-8080}"
  exec /usr/bin/python3 scripts/web_serve.py "$build/site" "$port"
fi
