#!/bin/sh
# libvips beside bench/transform_bench.cpp, in the same run: our turn of the
# 4000 x 4000 layer by 30 degrees about its centre (nearest, bilinear,
# bicubic), the scale to 0.7 (bilinear, bicubic) and the perspective quad
# (bilinear), timed by the benchmark program, which also dumps the source
# as raw RGBA; then `vips affine` with the same matrices and interpolators
# and `vips mapim` with the same quad's inverse homography as its index
# image (built beforehand, not timed), 4000 x 4000 output each, the images
# held in vips' own format so that no codec is timed. vips runs on all
# threads; ours on one. Best of RUNS (default 3) wall times. Needs
# libvips-tools, python3-opencv (for the homography) and a built
# build/bench/vorn_bench.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
bench=${BENCH:-build/bench/vorn_bench}
python=${PYTHON:-/usr/bin/python3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-3}
n=4000

echo "== ours (Google Benchmark, real time, one thread) =="
VORN_TRANSFORM_DUMP="$dir" "$bench" --benchmark_filter='BM_Transform' --benchmark_min_time=1 | grep BM_
vips rawload "$dir/source.raw" "$dir/src.v" $n $n 4

best_of() {  # the command's best wall time in ms
    best=""
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

c=$(awk 'BEGIN { printf "%.12f", cos(30 * atan2(0, -1) / 180) }')
s=$(awk 'BEGIN { printf "%.12f", sin(30 * atan2(0, -1) / 180) }')
h=$((n / 2))
echo "== vips affine / mapim, same source (best of $runs) =="
for interp in nearest bilinear bicubic; do
    ms=$(best_of vips affine --interpolate "$interp" --idx="-$h" --idy="-$h" --odx="$h" --ody="$h" \
        --oarea="0 0 $n $n" "$dir/src.v" "$dir/out.v" "$c -$s $s $c")
    echo "vips affine rotate 30 $interp: ${ms} ms"
done
for interp in bilinear bicubic; do
    ms=$(best_of vips affine --interpolate "$interp" --oarea="0 0 $n $n" "$dir/src.v" "$dir/out.v" "0.7 0 0 0.7")
    echo "vips affine scale 0.7 $interp: ${ms} ms"
done

# The index image: for every output pixel, the source position under the
# inverse of the homography taking the source corners to the quad.
"$python" - "$dir/hinv.mat" <<'PY'
import sys
import numpy as np
import cv2
n = 4000
src = np.float32([[0, 0], [n, 0], [n, n], [0, n]])
dst = np.float32([[300, 200], [3700, 500], [3900, 3800], [100, 3500]])
m = cv2.getPerspectiveTransform(dst, src)
with open(sys.argv[1], 'w') as f:
    f.write('3 3\n')
    for row in m:
        f.write(' '.join('%.17g' % v for v in row) + '\n')
PY
vips xyz "$dir/xy.v" $n $n
vips cast "$dir/xy.v" "$dir/xyf.v" float
vips bandjoin_const "$dir/xyf.v" "$dir/xy1.v" 1
vips recomb "$dir/xy1.v" "$dir/uvw.v" "$dir/hinv.mat"
vips extract_band "$dir/uvw.v" "$dir/u.v" 0
vips extract_band "$dir/uvw.v" "$dir/v.v" 1
vips extract_band "$dir/uvw.v" "$dir/w.v" 2
vips divide "$dir/u.v" "$dir/w.v" "$dir/un.v"
vips divide "$dir/v.v" "$dir/w.v" "$dir/vn.v"
vips bandjoin "$dir/un.v $dir/vn.v" "$dir/map.v"
vips copy "$dir/map.v" "$dir/mapc.v"
ms=$(best_of vips mapim "$dir/src.v" "$dir/out.v" "$dir/mapc.v" --interpolate bilinear)
echo "vips mapim perspective bilinear: ${ms} ms"
