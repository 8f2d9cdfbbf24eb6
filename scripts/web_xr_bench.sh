#!/usr/bin/env bash
# The headset's frame loop in the emulated session: headset frames a second and the time
# from reading the pose to the frame's drawing (bench/web/xr_frames.py). Builds the pages
# first. Usage: scripts/web_xr_bench.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runtime=$("$here/scripts/xr_runtime.sh" --install)
"$here/scripts/web.sh" --build-only >/dev/null
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec taskset -c "${BENCH_CPUS:-10-13}" "$python" "$here/bench/web/xr_frames.py" \
  "${WEB_BUILD_DIR:-$here/build-web}/site" "$runtime" "${1:-5}"
