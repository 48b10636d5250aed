#include "engine/edit/mirror_commands.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/image/tile_copy.h"
#include "engine/image/tiled_every_pixel.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Reverses one line of the rectangle: n pixels read through at(k) and
// written back in reverse order.
template <class T, class Position>
void ReverseLine(TiledImage<T>& image, int n, std::vector<typename TiledImage<T>::Pixel>& buffer,
                 const Position& position)
{
    for (int k = 0; k < n; ++k) {
        const auto [x, y] = position(k);
        buffer[static_cast<std::size_t>(k)] = image.GetPixel(x, y);
    }
    for (int k = 0; k < n; ++k) {
        const auto [x, y] = position(n - 1 - k);
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.SetPixel(x, y, buffer[static_cast<std::size_t>(k)]);
    }
}

// Rows are reversed each on its own, so the image's tile rows go to the
// cores, each writing only its own; rows outside the image change nothing.
template <class T>
void MirrorRect(TiledImage<T>& image, const TRect& r, TProgressCallback progress)
{
    const int y0 = std::max(r.y, 0);
    const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.y} + r.height, image.height));
    if (r.width <= 0 || y0 >= y1)
        return;
    const int firstBand = y0 / kTileSize;
    const int bands = (y1 - 1) / kTileSize - firstBand + 1;
    std::vector<std::vector<typename TiledImage<T>::Pixel>> buffers(static_cast<std::size_t>(ParallelThreadCount()));
    ParallelForIndices(
        bands, ParallelThreadCount(),
        [&](int worker, int band) {
            auto& buffer = buffers[static_cast<std::size_t>(worker)];
            buffer.resize(static_cast<std::size_t>(r.width));
            const int top = (firstBand + band) * kTileSize;
            for (int row = std::max(y0, top); row < std::min(y1, top + kTileSize); ++row)
                ReverseLine(image, r.width, buffer, [&](int k) { return std::pair{r.x + k, row}; });
        },
        progress);
}

// Columns are reversed each on its own. The rows the rectangle reads are
// copied first, so the image's tile rows go to the cores, each writing only
// its own from the copy; rows outside the image read 0 and change nothing.
// Without memory for the copy the columns are reversed in place on one
// thread.
template <class T>
void FlipRect(TiledImage<T>& image, const TRect& r, TProgressCallback progress)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const int x0 = std::max(r.x, 0);
    const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.x} + r.width, image.width));
    const int y0 = std::max(r.y, 0);
    const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.y} + r.height, image.height));
    if (r.width <= 0 || r.height <= 0 || x0 >= x1 || y0 >= y1)
        return;
    // Row y takes row mirrorSum - y.
    const std::int64_t mirrorSum = std::int64_t{r.y} * 2 + r.height - 1;
    const int from0 = static_cast<int>(std::max<std::int64_t>(mirrorSum - (y1 - 1), 0));
    const int from1 = static_cast<int>(std::min<std::int64_t>(mirrorSum - y0 + 1, image.height));
    TiledImage<T> source;
    source.defaultFill = image.defaultFill;
    const bool copied = from0 >= from1
                     || (source.Resize(image.width, image.height)
                         && CopyTilesOnEveryCore(source, image, x0 / kTileSize, from0 / kTileSize,
                                                 (x1 - 1) / kTileSize + 1, (from1 - 1) / kTileSize + 1));
    if (!copied) {
        std::vector<Pixel> buffer(static_cast<std::size_t>(r.height));
        for (int col = x0; col < x1; ++col) {
            ReverseLine(image, r.height, buffer, [&](int k) { return std::pair{col, r.y + k}; });
            (void)ReportProgress(progress, col - x0, x1 - x0);
        }
        return;
    }
    const int firstBand = y0 / kTileSize;
    const int bands = (y1 - 1) / kTileSize - firstBand + 1;
    ParallelForIndices(
        bands, ParallelThreadCount(),
        [&](int, int band) {
            const int top = (firstBand + band) * kTileSize;
            for (int y = std::max(y0, top); y < std::min(y1, top + kTileSize); ++y) {
                const std::int64_t from = mirrorSum - y;
                const bool inside = from >= from0 && from < from1;
                for (int x = x0; x < x1; ++x)
                    image.SetPixel(x, y, inside ? source.GetPixel(x, static_cast<int>(from)) : Pixel{});
            }
        },
        progress);
}

