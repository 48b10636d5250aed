#!/bin/sh
# OpenCV beside bench/region_fill_bench.cpp, in the same run: our plain
# composite flood fill and the whole bucket fill with gap closing (gap 15)
# on the 6000 x 4000 line-art page (timed by the benchmark program, which
# also dumps the page's ink as raw bytes), then OpenCV's floodFill
# (python3-opencv, 4-connected, tolerance 64 both ways, mask only) from the
# same seed on the same bytes. OpenCV has no gap closing: its figure is the
# plain fill's peer. Prints both region sizes. Best of RUNS (default 5).
# Needs python3-opencv and a built build/bench/vorn_bench.
set -eu
bench=${BENCH:-build/bench/vorn_bench}
python=${PYTHON:-/usr/bin/python3}
"$python" -c 'import cv2' 2>/dev/null || { echo "python3-opencv not installed"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

echo "== ours (Google Benchmark, real time) =="
VORN_FILL_DUMP="$dir" "$bench" --benchmark_filter='BM_(FloodFillComposite|GapClosing15|BucketFillGap15)' \
    --benchmark_min_time=1 | grep BM_

echo "== OpenCV floodFill, same page and seed (best of ${RUNS:-5}) =="
"$python" - "$dir/page.raw" "${RUNS:-5}" <<'PY'
import sys, time
import numpy as np
import cv2
w, h, sx, sy = 6000, 4000, 1500, 1200
page = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w)
best = None
for _ in range(int(sys.argv[2])):
    img = page.copy()
    mask = np.zeros((h + 2, w + 2), np.uint8)
    start = time.perf_counter()
    cv2.floodFill(img, mask, (sx, sy), 255, 64, 64, 4 | (255 << 8) | cv2.FLOODFILL_MASK_ONLY)
    ms = (time.perf_counter() - start) * 1000
    best = ms if best is None else min(best, ms)
print("cv2.floodFill: %.1f ms, region %d px" % (best, int(np.count_nonzero(mask[1:-1, 1:-1]))))
PY
