#!/usr/bin/env bash
# Peer figures for the undo stream benchmarks: python3-snappy compressing and
# decompressing 65,536-byte tiles of the same page (gradients and hatching,
# opaque, B G R A bytes) that tile_stream_bench.cpp and history_bench.cpp
# use, four tile rows of it. Compare with BM_CaptureLayer32/2 and
# BM_RestoreLayer32/2 (their MB/s count pixel bytes in the same way).
set -euo pipefail
PY=python3
python3 -c 'import snappy' 2>/dev/null || PY=/usr/bin/python3
exec "$PY" - <<'PY'
import time, snappy
W, H = 4961, 7016
tiles = []
for row in range(4):
    for col in range((W + 127) // 128):
        buf = bytearray(65536)
        for ty in range(128):
            y = row * 128 + ty
            for tx in range(128):
                x = col * 128 + tx
                if x >= W:
                    continue
                o = (ty * 128 + tx) * 4
                buf[o] = x * 255 // W
                buf[o + 1] = y * 255 // H
                buf[o + 2] = 40 if (x + y) % 24 < 3 else 230
                buf[o + 3] = 255
        tiles.append(bytes(buf))
total = len(tiles) * 65536
def rate(f, reps=20):
    t = time.perf_counter()
    for _ in range(reps):
        f()
    return total * reps / (time.perf_counter() - t) / 1e6
blocks = [snappy.compress(t) for t in tiles]
print("tiles: %d (%.1f MB), compressed to %.1f MB" % (len(tiles), total / 1e6, sum(map(len, blocks)) / 1e6))
print("python3-snappy compress:   %.0f MB/s" % rate(lambda: [snappy.compress(t) for t in tiles]))
print("python3-snappy uncompress: %.0f MB/s" % rate(lambda: [snappy.uncompress(b) for b in blocks]))
PY
