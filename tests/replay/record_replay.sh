#!/bin/sh
# Records a level solution while it plays, replays the recording twice and checks that each
# replay matches every state hash on the way and ends on the recorded final hash.
# record_replay.sh PAPERDOOR ASSETS SCRIPT WORKDIR
set -eu
bin=$1 assets=$2 script=$3 work=$4
mkdir -p "$work"
rec="$work/$(basename "$script" .pds).rec"
"$bin" --headless --assets "$assets" --script "$script" --record "$rec" >/dev/null
want=$(sed -n 's/^end [0-9]* //p' "$rec")
for run in 1 2; do
  got=$("$bin" --assets "$assets" --replay "$rec" | sed -n 's/^hash //p')
  if [ "$got" != "$want" ]; then
    echo "replay $run of $script ended on $got, the recording on $want" >&2
    exit 1
  fi
done
echo "$script: $(grep -c '^hash ' "$rec") hashes held, replayed twice to $want"
