#!/bin/sh
# Times with libvips the work of bench/tiled_blit_bench.cpp: a 10000 x 10000
# 4-band 8-bit image copied (vips copy) and inserted into a canvas of the
# same size (vips insert), dense (every pixel set) and sparse (all zero; libvips
# has no sparse form, so this shows what our empty-tile skipping saves), on one
# thread and on twelve. Images live in vips' own .v format on a RAM disk when
# one is available, so file cost is mostly a memory copy. Prints megapixels
# of the image per second, best of three runs.
#
# Usage: bench/vips_tiled_blit.sh [work folder]   (needs libvips-tools)
set -eu

side=10000
work=${1:-}
if [ -z "$work" ]; then
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
    work=$(mktemp -d "$base/vips_tiled_blit.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

vips black "$work/sparse.v" $side $side --bands 4
vips linear "$work/sparse.v" "$work/dense.v" 1 96 --uchar
vips black "$work/canvas.v" $side $side --bands 4

now() { date +%s.%N; }

# best_of label command...: runs the command three times, prints MP/s of the best.
best_of() {
    label=$1
    shift
    best=
    for run in 1 2 3; do
        start=$(now)
        "$@"
        end=$(now)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
    done
    mps=$(echo "$side * $side / 1000000 / $best" | bc -l)
    printf '%-34s %8.3f s %10.1f MP/s\n' "$label" "$best" "$mps"
}

for threads in 1 12; do
    export VIPS_CONCURRENCY=$threads
    for density in dense sparse; do
        best_of "copy   $density, $threads thread(s)" vips copy "$work/$density.v" "$work/out.v"
        best_of "insert $density, $threads thread(s)" vips insert "$work/canvas.v" "$work/$density.v" "$work/out.v" 0 0
    done
done
