#!/usr/bin/env bash
# The toolkit as a program that is not ours meets it: installed into a scratch prefix,
# every installed header compiles alone and all together as C++17 and C++20 with the
# strict warnings, with g++ and clang++; no library of the prefix defines an external
# symbol outside the namespace hvr; and a program with its own `frame`, `arena`,
# `render`, `VIEW`, ... at global scope, built against the prefix alone (C++17 and C++20),
# reads both glove drivers and draws a frame headless.
# Usage: user_program_test.sh SOURCE_DIR BUILD_DIR LIBDIR "SANITIZER_FLAGS"
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd) libdir=$3 flags=${4:-}
here=$src/tests/package/user_program
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "user program test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"

prefix=$work/prefix
# Compiled from the scratch folder, so that no header of the source tree can stand in for
# an installed one.
cd "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null
include=$prefix/include/handview-vr

compilers=(g++)
command -v clang++ >/dev/null && compilers+=(clang++)
warnings=(-Wall -Wextra -Wpedantic -Wshadow -Werror)

# Each header alone, then all of them in one file.
(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort) >"$work/headers"
[ -s "$work/headers" ] || fail "no headers installed"
sed 's/.*/#include "&"/' "$work/headers" >"$work/all_headers.h"
for cxx in "${compilers[@]}"; do
  for std in c++17 c++20; do
    while read -r header; do
      echo "#include \"$header\"" |
        "$cxx" "-std=$std" "${warnings[@]}" -fsyntax-only -I"$include" -x c++ - ||
        fail "$header does not compile alone ($cxx -std=$std)"
    done <"$work/headers"
    "$cxx" "-std=$std" "${warnings[@]}" -fsyntax-only -I"$include" -x c++ "$work/all_headers.h" ||
      fail "the installed headers do not compile together ($cxx -std=$std)"
  done
done

# Every external symbol the libraries define is in hvr. Aside: the C++ runtime's and the
# standard library's (template code instantiated here, std::thread's state, ...), the
# compiler's helpers (typeinfo for function types, clang's __clang_call_terminate), and the
# sanitizers' own.
nm --defined-only --extern-only "$prefix/$libdir"/libhandview-vr-*.a >"$work/symbols"
outside=$(awk 'NF == 3 { print $3 }' "$work/symbols" |
  grep -vE '^_Z(T[VISTHW]|G[VR])?Z?N?K?(3hvr|St|9__gnu_cxx)' |
  grep -vE '^_ZT[IS]P?F|^DW\.ref\.|^__clang_call_terminate$|^__(asan|odr_asan|sancov|ubsan|tsan)' | sort -u || true)
[ -z "$outside" ] || fail "external symbols outside hvr: $(echo "$outside" | head -20 | c++filt | tr '\n' ' ')"
grep -q ' T _ZN3hvr6renderEPNS_7OBJLISTEPNS_4VIEWE$' "$work/symbols" ||
  fail "hvr::render(OBJLIST*, VIEW*) is not among the symbols read: the check reads nothing"

# The program, against the prefix alone, with every installed library through pkg-config;
# the standard asked for is the one the program is compiled as.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
pc_flags=$(pkg-config --cflags --libs handview-vr) || fail "pkg-config does not know handview-vr"
for lib in host ui devices render display colour files segments objects glove pc math; do
  case " $pc_flags " in
    *" -lhandview-vr-$lib "*) ;;
    *) fail "pkg-config does not link libhandview-vr-$lib" ;;
  esac
done
cp "$work/all_headers.h" "$work/headers.h"
for std in 201703 202002; do
  exe=$work/user_program_$std
  [ "$std" = 201703 ] && option=-std=c++17 || option=-std=c++20
  # shellcheck disable=SC2086
  g++ "$option" "${warnings[@]}" $flags -DEXPECTED_CPLUSPLUS="${std}L" -I"$work" \
    "$here/user_program.cpp" $pc_flags -o "$exe" || fail "the program does not build ($option)"
  out=$(cd "$work" && "$exe" --display headless --glove sim --snapshots "$work/frames_$std" \
          --keys '{wait 100}') || fail "the program ($option) ended with status $?"
  case "$out" in
    *"polygons drawn: 3"*) ;;
    *) fail "the program ($option) printed: $out" ;;
  esac
  ls "$work/frames_$std"/frame-*.png >/dev/null 2>&1 || fail "no frame written ($option)"
done
echo "user program test: headers alone and together (C++17, C++20), symbols in hvr, program built and run"
