#!/bin/sh
# Runs, in one go, every benchmark row of the speed table that matters to
# painters: the whole-page composite beside libvips, the normal row beside
# pixman, small and large dabs beside libmypaint, bicubic transforms beside libvips,
# the live free-transform redraw beside Qt's painter, the view's full
# render, a sparse layer's share of the composite, sparse tiled rows,
# full-layer undo and redo, and the canvas window's pen, wheel zoom, undo
# and 1000 px airbrush. Each benchmark interleaves ours and its peer
# round by round and reports medians; the machine's load is printed before
# and after, since a busy machine makes every figure meaningless.
#
# Usage: bench/speed_table.sh [build folder]   (default: build)
# Single-thread rows are pinned to the last core; run on a quiet machine.
set -eu

build=${1:-build}
bench="$build/bench/vorn_bench"
canvas="$build/bench/vorn_canvas_bench"
[ -x "$bench" ] || { echo "no $bench: build the target vorn_bench first" >&2; exit 1; }
last=$(($(nproc) - 1))

run() {
    echo "== $1"
    shift
    "$@" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
        | grep -E '_median|^BM_' | grep -v -E '_(mean|stddev|cv) '
}

echo "load before: $(cat /proc/loadavg)"
run "composite, all cores and one thread, 10 and 30 layers" \
    "$bench" --benchmark_filter='BM_CompositeVersusVips/(10|30)/(0|1)/'
run "normal 32-bit row, random pixels and runs of 256 (one core)" \
    taskset -c "$last" "$bench" --benchmark_filter='BM_RowBlendVersusPixman/(1|256)/39/'
run "colour dabs r 4, 10, 16, hard and soft, one size and varying (one core; libmypaint on one thread)" \
    env OMP_NUM_THREADS=1 taskset -c "$last" "$bench" --benchmark_filter='BM_DabVersusMypaint/(4|10|16)/'
run "colour dabs r 250 and 500, hard and soft, ours and libmypaint on one thread (one core)" \
    env OMP_NUM_THREADS=1 taskset -c "$last" "$bench" --benchmark_filter='BM_DabVersusMypaint/(250|500)/[01]/0/'
run "colour dabs r 250 and 500, ours on all cores, libmypaint on one thread" \
    env OMP_NUM_THREADS=1 "$bench" --benchmark_filter='BM_DabVersusMypaintAllCores'
run "bicubic turn 30 deg and scale 0.7, one thread and all cores" \
    "$bench" --benchmark_filter='BM_TransformVersusVips'
run "free and mesh transform on the A4 page: start and apply, without the window" \
    "$bench" --benchmark_filter='BM_FreeTransform(Start|Apply)OnPage'
run "ten-layer A4 page: native save and open beside libvips' multi-page TIFF" \
    "$bench" --benchmark_filter='BM_KvxPageVersusVips'
run "the page's tile bytes faulted fresh on all cores, 4 KiB and huge pages: the floor of an open" \
    "$bench" --benchmark_filter='BM_KvxPageFloor'
run "live free-transform redraw and Qt's painter" \
    "$bench" --benchmark_filter='BM_FreeTransformCornerDragRedraw|BM_QtPainterTransformedDraw'
run "full view render, 1920 x 1080" \
    "$bench" --benchmark_filter='BM_ViewFullRender'
run "sparse layer (one tile per tile row) in the composite, share of a full layer (one core)" \
    taskset -c "$last" "$bench" --benchmark_filter='BM_CompositeLayerKindsInterleaved'
run "sparse and dense tiled rows (one core)" \
    taskset -c "$last" "$bench" --benchmark_filter='BM_TiledRows/.*/tasks:1/'
run "undo and redo of a full A4 layer edit" \
    "$bench" --benchmark_filter='BM_HistoryUndoRedoLayer32'
# Picture export and a session's memory: PNG, JPEG and WebP of an A4 page
# beside libvips, and the peak resident memory of strokes and undo on a
# ten-layer page (run alone: the peak is the process's).
run "A4 export: PNG on 4 threads and one beside libvips' pngsave, JPEG and WebP beside libvips" \
    "$bench" --benchmark_filter='BM_Export(PngVersusVips/(4|1)/|JpegVersusVips|WebpVersusVips)'
if [ -x "$canvas" ]; then
    run "ten-layer A4 page: peak memory over 50 strokes and 20 undo steps" \
        env QT_QPA_PLATFORM=offscreen "$canvas" --benchmark_filter='BM_PageMemory'
fi
if [ -x "$canvas" ]; then
    run "canvas window: pen, mouse, wheel zoom and undo, event to repaint" \
        env QT_QPA_PLATFORM=offscreen "$canvas" --benchmark_filter='-BM_(CanvasAirbrushSampleToRepaint|CanvasTransformThroughMenu|PageMemory)'
    run "canvas window: Select > Transform and Mesh Transform through the menu, step by step" \
        env QT_QPA_PLATFORM=offscreen "$canvas" --benchmark_filter='BM_CanvasTransformThroughMenu'
    run "canvas window: 1000 px airbrush, pen sample to repaint (median and p99 per sample)" \
        env QT_QPA_PLATFORM=offscreen "$canvas" --benchmark_filter='BM_CanvasAirbrushSampleToRepaint'
else
    echo "== canvas window: skipped, no $canvas"
fi
echo "load after: $(cat /proc/loadavg)"
