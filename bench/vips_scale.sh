#!/bin/sh
# libvips beside bench/tiled_scale_bench.cpp: an 8000 x 8000 4-band 8-bit
# image reduced 8:1 to 1000 x 1000 by box averaging (vips shrink, all
# threads). vips averages the channels as they are; our scaler weights colour
# by alpha, a little more work per pixel. The input is in vips' own format,
# so no codec is timed; the best wall time of RUNS runs (default 5) counts.
# Needs libvips-tools.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-5}

vips gaussnoise "$dir/n.v" 8000 8000 --mean 128 --sigma 60
vips bandjoin "$dir/n.v $dir/n.v $dir/n.v $dir/n.v" "$dir/f.v"
vips cast "$dir/f.v" "$dir/in.v" uchar
rm -f "$dir/n.v" "$dir/f.v"

best=""
for _ in $(seq "$runs"); do
    s=$(date +%s%N)
    vips shrink "$dir/in.v" "$dir/out.v" 8 8
    e=$(date +%s%N)
    t=$(( (e - s) / 1000000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
echo "vips shrink 8000^2 -> 1000^2 (4 bands): ${best} ms, best of $runs"
