#!/bin/sh
# Times with libvips the work of bench/tip_stamp_bench.cpp's stamp
# benchmarks: a 64 x 64 soft disc tip scaled to 50 or 300 px, turned by an
# angle and composited (over) 200 times at scattered places of a 2000 x 2000
# 4-band canvas, one vips composite call for all stamps (libvips cannot
# stamp one at a time without a process per stamp, so the scaled and
# turned tip is made once; our benchmark transforms every stamp). Prints
# stamps per second, best of three runs, one thread as our stamps use.
#
# Usage: bench/vips_stamps.sh [work folder]   (needs libvips-tools, bc)
set -eu

count=200
work=${1:-}
if [ -z "$work" ]; then
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
    work=$(mktemp -d "$base/vips_stamps.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
export VIPS_CONCURRENCY=1

vips black "$work/canvas0.v" 2000 2000 --bands 4
vips copy "$work/canvas0.v" "$work/canvas.v" --interpretation srgb
vips black "$work/alpha.v" 64 64
vips draw_circle "$work/alpha.v" 255 32 32 30 --fill
vips gaussblur "$work/alpha.v" "$work/soft.v" 2
vips black "$work/grey.v" 64 64 --bands 3
vips linear "$work/grey.v" "$work/ink.v" 1 32 --uchar
vips bandjoin "$work/ink.v $work/soft.v" "$work/tip0.v"
vips copy "$work/tip0.v" "$work/tip.v" --interpretation srgb

now() { date +%s.%N; }

for size in 50 300; do
    scale=$(echo "$size / 64" | bc -l)
    vips similarity "$work/tip.v" "$work/stamp.v" --scale "$scale" --angle 30
    images="$work/canvas.v"
    modes=""
    xs=""
    ys=""
    i=0
    while [ $i -lt $count ]; do
        images="$images $work/stamp.v"
        modes="$modes 2"
        xs="$xs $(( (i * 37) % 1600 + 200 - size / 2 ))"
        ys="$ys $(( (i * 53) % 1600 + 200 - size / 2 ))"
        i=$((i + 1))
    done
    best=
    for run in 1 2 3; do
        start=$(now)
        vips composite "$images" "$work/out.v" "$modes" --x "$xs" --y "$ys"
        end=$(now)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
    done
    printf 'vips composite %3d px stamps  %8.3f s %10.1f stamps/s\n' "$size" "$best" "$(echo "$count / $best" | bc -l)"
done
