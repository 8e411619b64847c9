#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_image, Box2D) from
# Debian's source packages with Debian's Emscripten, into a cache outside the clone keyed by
# the package versions and this recipe, so a second run only prints the path.
#
# Each library is compiled file by file from the sources the game needs, not through its own
# build system: SDL's CMake configure alone runs hundreds of one-file emcc checks in a row,
# which on a 2-core machine costs more than compiling everything below. Only the parts the game
# uses go in: SDL without audio (the game mixes its own sound, and the page plays it from an
# audio worklet), haptics, sensors, threads, power or HID; SDL_image with SVG (nanosvg)
# only: the art is drawings, and the page's text is drawn from outlines by the same rasteriser,
# so no font engine goes in either.
#
# Prints the prefix (include/, lib/, lib/cmake/) on the last line of stdout.
#   PAPERDOOR_WEB_CACHE  where to keep it (default ${XDG_CACHE_HOME:-~/.cache}/paperdoor-web)
#   PAPERDOOR_WEB_JOBS   parallel compiles (default: every core)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/web-env.sh"

# Source package versions (bookworm). Changing one rebuilds the cache.
packages=(
  libsdl2=2.26.5+dfsg-1
  libsdl2-image=2.6.3+dfsg-1
  box2d=2.4.1-3
)
jobs="${PAPERDOOR_WEB_JOBS:-$(nproc)}"
key="$( (printf '%s\n' "${packages[@]}"; emcc --version | head -1; cat "$0" "$here/web-env.sh") | sha256sum | cut -c1-16)"
prefix="$PAPERDOOR_WEB_CACHE/deps-$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "web-deps: $*" >&2; }
work="$PAPERDOOR_WEB_CACHE/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib/cmake"

# --- sources --------------------------------------------------------------------------------
# apt-get source needs deb-src lines; when the system has none, one is added for the suites and
# mirrors of the existing deb lines and removed again afterwards.
added_src=""
cleanup() {
  [ -n "$added_src" ] || return 0
  rm -f "$added_src" "${added_src%.sources}.list"
  apt-get update -qq >/dev/null 2>&1 || true
}
trap cleanup EXIT
fetch_sources() {
  cd "$work/src"
  if apt-get source --download-only -qq "${packages[@]}" >/dev/null 2>&1; then return 0; fi
  log "adding deb-src lines for apt-get source"
  added_src=/etc/apt/sources.list.d/paperdoor-web-src.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" != "$added_src" ] && grep -q '^URIs:.*debian' "$f" 2>/dev/null &&
      { sed 's/^Types:.*/Types: deb-src/' "$f"; echo; }
  done >"$added_src"
  grep -hE '^deb .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed 's/^deb /deb-src /' >"${added_src%.sources}.list" || true
  [ -s "${added_src%.sources}.list" ] || rm -f "${added_src%.sources}.list"
  apt-get update -qq
  apt-get source --download-only -qq "${packages[@]}"
}
# Not in a pipeline: the cleanup must see what fetch_sources added.
fetch_sources > >(grep -v unsandboxed >&2) 2>&1
cd "$work/src"
for p in "${packages[@]}"; do
  n="${p%%=*}"
  ls ${n}_*.dsc >/dev/null 2>&1 || { log "missing source package $p"; exit 1; }
done
for t in *.orig.tar.*; do
  case "$t" in *.asc) continue ;; esac
  tar xf "$t"
done
sdl="$work/src/SDL2-2.26.5"
image="$work/src/SDL2_image-2.6.3" box2d="$work/src/box2d-2.4.1"

