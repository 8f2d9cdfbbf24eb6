#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures
# and builds.
# Usage: scripts/setup.sh [--tests] [--target NAME]... [BUILD_DIR [extra cmake arguments...]]
#   --tests        also what the tests, benchmarks, fuzzers and browser pages need, and a
#                  build with the tests and benchmarks (-DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON;
#                  extra arguments may turn them off again), and the WebXR emulation
#                  runtime for the headset's browser tests (npm iwer, into a cache folder,
#                  never into the site)
#   --target NAME  builds only NAME (and what it needs); may be repeated
# Without --tests only the run-time libraries' packages are installed, and a new build
# folder is configured without the tests (-DBUILD_TESTING=OFF); an existing one keeps its
# settings.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tests=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) tests=1 ;;
    --target) targets+=(--target "$2"); shift ;;
    *) break ;;
  esac
  shift
done
build=${1:-$here/build}
shift || true

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev)
settings=()
if [ "$tests" = 1 ]; then
  # lintian checks the Debian package; man-db and bsdextrautils (col) render the manual pages.
  packages+=(libgtest-dev libbenchmark-dev clang libx11-dev xvfb xdotool python3-pil emscripten
             chromium python3-websocket lintian man-db bsdextrautils doxygen)
  # npm installs the headset tests' runtime; a machine whose Node.js comes with its own
  # npm (not Debian's, which conflicts with it) keeps that one.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  settings=(-DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON)
elif [ ! -f "$build/CMakeCache.txt" ]; then
  settings=(-DBUILD_TESTING=OFF)
fi
"$here/scripts/install-missing.sh" setup "${packages[@]}"
if [ "$tests" = 1 ]; then
  "$here/scripts/xr_runtime.sh" --install >/dev/null ||
    echo "setup: no WebXR emulation runtime (npm iwer); the headset's browser tests will say so" >&2
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" "${settings[@]}" "$@" >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
