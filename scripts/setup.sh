#!/usr/bin/env bash
# Installs what paperdoor needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  libebur128-dev xvfb xauth python3
  clang libclang-rt-14-dev clang-format-14
  librsvg2-bin desktop-file-utils appstream lintian
  # hardening-check (packaging/deb_test.cmake).
  devscripts
  # The online board (server/): HTTP, its two databases, hashing of secrets.
  libcpp-httplib-dev libsqlite3-dev libpqxx-dev postgresql-15 libssl-dev
  # The game's side of the board (engine/sdk/board/).
  libcurl4-openssl-dev
  # The browser build and its test (scripts/web.sh, tests/web/).
  emscripten chromium python3-fonttools brotli
)
# The board's benchmark (bench/board_bench.sh) drives it with wrk; CI does not run it.
[ "${PAPERDOOR_BENCH_TOOLS:-0}" = 1 ] && packages+=(wrk)
# Node (for the browser test's driver) may come from elsewhere than Debian; only add it if absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Box2D is compiled from Debian's source package by every build, with the game's own
# trigonometry (engine/CMakeLists.txt): unpacked once into a cache outside the clone.
"$(dirname "$0")/box2d-source.sh" >/dev/null
