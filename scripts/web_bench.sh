#!/usr/bin/env bash
# The renderer's speed in the browser against the native build: render_scene on the
# benchmark scenes (bench/scenes) in both, side by side. Builds what is missing.
# Usage: scripts/web_bench.sh [FRAMES]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/setup.sh" --tests --target render_scene "$build" >/dev/null
"$here/scripts/web.sh" --build-only >/dev/null
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench/web/render_scene_compare.py" "${WEB_BUILD_DIR:-$here/build-web}/site" \
  "$build/bench/render/render_scene" "$here/bench/scenes" "${1:-2000}"
