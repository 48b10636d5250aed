#include "engine/edit/selection_commands.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/composite_items.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/selection_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// The document and its current mask, or nulls when the command cannot run.
struct TTarget {
    CMangaDocument* document = nullptr;
    CMangaSelection* selection = nullptr;
    explicit operator bool() const { return selection != nullptr; }
};

TTarget Resolve(const TEditContext& context)
{
    TTarget t;
    if (EditingRefused(context) || !context.history)
        return t;
    t.document = context.document;
    t.selection = context.document->CurrentSelectionMask();
    return t;
}

// The whole mask with the shape code it has now, before anything changes.
void Record(const TEditContext& context, const TTarget& t, const std::string& name)
{
    const TiledImage8& mask = t.selection->mask;
    RecordWholeOrThrow(*context.history, [&] {
        return context.history->RecordSelection(mask, TRect(0, 0, mask.width, mask.height),
                                                t.document->masks.CurrentIndex(), t.selection->shape, name);
    });
}

// Pixels [x, x + count) of row y of a store; positions outside it read 0.
// The mask moved by (dx, dy), combined into the emptied mask with the paint
// op mode; what leaves the canvas is lost, the uncovered area reads 0.
// False when the mask could not be moved whole.
bool MoveMask(CMangaDocument& document, CMangaSelection& selection, int dx, int dy, EPaintMode mode)
{
    TiledImage8& mask = selection.mask;
    TiledImage8 copy;
    if (!copy.Assign(mask))
        return false;
    const std::uint32_t missed = mask.MissedTiles();
    mask.Clear();
    TPaintOp8 op;
    op.mode = mode;
    (void)mask.BlitRect(op, dx, dy, copy, 0, 0, copy.width, copy.height);
    mask.CompactAll();
    selection.outline.Build(mask);
    const TRect b = mask.TileBounds();
    NotifySelectionReplaced(document, selection, b.x, b.y, b.width, b.height);
    return mask.MissedTiles() == missed;
}

template <class T>
void ReadPixels(const TiledImage<T>& store, int y, int x, int count, typename TiledImage<T>::Pixel* out)
{
    using Traits = typename TiledImage<T>::Traits;
    for (int i = 0; i < count; ++i) {
        const int px = x + i;
        if (px < 0 || px >= store.width || y < 0 || y >= store.height) {
            out[i] = {};
            continue;
        }
        const T* tile = store.FindTile(px >> kTileShift, y >> kTileShift);
        out[i] = tile ? Traits::GetTilePixel(*tile, px & (kTileSize - 1), y & (kTileSize - 1))
                      : Traits::ReadFill(store.TileFill(px >> kTileShift, y >> kTileShift));
    }
}

// Whether the source store has anything but zeros under the rectangle.
template <class T>
bool HasContentIn(const TiledImage<T>& store, int x, int y, int w, int h)
{
    const int c0 = std::max(x, 0) >> kTileShift;
    const int r0 = std::max(y, 0) >> kTileShift;
    const int c1 = std::min(x + w - 1, store.width - 1);
    const int r1 = std::min(y + h - 1, store.height - 1);
    if (c1 < 0 || r1 < 0)
        return false;
    for (int r = r0; r <= r1 >> kTileShift; ++r)
        for (int c = c0; c <= c1 >> kTileShift; ++c)
            if (store.FindTile(c, r) || store.TileFill(c, r) != 0)
                return true;
    return false;
}

// Mask tile by mask tile: the source under it (at the layer's exact offset)
// turned into selection values by combine(mask row, source row, count).
template <class T, class TCombine>
void TakeFromStore(TiledImage8& mask, const TiledImage<T>& store, int ofsx, int ofsy, TCombine combine)
{
    std::vector<typename TiledImage<T>::Pixel> row(kTileSize);
    for (int r = 0; r < mask.tilesDown; ++r) {
        for (int c = 0; c < mask.tilesAcross; ++c) {
            const int x0 = c * kTileSize;
            const int y0 = r * kTileSize;
            // A source without content here selects nothing: the mask tile
            // stays as it is (cleared already unless adding).
            if (!HasContentIn(store, x0 - ofsx, y0 - ofsy, kTileSize, kTileSize))
                continue;
            CImage8* tile = mask.GetTile(c, r);
            if (!tile)
                continue;
            const int rows = std::min(kTileSize, mask.height - y0);
            for (int y = 0; y < rows; ++y) {
                ReadPixels(store, y0 + y - ofsy, x0 - ofsx, kTileSize, row.data());
                combine(TTiledTraits<CImage8>::TileRow(*tile, y), row.data(), kTileSize);
            }
        }
    }
}

