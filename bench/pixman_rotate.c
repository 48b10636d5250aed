/* Peer figures for bench/rotated_copy_bench.cpp: pixman's bilinear
 * transform on the same work, a 2560 x 1440 view filled from an 8000 x 8000
 * a8r8g8b8 image rotated by 30 degrees about the image's centre, at zoom 1
 * and 0.3, with the same opaque content. Single thread, and in bands of rows
 * on as many threads as the view copy uses (one pixman composite per band).
 * Operator SRC, repeat NONE, filter BILINEAR; the transform maps destination
 * pixel centres to source positions as the view copy does.
 *
 * Build and run by hand (Release flags):
 *   cc -O2 -pthread -o /tmp/pixman_rotate bench/pixman_rotate.c \
 *      $(pkg-config --cflags --libs pixman-1) -lm && /tmp/pixman_rotate
 */
#include <pixman.h>

#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kSourceSide = 8000, kViewWidth = 2560, kViewHeight = 1440, kRuns = 10, kMaxThreads = 12 };

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

/* The same content as the benchmark's source. */
static uint32_t* MakeSource(void)
{
    uint32_t* pixels = malloc((size_t)kSourceSide * kSourceSide * 4);
    if (!pixels)
        return NULL;
    uint32_t state = 12345;
    for (int y = 0; y < kSourceSide; ++y)
        for (int x = 0; x < kSourceSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = (state >> 24) & 15;
            const uint32_t r = ((x >> 5) + noise) & 255;
            const uint32_t g = ((y >> 5) + noise) & 255;
            const uint32_t b = ((x + y) >> 6) & 255;
            pixels[(size_t)y * kSourceSide + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

/* Destination (x, y) -> source centre + R(angle) (d - view centre) / zoom. */
static void SetTransform(pixman_image_t* src, double angle, double zoom)
{
    struct pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -kViewWidth / 2, -kViewHeight / 2);
    pixman_f_transform_scale(&f, NULL, 1.0 / zoom, 1.0 / zoom);
    pixman_f_transform_rotate(&f, NULL, cos(angle), sin(angle));
    pixman_f_transform_translate(&f, NULL, kSourceSide / 2, kSourceSide / 2);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, NULL, 0);
}

struct Band {
    pixman_image_t* src;
    pixman_image_t* dst;
    int top;
    int rows;
};

static void* RunBand(void* arg)
{
    const struct Band* b = arg;
    pixman_image_composite32(PIXMAN_OP_SRC, b->src, NULL, b->dst, 0, b->top, 0, 0, 0, b->top, kViewWidth, b->rows);
    return NULL;
}

static double Time(pixman_image_t* src, pixman_image_t* dst, int threads)
{
    struct Band bands[kMaxThreads];
    pthread_t ids[kMaxThreads];
    const int rows = (kViewHeight + threads - 1) / threads;
    for (int k = 0; k < threads; ++k) {
        bands[k].src = src;
        bands[k].dst = dst;
        bands[k].top = k * rows;
        bands[k].rows = k * rows + rows > kViewHeight ? kViewHeight - k * rows : rows;
    }
    const double t0 = Seconds();
    for (int run = 0; run < kRuns; ++run) {
        if (threads == 1) {
            RunBand(&bands[0]);
            continue;
        }
        for (int k = 0; k < threads; ++k)
            pthread_create(&ids[k], NULL, RunBand, &bands[k]);
        for (int k = 0; k < threads; ++k)
            pthread_join(ids[k], NULL);
    }
    return (Seconds() - t0) / kRuns;
}

int main(void)
{
    uint32_t* pixels = MakeSource();
    uint32_t* view = malloc((size_t)kViewWidth * kViewHeight * 4);
    if (!pixels || !view) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    int threads = cpus < 4 ? 4 : cpus > kMaxThreads ? kMaxThreads : (int)cpus;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceSide, kSourceSide, pixels, kSourceSide * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kViewWidth, kViewHeight, view, kViewWidth * 4);
    const double zooms[2] = {1.0, 0.3};
    for (int z = 0; z < 2; ++z) {
        SetTransform(src, 30.0 * M_PI / 180.0, zooms[z]);
        for (int pass = 0; pass < 2; ++pass) {
            const int n = pass == 0 ? 1 : threads;
            const double s = Time(src, dst, n);
            printf("pixman bilinear, zoom %.1f, %2d thread(s): %7.2f ms  %7.1f Mpx/s\n", zooms[z], n, s * 1e3,
                   kViewWidth * (double)kViewHeight / s / 1e6);
        }
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    free(pixels);
    free(view);
    return 0;
}
