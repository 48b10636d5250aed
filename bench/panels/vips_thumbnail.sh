#!/bin/sh
# libvips beside bench/panels/panels_bench.cpp (BM_NavigatorAfterStroke): an
# A4 page at 600 dpi (4960 x 7015, 4 bands, 8 bits) reduced to the
# navigator's 198 x 280 miniature, by vips resize and by vips
# thumbnail_image (which shrinks on load where it can). The peer
# reduces one flattened page; the navigator composites ten layers at the
# preview scale first, then resamples, then draws its frame. The input is in
# vips' own format, so no codec is timed, but the 139 MB file is mapped
# and read, which the navigator (working on the layers' reduced levels in
# memory) never does: the system time shows it. For each setting the best of RUNS
# runs (default 5) is printed: wall time, and CPU time (user + system),
# which stays comparable on a busy machine. Needs libvips-tools and
# /usr/bin/time.
set -eu
command -v vips >/dev/null || { echo "vips not installed (libvips-tools)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs=${RUNS:-5}

vips gaussnoise "$dir/n.v" 4960 7015 --mean 128 --sigma 60
vips bandjoin "$dir/n.v $dir/n.v $dir/n.v $dir/n.v" "$dir/f.v"
vips cast "$dir/f.v" "$dir/in.v" uchar
rm -f "$dir/n.v" "$dir/f.v"

measure() {  # $1 label, $2 operation, rest: its arguments after the files
    label=$1
    operation=$2
    shift 2
    bestWall=""
    bestCpu=""
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S" -o "$dir/t" vips "$operation" "$dir/in.v" "$dir/out.v" "$@"
        read -r e u s <"$dir/t"
        wall=$(echo "$e" | awk '{printf "%d", $1 * 1000}')
        cpu=$(echo "$u $s" | awk '{printf "%d", ($1 + $2) * 1000}')
        if [ -z "$bestWall" ] || [ "$wall" -lt "$bestWall" ]; then bestWall=$wall; fi
        if [ -z "$bestCpu" ] || [ "$cpu" -lt "$bestCpu" ]; then bestCpu=$cpu; fi
        user=$(echo "$u" | awk '{printf "%d", $1 * 1000}')
        if [ -z "${bestUser:-}" ] || [ "$user" -lt "$bestUser" ]; then bestUser=$user; fi
    done
    echo "vips $operation 4960x7015 -> 198x280, $label: wall ${bestWall} ms, CPU ${bestCpu} ms, user ${bestUser} ms (best of $runs)"
    bestUser=""
}

measure "1 thread" resize 0.03991 --vips-concurrency=1
measure "all threads" resize 0.03991
measure "1 thread" thumbnail_image 198 --height 280 --vips-concurrency=1
measure "all threads" thumbnail_image 198 --height 280
