#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, with the benchmarks built (not run) so
# that they keep compiling. Usage: scripts/test.sh [BUILD_DIR [cmake args...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
# Configured for the prefix /usr, so that the package test packages this build itself
# (the tests install only into scratch folders of their own).
"$here/scripts/setup.sh" --tests "$build" -DCMAKE_INSTALL_PREFIX=/usr "$@"
ctest --test-dir "$build" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
