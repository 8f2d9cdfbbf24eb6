#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures
# and builds. Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev clang xvfb
          xdotool python3-pil emscripten chromium python3-websocket)
"$here/scripts/install-missing.sh" setup "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
