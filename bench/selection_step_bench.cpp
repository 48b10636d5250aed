// What a selection command pays to make no undo step when it changes
// nothing: the copy of the mask it takes before it writes, and the
// comparison after, on a full A4 page at 600 dpi (4960 x 7015, every one of
// its 2,145 tiles non-uniform, the worst case: a mask held in fill values
// costs one comparison per tile). Beside them the selection commands that
// take the step, each with its undo record, so the share of the step shows.
//
// Rows: copy (the mask's tiles kept on every core, and released), compare
// (two equal masks, every byte compared), step (the two together, as a
// command that changed nothing pays them), select all and soften (Gauss,
// radius 3) on the same mask, undone untimed between rounds. Throughput
// counts the mask's bytes once.
//
// Run: build/bench/vorn_bench --benchmark_filter=BM_SelectionStep
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace selection_step_bench {

constexpr int kWidth = 4960;
constexpr int kHeight = 7015;
constexpr std::int64_t kMaskBytes = std::int64_t{kWidth} * kHeight;

struct TPage {
    std::unique_ptr<vorn::CMangaDocument> doc;
    vorn::CMangaHistory history;
    vorn::TEditContext context;
};

// A soft selection that no tile holds as one value: a diagonal ramp with a
// ripple.
TPage& Page()
{
    static TPage page;
    if (page.doc)
        return page;
    auto doc = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    if (!doc->Create(kWidth, kHeight, vorn::kLayer8bpp))
        return page;
    vorn::TiledImage8& mask = doc->CurrentSelectionMask()->mask;
    std::uint8_t* row = mask.RowBuffer();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            row[x] = static_cast<std::uint8_t>((x + y) / 48 + ((x ^ y) & 7));
        (void)mask.WriteRow(row, 0, y, kWidth);
    }
    doc->CurrentSelectionMask()->shape = vorn::kSelectionOther;
    page.doc = std::move(doc);
    page.context.document = page.doc.get();
    page.context.history = &page.history;
    return page;
}

const vorn::TiledImage8& Mask()
{
    return Page().doc->CurrentSelectionMask()->mask;
}

void Finish(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kMaskBytes);
    state.SetLabel("4960 x 7015 mask, 2145 tiles");
}

void BM_SelectionStepCopy(benchmark::State& state)
{
    if (!Page().doc) {
        state.SkipWithError("no page");
        return;
    }
    const vorn::TRect whole(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        vorn::TiledImage8 kept;
        benchmark::DoNotOptimize(vorn::KeepTiles(kept, Mask(), whole));
    }
    Finish(state);
}
BENCHMARK(BM_SelectionStepCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectionStepCompare(benchmark::State& state)
{
    const vorn::TRect whole(0, 0, kWidth, kHeight);
    vorn::TiledImage8 kept;
    if (!Page().doc || !vorn::KeepTiles(kept, Mask(), whole)) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::SameTiledPixels(kept, Mask(), whole));
    Finish(state);
}
BENCHMARK(BM_SelectionStepCompare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectionStepNoChange(benchmark::State& state)
{
    TPage& page = Page();
    if (!page.doc) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        vorn::CSelectionStep step(page.context, *page.doc->CurrentSelectionMask(), vorn::TRect(0, 0, kWidth, kHeight),
                                  "Select (All)");
        benchmark::DoNotOptimize(step.Commit());
    }
    if (page.history.count != 0)
        state.SkipWithError("a step that changes nothing was recorded");
    Finish(state);
}
BENCHMARK(BM_SelectionStepNoChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command, then (untimed) its undo, which puts the mask back.
template <class TCommand>
void RunCommand(benchmark::State& state, TCommand command)
{
    TPage& page = Page();
    if (!page.doc) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        command(page.context);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        int kind = 0;
        if (page.history.count != 1
            || vorn::UndoRedoStep(0, nullptr, page.doc.get(), nullptr, &page.history, &kind) == 0) {
            state.SkipWithError("the command made no step to undo");
            return;
        }
        page.history.Clear();
    }
    Finish(state);
}

void BM_SelectionStepSelectAll(benchmark::State& state)
{
    RunCommand(state, [](const vorn::TEditContext& c) { vorn::SelectAll(c); });
}
BENCHMARK(BM_SelectionStepSelectAll)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SelectionStepSoften(benchmark::State& state)
{
    RunCommand(state, [](const vorn::TEditContext& c) { vorn::SelectGauss(c, 3); });
}
BENCHMARK(BM_SelectionStepSoften)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace selection_step_bench
