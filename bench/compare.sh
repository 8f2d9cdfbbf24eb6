#!/usr/bin/env bash
# The renderer against its reference point, in one run: microseconds per frame of
# render_scene and of mesa_reference (Mesa's llvmpipe rasterizing in the calling thread)
# on every benchmark scene, the fill and present figures beside memset and memcpy, and a
# line fitted to the cost per frame against the polygons drawn.
# Each figure is the best of REPEAT runs, the two programs taking turns, so that a busy
# machine disturbs both alike.
#
# Usage: bench/compare.sh [BUILD_DIR [SCENE_DIR]]   (REPEAT=5 FRAMES=2000 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
scenes=${2:-$here/bench/scenes}
repeat=${REPEAT:-5}
frames=${FRAMES:-2000}

# The reference needs Mesa's off-screen library; only this comparison uses it.
"$here/scripts/install-missing.sh" compare libosmesa6-dev || true
cmake -S "$here" -B "$build" -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target render_scene bench_fill bench_host >/dev/null
have_mesa=1
if ! cmake --build "$build" --target mesa_reference >/dev/null 2>&1; then
    have_mesa=0
    echo "compare: mesa_reference not built (Debian libosmesa6-dev missing); project only" >&2
fi
render_scene=$build/bench/render/render_scene
mesa=$build/bench/render/mesa_reference

# field NAME LINE: the value of NAME=... in a "frames=F polys=P us_per_frame=X" line.
field() {
    sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}

best() {
    sort -g | head -n 1
}

printf '%-8s %9s %12s %12s %8s\n' scene polygons project_us mesa_us ratio
shopt -s nullglob
for file in "$scenes"/*.plg; do
    name=$(basename "$file" .plg)
    ours=()
    theirs=()
    line=""
    gl=""
    for ((i = 0; i < repeat; i++)); do
        line=$("$render_scene" --frames "$frames" "$file")
        ours+=("$(field us_per_frame "$line")")
        if [ "$have_mesa" = 1 ]; then
            gl=$(GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 "$mesa" --frames "$((frames / 4))" "$file" 2>/dev/null)
            theirs+=("$(field us_per_frame "$gl")")
        fi
    done
    a=$(printf '%s\n' "${ours[@]}" | best)
    drawn=$(field polys "$line")
    if [ "$have_mesa" = 1 ]; then
        b=$(printf '%s\n' "${theirs[@]}" | best)
        printf '%-8s %9s %12.2f %12.2f %7.1fx\n' "$name" "$drawn/$(field polys "$gl")" "$a" "$b" \
            "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
    else
        printf '%-8s %9s %12.2f %12s %8s\n' "$name" "$drawn" "$a" - -
    fi
done

# Best real time (ns) of each benchmark over REPEAT repetitions, as "name ns" lines.
gbench() {
    "$1" --benchmark_filter="$2" --benchmark_repetitions="$repeat" --benchmark_format=csv \
        2>/dev/null | awk -F, '
        /^"BM_/ {
            name = $1; gsub(/"/, "", name)
            if (name ~ /_(mean|median|stddev|cv)$/) { next }
            t = $3
            if ($5 == "us") { t *= 1000 } else if ($5 == "ms") { t *= 1000000 }
            if (!(name in low) || t < low[name]) { low[name] = t }
        }
        END { for (n in low) { print n, low[n] } }'
}

# One benchmark per call: the CSV output holds one set of counters.
figures=""
for b in fastpoly_small_triangles memset_small_triangle_spans fastpoly_full_screen \
    memset_full_screen; do
    figures+=$(gbench "$build/bench/display/bench_fill" "^BM_$b\$")$'\n'
done
for b in present_page_pairs/0 memcpy_256000; do
    figures+=$(gbench "$build/bench/host/bench_host" "^BM_$b\$")$'\n'
done
ns() {
    awk -v n="$1" '$1 == n { print $2 }' <<<"$figures"
}

echo
printf '%-50s %12s %12s %8s\n' "work" "project_us" "limit_us" "ratio"
row() {
    local a b
    a=$(ns "$2")
    b=$(ns "$3")
    printf '%-50s %12.2f %12.2f %7.2fx\n' "$1" "$(awk -v a="$a" 'BEGIN { print a / 1000 }')" \
        "$(awk -v b="$b" 'BEGIN { print b / 1000 }')" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
}
row "fastpoly, 1000 small triangles / memset per row" BM_fastpoly_small_triangles BM_memset_small_triangle_spans
row "fastpoly, full screen / memset of its pixels" BM_fastpoly_full_screen BM_memset_full_screen
row "present one page to RGBA / memcpy 256000 bytes" BM_present_page_pairs/0 BM_memcpy_256000

# Cost against polygons drawn: the sphere scene loaded 1, 2 and 3 times over (more copies
# would overflow the frame's arena), a least-squares line through the best times.
echo
sphere=$scenes/sphere.plg
if [ -f "$sphere" ]; then
    points=""
    for copies in 1 2 3; do
        files=()
        for ((c = 0; c < copies; c++)); do
            files+=("$sphere")
        done
        times=()
        line=""
        for ((i = 0; i < repeat; i++)); do
            line=$("$render_scene" --frames "$frames" "${files[@]}")
            times+=("$(field us_per_frame "$line")")
        done
        t=$(printf '%s\n' "${times[@]}" | best)
        printf 'sphere x%d: %5s polygons %10.2f us per frame\n' "$copies" "$(field polys "$line")" "$t"
        points+="$(field polys "$line") $t"$'\n'
    done
    awk 'NF == 2 { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2; syy += $2 * $2 }
        END {
            b = (n * sxy - sx * sy) / (n * sxx - sx * sx)
            a = (sy - b * sx) / n
            r = (n * sxy - sx * sy) / sqrt((n * sxx - sx * sx) * (n * syy - sy * sy))
            printf "fit: us per frame = %.2f + %.4f x polygons drawn (r^2 = %.4f)\n", a, b, r * r
        }' <<<"$points"
fi
