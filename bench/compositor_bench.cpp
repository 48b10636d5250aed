// Full composite of an A4 page at 600 dpi (4961 x 7016).
//
// BM_CompositeA4Serial / BM_CompositeA4ParallelBands: 30 layers, three
// composited folders, each holding a pass-through folder of two layers and a
// clipping group with a mask, and top-level clipping groups over an opaque
// background; layers mostly held as fill values with real tiles at edges.
//
// BM_CompositeFullLayers/<n>/<threads>: n layers whose every tile is
// allocated (no fill-value shortcuts), cycling through normal, multiply, a
// composited folder of two layers and a clipping group over an opaque
// background; one thread (CompositeAll, chunks of 512 x 128 in order on
// the calling thread, slot -1) or all cores (CompositeAllParallel, the
// same chunks from a shared counter over the worker slots); either way each
// chunk is composited in a scratch and copied. BM_CompositeSplit sets the work splits side by
// side. Reports megapixels
// of the page per second and the ratio of the time to one-thread memcpy of
// the same bytes (every raster layer's pixels once). BM_CompositeVersusVips
// times libvips in process on the same pixels.
//
// BM_CompositeChunkShapes/<n>: the same page on one thread by the shape of
// the piece each layer walk blends into, beside the memcpy floor and the
// same number of chunk walks with the layers in the cache.
//
// BM_CompositeTreeWalk/<n>/<one group>: n small layers on a 128 x 128 page,
// a third of them clipped onto the layer below, or all but the bottom one
// clipped onto it; only the bottom layer holds a pixel, so this is the cost
// of the layer walk itself per band.
// libvips' headers come before Qt's: GLib names a member `signals`, which
// Qt defines as a keyword.
#ifdef VORN_BENCH_HAS_VIPS
#include <vips/vips.h>
#endif

#include "bench/median.h"
#include "bench/thread_limit.h"
#include "engine/compose/streamed_copy.h"
#include "engine/document/banded_composite.h"
#include "engine/document/composite_items.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/image/image_band.h"
#include "engine/support/parallel.h"
#include "engine/support/parallel_indices.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_support::Median;

using namespace vorn;

constexpr int kW = 4961;
constexpr int kH = 7016;

CMangaLayer* Append(CMangaDocument& doc, std::uint32_t kind, int id, int parentId, int mode)
{
    CMangaLayer* layer = doc.layers.AppendNew();
    layer->document = &doc;
    (void)layer->Resize(kW, kH);
    layer->kind = kind;
    layer->id = id;
    layer->parentId = parentId;
    layer->mode = mode;
    return layer;
}

// Large semi-transparent areas (fill values where whole tiles are covered)
// with off-grid edges, so every layer also holds real tiles.
void Paint(CMangaLayer& layer, int k)
{
    const TBpp32 colour = (static_cast<TBpp32>(96 + 10 * k) << 24) | (0x00305090u * static_cast<TBpp32>(k + 1));
    layer.store32.FillRect(37 * k, 101 * k, kW - 300 - 41 * k, kH - 500 - 97 * k, colour);
    for (int r = 0; r < 6; ++r)
        layer.store32.FillRect(300 + 700 * r + 13 * k, 900 * r + 7 * k, 333, 517, 0xff000000u | (0x1f3f5fu * r));
}

