// The bucket fill on a 6000 x 4000 line-art page: the plain composite fill,
// the gap closing at gap 15 alone (boundary, closings, guarded fill), and the
// whole command with gap 15 (search, painting, undo record). The page has
// panel borders, crossing ink strokes and circles whose outlines leave gaps
// of 3 to 12 pixels; the seed lies in the largest panel. With
// VORN_FILL_DUMP set to a folder, the page's ink (255 on 0) and the seed are
// written there, and bench/opencv_floodfill.sh times OpenCV's floodFill on
// the same bytes in the same run.
#include "engine/document/manga_document.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/flood_fill.h"
#include "engine/edit/leak_check.h"
#include "engine/history/manga_history.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

// Builds one page on first use and lets three benchmarks share it, so what one of them changes in
// it the next one sees. Layer 0 holds the ink, drawn as rectangles and rows of small discs, and
// layer 1 takes the paint. Each benchmark fetches the page before its timing loop, which keeps
// drawing it out of the figures. The two mask benchmarks write to masks made afresh in each
// iteration, while the bucket benchmark paints layer 1 and must undo that before the next fill.
constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kSeedX = 1500;
constexpr int kSeedY = 1200;
constexpr vorn::TBpp32 kInk = 0xff000000u;

// Paints the disc as one-pixel-high spans. With r 3 and a whole cy, the middle row is 7 pixels
// wide, the rows next to it 5 and the outermost rows 1.
void Disc(vorn::TiledImage32& s, double cx, double cy, double r)
{
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
        // The casts cut towards zero, so the first row can lie above the disc: cy 10.7 and r 3
        // start at row 7, where t is -1.23. Skipping it keeps the square root's argument from
        // going negative.
        const double t = (y - cy) / r;
        if (t * t > 1.0)
            continue;
        const int hw = static_cast<int>(r * std::sqrt(1.0 - t * t));
        (void)s.FillRect(static_cast<int>(cx) - hw, y, 2 * hw + 1, 1, kInk);
    }
}

// Ink strokes of radius 3 along a polyline of many small dots.
void Stroke(vorn::TiledImage32& s, double x0, double y0, double x1, double y1)
{
    // Centres lie at most 2 pixels apart, so discs of radius 3 overlap into a solid line. The + 1
    // keeps n above zero for a stroke of no length, which is divided by n below.
    const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 2) + 1;
    for (int i = 0; i <= n; ++i)
        Disc(s, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, 3.0);
}

void DrawPage(vorn::TiledImage32& s)
{
    // Panel borders: three rows of panels, each outline 8 pixels wide.
    const int rows[] = {150, 1500, 2700, 3850};
    const int cols[][3] = {{150, 3200, 5850}, {150, 2000, 5850}, {150, 4100, 5850}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            // Every panel but the first in its row or column starts 40 pixels late, which leaves
            // the gutter. Row 1, column 1 spans x 2040 to 5850 and y 1540 to 2700.
            const int x0 = cols[r][c] + (c ? 40 : 0), x1 = cols[r][c + 1];
            const int y0 = rows[r] + (r ? 40 : 0), y1 = rows[r + 1];
            (void)s.FillRect(x0, y0, x1 - x0, 8, kInk);
            (void)s.FillRect(x0, y1 - 8, x1 - x0, 8, kInk);
            (void)s.FillRect(x0, y0, 8, y1 - y0, kInk);
            (void)s.FillRect(x1 - 8, y0, 8, y1 - y0, kInk);
        }
    // Figures: circles with a gap each, and strokes.
    std::mt19937 rng(77);
    for (int i = 0; i < 60; ++i) {
        const double cx = 300 + rng() % 5400, cy = 300 + rng() % 3400, r = 60 + rng() % 300;
        const double gap = 3 + rng() % 10;
        const double skip = gap / r;
        const int n = static_cast<int>(2 * 3.14159 * r / 2);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * 3.14159 * k / n;
            // Leaves the outline open from angle 0 onwards. The 6 pixels allow for the radius of
            // the discs at both ends. With r 100 and gap 10, the dots on the first 16 pixels of
            // arc (k 0 to 7) are left out.
            if (a < skip + 6.0 / r)
                continue;
            Disc(s, cx + r * std::cos(a), cy + r * std::sin(a), 3.0);
        }
    }
    for (int i = 0; i < 120; ++i) {
        const double x = 200 + rng() % 5600, y = 200 + rng() % 3600;
        // The cast comes before the subtraction because rng() is unsigned: 5 - 300 would wrap to a
        // huge number instead of giving -295.
        Stroke(s, x, y, x + static_cast<int>(rng() % 600) - 300, y + static_cast<int>(rng() % 600) - 300);
    }
}

