// Undo capture and restore of one full A4 page at 600 dpi (4961 x 7016,
// 32-bit, every tile non-uniform) as a tile stream, under Snappy (method 2)
// and raw (method 0). Throughput counts the layer's pixel bytes; the stream
// size is reported beside it. Capture time includes the fresh memory of
// the stream, which dominates the raw method (140 MB written twice).
#include "engine/history/tile_stream.h"

#include "bench/banded_page.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;

// A painted-looking page: smooth colour gradients with a hatching pattern in
// the red channel, opaque.
bool BuildPage(vorn::TiledImage32& page)
{
    if (!page.Resize(kWidth, kHeight))
        return false;
    bench_support::PaintHatchedPage(page);
    return true;
}

void SetThroughput(benchmark::State& state, const vorn::TTileStream& stream)
{
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
    state.counters["stream_MB"] = static_cast<double>(stream.Capacity()) / 1e6;
    state.SetLabel(state.range(0) == vorn::kTileStreamSnappy ? "4961 x 7016 32-bit, Snappy"
                                                             : "4961 x 7016 32-bit, raw");
}

void BM_CaptureLayer32(benchmark::State& state)
{
    auto page = std::make_unique<vorn::TiledImage32>();
    if (!BuildPage(*page)) {
        state.SkipWithError("page allocation failed");
        return;
    }
    vorn::TTileStream stream(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        if (!stream.Write32(*page, nullptr)) {
            state.SkipWithError("capture failed");
            return;
        }
    SetThroughput(state, stream);
}
BENCHMARK(BM_CaptureLayer32)->Arg(vorn::kTileStreamSnappy)->Arg(vorn::kTileStreamRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreLayer32(benchmark::State& state)
{
    auto page = std::make_unique<vorn::TiledImage32>();
    auto target = std::make_unique<vorn::TiledImage32>();
    if (!BuildPage(*page) || !target->Resize(kWidth, kHeight)) {
        state.SkipWithError("page allocation failed");
        return;
    }
    vorn::TTileStream stream(static_cast<std::int32_t>(state.range(0)));
    // The first restore creates the target's tiles; an undo usually finds
    // them present, so only later restores are timed.
    if (!stream.Write32(*page, nullptr) || !stream.Restore32(*target)) {
        state.SkipWithError("capture failed");
        return;
    }
    for (auto _ : state)
        if (!stream.Restore32(*target)) {
            state.SkipWithError("restore failed");
            return;
        }
    SetThroughput(state, stream);
}
BENCHMARK(BM_RestoreLayer32)->Arg(vorn::kTileStreamSnappy)->Arg(vorn::kTileStreamRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
