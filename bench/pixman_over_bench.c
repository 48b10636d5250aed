/* Peer figures for bench/row_blend_bench.cpp: pixman's OVER, MULTIPLY and
 * SCREEN on rows of the same make (4096 pixels; a quarter transparent, a
 * quarter opaque, the rest partial alpha; alpha classes drawn per pixel for
 * "random" rows, per run of 256 pixels for "runs" rows). pixman works on
 * premultiplied a8r8g8b8, so the rows are premultiplied once up front; the
 * destination row is restored before every composite, as in our benchmark.
 *
 * Build and run by hand (Release flags):
 *   cc -O2 -o /tmp/pixman_over_bench bench/pixman_over_bench.c \
 *      $(pkg-config --cflags --libs pixman-1) && /tmp/pixman_over_bench
 */
#include <pixman.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kRowPixels = 4096, kIterations = 200000 };

static uint32_t state = 1234;
static uint32_t Next(void)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

static uint32_t Premultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((p >> shift) & 0xff) * a + 127) / 255) << shift;
    return out;
}

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static void Run(const char* rows, const char* name, pixman_op_t op, uint32_t* src, uint32_t* dstOriginal, uint32_t* dst)
{
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, 1, src, kRowPixels * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, 1, dst, kRowPixels * 4);
    const double t0 = Seconds();
    for (int i = 0; i < kIterations; ++i) {
        memcpy(dst, dstOriginal, kRowPixels * 4);
        pixman_image_composite32(op, s, NULL, d, 0, 0, 0, 0, 0, 0, kRowPixels, 1);
    }
    const double t = Seconds() - t0;
    printf("pixman %-6s %-9s %8.1f MPix/s  (%.1f ns per 4096-pixel row, copy included)\n", rows, name,
           (double)kIterations * kRowPixels / t / 1e6, t / kIterations * 1e9);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

int main(void)
{
    uint32_t* src = malloc(kRowPixels * 4);
    uint32_t* dstOriginal = malloc(kRowPixels * 4);
    uint32_t* dst = malloc(kRowPixels * 4);
    if (!src || !dstOriginal || !dst)
        return 1;
    const int runLengths[2] = {1, 256};
    const char* names[2] = {"random", "runs"};
    for (int k = 0; k < 2; ++k) {
        uint32_t pick = 0, dPick = 0;
        for (int i = 0; i < kRowPixels; ++i) {
            if (i % runLengths[k] == 0) {
                pick = Next() % 4;
                dPick = Next() % 3;
            }
            const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : Next() & 0xff;
            src[i] = Premultiply((Next() & 0xffffff) | (alpha << 24));
            const uint32_t dAlpha = dPick == 0 ? Next() & 0xff : 255;
            dstOriginal[i] = Premultiply((Next() & 0xffffff) | (dAlpha << 24));
        }
        Run(names[k], "OVER", PIXMAN_OP_OVER, src, dstOriginal, dst);
        Run(names[k], "MULTIPLY", PIXMAN_OP_MULTIPLY, src, dstOriginal, dst);
        Run(names[k], "SCREEN", PIXMAN_OP_SCREEN, src, dstOriginal, dst);
    }
    Run("", "(copy)", PIXMAN_OP_DST, src, dstOriginal, dst);
    free(src);
    free(dstOriginal);
    free(dst);
    return 0;
}
