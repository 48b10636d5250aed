// The view's rotated copy on every repaint: a 2560 x 1440 window filled from
// an 8000 x 8000 32-bit image at 30 degrees, bilinear, at zoom 1 (the centre
// of the picture) and zoom 0.3 (the whole picture in view), on the calling
// thread and in bands (one task per band, WorkerCount4To12 tasks).
// items_per_second counts destination pixels. Peer: bench/pixman_rotate.c
// times pixman's bilinear transform on the same work.
#include "engine/compose/rotated_view_copy.h"
#include "engine/image/image32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int kSourceSide = 8000;
constexpr int kViewWidth = 2560;
constexpr int kViewHeight = 1440;
constexpr double kAngle = 0.5235987755982988;  // 30 degrees

// Opaque picture content: smooth gradients with a little noise, so that few
// bilinear neighbourhoods are uniform.
const vorn::CImage32& Source()
{
    static const std::unique_ptr<vorn::CImage32> image = [] {
        auto img = std::make_unique<vorn::CImage32>();
        if (!img->Resize(kSourceSide, kSourceSide))
            return img;
        std::uint32_t state = 12345;
        for (int y = 0; y < kSourceSide; ++y) {
            vorn::TBpp32* row = img->PixelPtrFast(0, y);
            for (int x = 0; x < kSourceSide; ++x) {
                state = state * 1664525u + 1013904223u;
                const std::uint32_t noise = (state >> 24) & 15;
                const std::uint32_t r = ((x >> 5) + noise) & 255;
                const std::uint32_t g = ((y >> 5) + noise) & 255;
                const std::uint32_t b = ((x + y) >> 6) & 255;
                row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            }
        }
        return img;
    }();
    return *image;
}

void BM_RotatedViewCopy(benchmark::State& state)
{
    const bool banded = state.range(0) != 0;
    const double zoom = state.range(1) / 100.0;
    const vorn::CImage32& src = Source();
    if (src.width != kSourceSide) {
        state.SkipWithError("out of memory for the source");
        return;
    }
    vorn::CImage32 dst(kViewWidth, kViewHeight);
    for (auto _ : state) {
        if (banded)
            vorn::RotateCopyParallel(dst, src, kAngle, zoom, true, nullptr, kSourceSide / 2, kSourceSide / 2);
        else
            vorn::RotateCopy(dst, src, kAngle, zoom, true, nullptr, kSourceSide / 2, kSourceSide / 2);
        benchmark::DoNotOptimize(dst.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewWidth) * kViewHeight);
    state.SetLabel(banded ? "banded" : "single thread");
}

} // namespace

BENCHMARK(BM_RotatedViewCopy)
    ->ArgNames({"banded", "zoom%"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 30})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
