#!/usr/bin/env bash
# The installed toolkit used from outside: `cmake --install` into a scratch prefix, its
# layout (public headers only, no test doubles in the libraries), every installed header
# compiling as C++17 and C++20 with that prefix's include folder alone, the CMake package's
# version and components, then the tutorial's program and CMakeLists.txt, taken from
# docs/tutorial.md, configured and built as a project of its own against the prefix (and
# again with pkg-config) with no language standard or SDL flag handed on by the toolkit,
# and run headless with a key script; its frames are checked.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION CXX LIBDIR "SANITIZER_FLAGS"
set -euo pipefail
src=$1 build=$2 version=$3 cxx=$4 libdir=$5 flags=${6:-}
. "$src/tests/package/tutorial_blocks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/handview bin/glovedump bin/gloveview bin/glovetrack \
         share/man/man1/handview.1.gz share/man/man1/glovetrack.1.gz \
         share/doc/handview-vr/examples/first_world.cpp share/doc/handview-vr/copyright \
         share/doc/handview-vr/guide.md share/doc/handview-vr/guide/sorting.png \
         share/doc/handview-vr/file-formats.md share/doc/handview-vr/examples.md \
         share/doc/handview-vr/examples/pick_objects.png \
         share/handview-vr/hand.fig share/handview-vr/hand.map share/handview-vr/palm.plg \
         include/handview-vr/math/fixed.h include/handview-vr/render/render.h \
         include/handview-vr/host/host.h include/handview-vr/host/version.h \
         "$libdir/cmake/HandviewVR/HandviewVRConfig.cmake" \
         "$libdir/cmake/HandviewVR/HandviewVRConfigVersion.cmake" \
         "$libdir/pkgconfig/handview-vr.pc"; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ "$(find "$prefix/share/handview-vr" -name '*.plg' | wc -l)" = 16 ] || fail "not 16 PLG files"
