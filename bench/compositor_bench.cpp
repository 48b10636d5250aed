// Full composite of an A4 page at 600 dpi (4961 x 7016) with 30 layers:
// three composited folders, each holding a pass-through folder of two
// layers and a clipping group with a mask, and top-level clipping groups
// over an opaque background. Serial (whole image, band by band) and in
// parallel bands of 128 rows on the 12 worker slots.
#include "engine/compose/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <memory>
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

} // namespace