std::unique_ptr<CMangaDocument> MakePage()
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    (void)doc->Reset(kW, kH);
    int id = 0;
    int k = 0;
    CMangaLayer* background = Append(*doc, kLayer32bpp, id++, -1, 1);
    background->store32.Fill(0xffffffffu);
    const int folderModes[] = {2, 1, 7};
    for (int f = 0; f < 3; ++f) {
        const int folderId = 100 + f;
        const int throughId = 200 + f;
        Paint(*Append(*doc, kLayer32bpp, id++, throughId, 1), k++);
        Paint(*Append(*doc, kLayer32bpp, id++, throughId, 6), k++);
        Append(*doc, kLayerFolder, throughId, folderId, 0)->alpha = 200;
        Paint(*Append(*doc, kLayer32bpp, id++, folderId, 1), k++);
        CMangaLayer* clip = Append(*doc, kLayer32bpp, id++, folderId, 13);
        Paint(*clip, k++);
        clip->clipping = 1;
        clip = Append(*doc, kLayer32bpp, id++, folderId, 3);
        Paint(*clip, k++);
        clip->clipping = 1;
        CMangaLayer* mask = Append(*doc, kLayer32bpp, id++, folderId, 1);
        Paint(*mask, k++);
        mask->masking = 1;
        Append(*doc, kLayerFolder, folderId, -1, folderModes[f])->alpha = 230;
    }
    for (int g = 0; g < 2; ++g) {
        Paint(*Append(*doc, kLayer32bpp, id++, -1, 14), k++);
        CMangaLayer* clip = Append(*doc, kLayer32bpp, id++, -1, 9);
        Paint(*clip, k++);
        clip->clipping = 1;
    }
    Paint(*Append(*doc, kLayer32bpp, id, -1, 1), k);
    doc->SetActiveLayer(doc->LayerCount() - 1);
    return doc;
}

CMangaDocument& Page()
{
    static std::unique_ptr<CMangaDocument> page = MakePage();
    return *page;
}

void BM_CompositeA4Serial(benchmark::State& state)
{
    CMangaDocument& doc = Page();
    CImage32 target(kW, kH);
    TCompositeOptions options;
    for (auto _ : state) {
        doc.compositor->CompositeAll(target, options, nullptr);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetLabel("A4 600 dpi, " + std::to_string(doc.LayerCount()) + " layers");
}
BENCHMARK(BM_CompositeA4Serial)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CompositeA4ParallelBands(benchmark::State& state)
{
    CMangaDocument& doc = Page();
    CImage32 target(kW, kH);
    TCompositeOptions options;
    for (auto _ : state) {
        CompositeAllParallel(target, doc, options, nullptr);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetLabel("A4 600 dpi, " + std::to_string(doc.LayerCount()) + " layers, bands on every core");
}
BENCHMARK(BM_CompositeA4ParallelBands)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- Full layers --------------------------------------------------------------

// Every tile allocated: colour from the position, alpha in bands of 0, 255
// and partial values so the blend takes every path.
void PaintFull(CMangaLayer& layer, int k)
{
    TiledImage32& store = layer.store32;
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            CImage32* tile = store.GetTile(col, row);
            if (!tile)
                continue;
            for (int y = 0; y < 128; ++y) {
                TBpp32* p = tile->PixelPtrFast(0, y);
                const std::uint32_t gy = static_cast<std::uint32_t>(row * 128 + y);
                for (int x = 0; x < 128; ++x) {
                    const std::uint32_t gx = static_cast<std::uint32_t>(col * 128 + x);
                    const std::uint32_t band = (gx / 97 + gy / 89 + static_cast<std::uint32_t>(k)) % 4;
                    const std::uint32_t a = band == 0 ? 0 : band == 1 ? 255 : (gx + gy * 3 + 40 * k) & 0xff;
                    p[x] = (a << 24) | (((gx * 7 + k * 31) & 0xff) << 16) | (((gy * 5) & 0xff) << 8)
                        | ((gx + gy + 17 * k) & 0xff);
                }
            }
        }
    }
}

struct TFullPage {
    std::unique_ptr<CMangaDocument> doc;
    int rasterLayers = 0;
};