void TakeFrom32(TiledImage8& mask, const TiledImage32& store, int ofsx, int ofsy, int source, bool add)
{
    TakeFromStore(mask, store, ofsx, ofsy, [source, add](TBpp8* m, const TBpp32* p, int n) {
        for (int i = 0; i < n; ++i) {
            const int s = static_cast<int>(p[i] >> 24);
            int v = add ? std::max<int>(m[i], s) : s;
            // The darkness weighs the combined value.
            if (source == kSelectFromBrightness)
                v = v * (255 - LuminanceOf(p[i])) / 255;
            m[i] = static_cast<TBpp8>(v);
        }
    });
}

void TakeFrom8(TiledImage8& mask, const TiledImage8& store, int ofsx, int ofsy, bool add)
{
    TakeFromStore(mask, store, ofsx, ofsy, [add](TBpp8* m, const TBpp8* p, int n) {
        for (int i = 0; i < n; ++i)
            m[i] = add ? std::max(m[i], p[i]) : p[i];
    });
}

void TakeFrom1(TiledImage8& mask, const TiledImage1& store, int ofsx, int ofsy, bool add)
{
    TakeFromStore(mask, store, ofsx, ofsy, [add](TBpp8* m, const TBpp1* p, int n) {
        for (int i = 0; i < n; ++i) {
            if (p[i] & 1)
                m[i] = 255;
            else if (!add)
                m[i] = 0;
        }
    });
}

} // namespace

CSelectionStep::CSelectionStep(const TEditContext& context, CMangaSelection& selection, const TRect& area,
                               std::string name)
    : context_(context), selection_(selection), area_(area), name_(std::move(name)), shape_(selection.shape),
      missed_(selection.mask.MissedTiles())
{
    const TiledImage8& mask = selection.mask;
    const bool kept = KeepTiles(before_, mask, area);
    if (!kept) {
        before_.Free();
        RecordWholeOrThrow(*context.history, [&] {
            return context.history->RecordSelection(mask, area, context.document->masks.CurrentIndex(), shape_, name_);
        });
        recorded_ = true;
    }
}

CSelectionStep::~CSelectionStep()
{
    // A command that stopped before Commit gets the mask back; a step
    // recorded at once is the command's to take back (WriteWholeOrTakeBack).
    if (!settled_ && !recorded_)
        ExchangeTiles(selection_.mask, before_, area_);
}

bool CSelectionStep::MaskWhole() const
{
    return selection_.mask.MissedTiles() == missed_;
}

bool CSelectionStep::Commit()
{
    settled_ = true;
    if (recorded_)
        return true;
    if (SameTiledPixels(before_, selection_.mask, area_))
        return false;
    if (!RecordedOrWithdrawn(*context_.history, [&] {
            return context_.history->RecordSelection(before_, area_, context_.document->masks.CurrentIndex(), shape_,
                                                     name_);
        })) {
        ExchangeTiles(selection_.mask, before_, area_);
        throw std::bad_alloc();
    }
    recorded_ = true;
    return true;
}

bool CSelectionStep::CommitShape(const TRect& changed)
{
    if (!MaskWhole())
        return false;
    if (!Commit())
        return true;
    selection_.outline.Build(selection_.mask);
    selection_.shape = kSelectionOther;
    NotifySelectionRegionChanged(*context_.document, selection_, changed.x, changed.y, changed.width,
                                 changed.height);
    return true;
}

void SelectClear(const TEditContext& context)
{
    const TTarget t = Resolve(context);
    // Nothing selected: nothing to take away, and no step that changes nothing.
    if (!t || !SelectionInUse(t.selection))
        return;
    WriteWholeOrTakeBack(context, [&] {
        Record(context, t, "Select (Clear)");
        t.selection->Clear();
        t.selection->shape = kSelectionNone;
        NotifySelectionCleared(*t.document, *t.selection);
        return true;
    });
}

void SelectAll(const TEditContext& context)
{
    const TTarget t = Resolve(context);
    if (!t)
        return;
    TiledImage8& mask = t.selection->mask;
    // An outline that cannot be built takes the step back with the mask.
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *t.selection, TRect(0, 0, mask.width, mask.height), "Select (All)");
        mask.Fill(255);
        if (!step.Commit())
            return true;
        t.selection->outline.BuildRect(mask, 0, 0, mask.width, mask.height);
        t.selection->shape = kSelectionAll;
        NotifySelectionFilled(*t.document, *t.selection);
        return true;
    });
}

