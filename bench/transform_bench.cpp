// The free transform's resampling of a 4000 x 4000 32-bit layer: a 30
// degree turn about the centre in the three modes, a scale to 0.7, and a
// perspective quad (64 x 64 subdivision), each into a 4000 x 4000 store. The
// layer is smooth colour with soft transparency. With VORN_TRANSFORM_DUMP
// set to a folder the source is written there as raw RGBA, and
// bench/vips_transform.sh times `vips affine` and `vips mapim` on it in the
// same run.
#include "engine/edit/transform_kernels.h"
#include "engine/image/tiled_image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void BM_TransformRotate30(benchmark::State& state)
{
    const vorn::TiledImage32& src = Source();
    vorn::TMapOptions o;
    o.interpolation = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vorn::TiledImage32 dst;
        if (!dst.Resize(kSide, kSide))
            state.SkipWithError("no store");
        (void)vorn::MapAffine32(dst, kSide / 2.0, kSide / 2.0, 30 * kPi / 180, 1.0, 1.0, false, src, o);
        benchmark::DoNotOptimize(dst.tiles);
    }
    Rate(state);
}
BENCHMARK(BM_TransformRotate30)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformScale07(benchmark::State& state)
{
    const vorn::TiledImage32& src = Source();
    vorn::TMapOptions o;
    o.interpolation = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vorn::TiledImage32 dst;
        if (!dst.Resize(kSide, kSide))
            state.SkipWithError("no store");
        (void)vorn::MapAffine32(dst, kSide * 0.35, kSide * 0.35, 0.0, 0.7, 0.7, false, src, o);
        benchmark::DoNotOptimize(dst.tiles);
    }
    Rate(state);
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

} // namespace
