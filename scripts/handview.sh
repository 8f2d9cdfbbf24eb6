#!/usr/bin/env bash
# Sets up, builds and runs handview from data/ (where hand.fig is): in a window when
# there is a display, otherwise headless with a scripted head movement, writing frames.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/setup.sh" "$build"
if [ ! -x "$build/apps/handview/handview" ]; then
  echo "handview is not built yet" >&2
  exit 1
fi
cd "$here/data"
exec "$build/apps/handview/handview" "$@"
