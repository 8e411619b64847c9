#!/usr/bin/env bash
# The game's CPU in a window under Xvfb: the share of one core (utime + stime from
# /proc/PID/stat) over SECONDS while the menu stands idle, then over SECONDS on LEVEL (1 unless
# given) while the Right key is held (on level 1 the character runs, falls into the pit and
# starts again, over and over). Xvfb's own share is printed beside it (it copies every
# presented frame).
#   scripts/window-cpu.sh [BINARY] [DISPLAY] [SECONDS] [LEVEL]
set -euo pipefail
bin=${1:-build/release/app/paperdoor}
display=${2:-:50}
secs=${3:-20}
level=${4:-1}
export DISPLAY=$display
tick=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
xvfb=$(pgrep -f "Xvfb $display" | head -1 || true)
share() {  # label: samples the game and Xvfb over $secs seconds
  local g0 x0 g1 x1
  g0=$(ticks "$pid"); x0=${xvfb:+$(ticks "$xvfb")}
  sleep "$secs"
  g1=$(ticks "$pid"); x1=${xvfb:+$(ticks "$xvfb")}
  awk -v l="$1" -v g=$((g1 - g0)) -v x=$(( ${x1:-0} - ${x0:-0} )) -v t="$tick" -v s="$secs" \
    'BEGIN { printf "%-6s game %5.1f %% of a core   Xvfb %5.1f %%\n", l, 100*g/(t*s), 100*x/(t*s) }'
}

printf 'pref set levels %s\n' "$level" >"$work/level.pds"
"$bin" --headless --script "$work/level.pds" --prefs "$work/prefs.txt" >"$work/log" 2>&1
"$bin" --prefs "$work/prefs.txt" >"$work/log" 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --pid "$pid" | head -1 || true)
[ -n "$win" ] || { echo "no window on $display" >&2; exit 1; }
sleep 3  # start-up and the first frames are not what is measured
share menu
[ -z "${SHOTS:-}" ] || import -window "$win" "$SHOTS/menu.png"
# The first key shows the menu's focus (on Play), the next Return presses Play, as with keys.
xdotool windowfocus "$win"
xdotool key Return; sleep 0.5; xdotool key Return
sleep 3  # the level scene loads and the title shows
xdotool keydown Right
share level
[ -z "${SHOTS:-}" ] || import -window "$win" "$SHOTS/level.png"
xdotool keyup Right
