// Grow and shrink of a 6000 x 4000 selection mask by the disc (and, for
// scale, the square) at radii 1, 10 and 100. The mask is 70 filled ellipses
// of 0 and 255, as a bucket fill or a lasso leaves it, so that libvips'
// binary morphology can run on the same bytes: bench/vips_morph.sh times
// `vips morph` with the same disc in the same run. With VORN_MORPH_DUMP set
// to a folder, the mask and the disc results are written there as raw bytes.
#include "engine/filter/morphology.h"
#include "engine/image/tiled_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

void Dump(const vorn::TiledImage8& image, const std::string& name)
{
    const char* dir = std::getenv("VORN_MORPH_DUMP");
    if (!dir)
        return;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            bytes.push_back(image.GetPixel(x, y));
    if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

const vorn::TiledImage8& Mask()
{
    static vorn::TiledImage8* mask = [] {
        auto* m = new vorn::TiledImage8;
        if (!m->Resize(kW, kH))
            std::abort();
        std::mt19937 rng(2024);
        for (int i = 0; i < 70; ++i) {
            const int cx = static_cast<int>(rng() % kW), cy = static_cast<int>(rng() % kH);
            const int rx = 40 + static_cast<int>(rng() % 500), ry = 40 + static_cast<int>(rng() % 500);
            for (int y = std::max(0, cy - ry); y < std::min(kH, cy + ry + 1); ++y) {
                const double t = static_cast<double>(y - cy) / ry;
                if (t * t > 1.0)
                    continue;
                const int hw = static_cast<int>(rx * std::sqrt(1.0 - t * t));
                const int x0 = std::max(0, cx - hw), x1 = std::min(kW - 1, cx + hw);
                if (x0 <= x1)
                    m->FillRect(x0, y, x1 - x0 + 1, 1, 255);
            }
        }
        m->CompactAll();
        Dump(*m, "mask.raw");
        return m;
    }();
    return *mask;
}

template <class TOp>
void RunMorph(benchmark::State& state, TOp op, const char* dumpName)
{
    const vorn::TiledImage8& mask = Mask();
    const int r = static_cast<int>(state.range(0));
    vorn::TiledImage8 image;
    for (auto _ : state) {
        state.PauseTiming();
        if (!image.Assign(mask)) {
            state.SkipWithError("no copy");
            break;
        }
        state.ResumeTiming();
        if (!op(image, r)) {
            state.SkipWithError("operation failed");
            break;
        }
    }
    if (dumpName)
        Dump(image, std::string(dumpName) + std::to_string(r) + ".raw");
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH / 1e6,
                                                    benchmark::Counter::kIsRate);
    state.SetLabel("6000x4000 mask, r=" + std::to_string(r));
}

void BM_MorphDilateDisc(benchmark::State& state)
{
    RunMorph(state, [](vorn::TiledImage8& i, int r) { return vorn::DilateTiled8Round(i, r, nullptr); }, "dilate");
}
void BM_MorphErodeDisc(benchmark::State& state)
{
    RunMorph(state, [](vorn::TiledImage8& i, int r) { return vorn::ErodeTiled8Round(i, r, 1, nullptr); }, "erode");
}
void BM_MorphDilateSquare(benchmark::State& state)
{
    RunMorph(state, [](vorn::TiledImage8& i, int r) { return vorn::DilateTiled8(i, r, nullptr); }, nullptr);
}
void BM_MorphErodeSquare(benchmark::State& state)
{
    RunMorph(state, [](vorn::TiledImage8& i, int r) { return vorn::ErodeTiled8(i, r, nullptr); }, nullptr);
}

BENCHMARK(BM_MorphDilateDisc)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MorphErodeDisc)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MorphDilateSquare)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MorphErodeSquare)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
