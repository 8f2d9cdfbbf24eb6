#!/usr/bin/env bash
# The renderer's speed in the browser against the native build: render_scene on every
# benchmark scene (bench/scenes/*.plg) in both, side by side: scene, polygons, native and
# browser microseconds per frame, ratio. Builds what is missing.
# Usage: scripts/web_bench.sh [--cpus LIST] [--runs R] [FRAMES]
#   --cpus LIST  run both builds on these processors only (as taskset -c takes them). Give
#                the browser two: on one, its own processes take turns with the page's.
#   --runs R     each figure the best of R runs (default 3)
#   FRAMES       frames per run (default 10000; more for a scene that a native run draws
#                in less than half a second)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpus|--runs) options+=("$1" "$2"); shift ;;
    -*) echo "usage: scripts/web_bench.sh [--cpus LIST] [--runs R] [FRAMES]" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
"$here/scripts/setup.sh" --tests --target render_scene "$build" >/dev/null
"$here/scripts/web.sh" --build-only >/dev/null
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench/web/render_scene_compare.py" "${options[@]}" \
  "${WEB_BUILD_DIR:-$here/build-web}/site" "$build/bench/render/render_scene" \
  "$here/bench/scenes" "${1:-10000}"
