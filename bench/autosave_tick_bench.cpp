// Auto-save ticks on an A4 page at 600 dpi (4961 x 7016) with twenty 32-bit
// layers, each painted over a tenth of the page (gradients with hatching)
// and empty elsewhere, with its reduced levels and composite built as an
// open page has them, while a stroke goes on: between two ticks a run of soft dabs is
// drawn into the top layer (and its levels), as a pen moving for 100 ms
// would.
//
// One iteration is one whole auto-save run, tick by tick, through the
// controller (layer images with Snappy tile records, then the XML part, the
// join, the information file and the backup). Reported: the longest tick,
// the 99th-percentile tick and the ticks per run, against the 100 ms budget
// per tick; the time of drawing the stroke is not counted.
//
// The peer, timed in the same run: saving the same document in one go
// (BM_AutoSaveOneGoSave), which is how long the window would freeze
// without the step-wise writer.
#include "bench/banded_page.h"
#include "engine/document/manga_document.h"
#include "engine/file/autosave_controller.h"
#include "engine/file/document_xml_thumbnail.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/file_system.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace autosave_tick_bench {

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;
constexpr int kLayers = 20;
constexpr int kBand = kHeight / 10;

const bench_support::TBandedPage kPage{kWidth, kHeight, kLayers, kBand, 800};

vorn::CMangaDocument& Page()
{
    static std::unique_ptr<vorn::CMangaDocument> doc;
    if (!doc) {
        doc = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
        bool ok = doc->Reset(kWidth, kHeight);
        for (int i = 0; ok && i < kLayers; ++i) {
            vorn::CMangaLayer* layer = doc->layers.AppendNew();
            ok = layer && (layer->document = doc.get(), layer->Resize(kWidth, kHeight));
            if (ok) {
                layer->id = i;
                layer->name = L"Layer" + std::to_wstring(i + 1);
                ok = kPage.PaintBand(layer->store32, i);
                // An open page keeps its reduced levels for the display
                // (and the thumbnail reads them).
                layer->RebuildLevels();
            }
        }
        // The navigator has shown the page: the composite the thumbnail
        // reads is warm, as in an open window.
        int w = 0;
        int h = 0;
        vorn::KvxThumbnailSize(kWidth, kHeight, w, h);
        std::vector<vorn::TBpp32> thumbnail;
        ok = ok && vorn::RenderKvxThumbnail(*doc, w, h, thumbnail);
        if (!ok)
            doc.reset();
    }
    return *doc;
}

// Soft round dabs along a line: what 100 ms of a moving pen leave.
struct Stroke {
    double x = 500;
    double y = 500;
    double angle = 0;

    void Draw(vorn::CMangaLayer& layer)
    {
        vorn::TiledImage32& store = layer.store32;
        for (int dab = 0; dab < 24; ++dab) {
            angle += 0.05;
            x = std::clamp(x + 6 * std::cos(angle), 40.0, kWidth - 40.0);
            y = std::clamp(y + 6 * std::sin(angle * 0.7), 40.0, kHeight - 40.0);
            for (int r = 12; r > 0; r -= 3)
                (void)store.FillRectBlend(static_cast<int>(x) - r, static_cast<int>(y) - r, 2 * r, 2 * r,
                                          0xff203040u, 60);
            layer.UpdateLevelsInRect(static_cast<int>(x) - 12, static_cast<int>(y) - 12, 24, 24);
        }
    }
};

