#!/usr/bin/env bash
# Unpacks Debian's source package of Box2D into a cache outside the clone (once) and prints the
# folder on the last line of stdout. Every build (desktop, tests, browser) compiles Box2D from
# it with the game's own sine, cosine and arc tangent (engine/physics/CMakeLists.txt), so that
# a session plays the same in the browser as on the desktop: the C libraries' functions differ
# in the last bit for a few per cent of angles. Run by scripts/setup.sh.
#   PAPERDOOR_BOX2D_CACHE  where to keep it (default ${XDG_CACHE_HOME:-~/.cache}/paperdoor-box2d)
set -euo pipefail
version=2.4.1-3 # the version Debian's libbox2d-dev had
cache="${PAPERDOOR_BOX2D_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/paperdoor-box2d}"
dest="$cache/box2d-$version"
if [ -f "$dest/.done" ]; then
  echo "$dest"
  exit 0
fi
log() { echo "box2d-source: $*" >&2; }
work="$cache/work-$$"
rm -rf "$work" "$dest"
mkdir -p "$work"
# apt-get source needs deb-src lines; when the system has none, they are added for the suites
# and mirrors of the existing deb lines and removed again afterwards.
added=""
cleanup() {
  rm -rf "$work"
  [ -n "$added" ] || return 0
  rm -f "$added" "${added%.sources}.list"
  apt-get update -qq >/dev/null 2>&1 || true
}
trap cleanup EXIT
cd "$work"
if ! apt-get source --download-only -qq "box2d=$version" >/dev/null 2>&1; then
  log "adding deb-src lines for apt-get source"
  added=/etc/apt/sources.list.d/paperdoor-box2d-src.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" != "$added" ] && grep -q '^URIs:.*debian' "$f" 2>/dev/null &&
      { sed 's/^Types:.*/Types: deb-src/' "$f"; echo; }
  done >"$added"
  grep -hE '^deb .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed 's/^deb /deb-src /' >"${added%.sources}.list" || true
  [ -s "${added%.sources}.list" ] || rm -f "${added%.sources}.list"
  apt-get update -qq
  apt-get source --download-only -qq "box2d=$version" > >(grep -v unsandboxed >&2) 2>&1
fi
tar xf box2d_*.orig.tar.*
mkdir -p "$cache"
mv box2d-*/ "$dest"
touch "$dest/.done"
log "unpacked in $dest"
echo "$dest"
