#!/usr/bin/env bash
# Builds the four programs for the browser into build-web/site (static files: an index
# page, one page per program, each program's .js and .wasm, the hand model packed into
# handview) and serves them on 127.0.0.1, printing the URL.
# Usage: scripts/web.sh [--build-only] [--port N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${WEB_BUILD_DIR:-$here/build-web}
build_only=0
port=8314
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port=$2; shift ;;
    *) echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

packages=(cmake make emscripten python3)
"$here/scripts/install-missing.sh" web "${packages[@]}"

# Debian's Emscripten finds its JavaScript optimizer's parser (acorn) here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
fi
cmake --build "$build" -j "$jobs"
site="$build/site"
[ "$build_only" -eq 1 ] && exit 0

echo "web: serving $site"
echo "web: open http://127.0.0.1:$port/ (Ctrl+C stops)"
cd "$site"
exec python3 -m http.server "$port" --bind 127.0.0.1