void BM_AutoSaveTick(benchmark::State& state)
{
    vorn::CMangaDocument& doc = Page();
    if (doc.LayerCount() != kLayers) {
        state.SkipWithError("the page could not be allocated");
        return;
    }
    QTemporaryDir dir;
    vorn::CAutoSaveController controller;
    controller.SetFolders(dir.path() + QStringLiteral("/"));
    // The page has been edited for minutes and the pen has been away long
    // enough: the clock starts far ahead.
    std::int64_t clockOffset = 0;
    vorn::CAutoSaveSession session(controller, [&clockOffset] { return vorn::ElapsedMs() + clockOffset; });
    vorn::CMangaHistory history;
    Stroke stroke;
    std::vector<double> ticks;
    std::vector<double> publishMs;
    double closingTick = 0;
    double layerTick = 0;
    auto publishStart = std::chrono::steady_clock::now();
    int runs = 0;
    for (auto _ : state) {
        history.RecordResolution(doc.dpi, doc.dpi, "");
        doc.modified = 1;
        (void)controller.Tick(session, doc, history, vorn::TAutoSaveGates());
        clockOffset += 120000;
        for (;;) {
            state.PauseTiming();
            stroke.Draw(*doc.GetLayer(kLayers - 1));
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            const vorn::TAutoSaveTick tick = controller.Tick(session, doc, history, vorn::TAutoSaveGates());
            const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Ticks that only looked at a publish under way are not counted;
            // the real timer would come back 100 ms later.
            if (tick.ran || tick.completed || tick.publishFailed)
                ticks.push_back(took);
            if (tick.lastStep == vorn::kAutoSaveRunComplete)
                closingTick = std::max(closingTick, took);
            else if (tick.lastStep == vorn::kAutoSaveLayerWritten)
                layerTick = std::max(layerTick, took);
            else if (tick.publishing)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (tick.lastStep == vorn::kAutoSaveFailed) {
                state.SkipWithError("the auto-save failed");
                return;
            }
            if (tick.lastStep == vorn::kAutoSaveRunComplete)
                publishStart = std::chrono::steady_clock::now();
            if (tick.completed || tick.publishFailed) {
                publishMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - publishStart).count());
                break;
            }
        }
        ++runs;
    }
    // The completing tick's parts, timed again one by one on the same files.
    const vorn::TAutoSavePaths paths = controller.FilePaths(session.Folder());
    const auto ms = [](auto since) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    };
    auto t = std::chrono::steady_clock::now();
    {
        vorn::CFile pack;
        vorn::TKvxSaveOptions options;
        options.writePixels = false;
        options.packWriter = &pack;
        if (pack.OpenWrite(paths.binaryPart + L".extra"))
            (void)vorn::WriteKvxPartFiles(doc, paths.xmlPart + L".extra", options);
        pack.Discard();
        vorn::RemoveFile(paths.xmlPart + L".extra");
    }
    state.counters["xml_part_ms"] = ms(t);
    t = std::chrono::steady_clock::now();
    (void)vorn::CAutoSaveWriter::JoinFiles(paths.xmlPart, paths.binaryPart, paths.container);
    state.counters["join_ms"] = ms(t);
    t = std::chrono::steady_clock::now();
    (void)controller.MakeBackup(session.Folder());
    state.counters["backup_ms"] = ms(t);
    state.counters["container_MB"] = static_cast<double>(vorn::FileSize(paths.container)) / 1e6;
    std::vector<double> sorted = ticks;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t p99 = std::min(sorted.size() - 1, static_cast<std::size_t>(std::ceil(0.99 * sorted.size())) - 1);
    state.counters["max_tick_ms"] = sorted.back();
    state.counters["p99_tick_ms"] = sorted[p99];
    state.counters["ticks_per_run"] = static_cast<double>(ticks.size()) / std::max(runs, 1);
    state.counters["layers"] = kLayers;
    // The tick that ends with the XML part (thumbnail, XML, flush) and the
    // longest tick of layer images only.
    state.counters["xml_tick_ms"] = closingTick;
    state.counters["max_layer_tick_ms"] = layerTick;
    state.counters["publish_ms"] = publishMs.empty() ? 0 : *std::max_element(publishMs.begin(), publishMs.end());
    state.SetLabel("A4 600 dpi, 20 layers, " + std::to_string(ticks.size()) + " ticks");
}
BENCHMARK(BM_AutoSaveTick)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoSaveOneGoSave(benchmark::State& state)
{
    vorn::CMangaDocument& doc = Page();
    if (doc.LayerCount() != kLayers) {
        state.SkipWithError("the page could not be allocated");
        return;
    }
    QTemporaryDir dir;
    const std::wstring path = (dir.path() + QStringLiteral("/page.kvx")).toStdWString();
    const bool zlib = state.range(0) != 0;
    for (auto _ : state) {
        if (!vorn::SaveKvxDocument(doc, path, vorn::TKvxSaveOptions(zlib, nullptr))) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetLabel(zlib ? "one-go save, zlib tiles" : "one-go save, Snappy tiles");
}
BENCHMARK(BM_AutoSaveOneGoSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace autosave_tick_bench
