#!/bin/sh
# libvips beside bench/tiled_scale_bench.cpp: an 8000 x 8000 4-band 8-bit
# image reduced 8:1 to 1000 x 1000 by box averaging (vips shrink), once on
# one thread and once on all. vips averages the channels as they are; our
# scaler weights colour by alpha, a little more work per pixel. The input is
# in vips' own format, so no codec is timed. For each setting the best of
# RUNS runs (default 5) is printed: wall time, and CPU time (user + system),
# which stays comparable on a busy machine. Needs libvips-tools and
# /usr/bin/time.
set -eu
. "$(dirname "$0")/best_times.sh"
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-5}

vips gaussnoise "$dir/n.v" 8000 8000 --mean 128 --sigma 60
vips bandjoin "$dir/n.v $dir/n.v $dir/n.v $dir/n.v" "$dir/f.v"
vips cast "$dir/f.v" "$dir/in.v" uchar
rm -f "$dir/n.v" "$dir/f.v"

measure() {  # $1 label, rest: vips options
    label=$1
    shift
    best_times "$runs" "$dir/t" vips shrink "$dir/in.v" "$dir/out.v" 8 8 "$@"
    echo "vips shrink 8000^2 -> 1000^2, $label: wall ${bestWall} ms, CPU ${bestCpu} ms (best of $runs)"
}

measure "1 thread" --vips-concurrency=1
measure "all threads"
