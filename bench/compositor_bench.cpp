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
// background; one thread (band by band, slot -1) or all cores (bands of 128
// rows on the 12 worker slots). Reports megapixels of the page per second
// and the ratio of the time to one-thread memcpy of the same bytes (every
// raster layer's pixels once). bench/vips_composite.sh times libvips on the
// same stack.
//
// BM_CompositeTreeWalk/<n>/<one group>: n small layers on a 128 x 128 page,
// a third of them clipped onto the layer below, or all but the bottom one
// clipped onto it; only the bottom layer holds a pixel, so this is the cost
// of the layer walk itself per band.
#include "engine/compose/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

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

struct TBandItem {
    CMangaDocument* doc = nullptr;
    const TCompositeOptions* options = nullptr;
    int band = 0;
    CImage32 image{kW, 128};
};

void BM_CompositeA4ParallelBands(benchmark::State& state)
{
    CMangaDocument& doc = Page();
    TCompositeOptions options;
    std::vector<TBandItem> items(static_cast<std::size_t>((kH + 127) / 128));
    std::vector<void*> pointers;
    for (std::size_t b = 0; b < items.size(); ++b) {
        items[b].doc = &doc;
        items[b].options = &options;
        items[b].band = static_cast<int>(b);
        pointers.push_back(&items[b]);
    }
    for (auto _ : state) {
        ParallelFor(
            [](void* param) {
                auto* p = static_cast<TParallelFuncParam*>(param);
                auto* item = static_cast<TBandItem*>(p->item);
                item->doc->compositor->Composite(item->image, *item->options, item->band, 0, p->slot);
            },
            pointers, nullptr);
        benchmark::DoNotOptimize(items.front().image.Data());
    }
    state.SetLabel("A4 600 dpi, " + std::to_string(doc.LayerCount()) + " layers, bands on 12 slots");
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

// Seconds for one thread to memcpy `bytes` through a page-sized buffer.
double MemcpySeconds(std::int64_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(kW) * kH * 4;
    std::vector<std::uint8_t> from(page, 1), to(page, 0);
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t done = 0; done < bytes; done += static_cast<std::int64_t>(page))
            std::memcpy(to.data(), from.data(), page);
        benchmark::DoNotOptimize(to.data());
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
    std::vector<TBandItem> items(static_cast<std::size_t>((kH + 127) / 128));
    std::vector<void*> pointers;
    for (std::size_t b = 0; b < items.size(); ++b) {
        items[b].doc = &doc;
        items[b].options = &options;
        items[b].band = static_cast<int>(b);
        pointers.push_back(&items[b]);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (parallel) {
            ParallelFor(
                [](void* param) {
                    auto* p = static_cast<TParallelFuncParam*>(param);
                    auto* item = static_cast<TBandItem*>(p->item);
                    item->doc->compositor->Composite(item->image, *item->options, item->band, 0, p->slot);
                },
                pointers, nullptr);
            benchmark::DoNotOptimize(items.front().image.Data());
        } else {
            doc.compositor->CompositeAll(target, options, nullptr);
            benchmark::DoNotOptimize(target.Data());
        }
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

} // namespace
