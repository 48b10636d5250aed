// The free transform's resampling of a 4000 x 4000 32-bit layer: a 30
// degree turn about the centre in the three modes, a scale to 0.7, and a
// perspective quad (64 x 64 subdivision), each into a 4000 x 4000 store. The
// layer is smooth colour with soft transparency. With VORN_TRANSFORM_DUMP
// set to a folder the source is written there as raw RGBA, and
// bench/vips_transform.sh times `vips affine` and `vips mapim` on it in the
// same run.
// libvips' headers come before Qt's: GLib names a member `signals`, which
// Qt defines as a keyword.
#ifdef VORN_BENCH_HAS_VIPS
#include <vips/vips.h>
#endif

#include "bench/median.h"
#include "bench/thread_limit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/edit/transform_kernels.h"
#include "engine/edit/transform_rows.h"
#include "engine/image/tiled_image.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr double kPi = 3.14159265358979323846;

const vorn::TiledImage32& Source()
{
    static vorn::TiledImage32* source = [] {
        auto* s = new vorn::TiledImage32;
        if (!s->Resize(kSide, kSide))
            std::abort();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto ch = [](double v) { return static_cast<vorn::TBpp32>(127.5 + 127 * std::sin(v)); };
                const vorn::TBpp32 a = 155 + static_cast<vorn::TBpp32>(100 * std::fabs(std::sin((x + y) / 900.0)));
                s->SetPixel(x, y, a << 24 | ch(x / 70.0) << 16 | ch(y / 90.0 + 1) << 8 | ch((x - y) / 110.0));
            }
        if (const char* dir = std::getenv("VORN_TRANSFORM_DUMP")) {
            if (FILE* f = std::fopen((std::string(dir) + "/source.raw").c_str(), "wb")) {
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        const vorn::TBpp32 p = s->GetPixel(x, y);
                        const unsigned char rgba[4] = {static_cast<unsigned char>(p >> 16),
                                                       static_cast<unsigned char>(p >> 8),
                                                       static_cast<unsigned char>(p),
                                                       static_cast<unsigned char>(p >> 24)};
                        std::fwrite(rgba, 1, 4, f);
                    }
                std::fclose(f);
            }
        }
        return s;
    }();
    return *source;
}

void Rate(benchmark::State& state)
{
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide * state.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
}

// Maps the source into a fresh store each iteration, as a free transform
// does; the interpolation is the benchmark's argument.
void TimeMapAffine(benchmark::State& state, double cx, double cy, double angle, double scale)
{
    const vorn::TiledImage32& src = Source();
    vorn::TMapOptions o;
    o.interpolation = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vorn::TiledImage32 dst;
        if (!dst.Resize(kSide, kSide))
            state.SkipWithError("no store");
        (void)vorn::MapAffine32(dst, cx, cy, angle, scale, scale, false, src, o);
        benchmark::DoNotOptimize(dst.tiles);
    }
    Rate(state);
}

void BM_TransformRotate30(benchmark::State& state)
{
    TimeMapAffine(state, kSide / 2.0, kSide / 2.0, 30 * kPi / 180, 1.0);
}
BENCHMARK(BM_TransformRotate30)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformScale07(benchmark::State& state)
{
    TimeMapAffine(state, kSide * 0.35, kSide * 0.35, 0.0, 0.7);
}
BENCHMARK(BM_TransformScale07)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quad the vips script maps too: source corners to these.
constexpr double kQuad[4][2] = {{300, 200}, {3700, 500}, {3900, 3800}, {100, 3500}};

void BM_TransformPerspective(benchmark::State& state)
{
    const vorn::TiledImage32& src = Source();
    vorn::TMapOptions o;
    o.interpolation = static_cast<int>(state.range(0));
    vorn::TMapQuad quad;
    const double uv[4][2] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
    for (int i = 0; i < 4; ++i)
        (void)quad.AddVertex(kQuad[i][0], kQuad[i][1], uv[i][0], uv[i][1]);
    for (auto _ : state) {
        vorn::TiledImage32 dst;
        if (!dst.Resize(kSide, kSide))
            state.SkipWithError("no store");
        if (!vorn::TPerspectiveMapper{6}.Draw(dst, src, quad, o))
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(dst.tiles);
    }
    Rate(state);
}
BENCHMARK(BM_TransformPerspective)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The resampling rows alone over a flat 1024 x 1024 block of the source,
// a 30 degree turn of 512 rows of 512 pixels, in Mpx/s. Arguments: 1
// bilinear, 2 bicubic; 0 the scalar build, 1 the dispatched one.
void BM_TransformRows(benchmark::State& state)
{
    constexpr int kBlock = 1024, kRows = 512;
    const vorn::TiledImage32& src = Source();
    std::vector<vorn::TBpp32> flat(static_cast<std::size_t>(kBlock) * kBlock);
    for (int y = 0; y < kBlock; ++y)
        for (int x = 0; x < kBlock; ++x)
            flat[static_cast<std::size_t>(y) * kBlock + x] = src.GetPixel(x, y);
    const vorn::TFlatSource32 block{flat.data(), kBlock, 0, 0, kBlock, kBlock};
    const bool bicubic = state.range(0) == 2;
    const vorn::TSpanSampler32 rows = state.range(1) == 0
        ? (bicubic ? vorn::BicubicSpan32Scalar : vorn::BilinearSpan32Scalar)
        : (bicubic ? vorn::BicubicSpan32() : vorn::BilinearSpan32());
    const int du = static_cast<int>(std::cos(30 * kPi / 180) * 65536), dv = static_cast<int>(std::sin(30 * kPi / 180) * 65536);
    std::vector<vorn::TBpp32> out(kRows);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            const int u = (300 << 16) - r * dv, v = (100 << 16) + r * du;
            rows(block, out.data(), kRows, u, v, du, dv);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kRows) * kRows * state.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransformRows)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The free transform on a page, without the window ----------------------