template <class T>
void TurnRect(TiledImage<T>& image, const TRect& r, bool horizontal)
{
    if (horizontal)
        MirrorRect(image, r, nullptr);
    else
        FlipRect(image, r, nullptr);
}

template <class T>
void TurnWhole(TiledImage<T>& image, bool horizontal)
{
    TurnRect(image, TRect(0, 0, image.width, image.height), horizontal);
}

void TurnStore(CMangaLayer& layer, const TRect* r, bool horizontal)
{
    switch (layer.kind) {
    case kLayer32bpp:
        r ? TurnRect(layer.store32, *r, horizontal) : TurnWhole(layer.store32, horizontal);
        break;
    case kLayer8bpp:
        r ? TurnRect(layer.store8, *r, horizontal) : TurnWhole(layer.store8, horizontal);
        break;
    case kLayer1bpp:
        r ? TurnRect(layer.store1, *r, horizontal) : TurnWhole(layer.store1, horizontal);
        break;
    default:
        break;
    }
}

// False, every object as it was, when memory ran out for their pictures.
bool TurnObjects(CMangaLayer& layer, bool horizontal)
{
    return TurnVectorObjects(layer.objects, horizontal ? EStoreTurn::kMirrorX : EStoreTurn::kMirrorY);
}

// Whether every pixel of the store reads one value, held in fill values or
// in tiles, so that turning it over leaves every pixel as it was: a layer
// with drawing on it costs at most one read of its tiles, up to the first
// pixel of another value, and no copy.
template <class T>
bool ReadsOneValue(const TiledImage<T>& store)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    if (store.tileCount == 0)
        return true;
    int first = -1;
    for (int i = 0; i < store.tileCount && first < 0; ++i)
        if (!store.tiles[i])
            first = i;
    const Pixel v = first >= 0 ? Traits::ReadFill(store.fills[first]) : Traits::GetTilePixel(*store.tiles[0], 0, 0);
    return EveryTiledPixel(store, TRect{0, 0, store.width, store.height}, [v](Pixel p) { return p == v; });
}

// Whether turning the whole layer over leaves it as it was: a vector layer
// without objects, a store that reads one value all over.
bool TurnKeeps(const CMangaLayer& layer)
{
    if (layer.IsVector())
        return layer.objects.Count() == 0;
    switch (layer.kind) {
    case kLayer32bpp:
        return ReadsOneValue(layer.store32);
    case kLayer8bpp:
        return ReadsOneValue(layer.store8);
    case kLayer1bpp:
        return ReadsOneValue(layer.store1);
    default:
        return true;
    }
}

