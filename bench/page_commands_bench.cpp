// The layer, selection, canvas and filter menu commands on a painted page,
// each as the command runs it (the undo record it makes included), then its
// undo and its redo, on all cores, median of the rounds.
//
// The page is the one of bench/painted_page.h: A4 at 600 dpi, ten painted
// 32-bit layers; the layer commands work on the sixth layer, active. The
// rows that need a selection start from a soft one taken from that layer's
// opacity. Every round puts the page back by undoing what it did (untimed),
// and each row checks at its end that the page's pixels are as they were.
//
// Counters: cmd_ms, undo_ms and redo_ms, the median wall times; floor_ms,
// the time to memcpy, on all cores from memory to memory, the tile bytes the
// command must at least read (floor_MB): the layer for a layer command, both
// layers for a merge, every layer for a canvas command, the mask for a
// selection command. A command far above its floor spends its time on
// something other than moving its pixels.
//
// Run: build/bench/vorn_bench --benchmark_filter=BM_PageCommand
#include "bench/median.h"
#include "bench/painted_page.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/edit/mirror_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/filter/filter_value.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/image/tile_memory.h"
#include "engine/support/parallel_indices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace page_commands_bench {

using bench_support::kPageH;
using bench_support::kPageLayers;
using bench_support::kPageW;
using bench_support::Median;

constexpr int kRounds = 5;
constexpr int kActive = kPageLayers / 2;
constexpr std::int64_t kTile32Bytes = 128 * 128 * 4;
constexpr std::int64_t kTile8Bytes = 128 * 128;

struct TPage {
    std::unique_ptr<vorn::CMangaDocument> doc;
    vorn::CMangaHistory history;
    vorn::TEditContext context;
    std::uint64_t fingerprint = 0;
};

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// A hash of the page: its size, every layer's kind and pixels, and the
// selection mask.
std::uint64_t Fingerprint(const vorn::CMangaDocument& doc)
{
    std::uint64_t sum = Mix(static_cast<std::uint64_t>(doc.width) << 32 | static_cast<std::uint32_t>(doc.height)) +
                        Mix(static_cast<std::uint64_t>(doc.LayerCount()));
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const vorn::CMangaLayer* layer = doc.GetLayer(i);
        sum += Mix(layer->kind + 77u * static_cast<std::uint64_t>(i));
        std::vector<std::uint64_t> rows(static_cast<std::size_t>(layer->store32.height));
        vorn::ParallelForIndices(layer->store32.height, vorn::ParallelThreadCount(), [&](int, int y) {
            std::vector<vorn::TBpp32> row(static_cast<std::size_t>(layer->store32.tilesAcross) * 128);
            const vorn::TBpp32* p = layer->store32.ReadRow(row.data(), 0, y, layer->store32.width);
            std::uint64_t h = static_cast<std::uint64_t>(y) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(i);
            for (int x = 0; x < layer->store32.width; ++x)
                h = (h ^ p[x]) * 0x100000001b3ull;
            rows[static_cast<std::size_t>(y)] = Mix(h);
        });
        for (std::uint64_t h : rows)
            sum += h;
    }
    if (const vorn::CMangaSelection* mask = doc.CurrentSelectionMask()) {
        std::vector<vorn::TBpp8> row(static_cast<std::size_t>(mask->mask.tilesAcross) * 128);
        for (int y = 0; y < mask->mask.height; ++y) {
            const vorn::TBpp8* p = mask->mask.ReadRow(row.data(), 0, y, mask->mask.width);
            std::uint64_t h = static_cast<std::uint64_t>(y) + 0x51ull;
            for (int x = 0; x < mask->mask.width; ++x)
                h = (h ^ p[x]) * 0x100000001b3ull;
            sum += Mix(h);
        }
    }
    return sum;
}

TPage& Page()
{
    static TPage page;
    if (page.doc)
        return page;
    auto doc = vorn::GetEngineContext()->NewDocumentOfSize(kPageW, kPageH, 2, 600);
    if (!doc)
        return page;
    if (!bench_support::PaintPage(*doc))
        return page;
    for (int i = 0; i < kPageLayers; ++i)
        doc->GetLayer(i)->RebuildLevels();
    doc->SetActiveLayer(kActive);
    page.doc = std::move(doc);
    page.context.document = page.doc.get();
    page.context.history = &page.history;
    page.context.toolSettings = vorn::GetEngineContext()->tools.get();
    page.fingerprint = Fingerprint(*page.doc);
    return page;
}