void SelectToRect(const TEditContext& context)
{
    const TTarget t = Resolve(context);
    if (!t)
        return;
    CEngineBusyScope busy;
    WriteWholeOrTakeBack(context, [&] {
        Record(context, t, "Select (to Rect)");
        TiledImage8& mask = t.selection->mask;
        TRect b = mask.ContentBounds();
        const std::uint32_t missed = mask.MissedTiles();
        mask.Clear();
        b.ClipToSize(mask.width, mask.height);
        if (b.width > 0 && b.height > 0)
            (void)mask.FillRect(b.x, b.y, b.width, b.height, 255);
        t.selection->outline.BuildRect(mask, b.x, b.y, b.width, b.height);
        t.selection->shape = kSelectionRectangle;
        NotifySelectionRegionChanged(*t.document, *t.selection, b.x, b.y, b.width, b.height);
        return mask.MissedTiles() == missed;
    });
}

void SelectInverse(const TEditContext& context)
{
    const TTarget t = Resolve(context);
    if (!t)
        return;
    // An outline that cannot be built takes the step back with the mask.
    WriteWholeOrTakeBack(context, [&] {
        Record(context, t, "Select (Inverse)");
        TiledImage8& mask = t.selection->mask;
        for (int r = 0; r < mask.tilesDown; ++r) {
            for (int c = 0; c < mask.tilesAcross; ++c) {
                // An absent tile inverts its fill and stays absent: nothing
                // to allocate, nothing that can fail.
                if (mask.FindTile(c, r))
                    (void)mask.GetTile(c, r)->BitOp(3, 0);
                else
                    mask.SetTileFill(c, r, static_cast<TBpp8>(255 - mask.TileFill(c, r)));
            }
        }
        t.selection->outline.Build(mask);
        t.selection->shape = kSelectionOther;
        NotifySelectionRegionChanged(*t.document, *t.selection, 0, 0, mask.width, mask.height);
        return true;
    });
}

void SelectGauss(const TEditContext& context, int radius, TProgressCallback progress)
{
    const TTarget t = Resolve(context);
    if (!t)
        return;
    CEngineBusyScope busy;
    TiledImage8& mask = t.selection->mask;
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *t.selection, TRect(0, 0, mask.width, mask.height), "Select (Gauss)");
        TFilterContext filter;
        filter.progress = progress;
        filter.work = TRect(0, 0, mask.width, mask.height);
        // An interrupted run leaves a partly softened mask, which is still a
        // valid selection and one undo away; a mask short of a tile is not,
        // nor one the blur found no work memory for: left as it is, that
        // would pass for a soften that had nothing to change.
        if (!GaussianBlurMask8(filter, mask, static_cast<double>(radius)))
            return false;
        return step.CommitShape(mask.TileBounds());
    });
}

void SelectFromLayerPixels(const TEditContext& context, int layerIndex, int source, bool add)
{
    const TTarget t = Resolve(context);
    if (!t)
        return;
    CEngineBusyScope busy;
    CMangaLayer* layer = t.document->GetLayer(layerIndex);
    if (!layer || layer->kind == kLayerVector)
        return;
    TiledImage8& mask = t.selection->mask;
    // A folder is read from its rendering, made before anything changes: a
    // rendering with a part left out would select less than it shows.
    TiledImage32 rendering;
    if (layer->kind == kLayerFolder) {
        const std::uint32_t shortBefore = t.document->compositor->ShortComposites();
        t.document->compositor->RenderLayerToTiled(rendering, *layer);
        if (t.document->compositor->ShortComposites() != shortBefore || rendering.MissedTiles() != 0)
            throw std::bad_alloc();
    }
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *t.selection, TRect(0, 0, mask.width, mask.height), "Select Pixels");
        const TRect before = mask.TileBounds();
        if (!add)
            mask.Clear();
        switch (layer->kind) {
        case kLayerFolder:
            TakeFrom32(mask, rendering, 0, 0, source, add);
            break;
        case kLayer32bpp:
            TakeFrom32(mask, layer->store32, layer->ofsx, layer->ofsy, source, add);
            break;
        case kLayer8bpp:
            TakeFrom8(mask, layer->store8, layer->ofsx, layer->ofsy, add);
            break;
        case kLayer1bpp:
            TakeFrom1(mask, layer->store1, layer->ofsx, layer->ofsy, add);
            break;
        default:
            break;
        }
        TRect changed = mask.TileBounds();
        changed.Unite(before);
        return step.CommitShape(changed);
    });
}

