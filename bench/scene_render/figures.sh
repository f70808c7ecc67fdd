#!/usr/bin/env bash
# Frame-time, cold-start and memory figures of the real game binary showing a scene in a
# 1280x720 window under Xvfb with Mesa's software renderer. The game prints its own summary
# at exit (median and 95th percentile frame time, frames per second, first frame, peak RSS).
#   bench/scene_render/figures.sh [BUILD_DIR] [SCENE] [FRAMES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
scene=${2:-Showcase}
frames=${3:-600}
exe=$build/src/app/huntfall
[ -x "$exe" ] || { echo "no game binary at $exe: build a release tree first" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$scene" "$frames"
fi
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
SDL_AUDIODRIVER=dummy "$exe" --scene "$scene" --frames "$frames" --width 1280 --height 720 \
  --prefs "$prefs/prefs.sqlite3" 2>&1 | grep -E "first frame drawn|frames: "