int TurnLayer(const TEditContext& context, bool horizontal)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    CMangaSelection* selection = doc.CurrentSelectionMask();
    const int active = doc.ActiveIndex();
    // Locks are honoured here as the transform honours them.
    if (!layer || doc.IsLockedInTree(active))
        return kUpdateNone;
    if (layer->IsFolder()) {
        const std::vector<int> members = doc.ListFolderMembers(active);
        const bool turns = std::any_of(members.begin(), members.end(), [&doc](int i) {
            return !doc.IsLockedInTree(i) && !TurnKeeps(*doc.GetLayer(i));
        });
        if (!turns)
            return kUpdateNone;
        // Members that cannot all turn whole go back as the step holds them.
        WriteWholeOrTakeBack(context, [&] {
            if (!RecordedOrWithdrawn(*context.history, [&] {
                    return context.history->RecordLayerRange(doc, members.front(), members.back(),
                                                             horizontal ? "Folder Mirror" : "Folder Upside Down");
                }))
                return false;
            const std::uint64_t missed = MissedDocumentTiles(doc);
            bool objectsTurned = true;
            for (const int i : members) {
                CMangaLayer& member = *doc.GetLayer(i);
                if (doc.IsLockedInTree(i))
                    continue;
                if (member.IsVector())
                    objectsTurned = TurnObjects(member, horizontal) && objectsTurned;
                else if (member.IsRaster())
                    TurnStore(member, nullptr, horizontal);
            }
            return objectsTurned && MissedDocumentTiles(doc) == missed;
        });
        for (const int i : members)
            if (!doc.IsLockedInTree(i))
                NotifyLayerChanged(doc, *doc.GetLayer(i), true);
        return horizontal ? kUpdateRowsLayout : kUpdateEverything;
    }
    const std::string name = horizontal ? "Layer Mirror" : "Layer Upside Down";
    const bool selected = SelectionInUse(selection);
    // A whole layer that turns into itself makes no step, nor does a
    // rectangle whose pixels turn into themselves. A shaped selection turns
    // with the pixels, so it stays a step.
    if ((layer->IsVector() || (layer->IsRaster() && !selected)) && TurnKeeps(*layer))
        return kUpdateNone;
    if (layer->IsVector()) {
        // Objects whose pictures cannot all turn go back as the step holds
        // them.
        WriteWholeOrTakeBack(context, [&] {
            return RecordedOrWithdrawn(*context.history,
                                       [&] { return context.history->RecordLayer(*layer, active, name); })
                && TurnObjects(*layer, horizontal);
        });
    } else if (layer->IsRaster()) {
        if (!selected) {
            // A turn the layer cannot take whole goes back as the step holds
            // it.
            WriteWholeOrTakeBack(context, [&] {
                if (!RecordedOrWithdrawn(*context.history,
                                         [&] { return context.history->RecordLayer(*layer, active, name); }))
                    return false;
                const CLayerTileWatch watch(*layer);
                TurnStore(*layer, nullptr, horizontal);
                return watch.Whole();
            });
        } else if (selection->shape != kSelectionOther) {
            TRect r = selection->mask.ContentBounds();
            r.x -= layer->ofsx;
            r.y -= layer->ofsy;
            CLayerPixelStep step(*context.history, *layer, active, r, name);
            TurnStore(*layer, &r, horizontal);
            if (!step.Commit())
                return kUpdateNone;
        } else {
            const TRect r = selection->mask.ContentBounds();
            // Pixels or a mask that cannot turn whole go back with the step.
            WriteWholeOrTakeBack(context, [&] {
                if (!RecordedOrWithdrawn(*context.history, [&] {
                        return context.history->RecordLayerAndSelection(*layer, active, *selection, name);
                    }))
                    return false;
                const std::uint64_t missed = MissedDocumentTiles(doc);
                const int dx = -layer->ofsx, dy = -layer->ofsy;
                bool whole = false;
                if (layer->kind == kLayer32bpp)
                    whole = MirrorSelectedPixels32(layer->store32, selection->mask, r, dx, dy, horizontal);
                else if (layer->kind == kLayer8bpp)
                    whole = MirrorSelectedPixels8(layer->store8, selection->mask, r, dx, dy, horizontal);
                else
                    whole = MirrorSelectedPixels1(layer->store1, selection->mask, r, dx, dy, horizontal);
                TurnRect(selection->mask, r, horizontal);
                selection->outline.Build(selection->mask);
                selection->RebuildLevels();
                return whole && MissedDocumentTiles(doc) == missed;
            });
        }
    } else {
        return kUpdateLayerNewNaviWindow;
    }
    NotifyLayerChanged(doc, *layer, true);
    return kUpdateLayerNewNaviWindow;
}

} // namespace

int MirrorLayer(const TEditContext& context)
{
    return TurnLayer(context, true);
}

int FlipLayerVertical(const TEditContext& context)
{
    return TurnLayer(context, false);
}

