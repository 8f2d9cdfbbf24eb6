#!/bin/bash
# The generated benchmark scenes in bench/scenes/ are what tools/make_bench_scenes writes.
#   bench_scenes.sh PROGRAM SOURCE_DIR
set -u
program=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$program" "$work"; then
  echo "FAIL: make_bench_scenes ended with an error"
  exit 1
fi
failed=0
for scene in ground field; do
  if ! cmp -s "$work/$scene.plg" "$src/bench/scenes/$scene.plg"; then
    echo "FAIL $scene: bench/scenes/$scene.plg is not what make_bench_scenes writes"; failed=1
  fi
done
exit $failed
