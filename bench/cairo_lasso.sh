#!/bin/sh
# The 10,000-point anti-aliased lasso fill, ours and cairo's, in one run:
# bench/lasso_fill_bench.cpp (which dumps its points) and then
# bench/cairo_lasso.c on the same points. Both print the summed coverage, so
# the areas can be compared too. Needs libcairo2-dev, a C compiler and a
# built build/bench/vorn_bench.
set -eu
pkg-config --exists cairo || { echo "cairo not installed (libcairo2-dev)"; exit 1; }
bench=${BENCH:-build/bench/vorn_bench}
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cc -O2 -o "$dir/cairo_lasso" "$here/cairo_lasso.c" $(pkg-config --cflags --libs cairo)
VORN_LASSO_DUMP="$dir/lasso.txt" "$bench" --benchmark_filter='BM_LassoFill' --benchmark_min_time=1 |
    grep -E 'BM_|ours'
"$dir/cairo_lasso" "$dir/lasso.txt"