void MirrorTiledRect1(TiledImage1& i, const TRect& r, TProgressCallback p) { MirrorRect(i, r, p); }
void MirrorTiledRect8(TiledImage8& i, const TRect& r, TProgressCallback p) { MirrorRect(i, r, p); }
void MirrorTiledRect32(TiledImage32& i, const TRect& r, TProgressCallback p) { MirrorRect(i, r, p); }
void FlipTiledRect1(TiledImage1& i, const TRect& r, TProgressCallback p) { FlipRect(i, r, p); }
void FlipTiledRect8(TiledImage8& i, const TRect& r, TProgressCallback p) { FlipRect(i, r, p); }
void FlipTiledRect32(TiledImage32& i, const TRect& r, TProgressCallback p) { FlipRect(i, r, p); }
void MirrorTiled1(TiledImage1& i, TProgressCallback p) { MirrorRect(i, TRect(0, 0, i.width, i.height), p); }
void MirrorTiled8(TiledImage8& i, TProgressCallback p) { MirrorRect(i, TRect(0, 0, i.width, i.height), p); }
void MirrorTiled32(TiledImage32& i, TProgressCallback p) { MirrorRect(i, TRect(0, 0, i.width, i.height), p); }
void FlipTiled1(TiledImage1& i, TProgressCallback p) { FlipRect(i, TRect(0, 0, i.width, i.height), p); }
void FlipTiled8(TiledImage8& i, TProgressCallback p) { FlipRect(i, TRect(0, 0, i.width, i.height), p); }
void FlipTiled32(TiledImage32& i, TProgressCallback p) { FlipRect(i, TRect(0, 0, i.width, i.height), p); }

bool MirrorSelectedPixels32(TiledImage32& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                            bool horizontal)
{
    TiledImage32 copy;
    if (!copy.Assign(store))
        return false;
    const std::uint64_t missed = copy.MissedTiles();
    TPaintOp32 op;
    op.mode = EPaintMode::kErase;
    (void)BlitTiledAll8To32(op, store, dx, dy, mask);
    op.mode = EPaintMode::kEraseInverse;
    (void)BlitTiledAll8To32(op, copy, dx, dy, mask);
    TurnRect(copy, TRect(rect.x + dx, rect.y + dy, rect.width, rect.height), horizontal);
    op.mode = EPaintMode::kNormal;
    (void)BlitTiledAll32To32(op, store, 0, 0, copy);
    return copy.MissedTiles() == missed;
}

bool MirrorSelectedPixels8(TiledImage8& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                           bool horizontal)
{
    TiledImage8 copy;
    if (!copy.Assign(store))
        return false;
    const std::uint64_t missed = copy.MissedTiles();
    TPaintOp8 op;
    op.opacity = 255;
    op.mode = EPaintMode::kSubtract;
    (void)BlitTiledAll8To8(op, store, dx, dy, mask);
    op.mode = EPaintMode::kSubtractInverse;
    (void)BlitTiledAll8To8(op, copy, dx, dy, mask);
    TurnRect(copy, TRect(rect.x + dx, rect.y + dy, rect.width, rect.height), horizontal);
    // The maximum of the two levels: a bitwise OR would turn 0x40 over 0x81
    // into 0xC1, darker than either.
    op.mode = EPaintMode::kMax;
    (void)BlitTiledAll8To8(op, store, 0, 0, copy);
    return copy.MissedTiles() == missed;
}

bool MirrorSelectedPixels1(TiledImage1& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                           bool horizontal)
{
    TiledImage1 copy;
    if (!copy.Assign(store))
        return false;
    const std::uint64_t missed = copy.MissedTiles();
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtract;
    (void)BlitTiledAll8To1(op, store, dx, dy, mask);
    op.mode = EPaintMode::kSubtractInverse;
    (void)BlitTiledAll8To1(op, copy, dx, dy, mask);
    TurnRect(copy, TRect(rect.x + dx, rect.y + dy, rect.width, rect.height), horizontal);
    op.mode = EPaintMode::kOr;
    (void)BlitTiled1To1(op, store, 0, 0, copy, 0, 0, copy.width, copy.height);
    return copy.MissedTiles() == missed;
}

} // namespace vorn
