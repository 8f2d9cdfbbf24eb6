#!/usr/bin/env bash
# The gallery of examples as a user builds it: `cmake --install` into a scratch prefix, the
# gallery's programs (examples/, named in runs.txt) copied into a project of their own
# (project/CMakeLists.txt) and built against the prefix alone, then each run headless with
# its key script; every frame it shows is compared bit for bit with golden/NAME/, and the
# picture of docs/examples.md (docs/examples/NAME.png) must be one of those frames.
# Usage: gallery_test.sh SOURCE_DIR BUILD_DIR CXX "SANITIZER_FLAGS" [--update]
# --update writes the frames of every run into golden/ (after a deliberate change; look
# at them before committing).
set -euo pipefail
src=$1 build=$2 cxx=$3 flags=${4:-} update=${5:-}
here=$src/tests/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "gallery test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
data=$prefix/share/handview-vr

app=$work/app
mkdir -p "$app"
cp "$here/project/CMakeLists.txt" "$app/"
names=$(grep -v '^#' "$here/runs.txt" | cut -d'|' -f1 | sort -u)
for name in $names; do
  cp "$src/examples/$name.cpp" "$app/"
done
cmake -S "$app" -B "$app/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the gallery project does not configure"; }
cmake --build "$app/build" -j 4 >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "the gallery does not build against the prefix"; }

while IFS='|' read -r name options keys; do
  case $name in '#'* | '') continue ;; esac
  frames=$work/frames/$name
  run_dir=$work/run/$name  # the program's own folder: files it writes land here
  mkdir -p "$run_dir"
  # shellcheck disable=SC2086
  (cd "$run_dir" && "$app/build/$name" --display headless --data "$data" $options \
     --snapshots "$frames" --keys "$keys") >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; fail "$name ended with status $?"; }
  golden=$here/golden/$name
  if [ "$update" = --update ]; then
    rm -rf "$golden"
    mkdir -p "$golden"
    cp "$frames"/frame-*.png "$golden/"
    continue
  fi
  got=$(cd "$frames" && ls frame-*.png | tr '\n' ' ')
  want=$(cd "$golden" && ls frame-*.png | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$name showed frames $got, expected $want"
  for f in "$golden"/frame-*.png; do
    cmp -s "$f" "$frames/$(basename "$f")" || fail "$name: $(basename "$f") differs from its golden"
  done
  picture=$src/docs/examples/$name.png
  [ -f "$picture" ] || fail "$name has no picture docs/examples/$name.png"
  found=no
  for f in "$golden"/frame-*.png; do
    if cmp -s "$f" "$picture"; then found=yes; fi
  done
  [ $found = yes ] || fail "docs/examples/$name.png is none of $name's frames"
done <"$here/runs.txt"
echo "gallery test: $(echo "$names" | wc -w) programs built against the prefix, every frame checked"
