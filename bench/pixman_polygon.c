/* Peer figures for bench/polygon_fill_bench.cpp: pixman rasterises the same
 * 10,000-vertex star (5,000 spikes, radius 2,000, inner radius 0.998 of the
 * outer, centred in 4096 x 4096) and composites it OVER in one opaque
 * colour. pixman takes polygons as trapezoids or triangles, so the star is
 * cut first (untimed) into trapezoids: between consecutive vertex heights
 * the edges spanning the band are paired even-odd, as a tessellator in front
 * of pixman would. pixman_composite_trapezoids rasterises them into an a8
 * mask (15 x 17 samples per pixel) and composites the mask OVER. For
 * comparison: the rasterisation alone (pixman_add_trapezoids into a cleared
 * a8 image). (A fan of 10,000 triangles from the centre is far slower in
 * pixman, every triangle walking some 2,000 rows, so it is left out.)
 *
 * Build and run by hand (Release flags):
 *   cc -O2 -o /tmp/pixman_polygon bench/pixman_polygon.c \
 *      $(pkg-config --cflags --libs pixman-1) -lm && /tmp/pixman_polygon
 */
#include <pixman.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kSide = 4096, kSpikes = 5000, kPoints = 2 * kSpikes, kIterations = 5 };
static const double kRadius = 2000.0, kRatio = 0.998;

typedef struct {
    double x;
    int edge;
} TCrossing;

static int CompareDoubles(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static int CompareCrossings(const void* a, const void* b)
{
    return CompareDoubles(&((const TCrossing*)a)->x, &((const TCrossing*)b)->x);
}

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(void)
{
    const double pi = 3.14159265358979323846;
    const double step = 2 * pi / kSpikes;
    const double c = kSide / 2.0;
    double xs[kPoints], ys[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const int inner = i & 1;
        const double a = (i / 2) * step + (inner ? step / 2 : 0) - pi / 2;
        const double r = inner ? kRadius * kRatio : kRadius;
        xs[i] = c + r * cos(a);
        ys[i] = c + r * sin(a);
    }
    /* Trapezoids: one band per pair of consecutive distinct vertex heights. */
    double* levels = malloc(sizeof(double) * kPoints);
    memcpy(levels, ys, sizeof(double) * kPoints);
    qsort(levels, kPoints, sizeof(double), CompareDoubles);
    int nLevels = 0;
    for (int i = 0; i < kPoints; ++i)
        if (nLevels == 0 || levels[nLevels - 1] != levels[i])
            levels[nLevels++] = levels[i];
    int capacity = 1 << 16, nTraps = 0;
    pixman_trapezoid_t* traps = malloc(sizeof(pixman_trapezoid_t) * capacity);
    TCrossing* crossings = malloc(sizeof(TCrossing) * kPoints);
    for (int b = 0; b + 1 < nLevels; ++b) {
        const double top = levels[b], bottom = levels[b + 1], mid = (top + bottom) / 2;
        int n = 0;
        for (int i = 0; i < kPoints; ++i) {
            const int j = (i + 1) % kPoints;
            const double y0 = fmin(ys[i], ys[j]), y1 = fmax(ys[i], ys[j]);
            if (y0 <= top && y1 >= bottom && y0 != y1) {
                crossings[n].x = xs[i] + (mid - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
                crossings[n].edge = i;
                ++n;
            }
        }
        qsort(crossings, n, sizeof(TCrossing), CompareCrossings);
        for (int k = 0; k + 1 < n; k += 2) {
            if (nTraps == capacity) {
                capacity *= 2;
                traps = realloc(traps, sizeof(pixman_trapezoid_t) * capacity);
            }
            pixman_trapezoid_t* t = &traps[nTraps++];
            t->top = pixman_double_to_fixed(top);
            t->bottom = pixman_double_to_fixed(bottom);
            const int l = crossings[k].edge, r = crossings[k + 1].edge;
            t->left.p1.x = pixman_double_to_fixed(xs[l]);
            t->left.p1.y = pixman_double_to_fixed(ys[l]);
            t->left.p2.x = pixman_double_to_fixed(xs[(l + 1) % kPoints]);
            t->left.p2.y = pixman_double_to_fixed(ys[(l + 1) % kPoints]);
            t->right.p1.x = pixman_double_to_fixed(xs[r]);
            t->right.p1.y = pixman_double_to_fixed(ys[r]);
            t->right.p2.x = pixman_double_to_fixed(xs[(r + 1) % kPoints]);
            t->right.p2.y = pixman_double_to_fixed(ys[(r + 1) % kPoints]);
        }
    }
    printf("star cut into %d trapezoids over %d bands\n", nTraps, nLevels - 1);

    uint32_t* bits = calloc((size_t)kSide * kSide, 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, bits, kSide * 4);
    pixman_color_t colour = {0x2020, 0x4040, 0x8080, 0xffff};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    double t0 = Seconds();
    for (int i = 0; i < kIterations; ++i)
        pixman_composite_trapezoids(PIXMAN_OP_OVER, solid, dst, PIXMAN_a8, 0, 0, 0, 0, nTraps, traps);
    double t = (Seconds() - t0) / kIterations;
    printf("pixman composite_trapezoids (a8 mask, OVER into a8r8g8b8): %.2f ms per star\n", t * 1e3);

    uint8_t* maskBits = calloc((size_t)kSide * kSide, 1);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kSide, kSide, (uint32_t*)maskBits, kSide);
    t0 = Seconds();
    for (int i = 0; i < kIterations; ++i) {
        memset(maskBits, 0, (size_t)kSide * kSide);
        pixman_add_trapezoids(mask, 0, 0, nTraps, traps);
    }
    t = (Seconds() - t0) / kIterations;
    printf("pixman add_trapezoids (rasterise into a8 only, clear included): %.2f ms per star\n", t * 1e3);

    printf("check: centre pixel %08x, mask centre %u\n", bits[(size_t)c * kSide + (size_t)c],
           maskBits[(size_t)c * kSide + (size_t)c]);
    pixman_image_unref(mask);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
    free(maskBits);
    free(bits);
    free(traps);
    free(crossings);
    free(levels);
    return 0;
}
