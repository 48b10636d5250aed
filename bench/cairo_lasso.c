/* Peer figures for bench/lasso_fill_bench.cpp: cairo fills the same
 * 10,000-point lasso (read from the file the benchmark dumps) into a
 * 6000 x 4000 A8 image, anti-aliased (cairo's default), non-zero rule, one
 * opaque source; the image is cleared before each fill, untimed. Prints the
 * best of the runs and the summed coverage. Built and run by
 * bench/cairo_lasso.sh.
 */
#include <cairo.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kW = 6000, kH = 4000, kMaxPoints = 100000, kRuns = 7 };

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    static double xs[kMaxPoints], ys[kMaxPoints];
    int n = 0;
    FILE* f = argc > 1 ? fopen(argv[1], "r") : NULL;
    if (!f) {
        fprintf(stderr, "usage: cairo_lasso points.txt\n");
        return 1;
    }
    while (n < kMaxPoints && fscanf(f, "%lf %lf", &xs[n], &ys[n]) == 2)
        ++n;
    fclose(f);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kW, kH);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        const double start = Seconds();
        cairo_move_to(cr, xs[0], ys[0]);
        for (int i = 1; i < n; ++i)
            cairo_line_to(cr, xs[i], ys[i]);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        const double t = Seconds() - start;
        if (t < best)
            best = t;
        cairo_destroy(cr);
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double sum = 0.0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            sum += data[y * stride + x];
    printf("cairo %s: %d-point lasso into 6000x4000 A8, non-zero, anti-aliased: %.2f ms (best of %d), "
           "summed coverage %.1f pixels\n",
           cairo_version_string(), n, best * 1000.0, kRuns, sum / 255.0);
    cairo_surface_destroy(surface);
    return 0;
}
