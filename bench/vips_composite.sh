#!/bin/sh
# Times `vips composite` on the stack of BM_CompositeFullLayers in
# bench/compositor_bench.cpp: an A4 page at 600 dpi (4961 x 7016), an opaque
# white background under the cycle normal, multiply, a folder of a normal
# and a multiply layer, a clipping base and its clipped layer, for 10 and 30
# layer-table entries (9 and 26 raster layers). libvips has neither folders
# nor clipping groups, so the stack is flattened: folder members are blended
# straight onto the page and a clipped layer is composited "atop" -- the
# same number of blends of the same size. Layers are full (every pixel
# computed), four noise images with noisy alpha reused through the stack.
# On one thread and on every core; prints the best of three runs as seconds
# and megapixels of the page per second. Files live in vips' own .v format
# on a RAM disk when one is available.
#
# Usage: bench/vips_composite.sh [work folder]   (needs libvips-tools, bc)
set -eu

w=4961
h=7016
work=${1:-}
if [ -z "$work" ]; then
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
    work=$(mktemp -d "$base/vips_composite.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

vips black "$work/zero.v" $w $h --bands 4
vips linear "$work/zero.v" "$work/white_m.v" 1 255 --uchar
vips copy "$work/white_m.v" "$work/white.v" --interpretation srgb
for k in 0 1 2 3; do
    for band in r g b a; do
        vips gaussnoise "$work/n_$band.v" $w $h --mean $((100 + 20 * k)) --sigma 90
    done
    vips bandjoin "$work/n_r.v $work/n_g.v $work/n_b.v $work/n_a.v" "$work/f_$k.v"
    vips cast "$work/f_$k.v" "$work/c_$k.v" uchar
    vips copy "$work/c_$k.v" "$work/layer$k.v" --interpretation srgb
done
rm -f "$work"/n_*.v "$work"/f_*.v "$work"/c_*.v "$work/white_m.v" "$work/zero.v"

# stack n: sets $images and $modes for a layer table of n entries. Modes are
# VipsBlendMode numbers: 2 over, 5 atop, 14 multiply.
stack() {
    n=$1
    images="$work/white.v"
    modes=""
    entries=1
    k=0
    step=0
    add() {
        images="$images $work/layer$((k % 4)).v"
        modes="$modes $1"
        k=$((k + 1))
    }
    while [ $entries -lt "$n" ]; do
        left=$((n - entries))
        case $((step % 4)) in
        0) add 2; entries=$((entries + 1)) ;;
        1) add 14; entries=$((entries + 1)) ;;
        2)
            if [ $left -ge 3 ]; then
                add 2; add 14; entries=$((entries + 3))
            else
                add 2; entries=$((entries + 1))
            fi
            ;;
        3)
            add 2; entries=$((entries + 1))
            if [ $left -ge 2 ]; then add 5; entries=$((entries + 1)); fi
            ;;
        esac
        step=$((step + 1))
    done
    modes=${modes# }
}

now() { date +%s.%N; }

for threads in 1 $(nproc); do
    export VIPS_CONCURRENCY=$threads
    for n in 10 30; do
        stack $n
        best=
        for run in 1 2 3; do
            start=$(now)
            # shellcheck disable=SC2086
            vips composite "$images" "$work/out.v" "$modes"
            end=$(now)
            t=$(echo "$end - $start" | bc -l)
            if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
        done
        count=$(echo $images | wc -w)
        mps=$(echo "$w * $h / 1000000 / $best" | bc -l)
        printf '%2d entries (%2d images), %2d thread(s): %8.3f s %8.1f MP/s\n' "$n" "$count" "$threads" "$best" "$mps"
    done
done