// An A4 page at 600 dpi (4960 x 7015) of ten 32-bit layers in a 1920 x 1080
// view zoomed to fit; the active layer (the sixth) holds a pattern of
// colours and alpha bands in every tile, the others translucent rectangles.

constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7015;

vorn::CMangaEditor& PageEditor()
{
    static vorn::CMangaEditor* editor = [] {
        auto* e = new vorn::CMangaEditor();
        if (e->NewDocument32(kPageWidth, kPageHeight, 600) != 600)
            std::abort();
        vorn::CMangaDocument& doc = *e->Document();
        for (int k = 1; k < 10; ++k) {
            int index = 0;
            vorn::CMangaLayer* layer = doc.AddLayer32(&index, false);
            if (!layer)
                std::abort();
            if (k == 5) {
                for (int row = 0; row < layer->store32.tilesDown; ++row)
                    for (int col = 0; col < layer->store32.tilesAcross; ++col) {
                        vorn::CImage32* tile = layer->store32.GetTile(col, row);
                        for (int y = 0; y < 128 && tile; ++y)
                            for (int x = 0; x < 128; ++x) {
                                const unsigned gx = col * 128 + x, gy = row * 128 + y;
                                const unsigned band = (gx / 97 + gy / 89) % 4;
                                const unsigned a = band == 0 ? 0 : band == 1 ? 255 : (gx + gy * 3) & 0xff;
                                tile->PixelPtrFast(0, y)[x] =
                                    (a << 24) | (((gx * 7) & 0xff) << 16) | (((gy * 5) & 0xff) << 8) | ((gx + gy) & 0xff);
                            }
                    }
            } else {
                (void)layer->store32.FillRect(300 * k, 400 * k, 1200, 900, 0x80000000u | (0x00131719u * k));
            }
            vorn::NotifyLayerChanged(doc, *layer, true);
        }
        doc.SetActiveLayer(5);
        e->ResizeView(1920, 1080);
        e->View()->commands->FitToWindow();
        e->View()->Redraw();
        return e;
    }();
    return *editor;
}

