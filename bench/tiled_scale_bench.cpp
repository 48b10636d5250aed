// Box scaling of a dense 8000 x 8000 32-bit store (every pixel varying,
// alpha varying) down to 1000 x 1000: the serial scaler and the per-tile
// parallel one. Throughput counts source pixels. bench/vips_scale.sh times
// libvips on the same size.
#include "engine/image/tiled_scale.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSourceSide = 8000;
constexpr int kDestSide = 1000;

// Built on the first call and kept until exit, so both benchmarks scale the same pixels and the
// fill is never timed. A failed allocation is kept too: every later call returns null, which
// callers must check.
const vorn::TiledImage32* Source()
{
    static std::unique_ptr<vorn::TiledImage32> store = [] {
        auto s = std::make_unique<vorn::TiledImage32>();
        if (!s->Resize(kSourceSide, kSourceSide))
            return std::unique_ptr<vorn::TiledImage32>();
        for (int y = 0; y < kSourceSide; ++y) {
            vorn::TBpp32* row = s->ReadRow(s->RowBuffer(), 0, y, kSourceSide);
            // Alpha stays within 64 to 255, never zero: 191 has bit 6 clear, so x + y = 64 gives
            // 64 + 0 = 64 and x + y = 255 gives 64 + 191 = 255.
            for (int x = 0; x < kSourceSide; ++x)
                row[x] = (static_cast<vorn::TBpp32>(64 + ((x + y) & 191)) << 24)
                       | (static_cast<vorn::TBpp32>((x * 7) ^ (y * 13)) & 0xffffffu);
            (void)s->WriteRow(row, 0, y, kSourceSide);
        }
        return s;
    }();
    return store.get();
}

template <bool kParallel>
void BM_BoxScale32(benchmark::State& state)
{
    const vorn::TiledImage32* src = Source();
    // Sized once, outside the timed loop; every iteration scales into this same store.
    vorn::TiledImage32 dst;
    if (!src || !dst.Resize(kDestSide, kDestSide)) {
        state.SkipWithError("store allocation failed");
        return;
    }
    for (auto _ : state) {
        // Each side shrinks 8000 / 1000 = 8 times, so one destination pixel stands for 8 x 8 = 64
        // source pixels.
        const bool ok = kParallel ? vorn::ScaleTiled32Parallel(dst, *src, 0, 0, kDestSide, kDestSide, 1, nullptr)
                                  : vorn::ScaleTiled32(dst, *src, 0, 0, kDestSide, kDestSide, 1, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSourceSide} * kSourceSide);
    state.SetLabel("8000^2 -> 1000^2, box");
}
BENCHMARK_TEMPLATE(BM_BoxScale32, false)->Name("BM_BoxScale32Serial")->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time matters here: the main thread's CPU time would miss work done on other threads.
BENCHMARK_TEMPLATE(BM_BoxScale32, true)->Name("BM_BoxScale32Parallel")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
