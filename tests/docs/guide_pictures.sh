#!/bin/bash
# The pictures of docs/guide.md are what tools/guide_pictures draws today, bit for bit.
#   guide_pictures.sh PROGRAM SOURCE_DIR [--update]
# --update writes the pictures anew into docs/guide/ instead of comparing.
set -u
program=$1
src=$2
update=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for scene in axes zoom sorting hues surfaces segments popup; do
  if ! "$program" "$scene" --display headless --snapshots "$work/$scene" --data "$src/data" \
      >"$work/$scene.log" 2>&1; then
    echo "FAIL $scene: guide_pictures ended with an error"; cat "$work/$scene.log"; failed=1
    continue
  fi
  if [ "$update" = --update ]; then
    cp "$work/$scene/frame-00001.png" "$src/docs/guide/$scene.png"
  elif ! cmp -s "$work/$scene/frame-00001.png" "$src/docs/guide/$scene.png"; then
    echo "FAIL $scene: docs/guide/$scene.png is not what guide_pictures draws"; failed=1
  fi
done
exit $failed
