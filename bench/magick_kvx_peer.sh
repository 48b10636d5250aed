#!/bin/sh
# ImageMagick beside bench/kvx_bench.cpp: the same ten A4-at-600-dpi layers,
# each as the area of painted tiles the native file stores (dumped as raw
# RGBA with its size by the benchmark), written as a set of ten PNG files
# (zlib at ImageMagick's default level), then read back to raw RGBA. A
# layered TIFF of the ten pages exceeds the pixel cache that Debian's
# ImageMagick policy allows (1 GiB), so each layer is one file and one
# convert run. Each direction is timed over the whole set, best of RUNS
# runs (default 3): wall time and CPU time (user + system), and the total
# file size is printed. Needs
# imagemagick, /usr/bin/time and a built build/bench/vorn_bench.
set -eu
. "$(dirname "$0")/best_times.sh"
command -v convert >/dev/null || { echo "ImageMagick not installed (imagemagick)"; exit 1; }
bench=${BENCH:-build/bench/vorn_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-3}

KVX_BENCH_DUMP="$dir" "$bench" --benchmark_filter='BM_KvxSave' >/dev/null

cat >"$dir/write.sh" <<SCRIPT
for i in 0 1 2 3 4 5 6 7 8 9; do
    convert -size "\$(cat "$dir/layer\$i.size")" -depth 8 "rgba:$dir/layer\$i.rgba" "$dir/layer\$i.png"
done
SCRIPT
cat >"$dir/read.sh" <<SCRIPT
for i in 0 1 2 3 4 5 6 7 8 9; do
    convert "$dir/layer\$i.png" -depth 8 "rgba:$dir/back.rgba"
done
SCRIPT

best() {  # $1 label, $2 script
    best_times "$runs" "$dir/t" sh "$2"
    echo "$1: wall ${bestWall} ms, cpu ${bestCpu} ms"
}

best "ImageMagick write 10 PNG layers" "$dir/write.sh"
echo "files: $(cat "$dir"/layer*.png | wc -c | awk '{printf "%.1f MB", $1 / 1e6}')"
best "ImageMagick read 10 PNG layers" "$dir/read.sh"