void SelectRange(const TEditContext& context)
{
    const TTarget t = Resolve(context);
    if (!t || !context.toolSettings)
        return;
    CEngineBusyScope busy;
    TiledImage8& mask = t.selection->mask;
    const TBpp32 colour = context.toolSettings->ForeColor() | 0xff000000u;
    // The new selection is made aside and takes the mask's place only when
    // the whole picture was read: a band composited without a buffer it
    // needed, or a tile the selection could not have, would select from a
    // picture with holes.
    TiledImage8 found;
    if (!found.Resize(mask.width, mask.height))
        throw std::bad_alloc();
    // The composite the pixel queries read, made chunk by chunk on every
    // core; a band's chunks go to one worker, which alone writes the tile
    // row.
    const TCompositeOptions options = QueryCompositeOptions();
    std::vector<int> bands(static_cast<std::size_t>(std::max(0, found.tilesDown)));
    std::iota(bands.begin(), bands.end(), 0);
    const int width = std::min(found.width, t.document->width);
    const int height = std::min(found.height, t.document->height);
    const std::uint32_t shortBefore = t.document->compositor->ShortComposites();
    ForCompositeItems(*t.document->compositor, options, width, bands, true, nullptr,
                      [&](int, int x0, int band, const CImage32& chunk) {
                          const int columns = std::min(chunk.width, width - x0);
                          for (int r = 0; r < chunk.height && band * chunk.height + r < height; ++r) {
                              const int y = band * chunk.height + r;
                              for (int i = 0; i < columns; ++i)
                                  if (chunk.GetPixelFast(i, r) == colour)
                                      found.SetPixel(x0 + i, y, 255);
                          }
                      });
    t.document->ReleaseCompositeTiles();
    if (t.document->compositor->ShortComposites() != shortBefore || found.MissedTiles() != 0)
        throw std::bad_alloc();
    CSelectionStep step(context, *t.selection, TRect(0, 0, mask.width, mask.height), "Select (Range)");
    mask.SwapContent(found);
    if (!step.Commit())
        return;
    t.selection->shape = kSelectionOther;
    t.selection->outline.Build(mask);
    // Notified like every other replacement, so the saved copy, which the
    // next selection-pen stroke records and restores from, is current.
    NotifySelectionReplaced(*t.document, *t.selection, 0, 0, mask.width, mask.height);
}

void SelectMove(const TEditContext& context, int dx, int dy)
{
    const TTarget t = Resolve(context);
    // Moving by nothing, or moving nothing, changes nothing.
    if (!t || (dx == 0 && dy == 0) || !SelectionInUse(t.selection))
        return;
    CWaitCursorScope wait;
    // A mask that cannot be moved whole goes back as the step holds it.
    WriteWholeOrTakeBack(context, [&] {
        Record(context, t, "Select (Move)");
        return MoveMask(*t.document, *t.selection, dx, dy, EPaintMode::kOr);
    });
}

int CopyMoveSelected(const TEditContext& context, CFreeTransform& transform)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !layer->visible || layer->locked || layer->IsVector())
        return kUpdateNone;
    const bool shift = doc.IsShiftDown();
    const int dx = static_cast<int>(std::floor(transform.GetDragX(shift) + 0.5));
    const int dy = static_cast<int>(std::floor(transform.GetDragY(shift) + 0.5));
    const bool move = transform.cut;
    const TRect area = transform.GetMoveRect(*layer, shift);
    transform.PasteBack(doc, *layer);
    if (dx == 0 && dy == 0) {
        transform.ApplyToLayer(doc);
        NotifyLayerChanged(doc, *layer, true);
        return kUpdateMoved;
    }
    // A move the layers cannot take whole leaves them as the record holds
    // them, the pasted-back pixels where they were lifted.
    const bool folder = layer->IsFolder();
    const bool whole = WrittenWholeOrTakenBack(context, [&] {
        const bool recorded = RecordedOrWithdrawn(*context.history, [&] {
            // Every member and the selection change: one whole-document step.
            if (folder)
                return context.history->RecordDocument(doc, move ? "Move Selected" : "Copy Selected");
            if (move && selection)
                return context.history->RecordSelectionCopy(*layer, doc.ActiveIndex(), *selection, area,
                                                            "Move Selected");
            return context.history->RecordSelectionMove(*layer, doc.ActiveIndex(), area, "Copy Selected");
        });
        if (!recorded || !transform.ApplyToLayer(doc))
            return false;
        if (!move || !selection)
            return true;
        // The selection follows the pixels it selected.
        return MoveMask(doc, *selection, dx, dy, EPaintMode::kColourAdd);
    });
    if (folder)
        doc.InvalidateAllCompositeTiles();
    // A whole-document step taken back has made the layers anew.
    if (CMangaLayer* shown = whole ? layer : doc.ActiveLayer())
        NotifyLayerChanged(doc, *shown, true);
    if (!whole)
        throw std::bad_alloc();
    return kUpdateMoved;
}

} // namespace vorn
