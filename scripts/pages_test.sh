#!/usr/bin/env bash
# The pages' own browser tests (layout, idle waiting, the page's controls): builds the web
# pages (scripts/web.sh --build-only) and drives them in headless Chromium.
# Usage: scripts/pages_test.sh [test names...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/web.sh" --build-only
site=${WEB_BUILD_DIR:-$here/build-web}/site
# Debian's Python has the WebSocket client (python3-websocket).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/tests/web/pages_test.py" "$site" "$@"
