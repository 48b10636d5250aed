#!/bin/sh
# The peers of bench/gaussian_blur_bench.cpp: a 4000 x 3000 4-band 8-bit
# image blurred by libvips (vips gaussblur) and ImageMagick
# (convert -gaussian-blur 0xS) at the standard deviations our radii stand
# for: the sampled kernel's sigma is the radius (2, 8); three box passes of
# radius r have sigma sqrt(r (r + 1)) (50.5 for r = 50). libvips reads and
# writes its own format on tmpfs when there is one, so no codec and little
# disk is timed; ImageMagick reads and writes raw RGBA (its load and store
# are timed with it). ImageMagick's -gaussian-blur convolves with a 2-D
# kernel, a minute per run at sigma 8 and hours at sigma 50.5, so it runs at
# sigma 2 and 8 only, once each (MAGICK_RUNS to change). Prints the best of
# RUNS (default 3) wall times, on one thread and on all.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/gaussblur.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
runs=${RUNS:-3}
magickRuns=${MAGICK_RUNS:-1}

vips gaussnoise "$dir/n.v" 4000 3000 --mean 128 --sigma 60
vips bandjoin "$dir/n.v $dir/n.v $dir/n.v $dir/n.v" "$dir/f.v"
vips cast "$dir/f.v" "$dir/in.v" uchar
vips rawsave "$dir/in.v" "$dir/in.rgba"
rm -f "$dir/n.v" "$dir/f.v"

best() {  # count, command...
    n=$1
    shift
    b=""
    for _ in $(seq "$n"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
    done
    echo "$b"
}

for sigma in 2 8 50.5; do
    one=$(best "$runs" vips gaussblur "$dir/in.v" "$dir/out.v" "$sigma" --vips-concurrency=1)
    all=$(best "$runs" vips gaussblur "$dir/in.v" "$dir/out.v" "$sigma")
    echo "vips gaussblur sigma $sigma, 4000 x 3000 x 4: 1 thread ${one} ms, all threads ${all} ms (best of $runs)"
done
if command -v convert >/dev/null; then
    for sigma in 2 8; do
        one=$(best "$magickRuns" env MAGICK_THREAD_LIMIT=1 convert -size 4000x3000 -depth 8 "rgba:$dir/in.rgba" \
            -gaussian-blur "0x$sigma" "rgba:$dir/out.rgba")
        all=$(best "$magickRuns" convert -size 4000x3000 -depth 8 "rgba:$dir/in.rgba" -gaussian-blur "0x$sigma" "rgba:$dir/out.rgba")
        echo "convert -gaussian-blur 0x$sigma, 4000 x 3000 RGBA: 1 thread ${one} ms, all threads ${all} ms (best of $magickRuns)"
    done
fi
