#!/usr/bin/env bash
# Frame times and cold start of the shipped game in a 1280x720 window, each frame time also as a
# multiple of an empty SDL2 clear-and-swap frame (bench_empty_frame) measured in the same run,
# so figures from a busy machine and a quiet one can be compared. Run by hand, not by CI.
#
#   bench/game/run.sh [--es] [--runs N] [BUILD_DIR]
#
# BUILD_DIR defaults to build/release (configure it with -DCMAKE_BUILD_TYPE=Release first); the
# script builds huntfall and bench_empty_frame there. --es runs both in an OpenGL ES 3.0
# context. Without a DISPLAY it starts one virtual display (Xvfb) and runs everything on it, in
# turn: the empty frame, then the game in each case below, N times over (default 3).
#
# Cases: M1 L1 by car, M2 L6 by helicopter and M3 L6 (the largest herd) autoplayed for 1800
# frames; the main menu idle for 600; the splash for 150 (it moves on to the menu at ~167).
# Cold start is from just before exec to the first frame on screen (the game logs that line
# when the frame has been presented), for the menu and for M1 L1, after one uncounted start
# that fills the caches a player's second start finds (the game's own in a folder of this run);
# "M1 L1 first start" is the same with the game's cache empty, as on a player's very first start.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
es=0
runs=3
build=$root/build/release
while [ $# -gt 0 ]; do
  case $1 in
    --es) es=1 ;;
    --runs) runs=$2; shift ;;
    *) build=$1 ;;
  esac
  shift
done

if [ -z "${DISPLAY:-}" ]; then
  args=(--runs "$runs")
  [ "$es" = 1 ] && args+=(--es)
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "${args[@]}" "$build"
fi

cmake --build "$build" --target huntfall bench_empty_frame >/dev/null
game=$build/src/app/huntfall
empty=$build/bench/game/bench_empty_frame
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

empty_args=(--frames 1800)
game_env=()
if [ "$es" = 1 ]; then
  empty_args+=(--es)
  game_env=(HF_GL=es)
fi

# name|frames|arguments
cases=(
  "M1 L1 car|1800|--mission 1 --level 1 --vehicle 0 --autoplay"
  "M2 L6 helicopter|1800|--mission 2 --level 6 --vehicle 3 --autoplay"
  "M3 L6 crowd|1800|--mission 3 --level 6 --vehicle 0 --autoplay"
  "menu|600|--scene Main_MenuS"
  "splash|150|--scene Splash"
)

ms_now() { date +%s%3N; }
# Milliseconds since the epoch of a log line's "[YYYY-mm-dd HH:MM:SS.mmm]" stamp.
ms_of_line() { date -d "$(sed -E 's/^\[([^]]+)\].*/\1/' <<<"$1")" +%s%3N; }
# "median X ms, 95th percentile Y ms" of a summary line, as "X Y".
times_of() { sed -nE 's/.*frame time median ([0-9.]+) ms, 95th percentile ([0-9.]+) ms.*/\1 \2/p' <<<"$1"; }

# Runs the game once: prints "median p95 cold_start_ms".
run_game() {
  local frames=$1
  shift
  local prefs=$work/prefs-$RANDOM.sqlite3
  local log=$work/game.log
  local t0
  t0=$(ms_now)
  env "${game_env[@]}" HUNTFALL_PREFS="$prefs" HUNTFALL_CACHE="${cache:-$work/cache}" "$game" --frames "$frames" "$@" >"$log" 2>&1 || true
  local first summary
  first=$(grep -m1 "first frame drawn" "$log" || true)
  summary=$(grep -m1 "frames: " "$log" || true)
  if [ -z "$first" ] || [ -z "$summary" ]; then
    echo "the game did not run: $(tail -3 "$log")" >&2
    echo "nan nan nan"
    return
  fi
  echo "$(times_of "$summary") $(($(ms_of_line "$first") - t0))"
}

declare -A med p95 cold
# A player's start after the first: the driver's shader cache and the game's cache (the
# level's navigation mesh) have been filled once. Not counted.
run_game 5 --mission 1 --level 1 --vehicle 0 --autoplay >/dev/null
for ((r = 1; r <= runs; r++)); do
  line=$("$empty" "${empty_args[@]}")
  read -r m p <<<"$(times_of "$line")"
  med[empty]+="$m "
  p95[empty]+="$p "
  for c in "${cases[@]}"; do
    IFS='|' read -r name frames args <<<"$c"
    # shellcheck disable=SC2086  # the case's arguments are words
    read -r m p s <<<"$(run_game "$frames" $args)"
    med[$name]+="$m "
    p95[$name]+="$p "
    cold[$name]+="$s "
  done
  # A player's very first start of the level: nothing cached, the navigation mesh is built.
  read -r _ _ s <<<"$(cache=$work/empty-cache-$r run_game 5 --mission 1 --level 1 --vehicle 0 --autoplay)"
  cold[first]+="$s "
  echo "run $r of $runs done" >&2
done

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

e=$(median "${med[empty]}")
echo
echo "$(date -u +%F) $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $([ "$es" = 1 ] && echo "OpenGL ES 3.0" || echo "OpenGL 3.3 core"), ${LP_NUM_THREADS:-default} llvmpipe threads, $runs runs"
printf '%-18s %10s %10s %9s %9s %14s\n' "case" "median ms" "p95 ms" "x empty" "p95/med" "cold start ms"
printf '%-18s %10.3f %10.3f %9s %9.2f %14s\n' "empty frame" "$e" "$(median "${p95[empty]}")" "1.0" \
  "$(awk -v a="$(median "${p95[empty]}")" -v b="$e" 'BEGIN {print a / b}')" "-"
for c in "${cases[@]}"; do
  IFS='|' read -r name _ _ <<<"$c"
  m=$(median "${med[$name]}")
  p=$(median "${p95[$name]}")
  s=$(median "${cold[$name]}")
  case $name in menu | "M1 L1 car") ;; *) s="-" ;; esac
  printf '%-18s %10.3f %10.3f %9.1f %9.2f %14s\n' "$name" "$m" "$p" \
    "$(awk -v a="$m" -v b="$e" 'BEGIN {print a / b}')" "$(awk -v a="$p" -v b="$m" 'BEGIN {print a / b}')" "$s"
done
printf '%-18s %10s %10s %9s %9s %14s\n' "M1 L1 first start" "-" "-" "-" "-" "$(median "${cold[first]}")"