# --- compiling ------------------------------------------------------------------------------
# compile LIB FLAGS... -- FILES...: every file to an object in parallel, then one archive.
compile() {
  local lib="$1"
  shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local out="$work/obj/$lib"
  mkdir -p "$out"
  log "compiling $lib ($# files)"
  local i=0
  for f in "$@"; do
    i=$((i + 1))
    printf '%s\0%s\0' "$f" "$out/$i-$(basename "${f%.*}").o"
  done | xargs -0 -n2 -P"$jobs" sh -c 'case "$0" in *.cpp) c=em++ ;; *) c=emcc ;; esac
      exec $c -c "$0" -o "$1" '"$(printf '%q ' "${flags[@]}")"
  emar rcs "$prefix/lib/lib$lib.a" "$out"/*.o
}
opt=(-Oz -DNDEBUG)

# SDL2: its own config header for Emscripten, less what the game does not use.
mkdir -p "$prefix/include/SDL2" "$work/sdlconf"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
{
  echo '#ifndef SDL_config_h_'
  echo '#define SDL_config_h_'
  sed -e '/#ifndef _SDL_config_emscripten_h_/d' -e '/#define _SDL_config_emscripten_h_/d' \
      -e '/SDL_AUDIO_DRIVER_/d' -e '/SDL_LOADSO_DLOPEN/d' -e '/SDL_THREAD_PTHREAD/d' \
      -e '/SDL_POWER_EMSCRIPTEN/d' -e '/HAVE_DLOPEN/d' \
      -e '$d' "$sdl/include/SDL_config_emscripten.h"
  cat <<'EOF'
#define SDL_AUDIO_DISABLED 1
#define SDL_LOADSO_DISABLED 1
#define SDL_POWER_DISABLED 1
#define SDL_SENSOR_DISABLED 1
#define SDL_HAPTIC_DISABLED 1
#define SDL_THREAD_GENERIC_COND_SUFFIX 1
#endif
EOF
} >"$prefix/include/SDL2/SDL_config.h"
rm -f "$prefix/include/SDL2/SDL_config_"*.h
sdl_files=(
  "$sdl"/src/*.c "$sdl"/src/atomic/*.c "$sdl"/src/audio/*.c "$sdl"/src/cpuinfo/*.c
  "$sdl"/src/events/*.c "$sdl"/src/file/*.c
  "$sdl"/src/filesystem/emscripten/*.c "$sdl"/src/haptic/SDL_haptic.c "$sdl"/src/haptic/dummy/*.c
  "$sdl"/src/joystick/*.c "$sdl"/src/joystick/emscripten/*.c "$sdl"/src/joystick/virtual/*.c
  "$sdl"/src/libm/*.c "$sdl"/src/loadso/dummy/*.c "$sdl"/src/locale/*.c
  "$sdl"/src/locale/emscripten/*.c "$sdl"/src/misc/*.c "$sdl"/src/misc/emscripten/*.c
  "$sdl"/src/power/SDL_power.c "$sdl"/src/render/*.c "$sdl"/src/render/opengles2/*.c
  "$sdl"/src/render/software/*.c "$sdl"/src/sensor/SDL_sensor.c "$sdl"/src/sensor/dummy/*.c
  "$sdl"/src/stdlib/*.c "$sdl"/src/thread/*.c "$sdl"/src/thread/generic/*.c
  "$sdl"/src/timer/*.c "$sdl"/src/timer/unix/*.c "$sdl"/src/video/*.c
  "$sdl"/src/video/emscripten/*.c "$sdl"/src/video/yuv2rgb/*.c
)
# Lean: no software renderer, YUV, RLE, or blitters that convert, scale, blend or tint (WebGL
# draws all of that, and the game's pictures and text are made in the order they are drawn in:
# a picture of another kind takes SDL's slow general blit).
compile SDL2 "${opt[@]}" -I"$prefix/include/SDL2" -I"$sdl/src" -I"$sdl/src/video/khronos" \
  -DUSING_GENERATED_CONFIG_H -Wno-deprecated-declarations \
  -DSDL_LEAN_AND_MEAN=1 -- "${sdl_files[@]}"

# SDL2_image: SVG with its bundled nanosvg (the other formats' files compile to stubs).
cp "$image/SDL_image.h" "$prefix/include/SDL2/"
compile SDL2_image "${opt[@]}" -I"$prefix/include/SDL2" -I"$image" -DLOAD_SVG \
  -DSDL_IMAGE_SAVE_PNG=0 -- $(ls "$image"/IMG*.c | grep -v IMG_WIC)

# Box2D 2.4 without the rope.
cp -r "$box2d/include/box2d" "$prefix/include/"
compile box2d "${opt[@]}" -std=c++17 -I"$box2d/include" -I"$box2d/src" -- \
  "$box2d"/src/collision/*.cpp "$box2d"/src/common/*.cpp "$box2d"/src/dynamics/*.cpp

# nlohmann/json is header-only: Debian's own headers.
cp -r /usr/include/nlohmann "$prefix/include/"

# CMake packages with the names the desktop build finds.
cm="$prefix/lib/cmake"
target() { # NAME TARGET LIB [DEPS]
  mkdir -p "$cm/$1"
  cat >"$cm/$1/$1Config.cmake" <<EOF
if(NOT TARGET $2)
  add_library($2 STATIC IMPORTED)
  set_target_properties($2 PROPERTIES IMPORTED_LOCATION "$prefix/lib/lib$3.a"
    INTERFACE_INCLUDE_DIRECTORIES "$prefix/include;$prefix/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${4:-}")
endif()
EOF
}
target SDL2 SDL2::SDL2 SDL2
target SDL2_image SDL2_image::SDL2_image SDL2_image SDL2::SDL2
target box2d box2d::box2d box2d
mkdir -p "$cm/nlohmann_json"
cat >"$cm/nlohmann_json/nlohmann_jsonConfig.cmake" <<EOF
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
EOF
printf 'set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n' \
  >"$cm/nlohmann_json/nlohmann_jsonConfigVersion.cmake"

printf '%s\n' "${packages[@]}" >"$prefix/versions.txt"
rm -rf "$work"
touch "$prefix/.done"
log "built in $SECONDS s"
echo "$prefix"