// Select > Transform (0) and Select > Mesh Transform (1) started on the
// page: the lift and the view's redraw with the handles' picture; the
// transform is cancelled untimed.
void BM_FreeTransformStartOnPage(benchmark::State& state)
{
    vorn::CMangaEditor& editor = PageEditor();
    vorn::CMangaView& view = *editor.View();
    vorn::CFreeTransform& t = *view.freeTransform;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            t.SetMeshGrid(5, 5);
            t.BeginMeshTransform(*editor.Document());
        } else {
            t.BeginTransform(*editor.Document());
        }
        view.InvalidateTiles();
        view.Redraw();
        state.PauseTiming();
        t.CancelFloat(*editor.Document());
        view.InvalidateTiles();
        view.Redraw();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 1 ? "mesh 5 x 5, A4 600 dpi" : "transform, A4 600 dpi");
}
BENCHMARK(BM_FreeTransformStartOnPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The apply of a transform on the page: turned by 30 degrees (0) or its mesh's
// middle point moved (1), with the interpolation of the second argument;
// started and undone untimed.
void BM_FreeTransformApplyOnPage(benchmark::State& state)
{
    vorn::CMangaEditor& editor = PageEditor();
    vorn::CMangaView& view = *editor.View();
    vorn::CFreeTransform& t = *view.freeTransform;
    const bool mesh = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (mesh) {
            t.SetMeshGrid(5, 5);
            t.BeginMeshTransform(*editor.Document());
            t.mesh[12].x += 300;
            t.mesh[12].y += 200;
        } else {
            t.BeginTransform(*editor.Document());
            t.SetAngle(30 * kPi / 180);
        }
        state.ResumeTiming();
        (void)vorn::TransformLayer(editor.Tools()->EditContext(), t, static_cast<int>(state.range(1)));
        state.PauseTiming();
        (void)editor.Undo();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(mesh ? "mesh" : "turn 30 deg") + ", A4 600 dpi");
}
BENCHMARK(BM_FreeTransformApplyOnPage)
    ->ArgsProduct({{0, 1}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

#ifdef VORN_BENCH_HAS_VIPS
// The 30 degree turn about the centre and the scale to 0.7, bicubic, by us
// (MapAffine32 into a fresh store) and by libvips in process (vips_affine
// with its bicubic interpolator on the same pixels as RGBA in memory, the
// same transform, written into a 4000 x 4000 buffer faulted in once),
// interleaved round by round, median of 5 rounds each, both held to the
// same number of threads. Arguments: 0 turn, 1 scale; threads (0: one per
// core).
void BM_TransformVersusVips(benchmark::State& state)
{
    const bool turn = state.range(0) == 0;
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : vorn::IdealThreadCount();
    if (VIPS_INIT("vorn_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_cache_set_max(0);
    vips_concurrency_set(threads);
    const vorn::TiledImage32& src = Source();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const vorn::TBpp32 p = src.GetPixel(x, y);
            std::uint8_t* to = rgba.data() + (static_cast<std::size_t>(y) * kSide + x) * 4;
            to[0] = static_cast<std::uint8_t>(p >> 16);
            to[1] = static_cast<std::uint8_t>(p >> 8);
            to[2] = static_cast<std::uint8_t>(p);
            to[3] = static_cast<std::uint8_t>(p >> 24);
        }
    std::vector<std::uint8_t> result(rgba.size(), 0);
    // Ours: the source's centre lands on (cx, cy). libvips: out = M in +
    // (odx, ody), with the same centre mapping.
    const double angle = turn ? 30 * kPi / 180 : 0.0;
    const double scale = turn ? 1.0 : 0.7;
    const double cx = turn ? kSide / 2.0 : kSide * 0.35, cy = cx;
    const double a = scale * std::cos(angle), b = -scale * std::sin(angle);
    const double c = scale * std::sin(angle), d = scale * std::cos(angle);
    const double odx = cx - (a * kSide / 2.0 + b * kSide / 2.0);
    const double ody = cy - (c * kSide / 2.0 + d * kSide / 2.0);
    vorn::TMapOptions o;
    o.interpolation = 2;
    VipsInterpolate* bicubic = vips_interpolate_new("bicubic");
    std::vector<double> ours, theirs;
    {
        bench_support::CThreadLimit limit(threads);
        for (auto _ : state) {
            for (int round = 0; round < 5; ++round) {
                auto start = std::chrono::steady_clock::now();
                {
                    vorn::TiledImage32 dst;
                    if (!dst.Resize(kSide, kSide))
                        state.SkipWithError("no store");
                    (void)vorn::MapAffine32(dst, cx, cy, angle, scale, scale, false, src, o);
                    benchmark::DoNotOptimize(dst.tiles);
                }
                ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                start = std::chrono::steady_clock::now();
                VipsImage* in = vips_image_new_from_memory(rgba.data(), rgba.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
                VipsImage* out = nullptr;
                VipsImage* sink =
                    vips_image_new_from_memory(result.data(), result.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
                int area[4] = {0, 0, kSide, kSide};
                VipsArrayInt* oarea = vips_array_int_new(area, 4);
                const bool ok = vips_affine(in, &out, a, b, c, d, "interpolate", bicubic, "odx", odx, "ody", ody,
                                            "oarea", oarea, nullptr) == 0
                    && vips_image_write(out, sink) == 0;
                theirs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                vips_area_unref(VIPS_AREA(oarea));
                if (out)
                    g_object_unref(out);
                g_object_unref(sink);
                g_object_unref(in);
                if (!ok) {
                    state.SkipWithError("vips_affine failed");
                    g_object_unref(bicubic);
                    return;
                }
            }
        }
    }
    g_object_unref(bicubic);
    const double mine = bench_support::Median(ours), peer = bench_support::Median(theirs);
    state.counters["ours_ms"] = mine * 1e3;
    state.counters["vips_ms"] = peer * 1e3;
    state.counters["vips_over_ours"] = peer / mine;
    state.SetLabel(std::string(turn ? "turn 30 deg" : "scale 0.7") + " bicubic 4000 x 4000, libvips in process, "
                   + std::to_string(threads) + " thread(s)");
}
BENCHMARK(BM_TransformVersusVips)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
#endif

} // namespace