// Layers bottom to top: an opaque background, then the cycle normal,
// multiply, folder (normal) of a normal and a multiply layer, clipping base
// and a clipped (multiply) layer, until the table holds n layers.
TFullPage MakeFullPage(int n)
{
    TFullPage page;
    page.doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    CMangaDocument& doc = *page.doc;
    (void)doc.Reset(kW, kH);
    int id = 0;
    auto raster = [&](int parent, int mode) {
        CMangaLayer* layer = Append(doc, kLayer32bpp, id, parent, mode);
        PaintFull(*layer, id++);
        ++page.rasterLayers;
        return layer;
    };
    CMangaLayer* background = Append(doc, kLayer32bpp, id++, -1, 1);
    background->store32.Fill(0xffffffffu);
    (void)background->store32.FillAbsentTiles(0xffffffffu);
    ++page.rasterLayers;
    int step = 0;
    while (doc.LayerCount() < n) {
        const int left = n - doc.LayerCount();
        switch (step++ % 4) {
        case 0:
            raster(-1, 1);
            break;
        case 1:
            raster(-1, 2);
            break;
        case 2:
            if (left >= 3) {
                const int folderId = 1000 + id;
                raster(folderId, 1);
                raster(folderId, 2);
                Append(doc, kLayerFolder, folderId, -1, 1)->alpha = 220;
            } else {
                raster(-1, 1);
            }
            break;
        default:
            raster(-1, 1);
            if (left >= 2)
                raster(-1, 2)->clipping = 1;
            break;
        }
    }
    doc.SetActiveLayer(doc.LayerCount() - 1);
    return page;
}

// `bytes` copied by one thread, a page-sized buffer at a time: the floor
// the composite benchmarks state their times against.
void CopyThroughPage(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& from, std::int64_t bytes)
{
    for (std::int64_t done = 0; done < bytes; done += static_cast<std::int64_t>(from.size()))
        std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
}

// Seconds for one thread to memcpy `bytes` through a page-sized buffer.
double MemcpySeconds(std::int64_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(kW) * kH * 4;
    std::vector<std::uint8_t> from(page, 1), to(page, 0);
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        CopyThroughPage(to, from, bytes);
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        best = std::min(best, t.count());
    }
    return best;
}

void BM_CompositeFullLayers(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool parallel = state.range(1) != 0;
    TFullPage page = MakeFullPage(n);
    CMangaDocument& doc = *page.doc;
    TCompositeOptions options;
    CImage32 target(kW, kH);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (parallel)
            CompositeAllParallel(target, doc, options, nullptr);
        else
            doc.compositor->CompositeAll(target, options, nullptr);
        benchmark::DoNotOptimize(target.Data());
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        seconds += t.count();
    }
    seconds /= static_cast<double>(state.iterations());
    const std::int64_t bytes = std::int64_t{page.rasterLayers} * kW * kH * 4;
    state.counters["MP/s"] = static_cast<double>(kW) * kH / 1e6 / seconds;
    state.counters["x_memcpy"] = seconds / MemcpySeconds(bytes);
    state.SetLabel(std::to_string(n) + " layers (" + std::to_string(page.rasterLayers) + " raster), "
                   + (parallel ? "all cores" : "one thread"));
}
BENCHMARK(BM_CompositeFullLayers)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// --- Chunk shapes on one thread -------------------------------------------------

// The full page of BM_CompositeFullLayers on one thread, by the shape of
// the piece of the page each layer walk blends into: the chunks of
// CompositeAll (512 x 128, copied into the page as CompositeAll copies
// them), the same chunks walked in strips of 64, 32 or 16 rows (a
// destination small enough for the first-level cache, at the price of
// more walks), and the 512 x 128 chunks left in the scratch (the page
// never written: the cost of the page's own write). Rounds interleaved (each shape once per round), median of 5 of
// the thread's CPU time, which a loaded machine inflates less than the
// wall time; floor_ms is the one-thread memcpy of every raster layer's
// bytes, timed the same way once in every round, and rows128_x_floor the
// median of each round's 512 x 128 time over that round's floor: a floor
// timed once, by the wall clock, swung from 160 to 320 ms between runs on a
// loaded machine and took the ratio with it. read_ms is every raster
// layer's tiles only read, in the composite's order (chunk by chunk, layer
// by layer), timed the same way: what the memory asks of any walk over
// these bytes, for setting rows128_ms - in_cache_ms against.
const int kChunkShapeRows[] = {128, 64, 32, 16, 128};
const char* const kChunkShapeNames[] = {"rows128_ms", "rows64_ms", "rows32_ms", "rows16_ms", "no_page_write_ms"};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

