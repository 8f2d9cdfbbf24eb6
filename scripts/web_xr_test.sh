#!/usr/bin/env bash
# The headset's browser tests: builds the web pages (scripts/web.sh --build-only) and
# drives them in headless Chromium with the WebXR emulation runtime injected, against the
# native programs of NATIVE_BUILD_DIR.
# Usage: scripts/web_xr_test.sh NATIVE_BUILD_DIR [test names...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native=${1:?usage: scripts/web_xr_test.sh NATIVE_BUILD_DIR [test names...]}
shift
runtime=$("$here/scripts/xr_runtime.sh")
"$here/scripts/web.sh" --build-only
site=${WEB_BUILD_DIR:-$here/build-web}/site
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/tests/web/xr_test.py" "$site" "$native" "$here/data" "$runtime" "$@"
