#!/usr/bin/env bash
# The shipped level loop with no window: real creatures, soldiers, physics, navigation and the
# autoplayer's input, each frame a fixed 1/60 s, as `huntfall --headless` runs it. Prints the
# wall and CPU milliseconds per frame of each level, the start-up (scene load, navigation mesh)
# taken out: a run of the level's first frame alone is timed too and subtracted.
#
#   bench/game/headless.sh [--runs N] [BUILD_DIR]
#
# BUILD_DIR defaults to build/release. Each level runs N times (default 3); the medians are shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=3
build=$root/build/release
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift ;;
    *) build=$1 ;;
  esac
  shift
done
cmake --build "$build" --target huntfall >/dev/null
game=$build/src/app/huntfall
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=1800

# name|arguments
levels=(
  "M1 L1 car|--mission 1 --level 1 --vehicle 0"
  "M2 L6 helicopter|--mission 2 --level 6 --vehicle 3"
  "M3 L6 crowd|--mission 3 --level 6 --vehicle 0"
)

# One headless run: prints "wall_ms cpu_ms seconds_of_game_time".
run() {
  local n=$1
  shift
  rm -f "$work"/prefs*
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$game" --headless --autoplay --frames "$n" \
    --prefs "$work/prefs.sqlite3" "$@" >"$work/out" 2>&1 || true
  # The autoplayer's last line: "won: mission 1 level 1, score ... (27.5 s)".
  local seconds
  seconds=$(sed -nE 's/.* ([0-9.]+) s\)$/\1/p' "$work/out" | tail -1)
  # time notes a non-zero exit (a lost or unfinished level) on a line of its own first.
  tail -1 "$work/time" | awk -v s="${seconds:-0}" '{printf "%.1f %.1f %s\n", $1 * 1000, ($2 + $3) * 1000, s}'
}

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-18s %8s %14s %14s %12s\n' "level" "frames" "wall ms/frame" "CPU ms/frame" "start-up ms"
for l in "${levels[@]}"; do
  IFS='|' read -r name args <<<"$l"
  walls="" cpus="" starts="" ran=""
  for ((r = 1; r <= runs; r++)); do
    # shellcheck disable=SC2086  # the level's arguments are words
    read -r w0 c0 _ <<<"$(run 1 $args)"
    # shellcheck disable=SC2086
    read -r w c s <<<"$(run "$frames" $args)"
    # A level won early stops early: count the frames it played.
    n=$(awk -v s="$s" -v f="$frames" 'BEGIN {n = int(s * 60 + 0.5); print (n > 1 && n < f) ? n : f}')
    walls+="$(awk -v a="$w" -v b="$w0" -v n="$n" 'BEGIN {print (a - b) / (n - 1)}') "
    cpus+="$(awk -v a="$c" -v b="$c0" -v n="$n" 'BEGIN {print (a - b) / (n - 1)}') "
    starts+="$w0 "
    ran+="$n "
  done
  printf '%-18s %8s %14.3f %14.3f %12.0f\n' "$name" "$(median "$ran")" "$(median "$walls")" "$(median "$cpus")" \
    "$(median "$starts")"
done