void CompositeInStrips(CMangaDocument& doc, CImage32& target, CImage32& chunk, const TCompositeOptions& options,
                       int stripRows, bool writePage)
{
    const int strips = kCompositeBandRows / stripRows;
    for (int b = 0; kCompositeBandRows * b < target.height; ++b) {
        for (int x = 0; x < target.width; x += kCompositeItemColumns) {
            for (int k = 0; k < strips; ++k) {
                CImageBand strip(chunk, k * stripRows, stripRows);
                doc.compositor->Composite(strip, options, b * strips + k, -x, -1);
            }
            if (writePage)
                (void)CopyImageStreamed(target, x, kCompositeBandRows * b, chunk);
        }
    }
}

// Every 32-bit layer's tiles read once, four tile columns (a chunk's width)
// at a time, every layer before the next chunk; the sum keeps the reads.
std::uint64_t ReadLayersByChunk(const CMangaDocument& doc)
{
    constexpr int kChunkTiles = kCompositeItemColumns / kTileSize;
    std::uint64_t sum = 0;
    const TiledImage32& first = doc.GetLayer(0)->store32;
    for (int row = 0; row < first.tilesDown; ++row) {
        for (int col0 = 0; col0 < first.tilesAcross; col0 += kChunkTiles) {
            for (int i = 0; i < doc.LayerCount(); ++i) {
                const CMangaLayer& layer = *doc.GetLayer(i);
                if (layer.kind != kLayer32bpp)
                    continue;
                for (int col = col0; col < std::min(col0 + kChunkTiles, first.tilesAcross); ++col) {
                    const CImage32* tile = layer.store32.FindTile(col, row);
                    if (!tile)
                        continue;
                    const auto* words = reinterpret_cast<const std::uint64_t*>(tile->Data());
                    for (int k = 0; k < kTileSize * kTileSize / 2; ++k)
                        sum += words[k];
                }
            }
        }
    }
    return sum;
}

// One chunk of the page composited as many times as the page has chunks:
// its layers' tiles stay in the cache after the first walk, so beside
// no_page_write_ms this shows how much of the composite waits on memory
// rather than on the blends and the scratch planes they pass through.
void CompositeOneChunkOften(CMangaDocument& doc, const CImage32& target, CImage32& chunk,
                            const TCompositeOptions& options)
{
    const int chunks = ((target.height + kCompositeBandRows - 1) / kCompositeBandRows)
        * ((target.width + kCompositeItemColumns - 1) / kCompositeItemColumns);
    for (int k = 0; k < chunks; ++k)
        doc.compositor->Composite(chunk, options, 3, -2 * kCompositeItemColumns, -1);
}

void BM_CompositeChunkShapes(benchmark::State& state)
{
    TFullPage page = MakeFullPage(static_cast<int>(state.range(0)));
    CMangaDocument& doc = *page.doc;
    TCompositeOptions options;
    CImage32 target(kW, kH);
    target.Fill(0);
    CImage32 chunk(kCompositeItemColumns, kCompositeItemRows);
    constexpr int kShapes = static_cast<int>(sizeof kChunkShapeRows / sizeof kChunkShapeRows[0]);
    std::vector<std::vector<double>> ms(kShapes);
    std::vector<double> inCache, floor, read;
    const std::int64_t rasterBytes = std::int64_t{page.rasterLayers} * kW * kH * 4;
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kW) * kH * 4, 1), to(from.size(), 0);
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const double copyStart = ThreadCpuMs();
            CopyThroughPage(to, from, rasterBytes);
            floor.push_back(ThreadCpuMs() - copyStart);
            for (int shape = 0; shape < kShapes; ++shape) {
                const double start = ThreadCpuMs();
                CompositeInStrips(doc, target, chunk, options, kChunkShapeRows[shape], shape + 1 < kShapes);
                benchmark::DoNotOptimize(target.Data());
                ms[static_cast<std::size_t>(shape)].push_back(ThreadCpuMs() - start);
            }
            const double readStart = ThreadCpuMs();
            benchmark::DoNotOptimize(ReadLayersByChunk(doc));
            read.push_back(ThreadCpuMs() - readStart);
            const double start = ThreadCpuMs();
            CompositeOneChunkOften(doc, target, chunk, options);
            benchmark::DoNotOptimize(chunk.Data());
            inCache.push_back(ThreadCpuMs() - start);
        }
    }
    std::vector<double> ratio(floor.size());
    for (std::size_t round = 0; round < floor.size(); ++round)
        ratio[round] = ms[0][round] / floor[round];
    for (int shape = 0; shape < kShapes; ++shape)
        state.counters[kChunkShapeNames[shape]] = Median(ms[static_cast<std::size_t>(shape)]);
    state.counters["in_cache_ms"] = Median(inCache);
    state.counters["floor_ms"] = Median(floor);
    state.counters["read_ms"] = Median(read);
    state.counters["rows128_x_floor"] = Median(ratio);
    state.SetLabel(std::to_string(state.range(0)) + " layers (" + std::to_string(page.rasterLayers)
                   + " raster), one thread, chunk shapes interleaved");
}
BENCHMARK(BM_CompositeChunkShapes)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Work split of the all-cores composite ------------------------------------------

