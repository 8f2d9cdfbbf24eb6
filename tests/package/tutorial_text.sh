#!/usr/bin/env bash
# The tutorial shows the real program: its C++ blocks, in order and joined by one blank
# line, are examples/first_world.cpp, and it has exactly one CMakeLists.txt block.
# Usage: tutorial_text.sh SOURCE_DIR
set -euo pipefail
src=$1
. "$src/tests/package/tutorial_blocks.sh"
shown=$(mktemp)
trap 'rm -f "$shown"' EXIT
tutorial_cpp "$src/docs/tutorial.md" >"$shown"
if ! diff -u "$src/examples/first_world.cpp" "$shown"; then
  echo "docs/tutorial.md and examples/first_world.cpp differ (diff above)" >&2
  exit 1
fi
blocks=$(grep -c '^```cmake$' "$src/docs/tutorial.md" || true)
if [ "$blocks" != 1 ]; then
  echo "docs/tutorial.md has $blocks CMakeLists.txt blocks, expected 1" >&2
  exit 1
fi
echo "tutorial text: the program shown is examples/first_world.cpp"
