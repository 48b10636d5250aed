#!/bin/sh
# ImageMagick and psd-tools beside bench/psd_bench.cpp, in the same run and
# on the same file: the benchmark exports the ten-layer A4 page at 600 dpi
# (and times its own export and import); then
#   - import: ImageMagick decodes every image of that file (the merged image
#     and the ten layers); psd-tools opens it and decodes every layer and the
#     merged image into arrays;
#   - export: ImageMagick writes a layered PSD (PackBits rows) from the same
#     merged image and the ten painted bands at their offsets, given as raw
#     RGBA; psd-tools (python3-psd-tools 1.9 cannot build layers from
#     pixels) writes the opened file back out.
# Each peer step is timed over RUNS runs (default 3), best wall and CPU
# (user + system) time. Needs imagemagick, python3-psd-tools, /usr/bin/time
# and a built build/bench/vorn_bench.
set -eu
. "$(dirname "$0")/best_times.sh"
bench=${BENCH:-build/bench/vorn_bench}
runs=${RUNS:-3}
python=/usr/bin/python3
command -v convert >/dev/null || { echo "ImageMagick not installed (imagemagick)"; exit 1; }
"$python" -c 'import psd_tools' 2>/dev/null || { echo "psd-tools not installed (python3-psd-tools)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

PSD_BENCH_DUMP="$dir/ours.psd" PSD_BENCH_LAYERS="$dir" "$bench" --benchmark_filter='BM_Psd'
echo "file: $(wc -c <"$dir/ours.psd" | awk '{printf "%.1f MB", $1 / 1e6}')"
convert "$dir/ours.psd[0]" -depth 8 "rgba:$dir/merged.rgba"

best() {  # $1 label, $2 command file
    best_times "$runs" "$dir/t" sh "$2" >/dev/null
    echo "$1: wall ${bestWall} ms, cpu ${bestCpu} ms"
}

cat >"$dir/im_import.sh" <<SCRIPT
convert "$dir/ours.psd" null:
SCRIPT

layers=""
for i in 0 1 2 3 4 5 6 7 8 9; do
    top=$(cat "$dir/layer$i.top")
    layers="$layers \\( -size 4961x2338 -depth 8 rgba:$dir/layer$i.rgba -repage 4961x7016+0+$top \\)"
done
cat >"$dir/im_export.sh" <<SCRIPT
convert -size 4961x7016 -depth 8 "rgba:$dir/merged.rgba" $layers -compress RLE "$dir/magick.psd"
SCRIPT

cat >"$dir/pt_import.py" <<SCRIPT
from psd_tools import PSDImage
psd = PSDImage.open("$dir/ours.psd")
for layer in psd.descendants():
    layer.numpy()
psd.numpy()
SCRIPT
cat >"$dir/pt_import.sh" <<SCRIPT
$python "$dir/pt_import.py"
SCRIPT

cat >"$dir/pt_export.py" <<SCRIPT
import time
from psd_tools import PSDImage
psd = PSDImage.open("$dir/ours.psd")
start = time.process_time()
psd.save("$dir/resaved.psd")
print("%.0f" % ((time.process_time() - start) * 1000))
SCRIPT

best "ImageMagick import (merged image + 10 layers)" "$dir/im_import.sh"
best "psd-tools import (10 layers + merged image as arrays)" "$dir/pt_import.sh"
best "ImageMagick export (merged image + 10 layers, RLE)" "$dir/im_export.sh"
echo "ImageMagick file: $(wc -c <"$dir/magick.psd" | awk '{printf "%.1f MB", $1 / 1e6}')"
for _ in $(seq "$runs"); do "$python" "$dir/pt_export.py"; done | sort -n | head -1 |
    awk '{print "psd-tools export (save of the opened file, no pixel encoding): cpu " $1 " ms"}'