// The full page of BM_CompositeFullLayers on `threads` threads (0: one per
// core), by how the work is split: 0 bands of the page's width taken from
// a shared counter, each composited in place (the split before chunks);
// 1 the same bands, each composited chunk by chunk (512 x 128) into a
// scratch and copied (the split of the tiled renders: one task per tile
// row); 2 the chunks themselves taken from the counter (CompositeAllParallel).
// Arguments: layer-table entries, split, threads. Run the splits side by
// side with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
void CompositeSplit(CImage32& target, CMangaDocument& doc, const TCompositeOptions& options, int split)
{
    std::vector<int> bands;
    for (int b = 0; b <= target.height / 128; ++b)
        bands.push_back(b);
    if (split == 0) {
        std::vector<CImage32> scratch(TParallelFuncParam::kSlotCount);
        ParallelForIndices(static_cast<int>(bands.size()), TParallelFuncParam::kSlotCount, [&](int slot, int b) {
            doc.compositor->CompositeBandRows(target, options, b, slot, scratch[static_cast<std::size_t>(slot)]);
        });
    } else if (split == 1) {
        ForCompositeItems(*doc.compositor, options, target.width, bands, true, nullptr,
                          [&](int, int x, int b, const CImage32& chunk) { (void)target.Copy(x, 128 * b, chunk); });
    } else {
        CompositeAllParallel(target, doc, options, nullptr);
    }
}

const char* const kSplitNames[] = {"page-wide bands", "bands in chunks", "chunks"};

