#!/usr/bin/env bash
# Sets up, builds and runs handview from data/ (where hand.fig is).
# With a display: a window; the mouse over the picture is the head tracker.
# Without one: headless, the scripted sweep moves the head, a short key script presses
# t, T, f, F, x, X and quits with q and y, and every frame is written as a PNG file.
# Extra arguments go to handview (see handview --help).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
# Only the program: no tests or benchmarks, and only the packages it needs to build.
"$here/scripts/setup.sh" --target handview "$build"
viewer="$build/apps/handview/handview"
cd "$here/data"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  exec "$viewer"
fi
if [ $# -gt 0 ]; then
  exec "$viewer" "$@"
fi
frames=${FRAMES_DIR:-$here/out/handview-frames}
rm -rf "$frames"
mkdir -p "$frames"
keys='{wait 2500}t{wait 700}T{wait 700}f{wait 700}F{wait 700}x{wait 700}X{wait 700}X{wait 2000}q{wait 1000}y'
status=0
"$viewer" --display headless --tracker sweep --snapshots "$frames" --keys "$keys" || status=$?
count=$(find "$frames" -name 'frame-*.png' | wc -l)
echo
echo "handview ended with status $status; $count frames written to $frames"
exit "$status"
