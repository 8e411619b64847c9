#!/bin/sh
# Runs the game over every hostile file of cases.tsv and checks the exit status, the message and
# that nothing it must not write was written; each case is bounded by a timeout, so a hang fails.
# With /usr/bin/time present, the peak memory of each case is printed beside it.
# run.sh PAPERDOOR ASSETS WORKDIR
set -u
bin=$1 assets=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
ln -s /dev/zero zero.rec
mkfifo fifo.rec
truncate -s 17M big.rec
# Copies of the game's data, each with one hostile file in it.
spoilt() {
  cp -R "$assets" "$1" && rm -f "$1/$2" && { [ -z "$3" ] || ln -s "$3" "$1/$2"; }
}
spoilt a-zero scenes/level.json /dev/zero
spoilt a-fifo scenes/level.json "" && mkfifo a-fifo/scenes/level.json
spoilt a-folder scenes/level.json "" && mkdir a-folder/scenes/level.json
spoilt a-spaces scenes/level.json "" &&
  { head -c 17000000 /dev/zero | tr '\0' ' '; cat "$assets/scenes/level.json"; } >a-spaces/scenes/level.json
spoilt a-1e999 resources/Player.json "" &&
  perl -0pe 's/"position":\s*\[[^\]]*\]/"position": [1e999, 0]/' "$assets/resources/Player.json" \
    >a-1e999/resources/Player.json
spoilt a-nobackground resources/BackGround.json ""
spoilt a-bigpicture art/hazard/spike.svg "" &&
  { cat "$assets/art/hazard/spike.svg"; head -c 17000000 /dev/zero | tr '\0' ' '; } >a-bigpicture/art/hazard/spike.svg
measure=""
[ -x /usr/bin/time ] && measure="/usr/bin/time -f %M -o peak.txt"
failed=0 count=0
tab=$(printf '\t')
while IFS="$tab" read -r name status message args absent; do
  case "$name" in '#'*|'') continue ;; esac
  count=$((count + 1))
  message=$(printf '%s' "$message" | sed "s|%|$work|g")
  set -f
  # shellcheck disable=SC2086  # the arguments are words
  set -- $(echo "$args" | sed "s|@|$here/files|g; s|%|$work|g")
  set +f
  rm -f peak.txt
  case " $args " in *" --assets "*) given="" ;; *) given="--assets $assets" ;; esac
  # shellcheck disable=SC2086  # $given is two words or none
  timeout 120 $measure "$bin" $given "$@" >out.txt 2>err.txt </dev/null
  got=$?
  peak=$(cat peak.txt 2>/dev/null | tail -n 1)
  problem=""
  if [ "$got" -ne "$status" ]; then
    problem="exit $got, expected $status"
  elif ! grep -qF -- "$message" err.txt; then
    problem="no message '$message'"
  elif [ -n "$absent" ] && [ -e "$absent" ]; then
    problem="wrote $absent"
  fi
  first=$(grep -F -- "$message" err.txt | head -n 1)
  [ -n "$first" ] || first=$(tail -n 1 err.txt)
  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    echo "FAIL $name: $problem"
    tail -n 5 err.txt | sed 's/^/    /'
  else
    printf "ok   %s: exit %s, peak %s KB: %s\n" "$name" "$got" "${peak:-?}" "$first"
  fi
done <"$here/cases.tsv"
echo "$count cases, $failed failed"
[ "$failed" -eq 0 ]
