#!/usr/bin/env bash
# Every declaration of the installed headers has a comment: doxygen runs over them with
# the build's Doxyfile (EXTRACT_ALL=NO, WARN_IF_UNDOCUMENTED=YES) and any warning fails
# the test. First the check itself is shown to work: a copy of one header with one comment
# taken away must be reported. Then the pages are built and installed.
# Usage: reference_test.sh <source dir> <build dir>; exits 77 (skipped) without doxygen.
set -euo pipefail
source_dir=$1
build_dir=$2
doxyfile=$build_dir/docs/Doxyfile

if ! command -v doxygen >/dev/null; then
  echo "reference: doxygen is not installed (Debian: doxygen); skipped"
  exit 77
fi
[ -f "$doxyfile" ] || { echo "reference: no $doxyfile (configure the build first)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run_doxygen <log> [INPUT override]: the build's settings, no pages, warnings to <log>.
run_doxygen() {
  local log=$1
  shift
  {
    cat "$doxyfile"
    echo "OUTPUT_DIRECTORY = $scratch/out"
    echo "GENERATE_HTML = NO"
    echo "WARN_LOGFILE = $log"
    if [ $# -gt 0 ]; then
      echo "INPUT = $*"
      echo "STRIP_FROM_PATH = $scratch"
    fi
  } | doxygen - >"$log.out" 2>&1 || { cat "$log.out" >&2; return 1; }
}

# The check can fail: identity() without its comment is reported as not documented.
mkdir -p "$scratch/math"
grep -v '^/// Identity rotation' "$source_dir/math/matrix.h" >"$scratch/math/matrix.h"
if cmp -s "$source_dir/math/matrix.h" "$scratch/math/matrix.h"; then
  echo "reference: the comment on identity() in math/matrix.h was not found" >&2
  exit 1
fi
run_doxygen "$scratch/probe.log" "$scratch/math/matrix.h"
if ! grep -q "identity.*is not documented" "$scratch/probe.log"; then
  echo "reference: a declaration without a comment went unreported:" >&2
  cat "$scratch/probe.log" >&2
  exit 1
fi

# The installed headers themselves: not one warning.
run_doxygen "$scratch/warnings.log"
if [ -s "$scratch/warnings.log" ]; then
  echo "reference: doxygen reports declarations without a comment (or broken comments):" >&2
  sed "s|$source_dir/||; s|$build_dir/generated/||" "$scratch/warnings.log" >&2
  exit 1
fi

# The pages themselves: the docs target writes them and make install copies them.
cmake --build "$build_dir" --target docs >"$scratch/docs.out" 2>&1 || {
  cat "$scratch/docs.out" >&2
  exit 1
}
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
reference=$scratch/prefix/share/doc/handview-vr/reference
for page in index.html structhvr_1_1VIEW.html hvr_8h.html; do
  [ -s "$reference/$page" ] || { echo "reference: $page is not installed" >&2; exit 1; }
done
grep -q "eye x, world units" "$reference/structhvr_1_1VIEW.html" ||
  { echo "reference: the installed VIEW page lacks its members' comments" >&2; exit 1; }
echo "reference: every declaration of the installed headers has a comment"
