#!/bin/sh
# A recorded soak replays to its recorded hashes: what the soak does to the game directly (calls,
# the stored level, loads, the menu's quit turned back) is in the recording.
# soak_replay.sh PAPERDOOR ASSETS WORKDIR
set -eu
bin=$1 assets=$2 work=$3
mkdir -p "$work"
for seed in 3 14; do
  rec="$work/soak-$seed.rec"
  "$bin" --headless --assets "$assets" --soak 300 --seed "$seed" --record "$rec" >/dev/null 2>&1
  if ! out=$("$bin" --assets "$assets" --replay "$rec" 2>&1); then
    echo "$out" | grep "^replay:" >&2
    exit 1
  fi
done
echo "recorded soaks replay"
