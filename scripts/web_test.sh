#!/usr/bin/env bash
# The browser tests: builds the web pages (scripts/web.sh --build-only) and drives them in
# headless Chromium against the native programs of NATIVE_BUILD_DIR.
# Usage: scripts/web_test.sh NATIVE_BUILD_DIR [SCRIPT_test.py] [test names...]
# (the script one of tests/web/, web_test.py when not named)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native=${1:?usage: scripts/web_test.sh NATIVE_BUILD_DIR [test names...]}
shift
script=web_test.py
case "${1:-}" in
  *_test.py) script=$1; shift ;;
esac
"$here/scripts/web.sh" --build-only
site=${WEB_BUILD_DIR:-$here/build-web}/site
# Debian's Python has the WebSocket client (python3-websocket).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/tests/web/$script" "$site" "$native" "$here/data" "$@"
