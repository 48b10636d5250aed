#!/bin/sh
# libvips beside bench/morphology_bench.cpp, in the same run: our disc
# dilation and erosion of the 6000 x 4000 ellipse mask at r = 1, 10 and 100
# (timed by the benchmark program, which also dumps the mask and its results
# as raw bytes), then `vips morph` with the same disc (255 inside, 128 "don't
# care" outside) on the same bytes, held in vips' own format so that no codec
# is timed. vips morph is binary morphology; on this 0/255 mask it computes
# the same thing, and the script counts the pixels where the two results
# differ (vips extends the image at its edges where we count the outside as
# 0, so erosion differs along the canvas border: it also counts the pixels
# further than r from the border). Best of RUNS (default 3)
# wall times, vips on all threads. Needs libvips-tools and a built
# build/bench/vorn_bench.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
bench=${BENCH:-build/bench/vorn_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-3}
w=6000
h=4000

echo "== ours (Google Benchmark, real time) =="
VORN_MORPH_DUMP="$dir" "$bench" --benchmark_filter='BM_Morph(Dilate|Erode)Disc' --benchmark_min_time=1 |
    grep BM_
vips rawload "$dir/mask.raw" "$dir/mask.v" $w $h 1

disc() {  # $1 radius, $2 file: the disc as a vips matrix
    awk -v r="$1" 'BEGIN {
        n = 2 * r + 1
        print n, n
        for (dy = -r; dy <= r; dy++) {
            hw = int(sqrt(r * r - dy * dy))
            line = ""
            for (dx = -r; dx <= r; dx++)
                line = line (dx >= -hw && dx <= hw ? "255" : "128") (dx < r ? " " : "")
            print line
        }
    }' >"$2"
}

time_vips() {  # $1 op, $2 radius: best wall time in ms (one run at r=100: ~45 s each)
    best=""
    n=$runs
    [ "$2" -ge 100 ] && n=1
    for _ in $(seq "$n"); do
        start=$(date +%s%N)
        vips morph "$dir/mask.v" "$dir/out.v" "$dir/disc$2.mat" "$1"
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

differing() {  # $1 our raw result, $2 border to leave out: pixels where it differs from out.v
    vips rawload "$1" "$dir/ours.v" $w $h 1
    vips relational "$dir/ours.v" "$dir/out.v" "$dir/ne.v" noteq
    vips extract_area "$dir/ne.v" "$dir/inner.v" "$2" "$2" $((w - 2 * $2)) $((h - 2 * $2))
    vips avg "$dir/inner.v" | awk -v n=$(((w - 2 * $2) * (h - 2 * $2))) '{printf "%d", $1 / 255 * n + 0.5}'
}

echo "== vips morph, same mask and disc (best of $runs) =="
for r in 1 10 100; do
    disc "$r" "$dir/disc$r.mat"
    ms=$(time_vips dilate "$r")
    echo "vips morph dilate r=$r: ${ms} ms, differing pixels: $(differing "$dir/dilate$r.raw" 0)"
    ms=$(time_vips erode "$r")
    echo "vips morph erode  r=$r: ${ms} ms, differing pixels: $(differing "$dir/erode$r.raw" 0)," \
        "away from the canvas border: $(differing "$dir/erode$r.raw" "$r")"
done
