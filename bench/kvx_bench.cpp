// Saving and opening a native document: an A4 page at 600 dpi (4961 x
// 7016) with ten 32-bit layers, each painted over a third of the page
// (smooth gradients with hatching, opaque), the rest of each layer empty.
// Throughput counts the painted pixel bytes (10 x 4961 x 2338 x 4, about
// 464 MB); the file size is reported beside it. Saving includes the
// thumbnail, the flush to disk and the read-back check of the file.
//
// With KVX_BENCH_DUMP=<folder> set, the program first writes each layer as
// raw RGBA for bench/magick_kvx_peer.sh: the rows of the tiles the native
// file stores (layerN.rgba), and their size as WIDTHxHEIGHT (layerN.size).
#include "bench/banded_page.h"
#include "bench/median.h"
#include "engine/document/manga_document.h"
#include "engine/file/document_xml_thumbnail.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/support/file_system.h"
#include "engine/support/parallel.h"

#include <QDir>
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench_support::Median;

constexpr int kWidth = 4961;
constexpr int kHeight = 7016;
constexpr int kLayers = 10;
constexpr int kBand = kHeight / 3;

const bench_support::TBandedPage kPage{kWidth, kHeight, kLayers, kBand, 400};

vorn::CMangaDocument& Document()
{
    static const std::unique_ptr<vorn::CMangaDocument> doc = bench_support::MakeBandedDocument(kPage);
    static vorn::CMangaDocument empty(nullptr, nullptr);
    return doc ? *doc : empty;
}

void DumpLayers(const char* folder)
{
    vorn::CMangaDocument& doc = Document();
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const std::string base = std::string(folder) + "/layer" + std::to_string(i);
        const vorn::TiledImage32& store = doc.GetLayer(i)->store32;
        std::vector<vorn::TBpp32> row(static_cast<std::size_t>(store.tilesAcross) * 128);
        // The rows of the tiles the native file stores for this layer.
        const int top = kPage.BandTop(i) / 128 * 128;
        const int bottom = std::min(kHeight, (kPage.BandTop(i) + kBand + 127) / 128 * 128);
        if (std::FILE* size = std::fopen((base + ".size").c_str(), "w")) {
            std::fprintf(size, "%dx%d\n", kWidth, bottom - top);
            std::fclose(size);
        }
        if (!bench_support::WriteRgbaRows(base + ".rgba", kWidth, top, bottom,
                                          [&](int y) { return store.ReadRow(row.data(), 0, y, kWidth); }))
            return;
    }
}

std::wstring FilePath()
{
    return bench_support::ScratchFile("bench.kvx");
}

void Throughput(benchmark::State& state)
{
    bench_support::SetFileThroughput(state, kPage.PaintedBytes(), FilePath());
    state.SetLabel(std::string("A4 600 dpi, 10 x 32-bit layers, ") + (state.range(0) ? "all cores" : "one thread"));
}

// Argument 1 runs with the engine's multithreading on, 0 with it off; the
// setting is restored when the benchmark ends.
class TThreads {
public:
    explicit TThreads(const benchmark::State& state) : was_(vorn::IsMultithreadingEnabled())
    {
        vorn::SetMultithreadingEnabled(state.range(0) != 0);
    }
    ~TThreads() { vorn::SetMultithreadingEnabled(was_); }
    TThreads(const TThreads&) = delete;
    TThreads& operator=(const TThreads&) = delete;

private:
    bool was_;
};