// The bytes of the tiles of the layers in [first, last).
std::int64_t LayerBytes(const vorn::CMangaDocument& doc, int first, int last)
{
    std::int64_t n = 0;
    for (int i = first; i < last; ++i)
        n += vorn::AllocatedTiles(doc.GetLayer(i)->store32) * kTile32Bytes;
    return n;
}

std::int64_t MaskBytes(const vorn::CMangaDocument& doc)
{
    const vorn::CMangaSelection* mask = doc.CurrentSelectionMask();
    // A mask held in fill values still has its positions to read.
    return mask ? std::int64_t{mask->mask.tileCount} * kTile8Bytes : 0;
}

// The soft selection of the rows that need one: the active layer's opacity.
void SelectActiveOpacity(const vorn::TEditContext& context)
{
    vorn::SelectFromLayerPixels(context, kActive, vorn::kSelectFromOpacity, false);
}

struct TCommand {
    const char* name;
    std::function<void(const vorn::TEditContext&)> run;
    // The bytes of the floor, asked before the command runs.
    std::function<std::int64_t(const vorn::CMangaDocument&)> floorBytes;
    // Untimed, before the command; its steps are undone with the round's.
    std::function<void(const vorn::TEditContext&)> prepare = {};
};

std::int64_t ActiveBytes(const vorn::CMangaDocument& doc)
{
    return LayerBytes(doc, kActive, kActive + 1);
}

std::int64_t AllBytes(const vorn::CMangaDocument& doc)
{
    return LayerBytes(doc, 0, doc.LayerCount());
}

vorn::TLevelsFilter Levels()
{
    vorn::TLevelsFilter f;
    f.level.inBlack = 20;
    f.level.inWhite = 230;
    f.level.gamma = 1.3;
    return f;
}

const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands = {
        {"duplicate layer", [](const vorn::TEditContext& c) { vorn::DuplicateLayers(c); }, ActiveBytes,
         [](const vorn::TEditContext& c) { c.document->layers.SetSelected(kActive, true); }},
        {"merge down", [](const vorn::TEditContext& c) { vorn::MergeDown(c); },
         [](const vorn::CMangaDocument& d) { return LayerBytes(d, kActive - 1, kActive + 1); }},
        {"merge all (flatten)",
         [](const vorn::TEditContext& c) { (void)vorn::MergeAllLayersCommand(c, vorn::TMergeAllChoice()); },
         AllBytes},
        {"clear layer", [](const vorn::TEditContext& c) { (void)vorn::ClearLayers(c); }, ActiveBytes},
        {"layer to 8-bit", [](const vorn::TEditContext& c) { vorn::ConvertLayerTo8bpp(c, false); }, ActiveBytes},
        {"layer 8-bit to 32-bit", [](const vorn::TEditContext& c) { vorn::ConvertLayerTo32bpp(c); },
         [](const vorn::CMangaDocument& d) {
             return vorn::AllocatedTiles(d.GetLayer(kActive)->store8) * kTile8Bytes;
         },
         [](const vorn::TEditContext& c) { vorn::ConvertLayerTo8bpp(c, false); }},
        {"select all", [](const vorn::TEditContext& c) { vorn::SelectAll(c); }, MaskBytes, SelectActiveOpacity},
        {"invert selection", [](const vorn::TEditContext& c) { vorn::SelectInverse(c); }, MaskBytes,
         SelectActiveOpacity},
        {"select layer opacity", SelectActiveOpacity, ActiveBytes},
        {"select by colour", [](const vorn::TEditContext& c) { vorn::SelectRange(c); }, AllBytes,
         [](const vorn::TEditContext& c) {
             c.toolSettings->SetForeColor(c.document->GetLayer(0)->store32.GetPixel(10, 10));
         }},
        {"feather selection 8 px", [](const vorn::TEditContext& c) { vorn::SelectGauss(c, 8); }, MaskBytes,
         SelectActiveOpacity},
        {"expand selection 8 px round", [](const vorn::TEditContext& c) { vorn::SelectExtend(c, 8, true, nullptr); },
         MaskBytes, SelectActiveOpacity},
        {"fill selection", [](const vorn::TEditContext& c) { (void)vorn::FillSelection(c, 0xff2040c0u); },
         ActiveBytes, SelectActiveOpacity},
        {"flip canvas horizontally",
         [](const vorn::TEditContext& c) { (void)vorn::RotateOrFlipDocument(c, 2, nullptr); }, AllBytes},
        {"rotate canvas 90 right",
         [](const vorn::TEditContext& c) { (void)vorn::RotateOrFlipDocument(c, 0, nullptr); }, AllBytes},
        {"canvas size +400 px, centred",
         [](const vorn::TEditContext& c) {
             (void)vorn::ResizeCanvasCommand(c, kPageW + 400, kPageH + 400, 4, false, nullptr);
         },
         AllBytes},
        {"image size to 300 dpi (half)",
         [](const vorn::TEditContext& c) {
             (void)vorn::ResampleImageCommand(c, kPageW / 2, kPageH / 2, 300, nullptr);
         },
         AllBytes},
        {"levels on layer", [](const vorn::TEditContext& c) { (void)vorn::ApplyLayerFilter(c, Levels()); },
         ActiveBytes},
        {"HSV on layer",
         [](const vorn::TEditContext& c) {
             (void)vorn::ApplyLayerFilter(c, vorn::THsvFilter{30.0, 1.2, 0.9});
         },
         ActiveBytes},
        {"mirror layer", [](const vorn::TEditContext& c) { (void)vorn::MirrorLayer(c); }, ActiveBytes},
        {"flip layer vertically", [](const vorn::TEditContext& c) { (void)vorn::FlipLayerVertical(c); },
         ActiveBytes},
        // What the canvas, image size and merge-all rows spend on their
        // record alone, and their undo on putting the page back from it.
        {"undo record of the whole page",
         [](const vorn::TEditContext& c) { c.history->RecordDocument(*c.document, "Record"); }, AllBytes},
    };
    return commands;
}

