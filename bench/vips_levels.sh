#!/bin/sh
# libvips beside bench/tile_levels_bench.cpp: the seven half-size levels of
# an 8000 x 8000 4-band 8-bit image, each level shrunk 2:1 from the one
# before (vips shrink), as our level rebuild does. vips averages channels as
# they are; our levels weight colour by alpha. Inputs and outputs are in
# vips' own format, so no codec is timed. Prints the best of RUNS (default 3)
# total wall times for the whole chain, on one thread and on all.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-3}

vips gaussnoise "$dir/n.v" 8000 8000 --mean 128 --sigma 60
vips bandjoin "$dir/n.v $dir/n.v $dir/n.v $dir/n.v" "$dir/f.v"
vips cast "$dir/f.v" "$dir/l0.v" uchar
rm -f "$dir/n.v" "$dir/f.v"

chain() {  # vips options for every step
    start=$(date +%s%N)
    for level in 1 2 3 4 5 6 7; do
        vips shrink "$dir/l$((level - 1)).v" "$dir/l$level.v" 2 2 "$@"
    done
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

measure() {  # $1 label, rest: vips options
    label=$1
    shift
    best=""
    for _ in $(seq "$runs"); do
        ms=$(chain "$@")
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "vips 7-level shrink chain of 8000^2, $label: ${best} ms (best of $runs)"
}

measure "1 thread" --vips-concurrency=1
measure "all threads"
