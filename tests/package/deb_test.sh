#!/usr/bin/env bash
# The Debian package: made by CPack from the build folder, its name, version and run-time
# dependencies, its contents, and the programs unpacked with `dpkg -x` into a scratch root
# (no root needed): handview --version, a headless run on the packaged hand model (its
# rest view is the golden frame), and the line that names the packaged model folder when
# it is started without it.
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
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

dpkg-deb --contents "$deb" | awk '{ print $NF }' >"$work/contents"
for f in ./usr/bin/handview ./usr/bin/glovedump ./usr/bin/gloveview ./usr/bin/glovetrack \
         ./usr/bin/glove_hand ./usr/bin/first_world ./usr/share/handview-vr/hand.fig \
         ./usr/share/handview-vr/palm.plg ./usr/share/handview-vr/hand.map \
         ./usr/include/handview-vr/render/render.h ./usr/include/handview-vr/host/version.h \
         ./usr/lib/libhandview-vr-math.a ./usr/lib/libhandview-vr-host.a \
         ./usr/lib/cmake/HandviewVR/HandviewVRConfig.cmake \
         ./usr/lib/cmake/HandviewVR/HandviewVRTargets.cmake ./usr/lib/pkgconfig/handview-vr.pc \
         ./usr/share/doc/handview-vr/tutorial.md; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
# Nothing outside /usr, and no bare library names.
! grep -vE '^\./($|usr/)' "$work/contents" || fail "files outside /usr"
! grep -E '^\./usr/lib/lib' "$work/contents" | grep -vE '/libhandview-vr-[a-z]+\.a$' ||
  fail "a library without the handview-vr- prefix"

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
echo "package test: $(basename "$deb"), $(wc -l <"$work/contents") entries"
