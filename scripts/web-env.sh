# Sourced by the web scripts: Debian's Emscripten with a private, writable copy of its cache
# (Debian's own is frozen) and its config pointing there.
PAPERDOOR_WEB_CACHE="${PAPERDOOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/paperdoor-web}"
export NODE_PATH=/usr/share/nodejs
_em_dir="$PAPERDOOR_WEB_CACHE/emscripten-$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)"
if [ ! -f "$_em_dir/config" ]; then
  mkdir -p "$_em_dir"
  rm -rf "$_em_dir/cache"
  cp -r /usr/share/emscripten/cache "$_em_dir/cache"
  rm -f "$_em_dir/cache/cache.lock"
  sed -e '/^FROZEN_CACHE/d' /usr/share/emscripten/.emscripten >"$_em_dir/config.tmp"
  printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$_em_dir/cache" >>"$_em_dir/config.tmp"
  mv "$_em_dir/config.tmp" "$_em_dir/config"
fi
export EM_CONFIG="$_em_dir/config"
export EM_CACHE="$_em_dir/cache"
unset _em_dir
