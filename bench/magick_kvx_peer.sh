#!/bin/sh
# ImageMagick beside bench/kvx_bench.cpp: the same ten A4-at-600-dpi layers
# (dumped as raw RGBA by the benchmark) written as one layered TIFF with
# zip (deflate) compression, then read back. Both directions are timed,
# best of RUNS runs (default 3): wall time, CPU time (user + system) and
# the file size. ImageMagick stores every page whole, the native file only
# the painted tiles. Needs imagemagick, /usr/bin/time and a built
# build/bench/vorn_bench.
set -eu
command -v convert >/dev/null || { echo "ImageMagick not installed (imagemagick)"; exit 1; }
bench=${BENCH:-build/bench/vorn_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-3}

KVX_BENCH_DUMP="$dir" "$bench" --benchmark_filter='BM_KvxSave' >/dev/null
inputs=""
for i in 0 1 2 3 4 5 6 7 8 9; do
    inputs="$inputs -size 4961x7016 -depth 8 rgba:$dir/layer$i.rgba"
done

best() {  # $1 label, rest: command
    label=$1
    shift
    bestWall=""
    bestCpu=""
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S" -o "$dir/t" "$@"
        read -r e u s <"$dir/t"
        wall=$(echo "$e" | awk '{printf "%d", $1 * 1000}')
        cpu=$(echo "$u $s" | awk '{printf "%d", ($1 + $2) * 1000}')
        if [ -z "$bestWall" ] || [ "$wall" -lt "$bestWall" ]; then bestWall=$wall; fi
        if [ -z "$bestCpu" ] || [ "$cpu" -lt "$bestCpu" ]; then bestCpu=$cpu; fi
    done
    echo "$label: wall ${bestWall} ms, cpu ${bestCpu} ms"
}

# shellcheck disable=SC2086
best "ImageMagick write layered TIFF (zip)" convert $inputs -compress zip "$dir/layers.tif"
echo "file: $(stat -c %s "$dir/layers.tif" | awk '{printf "%.1f MB", $1 / 1e6}')"
best "ImageMagick read layered TIFF" convert "$dir/layers.tif" -depth 8 "rgba:$dir/back.rgba"
