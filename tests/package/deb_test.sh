#!/usr/bin/env bash
# The Debian package: made by CPack from a build for the prefix /usr (a build for another
# prefix is refused, and one is made in a scratch folder), its name, version, fields and
# run-time dependencies, lintian without errors or warnings, its contents, the licence,
# change log and manual pages, and the programs unpacked with `dpkg -x` into a scratch
# root (no root needed): handview --version, a headless run on the packaged hand model
# (its rest view is the golden frame), the line that names the packaged model folder when
# it is started without it, and the tutorial's program built against the unpacked tree,
# which names /usr/share/handview-vr.
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION C_COMPILER CXX_COMPILER SANITIZE_FLAGS
set -euo pipefail
src=$1 build=$2 version=$3 cc=$4 cxx=$5 sanitize_flags=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# A build for another prefix is refused: its programs would look for the hand model
# under that prefix. (The refusal comes before anything is packaged, so a configured
# tree is enough to see it.)
refused_build=$build
if [ "$(cache_value "$build" CMAKE_INSTALL_PREFIX)" = /usr ]; then
  refused_build=$work/refused-build
  CC=$cc CXX=$cxx cmake -S "$src" -B "$refused_build" -DCMAKE_INSTALL_PREFIX=/usr/local \
    -DBUILD_TESTING=OFF >"$work/refused-configure.log" 2>&1 ||
    { cat "$work/refused-configure.log" >&2; fail "configure for /usr/local failed"; }
fi
if cpack -G DEB --config "$refused_build/CPackConfig.cmake" -B "$work/refused" >"$work/refused.log" 2>&1; then
  fail "cpack packaged a build made for $(cache_value "$refused_build" CMAKE_INSTALL_PREFIX)"
fi
grep -qF -- "-DCMAKE_INSTALL_PREFIX=/usr" "$work/refused.log" ||
  fail "cpack's refusal does not say what to do: $(cat "$work/refused.log")"

package_build=$build
if [ "$(cache_value "$build" CMAKE_INSTALL_PREFIX)" != /usr ]; then
  package_build=$work/build
  sanitize_flags=""
  CC=$cc CXX=$cxx cmake -S "$src" -B "$package_build" -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "configure failed"; }
  cmake --build "$package_build" -j "$(nproc 2>/dev/null || echo 2)" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; fail "build failed"; }
fi
libdir=$(cache_value "$package_build" CMAKE_INSTALL_LIBDIR)

cpack -G DEB --config "$package_build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }

debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] || fail "${#debs[@]} packages made"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "handview-vr_${version}_${arch}.deb" ] || fail "package file $(basename "$deb")"
[ "$(dpkg-deb --field "$deb" Package)" = handview-vr ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libsdl2-2.0-0 libpng16-16 zlib1g libstdc++6 libc6; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$dep" ||
    fail "Depends lacks $dep: $depends"
done

# A maintainer's fields: a real address, a long description that does not repeat the
# summary; then lintian's own checks (the copyright file's format among them).
maintainer=$(dpkg-deb --field "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ && $maintainer != *localhost* ]] ||
  fail "Maintainer: $maintainer"
description=$(dpkg-deb --field "$deb" Description)
summary=$(head -1 <<<"$description")
[ "$(sed -n '2p' <<<"$description" | sed 's/^ //')" != "$summary" ] ||
  fail "the long description repeats the summary: $description"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }

dpkg-deb --contents "$deb" | awk '{ print $NF }' >"$work/contents"
doc=./usr/share/doc/handview-vr
for f in ./usr/bin/handview ./usr/bin/glovedump ./usr/bin/gloveview ./usr/bin/glovetrack \
         ./usr/share/handview-vr/hand.fig \
         ./usr/share/handview-vr/palm.plg ./usr/share/handview-vr/hand.map \
         ./usr/include/handview-vr/render/render.h ./usr/include/handview-vr/host/version.h \
         "./usr/$libdir/libhandview-vr-math.a" "./usr/$libdir/libhandview-vr-host.a" \
         "./usr/$libdir/cmake/HandviewVR/HandviewVRConfig.cmake" \
         "./usr/$libdir/cmake/HandviewVR/HandviewVRTargets.cmake" \
         "./usr/$libdir/pkgconfig/handview-vr.pc" \
         $doc/tutorial.md $doc/copyright $doc/changelog.gz $doc/examples/first_world.cpp \
         $doc/examples/glove_hand.cpp ./usr/share/man/man1/handview.1.gz; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
# Nothing outside /usr, no bare library names, and in /usr/bin only the four programs.
! grep -vE '^\./($|usr/)' "$work/contents" || fail "files outside /usr"
! grep -E '^\./usr/lib/.*lib[^/]*\.a$' "$work/contents" | grep -vE '/libhandview-vr-[a-z]+\.a$' ||
  fail "a library without the handview-vr- prefix"
programs=$(grep -E '^\./usr/bin/.' "$work/contents" | sort | tr '\n' ' ')
[ "$programs" = "./usr/bin/glovedump ./usr/bin/glovetrack ./usr/bin/gloveview ./usr/bin/handview " ] ||
  fail "/usr/bin holds $programs"

root=$work/root
dpkg -x "$deb" "$root"
viewer=$root/usr/bin/handview
[ "$("$viewer" --version)" = "handview $version" ] || fail "handview --version: $("$viewer" --version)"
"$viewer" --help | grep -q -- '--data DIR' || fail "--help does not list --data"

mkdir "$work/run"
(cd "$work/run" && "$viewer" --display headless --tracker fixed:128,128 --time-scale 20 \
   --data "$root/usr/share/handview-vr" --snapshots frames --keys '{wait 50}q{wait 50}y' \
   >/dev/null) || fail "headless handview ended with status $?"
cmp -s "$work/run/frames/frame-00002.png" "$src/tests/handview/golden/rest.png" ||
  fail "the packaged handview's rest view is not the golden frame"

status=0
(cd "$work/run" && "$viewer" --display headless --tracker fixed:128,128 --time-scale 20 \
   --keys qy >/dev/null 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "without hand.fig: status $status"
grep -qF "cannot read hand.fig in $work/run (No such file or directory)" "$work/err" ||
  fail "without hand.fig: $(cat "$work/err")"
grep -qF -- "--data $root/usr/share/handview-vr" "$work/err" ||
  fail "without hand.fig, the packaged model folder is not named: $(cat "$work/err")"

# The licence, once: the copyright file's licence text is LICENSE's; the change log's
# latest entry is this version.
copyright=$root/usr/share/doc/handview-vr/copyright
head -1 "$copyright" | grep -qF "copyright-format/1.0" || fail "copyright is not in the DEP-5 format"
diff <(tail -n +5 "$src/LICENSE") <(tac "$copyright" | sed '/^License: Expat$/q' | tac |
  tail -n +2 | sed 's/^ //; s/^\.$//') >&2 || fail "the copyright file's licence is not LICENSE's"
zcat "$root/usr/share/doc/handview-vr/changelog.gz" | head -1 | grep -qF "handview-vr ($version)" ||
  fail "the change log does not begin with $version"

# man handview works: each page renders without warnings, and man finds the packaged one.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
for program in handview glovedump gloveview glovetrack; do
  [ "$(MANPATH=$root/usr/share/man man -w "$program")" = "$root/usr/share/man/man1/$program.1.gz" ] ||
    fail "man does not find the page of $program"
done
MANPATH=$root/usr/share/man LC_ALL=C man handview 2>/dev/null | grep -q "handview - show" ||
  fail "man handview does not show its page"

# A program built against the package names the package's model folder, compiled into
# its host library, when it cannot find its data.
app=$work/app
mkdir -p "$app/run"
pc_dir=$root/usr/$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $sanitize_flags "$root/usr/share/doc/handview-vr/examples/first_world.cpp" \
  $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs handview-vr) -o "$app/first_world" ||
  fail "the example does not build against the package"
status=0
(cd "$app/run" && "$app/first_world" --display headless --keys '{Esc}' >/dev/null 2>"$work/err") ||
  status=$?
[ "$status" = 1 ] || fail "first_world without palm.plg: status $status"
grep -qF -- "try --data /usr/share/handview-vr)" "$work/err" ||
  fail "first_world built against the package: $(cat "$work/err")"
(cd "$app/run" && "$app/first_world" --display headless --data "$root/usr/share/handview-vr" \
   --keys '{Esc}' >/dev/null) || fail "first_world on the packaged model: status $?"
echo "package test: $(basename "$deb"), $(wc -l <"$work/contents") entries"