void BM_CompositeSplit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int split = static_cast<int>(state.range(1));
    const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2)) : IdealThreadCount();
    TFullPage page = MakeFullPage(n);
    CMangaDocument& doc = *page.doc;
    TCompositeOptions options;
    CImage32 target(kW, kH);
    target.Fill(0);
    bench_support::CThreadLimit limit(threads);
    for (auto _ : state) {
        CompositeSplit(target, doc, options, split);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetLabel(std::to_string(n) + " layers, " + kSplitNames[split] + ", " + std::to_string(threads)
                   + " thread(s)");
}
BENCHMARK(BM_CompositeSplit)
    ->ArgsProduct({{10, 30}, {0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// --- The layer walk ---------------------------------------------------------------

void BM_CompositeTreeWalk(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool oneGroup = state.range(1) != 0;
    CMangaDocument doc(nullptr, nullptr);
    (void)doc.Reset(128, 128);
    for (int i = 0; i < n; ++i) {
        CMangaLayer* layer = doc.layers.AppendNew();
        layer->document = &doc;
        (void)layer->Resize(128, 128);
        layer->kind = kLayer32bpp;
        layer->id = i;
        layer->parentId = -1;
        layer->clipping = oneGroup ? (i > 0 ? 1 : 0) : (i % 3 == 2 ? 1 : 0);
        if (i == 0)
            layer->store32.SetPixel(5, 5, 0xff102030u);
    }
    doc.SetActiveLayer(n - 1);
    CImage32 band(128, 128);
    TCompositeOptions options;
    for (auto _ : state) {
        doc.compositor->CompositeBand(band, options, 0, 0);
        benchmark::DoNotOptimize(band.Data());
    }
    state.SetLabel(std::to_string(n) + (oneGroup ? " layers in one clipping group" : " layers, a third clipped")
                   + ", one 128 x 128 band");
}
BENCHMARK(BM_CompositeTreeWalk)
    ->Args({30, 0})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Args({30, 1})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);


// --- Sparse and uniform layers ----------------------------------------------------

// One layer over the opaque background, one thread, by how the layer holds
// its pixels: 0 every tile allocated, 1 one tile per tile row (a diagonal),
// 2 a uniform translucent colour held only in fill values; 3 the background
// alone, whose time the layer costs are measured from; 4 the target filled,
// the floor the uniform layer's cost is held against.
std::unique_ptr<CMangaDocument> MakeKindPage(int kind)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    (void)doc->Reset(kW, kH);
    CMangaLayer* background = Append(*doc, kLayer32bpp, 0, -1, 1);
    background->store32.Fill(0xffffffffu);
    if (kind < 3) {
        CMangaLayer* layer = Append(*doc, kLayer32bpp, 1, -1, 1);
        TiledImage32& store = layer->store32;
        if (kind == 0) {
            PaintFull(*layer, 1);
        } else if (kind == 1) {
            for (int row = 0; row < store.tilesDown; ++row)
                if (CImage32* tile = store.GetTile(row % store.tilesAcross, row))
                    tile->Fill(0x80406080u);
        } else {
            store.Fill(0x80406080u);
        }
    }
    doc->SetActiveLayer(doc->LayerCount() - 1);
    return doc;
}

const char* const kKindNames[] = {"full layer", "one tile per tile row", "uniform translucent layer",
                                  "background alone", "target fill alone"};

void BM_CompositeLayerKinds(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::unique_ptr<CMangaDocument> doc = MakeKindPage(kind);
    CImage32 target(kW, kH);
    TCompositeOptions options;
    for (auto _ : state) {
        if (kind == 4)
            target.Fill(0xffffffffu);
        else
            doc->compositor->CompositeAll(target, options, nullptr);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetLabel(std::string("A4 600 dpi, ") + kKindNames[kind] + ", one thread");
}
BENCHMARK(BM_CompositeLayerKinds)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

// The five kinds above timed in interleaved rounds (each kind once per
// round), median of 9 rounds each; the layer costs are the medians less the
// background's: sparse_share is the sparse layer's cost over the full
// layer's (at most 5 % wanted), uniform_over_fill the uniform layer's cost
// over a fill of the target (at most 1 wanted).
void BM_CompositeLayerKindsInterleaved(benchmark::State& state)
{
    std::vector<std::unique_ptr<CMangaDocument>> docs;
    for (int kind = 0; kind < 4; ++kind)
        docs.push_back(MakeKindPage(kind));
    CImage32 target(kW, kH);
    TCompositeOptions options;
    std::vector<std::vector<double>> ms(5);
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            for (int kind = 0; kind < 5; ++kind) {
                const auto start = std::chrono::steady_clock::now();
                if (kind == 4)
                    target.Fill(0xffffffffu);
                else
                    docs[static_cast<std::size_t>(kind)]->compositor->CompositeAll(target, options, nullptr);
                benchmark::DoNotOptimize(target.Data());
                const std::chrono::duration<double, std::milli> t = std::chrono::steady_clock::now() - start;
                ms[static_cast<std::size_t>(kind)].push_back(t.count());
            }
        }
    }
    const double full = Median(ms[0]), sparse = Median(ms[1]), uniform = Median(ms[2]);
    const double background = Median(ms[3]), fill = Median(ms[4]);
    state.counters["full_ms"] = full;
    state.counters["sparse_ms"] = sparse;
    state.counters["uniform_ms"] = uniform;
    state.counters["background_ms"] = background;
    state.counters["fill_ms"] = fill;
    state.counters["sparse_share"] = (sparse - background) / (full - background);
    state.counters["uniform_over_fill"] = (uniform - background) / fill;
    state.SetLabel("A4 600 dpi, one thread, layer kinds interleaved");
}
BENCHMARK(BM_CompositeLayerKindsInterleaved)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef VORN_BENCH_HAS_VIPS
// --- In-process libvips on the same pixels, by thread count -------------------------

