#include "engine/document/banded_composite.h"

#include "engine/compose/colour_manager.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/support/parallel_indices.h"

namespace vorn {
namespace {

// One scratch band per worker slot, made on first use by its own task.
using TSlotBands = std::vector<CImage32>;

struct TBand8Item {
    TiledImage8* target;
    CMangaDocument* document;
    const TCompositeOptions* options;
    TBpp32 reference;
    int band;
    TSlotBands* bands;
};

struct TBand32Item {
    TiledImage32* target32;
    TiledImage8* target8;
    CMangaDocument* document;
    const TCompositeOptions* options;
    int band;
    TSlotBands* bands;
};

// The slot's scratch band, the document's width by one band; false when it
// cannot be had.
bool SlotBand(TSlotBands& bands, int slot, int width, CImage32*& outBand)
{
    outBand = &bands[static_cast<std::size_t>(slot)];
    return outBand->Resize(width, kCompositeBandRows);
}

int BandCount(const CMangaDocument& doc)
{
    return (doc.height + kCompositeBandRows - 1) / kCompositeBandRows;
}

void PrepareColourTransform(CMangaDocument& doc, const TCompositeOptions& options)
{
    if (options.applyColorTransform && doc.colorManager)
        doc.colorManager->PrepareTransforms();
}

// Runs the task body on every item, the items shared out from one counter
// over the worker slots.
template <class TItem>
void RunBands(TParallelFunc task, std::vector<TItem>& items, TProgressCallback progress)
{
    const int count = static_cast<int>(items.size());
    ParallelForIndices(
        count, TParallelFuncParam::kSlotCount,
        [&](int worker, int i) {
            TParallelFuncParam param{worker, TParallelFuncParam::kSlotCount, 1000000 + i,
                                     &items[static_cast<std::size_t>(i)]};
            task(&param);
        },
        progress);
}

} // namespace

void CompositeBandToTiled8Task(void* param)
{
    const auto* p = static_cast<TParallelFuncParam*>(param);
    const auto* item = static_cast<TBand8Item*>(p->item);
    CMangaDocument& doc = *item->document;
    CImage32* scratch = nullptr;
    if (!SlotBand(*item->bands, p->slot, doc.width, scratch))
        return;
    CImage32& band = *scratch;
    doc.compositor->Composite(band, *item->options, item->band, 0, p->slot);
    TPaintOp8 op;
    op.mode = EPaintMode::kSelectByColour;
    op.selectColour = item->reference;
    op.selectTolerance = item->options->tolerance;
    op.workerSlot = p->slot;
    (void)BlitImage32ToTiled8(op, *item->target, 0, kCompositeBandRows * item->band, band, 0, 0, band.width,
                              band.height);
}

void CompositeBandToTiled32Task(void* param)
{
    const auto* p = static_cast<TParallelFuncParam*>(param);
    const auto* item = static_cast<TBand32Item*>(p->item);
    CMangaDocument& doc = *item->document;
    CImage32* scratch = nullptr;
    if (!SlotBand(*item->bands, p->slot, doc.width, scratch))
        return;
    CImage32& band = *scratch;
    doc.compositor->Composite(band, *item->options, item->band, 0, p->slot);
    if (item->target32) {
        TPaintOp32 op;
        op.mode = EPaintMode::kCopy;
        op.workerSlot = p->slot;
        (void)BlitImage32ToTiled32(op, *item->target32, 0, kCompositeBandRows * item->band, band, 0, 0, band.width,
                                   band.height);
    }
    if (item->target8) {
        TPaintOp8 op;
        op.mode = EPaintMode::kDarkness;
        op.workerSlot = p->slot;
        (void)BlitImage32ToTiled8(op, *item->target8, 0, kCompositeBandRows * item->band, band, 0, 0, band.width,
                                  band.height);
    }
}

void CompositeToTiled8(TiledImage8& target, CMangaDocument& document, const TCompositeOptions& options,
                       TBpp32 reference, const TRect* limit, TProgressCallback progress)
{
    TSlotBands bands(TParallelFuncParam::kSlotCount);
    std::vector<TBand8Item> items;
    for (int b = 0; b < BandCount(document); ++b) {
        if (limit && !(limit->y <= kCompositeBandRows * (b + 1) && limit->y + limit->height >= kCompositeBandRows * b))
            continue;
        items.push_back({&target, &document, &options, reference, b, &bands});
    }
    PrepareColourTransform(document, options);
    RunBands(CompositeBandToTiled8Task, items, progress);
}

void CompositeToTiledParallel(TiledImage32* target32, TiledImage8* target8, CMangaDocument& document,
                              const TCompositeOptions& options, TProgressCallback progress)
{
    TSlotBands bands(TParallelFuncParam::kSlotCount);
    std::vector<TBand32Item> items;
    for (int b = 0; b < BandCount(document); ++b)
        items.push_back({target32, target8, &document, &options, b, &bands});
    PrepareColourTransform(document, options);
    RunBands(CompositeBandToTiled32Task, items, progress);
}

void CompositeAllParallel(CImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                          TProgressCallback progress)
{
    PrepareColourTransform(document, options);
    const int bands = target.height / kCompositeBandRows + 1;
    TSlotBands scratch(TParallelFuncParam::kSlotCount);
    ParallelForIndices(
        bands, TParallelFuncParam::kSlotCount,
        [&](int slot, int b) {
            document.compositor->CompositeBandRows(target, options, b, slot, scratch[static_cast<std::size_t>(slot)]);
        },
        progress);
}

void RenderFrameLayer(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices, int k,
                      int baseIndex)
{
    if (k < 0 || static_cast<std::size_t>(k) >= layerIndices.size())
        return;
    const int i = layerIndices[static_cast<std::size_t>(k)];
    CMangaLayer* layer = document.GetLayer(i);
    if (!layer)
        return;
    document.compositor->RenderLayerToTiled(target, *layer);
    CMangaLayer* base = document.GetLayer(baseIndex);
    if (baseIndex == i || !base || !document.onionSkin || !document.onionSkin->baseFrame)
        return;
    TiledImage32 frame;
    if (!frame.Assign(target))
        return;
    document.compositor->RenderLayerToTiled(target, *base);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    (void)target.BlitRect(op, 0, 0, frame, 0, 0, frame.width, frame.height);
}

} // namespace vorn
