// The undo history around one full A4 page at 600 dpi (4961 x 7016, 32-bit,
// every tile non-uniform): recording the layer's pixels as a step, and
// undoing and redoing that step (the undo captures the redo state, then
// restores; the redo restores). Records held as tiles (the program's way
// while the history's memory allows: copied at record time, exchanged with
// the layer's at undo and redo) and kept as streams, Snappy (method 2) and
// raw (method 0). Throughput counts the layer's pixel bytes once per
// record.
#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include "bench/banded_page.h"
#include "bench/median.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <vector>

#include <memory>

namespace {

using bench_support::Median;

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;
constexpr std::int64_t kLayerBytes = std::int64_t{kWidth} * kHeight * 4;

// The page of the tile stream benchmark: gradients with a hatching pattern.
std::unique_ptr<vorn::CMangaDocument> BuildPageDocument()
{
    auto doc = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    if (!doc->Create(kWidth, kHeight, vorn::kLayer32bpp))
        return nullptr;
    bench_support::PaintHatchedPage(doc->GetLayer(0)->store32);
    return doc;
}

// Arguments: the stream method, and 1 to hold the tiles.
const char* Label(const benchmark::State& state)
{
    if (state.range(1) != 0)
        return "4961 x 7016 32-bit, held tiles";
    return state.range(0) == vorn::kTileStreamSnappy ? "4961 x 7016 32-bit, Snappy" : "4961 x 7016 32-bit, raw";
}

std::unique_ptr<vorn::CMangaHistory> MakeHistory(const benchmark::State& state)
{
    auto history = std::make_unique<vorn::CMangaHistory>();
    history->compression = static_cast<std::int32_t>(state.range(0));
    history->holdTiles = state.range(1) != 0;
    return history;
}

void RecordArgs(benchmark::internal::Benchmark* b)
{
    b->Args({vorn::kTileStreamSnappy, 1})->Args({vorn::kTileStreamSnappy, 0})->Args({vorn::kTileStreamRaw, 0});
}

void BM_HistoryRecordLayer32(benchmark::State& state)
{
    auto doc = BuildPageDocument();
    if (!doc) {
        state.SkipWithError("page allocation failed");
        return;
    }
    auto history = MakeHistory(state);
    const vorn::TiledImage32& store = doc->GetLayer(0)->store32;
    for (auto _ : state) {
        // A held record is held only beside no other step of its size.
        if (history->holdTiles) {
            state.PauseTiming();
            history->Clear();
            state.ResumeTiming();
        }
        history->RecordPixels32(store, vorn::TRect(0, 0, kWidth, kHeight), 0, "Brush");
    }
    state.SetBytesProcessed(state.iterations() * kLayerBytes);
    state.SetLabel(Label(state));
}
BENCHMARK(BM_HistoryRecordLayer32)
    ->Apply(RecordArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Undo and redo of the whole-layer step, each timed on its own, medians of
// 7 rounds, beside one single-thread memcpy of the layer's bytes (the floor
// a restore of the raw pixels would meet on one core).
void BM_HistoryUndoRedoLayer32(benchmark::State& state)
{
    auto doc = BuildPageDocument();
    if (!doc) {
        state.SkipWithError("page allocation failed");
        return;
    }
    auto history = MakeHistory(state);
    history->RecordPixels32(doc->GetLayer(0)->store32, vorn::TRect(0, 0, kWidth, kHeight), 0, "Brush");
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kLayerBytes), 1), to(static_cast<std::size_t>(kLayerBytes), 0);
    std::vector<double> undo, redo, copy;
    const auto seconds = [](auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int kind = 0;
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_minflt);
    };
    const double faultsBefore = faults();
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            bool undone = false;
            bool redone = false;
            undo.push_back(seconds([&] {
                (void)vorn::UndoRedoStep(0, nullptr, doc.get(), nullptr, history.get(), &kind, &undone);
            }));
            redo.push_back(seconds([&] {
                (void)vorn::UndoRedoStep(1, nullptr, doc.get(), nullptr, history.get(), &kind, &redone);
            }));
            copy.push_back(seconds([&] {
                std::memcpy(to.data(), from.data(), to.size());
                benchmark::DoNotOptimize(to.data());
            }));
            if (!undone || !redone) {
                state.SkipWithError("undo or redo incomplete");
                return;
            }
        }
    }
    // First touches of memory (page faults) per undo-and-redo pair.
    state.counters["faults_per_pair"] = (faults() - faultsBefore) / static_cast<double>(undo.size());
    state.counters["undo_ms"] = Median(undo) * 1e3;
    state.counters["redo_ms"] = Median(redo) * 1e3;
    state.counters["memcpy_ms"] = Median(copy) * 1e3;
    state.SetLabel(Label(state));
}
BENCHMARK(BM_HistoryUndoRedoLayer32)
    ->Apply(RecordArgs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