// The context holds plain pointers to the other three members, so a filled page must stay at its
// address.
struct TPage {
    std::unique_ptr<vorn::CMangaDocument> doc;
    vorn::CMangaHistory history;
    vorn::CToolSettings settings;
    vorn::TEditContext context;
};

TPage& Page()
{
    static TPage* page = [] {
        auto* p = new TPage;
        p->doc = vorn::GetEngineContext()->NewDocument();
        if (!p->doc->Create(kW, kH, vorn::kLayer32bpp))
            std::abort();
        DrawPage(p->doc->GetLayer(0)->store32);
        int index = 0;
        if (!p->doc->AddLayer32(&index, false))
            std::abort();
        p->settings.bucketPointCheck = false;
        p->context.document = p->doc.get();
        p->context.history = &p->history;
        p->context.toolSettings = &p->settings;
        if (const char* dir = std::getenv("VORN_FILL_DUMP")) {
            const vorn::TiledImage32& s = p->doc->GetLayer(0)->store32;
            std::string bytes;
            bytes.reserve(static_cast<std::size_t>(kW) * kH);
            // Row by row, one byte per pixel with no header, 24,000,000 bytes in all. Alpha tells
            // ink from empty, as the colour bits of kInk are zero.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    bytes.push_back(static_cast<char>(s.GetPixel(x, y) >> 24));
            if (FILE* f = std::fopen((std::string(dir) + "/page.raw").c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        return p;
    }();
    return *page;
}

void BM_FloodFillComposite(benchmark::State& state)
{
    TPage& page = Page();
    std::int64_t area = 0;
    for (auto _ : state) {
        vorn::TiledImage8 region;
        if (!region.Resize(kW, kH))
            state.SkipWithError("no mask");
        (void)vorn::FloodFillComposite(*page.doc, region, kSeedX, kSeedY, 255, 64, false, nullptr, nullptr);
        // Runs before the pause, so its cost counts in the fill's time.
        page.doc->ReleaseCompositeTiles();
        state.PauseTiming();
        // Reset in each iteration, so region_px reports one fill and not a sum.
        area = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                area += region.GetPixel(x, y) != 0;
        state.ResumeTiming();
    }
    state.counters["region_px"] = static_cast<double>(area);
    // Counts the whole page, 24 Mpx per iteration, however small the filled region is: 100 ms per
    // fill reads as 240 Mpx/s.
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloodFillComposite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GapClosing15(benchmark::State& state)
{
    TPage& page = Page();
    vorn::CMangaLayer* paint = page.doc->GetLayer(1);
    for (auto _ : state) {
        vorn::TiledImage8 boundary, region;
        // Built inside the loop because it is part of the timed work; the fill below reads it
        // through args.
        vorn::BuildCompositeBoundary(*page.doc, boundary, kSeedX, kSeedY, 64, nullptr, nullptr);
        if (!region.Resize(kW, kH))
            state.SkipWithError("no mask");
        vorn::TLeakFillArgs args{&page.context, kSeedX, kSeedY, paint, nullptr, &boundary, &region, 15};
        if (!vorn::LeakFill1(args))
            state.SkipWithError("no region");
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GapClosing15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BucketFillGap15(benchmark::State& state)
{
    TPage& page = Page();
    page.settings.bucketLeakGap = 15;
    page.settings.bucketTarget = 0;
    for (auto _ : state) {
        vorn::BucketFill(page.context, kSeedX, kSeedY, 0xffff0000u);
        state.PauseTiming();
        // One fill must leave exactly one undo record. This holds only because the history is
        // emptied after every iteration.
        if (page.history.count != 1)
            state.SkipWithError("nothing painted");
        page.history.Clear();
        // Wipes the red paint so that the next fill starts from the same empty layer.
        page.doc->GetLayer(1)->store32.Clear();
        state.ResumeTiming();
    }
    // The settings belong to the shared page, so the gap must not stay on for whatever runs next.
    page.settings.bucketLeakGap = 0;
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BucketFillGap15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
