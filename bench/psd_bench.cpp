// Exporting and importing a PSD file: an A4 page at 600 dpi (4961 x 7016)
// with ten 32-bit layers, each painted over a third of the page (smooth
// gradients with hatching, opaque), the rest of each layer empty, on a
// transparent background. Export writes the layer records with PackBits
// rows and the composited merged image; import reads every layer back.
// Throughput counts the painted pixel bytes (10 x 4961 x 2338 x 4, about
// 464 MB); the file size is reported beside it.
//
// With PSD_BENCH_DUMP=<file> set, the export also leaves its file there, and
// PSD_BENCH_LAYERS=<folder> gets each layer's painted band as raw RGBA
// (layerN.rgba, 4961 x 2338, with its top row in layerN.top), for
// bench/psd_peer.sh.
#include "bench/banded_page.h"
#include "engine/document/manga_document.h"
#include "engine/file/psd_reader.h"
#include "engine/file/psd_writer.h"
#include "engine/support/file_system.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;
constexpr int kLayers = 10;
constexpr int kBand = kHeight / 3;

const bench_support::TBandedPage kPage{kWidth, kHeight, kLayers, kBand, 400};

vorn::CMangaDocument& Document()
{
    static const std::unique_ptr<vorn::CMangaDocument> doc = [] {
        auto made = bench_support::MakeBandedDocument(kPage);
        if (made)
            made->checkerBG = 1;
        return made;
    }();
    static vorn::CMangaDocument empty(nullptr, nullptr);
    return doc ? *doc : empty;
}

void DumpBands(const char* folder)
{
    std::vector<vorn::TBpp32> row(static_cast<std::size_t>(kWidth));
    for (int i = 0; i < kLayers; ++i) {
        const std::string base = std::string(folder) + "/layer" + std::to_string(i);
        std::FILE* top = std::fopen((base + ".top").c_str(), "w");
        if (!top)
            return;
        std::fprintf(top, "%d\n", kPage.BandTop(i));
        std::fclose(top);
        const auto rowAt = [&](int y) {
            for (int x = 0; x < kWidth; ++x)
                row[static_cast<std::size_t>(x)] = kPage.Pixel(x, y, i);
            return row.data();
        };
        if (!bench_support::WriteRgbaRows(base + ".rgba", kWidth, kPage.BandTop(i), kPage.BandTop(i) + kBand, rowAt))
            return;
    }
}

std::wstring FilePath()
{
    return bench_support::ScratchFile("bench.psd");
}

void Throughput(benchmark::State& state)
{
    bench_support::SetFileThroughput(state, kPage.PaintedBytes(), FilePath());
    state.SetLabel("A4 600 dpi, 10 x 32-bit layers");
}

void BM_PsdExport(benchmark::State& state)
{
    vorn::CMangaDocument& doc = Document();
    if (doc.LayerCount() != kLayers) {
        state.SkipWithError("document could not be built");
        return;
    }
    if (const char* folder = std::getenv("PSD_BENCH_LAYERS"))
        DumpBands(folder);
    for (auto _ : state) {
        if (!vorn::WritePsd(FilePath(), doc, vorn::TPsdSaveOptions(), nullptr, nullptr, nullptr)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    if (const char* dump = std::getenv("PSD_BENCH_DUMP")) {
        QFile::remove(QString::fromLocal8Bit(dump));
        QFile::copy(QString::fromStdWString(FilePath()), QString::fromLocal8Bit(dump));
    }
    Throughput(state);
}
BENCHMARK(BM_PsdExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PsdImport(benchmark::State& state)
{
    vorn::CMangaDocument& doc = Document();
    if (doc.LayerCount() != kLayers ||
        !vorn::WritePsd(FilePath(), doc, vorn::TPsdSaveOptions(), nullptr, nullptr, nullptr)) {
        state.SkipWithError("file could not be written");
        return;
    }
    for (auto _ : state) {
        vorn::CMangaDocument back(nullptr, nullptr);
        vorn::TPsdOpenOptions options;
        if (!vorn::ReadPsd(FilePath(), back, options, nullptr) || back.LayerCount() != kLayers) {
            state.SkipWithError("import failed");
            return;
        }
    }
    Throughput(state);
}
BENCHMARK(BM_PsdImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
