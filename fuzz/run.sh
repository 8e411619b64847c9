#!/bin/sh
# Runs one fuzz target for a bounded time: run.sh BINARY SECONDS WORKDIR [FLAGS...] [SEED DIRS...]
# New inputs go to WORKDIR/corpus (kept between runs), crashes to WORKDIR/crashes/.
set -eu
bin=$1 seconds=$2 work=$3
shift 3
mkdir -p "$work/corpus" "$work/crashes"
status=0
"$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$work/corpus" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: $bin failed; the input is in $work/crashes/. Minimise it with" >&2
  echo "  $bin -minimize_crash=1 -runs=10000 $work/crashes/<file>" >&2
  echo "and keep the result in fuzz/regressions/ as a regression file." >&2
fi
exit "$status"