void BM_KvxSave(benchmark::State& state)
{
    const TThreads threads(state);
    vorn::CMangaDocument& doc = Document();
    if (doc.LayerCount() != kLayers) {
        state.SkipWithError("document could not be built");
        return;
    }
    if (const char* dump = std::getenv("KVX_BENCH_DUMP"))
        DumpLayers(dump);
    for (auto _ : state) {
        if (!vorn::SaveKvxDocument(doc, FilePath(), vorn::TKvxSaveOptions())) {
            state.SkipWithError("save failed");
            return;
        }
    }
    Throughput(state);
}
BENCHMARK(BM_KvxSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KvxOpen(benchmark::State& state)
{
    const TThreads threads(state);
    vorn::CMangaDocument& doc = Document();
    if (doc.LayerCount() != kLayers || !vorn::SaveKvxDocument(doc, FilePath(), vorn::TKvxSaveOptions())) {
        state.SkipWithError("document could not be saved");
        return;
    }
    for (auto _ : state) {
        vorn::CMangaDocument back(nullptr, nullptr);
        vorn::TKvxReadInfo info;
        if (!vorn::LoadKvxDocument(back, FilePath(), nullptr, info, nullptr) || back.LayerCount() != kLayers) {
            state.SkipWithError("open failed");
            return;
        }
    }
    Throughput(state);
}
BENCHMARK(BM_KvxOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Save and open on one thread and on all cores, interleaved round by round
// (one thread, all cores, one thread, ...), median of 5 rounds each, so a
// machine whose load changes meanwhile weighs on both alike. Argument 0
// saves, 1 opens. Each round also times what the machine gives a job with
// no serial part at all: 256 zlib compressions of one painted tile on one
// plain thread and on as many as the save uses (machine_speedup), the
// ceiling any save or open can reach on the machine at that moment.
double ZlibJobSeconds(const std::vector<unsigned char>& tile, int threads)
{
    constexpr int kJobs = 256;
    std::atomic<int> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            std::vector<unsigned char> out(compressBound(static_cast<uLong>(tile.size())));
            while (next.fetch_add(1) < kJobs) {
                uLongf length = static_cast<uLongf>(out.size());
                (void)compress2(out.data(), &length, tile.data(), static_cast<uLong>(tile.size()),
                                Z_DEFAULT_COMPRESSION);
            }
        });
    for (std::thread& thread : pool)
        thread.join();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return t.count();
}

void BM_KvxThreadsInterleaved(benchmark::State& state)
{
    const bool open = state.range(0) != 0;
    const bool was = vorn::IsMultithreadingEnabled();
    vorn::CMangaDocument& doc = Document();
    if (doc.LayerCount() != kLayers || !vorn::SaveKvxDocument(doc, FilePath(), vorn::TKvxSaveOptions())) {
        state.SkipWithError("document could not be saved");
        return;
    }
    const auto once = [&]() {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        if (open) {
            vorn::CMangaDocument back(nullptr, nullptr);
            vorn::TKvxReadInfo info;
            ok = vorn::LoadKvxDocument(back, FilePath(), nullptr, info, nullptr) && back.LayerCount() == kLayers;
        } else {
            ok = vorn::SaveKvxDocument(doc, FilePath(), vorn::TKvxSaveOptions());
        }
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        return ok ? t.count() : -1.0;
    };
    std::vector<unsigned char> tile(128 * 128 * 4);
    const vorn::CImage32* painted = doc.GetLayer(0)->store32.FindTile(10, 3);
    if (painted)
        std::memcpy(tile.data(), painted->Data(), tile.size());
    std::vector<double> one, all, plainOne, plainAll;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            vorn::SetMultithreadingEnabled(false);
            one.push_back(once());
            vorn::SetMultithreadingEnabled(true);
            all.push_back(once());
            plainOne.push_back(ZlibJobSeconds(tile, 1));
            plainAll.push_back(ZlibJobSeconds(tile, vorn::ParallelThreadCount()));
        }
    }
    vorn::SetMultithreadingEnabled(was);
    if (*std::min_element(one.begin(), one.end()) < 0 || *std::min_element(all.begin(), all.end()) < 0) {
        state.SkipWithError(open ? "open failed" : "save failed");
        return;
    }
    const double a = Median(one), b = Median(all);
    state.counters["one_thread_ms"] = a * 1e3;
    state.counters["all_cores_ms"] = b * 1e3;
    state.counters["speedup"] = a / b;
    state.counters["machine_speedup"] = Median(plainOne) / Median(plainAll);
    state.counters["cores"] = vorn::ParallelThreadCount();
    state.SetLabel(std::string("A4 600 dpi, 10 x 32-bit layers, ") + (open ? "open" : "save") +
                   ", one thread and all cores interleaved");
}
BENCHMARK(BM_KvxThreadsInterleaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The share of a save spent on the thumbnail: the whole page composited
// band by band and averaged down to 181 x 256.
void BM_KvxThumbnail(benchmark::State& state)
{
    vorn::CMangaDocument& doc = Document();
    std::vector<vorn::TBpp32> pixels;
    int w = 0;
    int h = 0;
    vorn::KvxThumbnailSize(kWidth, kHeight, w, h);
    for (auto _ : state)
        if (!vorn::RenderKvxThumbnail(doc, w, h, pixels)) {
            state.SkipWithError("thumbnail failed");
            return;
        }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kLayers} * kWidth * kHeight * 4);
    state.SetLabel("A4 600 dpi page of 10 layers to 181 x 256");
}
BENCHMARK(BM_KvxThumbnail)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
