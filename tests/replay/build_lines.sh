#!/bin/sh
# A recording names the game's version and its assets' digest; a replay by another version or
# with other assets stops (exit 2, saying which), and --account tells what the replay produced.
# build_lines.sh PAPERDOOR ASSETS SCRIPT LEVEL WORKDIR
set -eu
bin=$1 assets=$2 script=$3 level=$4 work=$5
mkdir -p "$work"
rec="$work/session.rec"
"$bin" --headless --assets "$assets" --script "$script" --record "$rec" >/dev/null
version=$("$bin" --version | sed 's/^paperdoor //')
grep -qx "version $version" "$rec" || { echo "no 'version $version' line" >&2; exit 1; }
grep -qx 'assets [0-9a-f]\{16\}' "$rec" || { echo "no assets line" >&2; exit 1; }

"$bin" --assets "$assets" --replay "$rec" --account "$work/account" >/dev/null
grep -q "^start $level " "$work/account" || { cat "$work/account" >&2; exit 1; }
grep -q "^clear $level [0-9]* " "$work/account" || { cat "$work/account" >&2; exit 1; }
tail -n 1 "$work/account" | grep -q '^frames [0-9]*$' || { cat "$work/account" >&2; exit 1; }

refused() {  # refused WHAT SED-EXPRESSION EXPECTED-MESSAGE
  sed "$2" "$rec" >"$work/$1.rec"
  set +e
  out=$("$bin" --assets "$assets" --replay "$work/$1.rec" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne 2 ] || ! echo "$out" | grep -q "$3"; then
    echo "$1: exit $status, wanted 2 with '$3':" >&2
    echo "$out" >&2
    exit 1
  fi
}
refused version 's/^version .*/version 0.0.1/' "recorded with version 0.0.1, this is version $version"
refused assets 's/^assets .*/assets 0123456789abcdef/' "recorded with other assets (digest 0123456789abcdef)"
echo "version and assets lines checked; the account holds level $level's start and clear"
