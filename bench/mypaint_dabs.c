/* Peer figures for BM_Dab32Ways in bench/dab_render_bench.cpp: libmypaint
 * drawing round colour dabs of radius 10, 50 and 100, hard (hardness 1)
 * and soft (hardness 0.5), into its fixed tiled surface of the same size
 * (4000 x 3000), at the same places (from x = 1000.25 in steps of 0.37 r,
 * y = 1500.5), opacity 200 / 255. libmypaint queues dabs per tile and draws
 * them when the atomic section ends, so each group of 20 dabs is timed
 * with its begin and end; the figure is the best of 15 groups, in
 * microseconds per dab. OMP_NUM_THREADS=1 gives the one-thread rate.
 *
 * Build and run by hand (needs libmypaint-dev):
 *   cc -O2 -o /tmp/mypaint_dabs bench/mypaint_dabs.c \
 *      $(pkg-config --cflags --libs libmypaint) -lm && OMP_NUM_THREADS=1 /tmp/mypaint_dabs
 */
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <stdio.h>
#include <time.h>

enum { kGroups = 15, kDabs = 20 };

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(void)
{
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(4000, 3000);
    MyPaintSurface* surface = (MyPaintSurface*)fixed;
    const int radii[] = {10, 50, 100};
    const float hardness[] = {1.0f, 0.5f};
    for (int h = 0; h < 2; ++h) {
        for (int k = 0; k < 3; ++k) {
            const float r = (float)radii[k];
            double best = 1e30;
            double x = 1000.25;
            for (int g = 0; g < kGroups; ++g) {
                const double t0 = Seconds();
                mypaint_surface_begin_atomic(surface);
                for (int i = 0; i < kDabs; ++i) {
                    mypaint_surface_draw_dab(surface, (float)x, 1500.5f, r, 0.8f, 0.4f, 0.2f, 200.0f / 255.0f,
                                             hardness[h], 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
                    x = x > 3000 ? 1000.25 : x + 0.37 * r;
                }
                MyPaintRectangle roi;
                mypaint_surface_end_atomic(surface, &roi);
                const double t = (Seconds() - t0) / kDabs;
                if (t < best)
                    best = t;
            }
            printf("libmypaint r=%-4d %-4s %9.1f us per dab  %10.0f dabs/s\n", radii[k], h == 0 ? "hard" : "soft",
                   best * 1e6, 1.0 / best);
        }
    }
    mypaint_surface_unref(surface);
    return 0;
}
