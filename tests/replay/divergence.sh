#!/bin/sh
# A replay that departs from its recording fails and names the first second that differs.
# divergence.sh PAPERDOOR ASSETS SCRIPT WORKDIR
set -eu
bin=$1 assets=$2 script=$3 work=$4
mkdir -p "$work"
rec="$work/divergence.rec"
"$bin" --headless --assets "$assets" --script "$script" --record "$rec" >/dev/null
sed -i 's/^hash 120 .*/hash 120 0123456789abcdef/' "$rec"
if out=$("$bin" --assets "$assets" --replay "$rec" 2>&1); then
  echo "a tampered recording replayed as if it held" >&2
  exit 1
fi
echo "$out" | grep -q "at frame 120 (second 2 of play)" || { echo "$out" >&2; exit 1; }
echo "divergence found at second 2"