// The full page of BM_CompositeFullLayers composited by us and by libvips
// (vips_composite in memory on copies of the layer pixels, R and B swapped
// into RGBA), interleaved round by round, median of 5 rounds each, both on
// the same number of threads: ours CompositeAllParallel with Qt's pool held
// to threads - 1 beside the calling thread, libvips with
// vips_concurrency_set(threads). libvips has neither folders nor clipping
// groups, so folder members are blended straight onto the page and clipped
// layers "atop": the same number of blends of the same size. Arguments:
// layer-table entries, threads (0: one per core).
//
// What made the earlier peer unfair: vips_image_write_to_memory allocates
// the result anew each time, so every run first-touched a fresh page-sized
// buffer, tens of thousands of page faults that cost this machine (a
// paravirtualised guest, where each fault is a trip through the
// hypervisor) about 0.9 s of CPU per run and run through the kernel's
// memory lock rather than in parallel, while ours wrote into a target
// faulted in once. Both now write into a buffer allocated and touched
// before the rounds (libvips through vips_image_write into a memory image
// over it, the pipeline it runs in parallel); the cast to bytes is gone
// (the composite of byte images is already bytes) and the operation cache
// is off so no round is served from the last. cpu_*_ms is the process CPU
// time of a run and busy_* that over its wall time: how many threads each
// side kept busy, which on a loaded machine shows the share of cores the
// run really had. A side whose CPU time stays that of one thread as its
// threads grow does the same work, and with busy near the thread count on
// a quiet machine its wall time falls with them. (With the pipeline as it
// is here, a libvips run on 6 threads spends the CPU time of one, and its
// worker threads wait for nothing but a core: their time off a core is all
// run-queue wait in /proc/self/task/<id>/schedstat.)
struct TVipsLayers {
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<int> modes;
    // Layer k of the stack reads pixels[source[k]].
    std::vector<int> source;
};

constexpr int kVipsDistinct = 5;

std::vector<std::uint8_t> VipsRgba(CMangaLayer& layer)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
    std::vector<TBpp32> row(static_cast<std::size_t>(layer.store32.tilesAcross) * 128);
    for (int y = 0; y < kH; ++y) {
        const TBpp32* from = layer.store32.ReadRow(row.data(), 0, y, kW);
        std::uint8_t* to = rgba.data() + static_cast<std::size_t>(y) * kW * 4;
        for (int x = 0; x < kW; ++x, to += 4) {
            const TBpp32 p = from ? from[x] : 0;
            to[0] = static_cast<std::uint8_t>(p >> 16);
            to[1] = static_cast<std::uint8_t>(p >> 8);
            to[2] = static_cast<std::uint8_t>(p);
            to[3] = static_cast<std::uint8_t>(p >> 24);
        }
    }
    return rgba;
}

