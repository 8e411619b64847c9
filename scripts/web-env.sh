# Sourced by the web scripts: Debian's Emscripten with a private, writable copy of its cache
# (Debian's own is frozen) and its config pointing there.
PAPERDOOR_WEB_CACHE="${PAPERDOOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/paperdoor-web}"
export NODE_PATH=/usr/share/nodejs
_em_dir="$PAPERDOOR_WEB_CACHE/emscripten-$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)"
mkdir -p "$_em_dir"
# The copy is only trusted once complete (an interrupted copy is started again), and while
# Emscripten has not emptied it: it does so whenever its config file reads differently, which is
# why the file below is the same for every clone and run.
if [ ! -f "$_em_dir/cache.done" ] || [ ! -d "$_em_dir/cache/sysroot/include" ]; then
  rm -rf "$_em_dir/cache"
  cp -r /usr/share/emscripten/cache "$_em_dir/cache"
  rm -f "$_em_dir/cache/cache.lock"
  touch "$_em_dir/cache.done"
fi
# The config is written afresh every time: it is small, and a stale one is never used.
{
  sed -e '/^FROZEN_CACHE/d' /usr/share/emscripten/.emscripten
  printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$_em_dir/cache"
} >"$_em_dir/config.$$"
mv "$_em_dir/config.$$" "$_em_dir/config"
export EM_CONFIG="$_em_dir/config"
export EM_CACHE="$_em_dir/cache"
unset _em_dir
