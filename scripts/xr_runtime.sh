#!/usr/bin/env bash
# The WebXR emulation runtime (npm package iwer, MIT) that the headset's browser tests
# inject into the pages: prints the path of its browser script. It lives in a cache
# folder outside the source tree and the site.
# Usage: scripts/xr_runtime.sh [--install]   (--install: fetch it first when missing)
set -euo pipefail
version=2.5.0
dir=${HVR_XR_RUNTIME_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/handview-vr/iwer-$version}
script=$dir/node_modules/iwer/build/iwer.min.js
if [ ! -f "$script" ] && [ "${1:-}" = "--install" ]; then
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --no-save "iwer@$version" >&2
fi
if [ ! -f "$script" ]; then
  echo "xr_runtime: no iwer in $dir (scripts/setup.sh --tests installs it)" >&2
  exit 1
fi
echo "$script"