// The background and the first kVipsDistinct - 1 raster layers are copied;
// later layers reuse those copies in turn (a blend's cost in libvips does
// not depend on which pixels it reads), which keeps a 30-layer page within
// memory.
TVipsLayers VipsCopy(CMangaDocument& doc)
{
    TVipsLayers out;
    int k = 0;
    for (int i = 0; i < doc.LayerCount(); ++i) {
        CMangaLayer& layer = *doc.GetLayer(i);
        if (layer.kind != kLayer32bpp)
            continue;
        if (k < kVipsDistinct) {
            out.pixels.push_back(VipsRgba(layer));
            out.source.push_back(k);
        } else {
            out.source.push_back(1 + (k - 1) % (kVipsDistinct - 1));
        }
        if (k > 0)
            out.modes.push_back(layer.clipping ? VIPS_BLEND_MODE_ATOP
                                : layer.mode == 2 ? VIPS_BLEND_MODE_MULTIPLY
                                                  : VIPS_BLEND_MODE_OVER);
        ++k;
    }
    return out;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct TRun {
    double seconds = -1;
    double cpu = 0;
};

template <class TBody>
TRun TimeRun(TBody&& body)
{
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = body();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    if (!ok)
        return {};
    return {t.count(), ProcessCpuSeconds() - cpu};
}

bool VipsComposite(TVipsLayers& layers, std::vector<std::uint8_t>& result)
{
    std::vector<VipsImage*> in;
    for (int k : layers.source) {
        auto& p = layers.pixels[static_cast<std::size_t>(k)];
        VipsImage* image = vips_image_new_from_memory(p.data(), p.size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
        image->Type = VIPS_INTERPRETATION_sRGB;
        in.push_back(image);
    }
    VipsImage* out = nullptr;
    VipsImage* sink =
        vips_image_new_from_memory(result.data(), result.size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
    const bool ok = vips_composite(in.data(), &out, static_cast<int>(in.size()), layers.modes.data(), nullptr) == 0
        && out->BandFmt == VIPS_FORMAT_UCHAR && vips_image_write(out, sink) == 0;
    benchmark::DoNotOptimize(result.data());
    g_object_unref(sink);
    if (out)
        g_object_unref(out);
    for (VipsImage* image : in)
        g_object_unref(image);
    return ok;
}

void BM_CompositeVersusVips(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : IdealThreadCount();
    if (VIPS_INIT("vorn_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_cache_set_max(0);
    vips_concurrency_set(threads);
    TFullPage page = MakeFullPage(entries);
    CMangaDocument& doc = *page.doc;
    TVipsLayers layers = VipsCopy(doc);
    TCompositeOptions options;
    CImage32 target(kW, kH);
    target.Fill(0);
    std::vector<std::uint8_t> result(static_cast<std::size_t>(kW) * kH * 4, 0);
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    {
        bench_support::CThreadLimit limit(threads);
        for (auto _ : state) {
            for (int round = 0; round < 5; ++round) {
                const TRun a = TimeRun([&] {
                    CompositeAllParallel(target, doc, options, nullptr);
                    benchmark::DoNotOptimize(target.Data());
                    return true;
                });
                const TRun b = TimeRun([&] { return VipsComposite(layers, result); });
                if (b.seconds < 0) {
                    state.SkipWithError("vips_composite failed");
                    return;
                }
                ours.push_back(a.seconds);
                oursCpu.push_back(a.cpu);
                theirs.push_back(b.seconds);
                theirsCpu.push_back(b.cpu);
            }
        }
    }
    const double a = Median(ours), b = Median(theirs);
    state.counters["ours_ms"] = a * 1e3;
    state.counters["vips_ms"] = b * 1e3;
    state.counters["vips_over_ours"] = b / a;
    state.counters["cpu_ours_ms"] = Median(oursCpu) * 1e3;
    state.counters["cpu_vips_ms"] = Median(theirsCpu) * 1e3;
    state.counters["busy_ours"] = Median(oursCpu) / a;
    state.counters["busy_vips"] = Median(theirsCpu) / b;
    if (threads == 1)
        state.counters["ours_x_memcpy"] = a / MemcpySeconds(std::int64_t{page.rasterLayers} * kW * kH * 4);
    state.SetLabel(std::to_string(entries) + " layers (" + std::to_string(page.rasterLayers)
                   + " raster), libvips in process, " + std::to_string(threads) + " thread(s)");
}
BENCHMARK(BM_CompositeVersusVips)
    ->ArgsProduct({{10}, {1, 2, 4, 0}})
    ->Args({30, 1})
    ->Args({30, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

} // namespace