# The four programs alone in bin/: the examples' sources are documentation, their
# programs too generic in name for a shared folder.
programs=$(ls "$prefix/bin" | sort | tr '\n' ' ')
[ "$programs" = "glovedump glovetrack gloveview handview " ] || fail "bin/ holds $programs"
# Twelve libraries, each named libhandview-vr-<folder>.a: no bare libmath.a.
libs=$(cd "$prefix/$libdir" && ls ./*.a | sed 's|^\./||' | sort | tr '\n' ' ')
want="libhandview-vr-colour.a libhandview-vr-devices.a libhandview-vr-display.a libhandview-vr-files.a libhandview-vr-glove.a libhandview-vr-host.a libhandview-vr-math.a libhandview-vr-objects.a libhandview-vr-pc.a libhandview-vr-render.a libhandview-vr-segments.a libhandview-vr-ui.a "
[ "$libs" = "$want" ] || fail "libraries: $libs"

# Public headers only: what a folder keeps to itself (its internal/ folder, the browser's
# front) is not installed, and no installed header names it.
include=$prefix/include/handview-vr
internal=$(cd "$include" && find . -path '*/internal*' -o -path '*/browser*')
[ -z "$internal" ] || fail "internal files installed: $internal"
! grep -rn '#include "[^"]*/internal/' "$include" || fail "an installed header includes an internal one"
# The test doubles are the tests' own, not part of the PC library.
! nm -C "$prefix/$libdir/libhandview-vr-pc.a" | grep -q recording_ ||
  fail "the PC library carries the tests' recording backends"

# How the installed headers compile (alone and together, C++17 and C++20, strict warnings,
# both compilers) is the user-program test's (user_program/user_program_test.sh).
(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort) >"$work/headers"
# hvr.h and every header it names are there.
[ -f "$include/hvr.h" ] || fail "hvr.h is not installed"
for h in $(sed -n 's/^#include "\(.*\)"$/\1/p' "$include/hvr.h"); do
  [ -f "$include/$h" ] || fail "hvr.h names $h, which is not installed"
done

# The exported targets ask for C++17 and carry no compiler flags of their own.
targets=$prefix/$libdir/cmake/HandviewVR/HandviewVRTargets.cmake
! grep -nE 'cxx_std_2|-std=|INTERFACE_COMPILE_OPTIONS|SDL2"|/SDL2' "$targets" ||
  fail "the exported targets hand on a standard or flags"
grep -q 'INTERFACE_COMPILE_FEATURES "cxx_std_17"' "$targets" || fail "the targets do not ask for C++17"

# The package's version: 1.x is found, another major version is not.
versions=$work/versions
mkdir -p "$versions"
cat >"$versions/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(versions CXX)
find_package(HandviewVR 1.0 CONFIG REQUIRED)
message(STATUS "version ${HandviewVR_VERSION}")
find_package(HandviewVR 2.0 CONFIG QUIET)
message(STATUS "2.0 found: ${HandviewVR_FOUND}")
CMAKE
cmake -S "$versions" -B "$versions/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/versions.log" 2>&1 ||
  { cat "$work/versions.log" >&2; fail "find_package(HandviewVR 1.0) failed"; }
grep -qx -- "-- version $version" "$work/versions.log" ||
  fail "find_package(HandviewVR 1.0): $(grep -- '-- version' "$work/versions.log")"
grep -qx -- "-- 2.0 found: 0" "$work/versions.log" ||
  fail "find_package(HandviewVR 2.0) accepted the $version package"

# Components: the folders' names and kernel are found; an unknown one is named.
components() {  # components LIST...: configures a project asking for them, log in $work/components.log
  local dir=$work/components
  rm -rf "$dir"
  mkdir -p "$dir"
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(components CXX)
find_package(HandviewVR 1.0 CONFIG REQUIRED COMPONENTS $*)
message(STATUS "components found: \${HandviewVR_FOUND}")
CMAKE
  cmake -S "$dir" -B "$dir/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/components.log" 2>&1
}
components math objects segments files colour render display ui devices glove pc host kernel ||
  { cat "$work/components.log" >&2; fail "find_package with every component failed"; }
grep -qx -- "-- components found: 1" "$work/components.log" || fail "every component: not found"
! components math rendr || fail "the unknown component rendr was accepted"
grep -q 'HandviewVR has no component "rendr"' "$work/components.log" ||
  fail "the unknown component is not named: $(cat "$work/components.log")"

# The tutorial's project, as the tutorial shows it.
app=$work/app
mkdir -p "$app"
tutorial_cmake "$src/docs/tutorial.md" >"$app/CMakeLists.txt"
tutorial_cpp "$src/docs/tutorial.md" >"$app/first_world.cpp"
cmake -S "$app" -B "$app/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$app/build" >/dev/null
# Only the tutorial's one file is compiled; the kernel comes from the prefix.
objects=$(find "$app/build" -name '*.o' | wc -l)
[ "$objects" = 1 ] || fail "$objects object files built, expected the tutorial's one"
# With at most C++17 asked for, and without SDL's flags.
! grep -E -- '-std=(c|gnu)\+\+2|SDL2' "$app/build/compile_commands.json" ||
  fail "the toolkit's targets handed on C++20 or SDL's flags"

# Headless with a key script: the cleared page, the first frame (the tutorial's
# screenshot), then a new frame after each arrow key; Esc ends it with status 0.
run() {  # run PROGRAM FRAMES_DIR KEYS
  (cd "$work" && "$1" --display headless --data "$prefix/share/handview-vr" \
     --snapshots "$2" --keys "$3") || fail "$1 ended with status $?"
}
run "$app/build/first_world" "$work/frames" '{Left}{Left}{Up}{Esc}'
count=$(find "$work/frames" -name 'frame-*.png' | wc -l)
[ "$count" = 5 ] || fail "$count frames, expected 5"
# After a deliberate change of the picture, copy frames/frame-00001.png of the tutorial's
# headless run over docs/first-world.png, and look at it.
cmp -s "$work/frames/frame-00001.png" "$src/docs/first-world.png" ||
  fail "the first frame is not docs/first-world.png"
for i in 1 2 3; do
  ! cmp -s "$work/frames/frame-0000$i.png" "$work/frames/frame-0000$((i + 1)).png" ||
    fail "frame $((i + 1)) is frame $i: the eye did not move"
done
# Without its data folder it says so and ends with status 1.
status=0
(cd "$work" && "$app/build/first_world" --display headless --keys '{Esc}' 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "without palm.plg: status $status"
grep -q 'cannot load palm.plg' "$work/err" || fail "without palm.plg: $(cat "$work/err")"

# The same program through pkg-config.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
pc_flags=$(pkg-config --cflags --libs handview-vr) || fail "pkg-config does not know handview-vr"
# Cflags: the include folder (reached from the .pc file's place) and nothing else.
cflags=$(pkg-config --cflags handview-vr)
read -r -a cflag_words <<<"$cflags"
[ ${#cflag_words[@]} = 1 ] && [ "${cflag_words[0]#-I}" != "${cflag_words[0]}" ] &&
  [ "$(cd "${cflag_words[0]#-I}" && pwd)" = "$include" ] ||
  fail "pkg-config's Cflags are more than the include folder: $cflags"
# shellcheck disable=SC2086
"$cxx" -std=c++17 $flags "$app/first_world.cpp" $pc_flags -o "$app/first_world_pc"
run "$app/first_world_pc" "$work/frames_pc" '{Esc}'
cmp -s "$work/frames_pc/frame-00001.png" "$src/docs/first-world.png" ||
  fail "pkg-config build: the first frame is not docs/first-world.png"
echo "install test: prefix layout, headers, tutorial built outside the tree (CMake and pkg-config)"