template <class TBody>
double Seconds(TBody&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return t.count();
}

// One undo or redo step; false when there was none to take.
bool Step(TPage& page, int direction)
{
    int kind = 0;
    return vorn::UndoRedoStep(direction, nullptr, page.doc.get(), nullptr, &page.history, &kind) != 0;
}

// memcpy of `bytes` between two buffers already faulted in, in 2 MiB
// pieces over every core.
double FloorRound(std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to)
{
    constexpr std::size_t kPiece = std::size_t{2} << 20;
    const std::size_t bytes = from.size();
    const int pieces = static_cast<int>((bytes + kPiece - 1) / kPiece);
    return Seconds([&] {
        vorn::ParallelForIndices(pieces, vorn::ParallelThreadCount(), [&](int, int piece) {
            const std::size_t at = static_cast<std::size_t>(piece) * kPiece;
            std::memcpy(to.data() + at, from.data() + at, std::min(kPiece, bytes - at));
        });
        benchmark::DoNotOptimize(to.data());
    });
}

void BM_PageCommand(benchmark::State& state)
{
    const TCommand& command = Commands()[static_cast<std::size_t>(state.range(0))];
    TPage& page = Page();
    if (!page.doc) {
        state.SkipWithError("page could not be built");
        return;
    }
    std::vector<double> run, undo, redo, floor;
    std::int64_t floorBytes = 0;
    std::vector<std::uint8_t> from, to;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            page.history.Clear();
            page.doc->SetActiveLayer(kActive);
            if (command.prepare)
                command.prepare(page.context);
            floorBytes = command.floorBytes(*page.doc);
            const int stepsBefore = page.history.count;
            run.push_back(Seconds([&] { command.run(page.context); }));
            if (page.history.count != stepsBefore + 1) {
                state.SkipWithError("the command made no undo step");
                return;
            }
            bool stepped = true;
            undo.push_back(Seconds([&] { stepped = Step(page, 0); }));
            redo.push_back(Seconds([&] { stepped = stepped && Step(page, 1); }));
            while (stepped && page.history.CanUndo())
                stepped = Step(page, 0);
            if (!stepped) {
                state.SkipWithError("an undo or redo step failed");
                return;
            }
            if (from.size() != static_cast<std::size_t>(floorBytes)) {
                from.assign(static_cast<std::size_t>(floorBytes), 1);
                to.assign(static_cast<std::size_t>(floorBytes), 2);
            }
            floor.push_back(FloorRound(from, to));
        }
    }
    page.history.Clear();
    if (Fingerprint(*page.doc) != page.fingerprint) {
        state.SkipWithError("the undo steps did not give the page back");
        return;
    }
    state.counters["cmd_ms"] = Median(run) * 1e3;
    state.counters["undo_ms"] = Median(undo) * 1e3;
    state.counters["redo_ms"] = Median(redo) * 1e3;
    state.counters["floor_ms"] = Median(floor) * 1e3;
    state.counters["floor_MB"] = static_cast<double>(floorBytes) / 1e6;
    state.SetLabel(std::string(command.name) + ", A4 600 dpi, 10 painted 32-bit layers, all cores");
}

void CommandRows(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < Commands().size(); ++i)
        b->Arg(static_cast<int>(i));
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_PageCommand)->Apply(CommandRows);

} // namespace page_commands_bench
