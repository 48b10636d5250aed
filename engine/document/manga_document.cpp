// Construction, whole-document lifecycle, resolution, change state and the
// small services of the document record.
#include "engine/document/manga_document.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/compositor.h"
#include "engine/document/layer_tile_watch.h"
#include "engine/document/onion_skin.h"
#include "engine/document/top_image_list.h"
#include "engine/image/tile_memory.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/support/engine_text.h"
#include "engine/support/held_keys.h"
#include "engine/support/pixel_values.h"
#include "engine/support/units.h"
#include "platform/key_state.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vorn {

namespace {

bool g_engineBusy = false;


// Zero and negative sides become 1 and anything above 32760 becomes 32760, so SetSize works on a
// valid canvas whatever the caller passes. NewFromRows32 uses it as a test instead, refusing a
// size it would change.
int ClampSide(int v)
{
    return std::clamp(v, 1, kMaxDocumentSide);
}

// Fills a tiled store at (0, 0) row by row through the store's row interface:
// row(y, buffer) writes the w pixels of row y into the buffer, w no more
// than the store's width. Uniform rows equal to the fill create no tile, and
// each band of tile rows is compacted once it is complete, so uniform tiles
// of any value go too.
template <class TStore, class TRow>
bool CopyRowsIntoStore(TStore& store, int w, int h, TRow&& row)
{
    using Pixel = typename TStore::Pixel;
    Pixel* buffer = store.RowBuffer();
    // Width and height are treated differently: a row wider than the store is refused, because the
    // buffer is the store's own, while surplus rows below the store are dropped.
    if (!buffer || w > store.width)
        return false;
    h = std::min(h, store.height);
    for (int y = 0; y < h; ++y) {
        // The row's present pixels are loaded first, so whatever the callback leaves unwritten
        // goes back as it was.
        store.ReadRow(buffer, 0, y, w);
        if (!row(y, buffer))
            return false;
        store.WriteRow(buffer, 0, y, w);
        // The second test catches a last band shorter than a tile: with h = 1, tile row 0 is still
        // compacted.
        if ((y + 1) % kTileSize == 0 || y + 1 == h)
            for (int col = 0; col < store.tilesAcross; ++col)
                store.CompactTile(col, y / kTileSize);
    }
    return true;
}

template <class TImage, class TStore>
bool CopyImageIntoStore(const TImage& src, TStore& store)
{
    // Taking the narrower width keeps the width check in CopyRowsIntoStore satisfied. A source
    // 40000 wide meets a store clamped to 32760, and its right part is cut off.
    const int w = std::min(src.width, store.width);
    return CopyRowsIntoStore(store, w, src.height, [&src, w](int y, typename TStore::Pixel* row) {
        // The step between source rows is the full source width, not w, so a cropped copy still
        // starts each row at the right pixel. The cast comes before the multiplication so that the
        // offset is not computed in int.
        const auto* s = src.Data() + static_cast<std::ptrdiff_t>(y) * src.width;
        std::copy(s, s + w, row);
        return true;
    });
}

} // namespace

bool GetEngineBusy()
{
    return g_engineBusy;
}

void SetEngineBusy(bool busy)
{
    g_engineBusy = busy;
}

TBpp32 BlackOrWhiteFor(TBpp32 c)
{
    // The bytes are taken lowest first and the top one is left out, so alpha has no say in the
    // choice.
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(c & 0xff), static_cast<std::uint8_t>((c >> 8) & 0xff),
                                 static_cast<std::uint8_t>((c >> 16) & 0xff)};
    return Luminance(bgr) < 128 ? 0xff000000u : 0xffffffffu;
}

CMangaDocumentBase::CMangaDocumentBase(TSnapSettings* snap, CEngineSettings* settings)
    : snapSettings(snap), engineSettings(settings)
{
}

CMangaDocument::CMangaDocument(TSnapSettings* snap, CEngineSettings* settings)
    : CMangaDocumentBase(snap, settings),
      onionSkin(std::make_unique<COnionSkin>(this)),
      compositor(std::make_unique<CMangaCompositor>()),
      topImages(std::make_unique<TTopImageList>(this)),
      colorManager(std::make_unique<CColorManager>())
{
    compositor->SetDocument(this);
    // Sets up the pyramid over compositeCache that the destructor deletes again. The sizing result
    // is dropped here because SetSize sizes the pyramid again and reports whether that worked.
    CreateLevels(compositeCacheLevels, &compositeCache);
    (void)ResizeLevels32(compositeCacheLevels);
}

CMangaDocument::~CMangaDocument()
{
    // compositeRows holds raw pointers, which the vector would not free by itself.
    ReleaseCompositeTiles();
    DeleteLevels32(compositeCacheLevels);
}

bool CMangaDocument::SetSize(int w, int h)
{
    // The buffers are made before the noexcept overload is entered, so bad_alloc leaves from here
    // with the old size and images intact.
    return SetSize(w, h, MakeCanvasBuffers(w, h));
}

CMangaDocument::TCanvasBuffers CMangaDocument::MakeCanvasBuffers(int w, int h) const
{
    w = ClampSide(w);
    h = ClampSide(h);
    // Rounds up to whole tiles: a side of kTileSize gives 1, and kTileSize + 1 gives 2.
    const auto tiles = [](int side) { return static_cast<std::size_t>((side + kTileSize - 1) / kTileSize); };
    TCanvasBuffers buffers;
    // Room also for the grid the cache keeps when it cannot take the size.
    buffers.valid.reserve(std::max(tiles(w) * tiles(h), static_cast<std::size_t>(compositeCache.tileCount)));
    buffers.rows.assign(static_cast<std::size_t>(h), nullptr);
    return buffers;
}

bool CMangaDocument::SetSize(int w, int h, TCanvasBuffers buffers) noexcept
{
    w = ClampSide(w);
    h = ClampSide(h);
    width = w;
    height = h;
    // Has to run before the row table is swapped below, while compositeRows and compositeRowCount
    // still describe the old canvas.
    ReleaseCompositeTiles();
    bool whole = compositeTiles.Resize(w, h);
    // Resize stands to the left of && here and below so that the remaining images are still
    // resized after one has failed; whole just remembers the failure.
    whole = compositeCache.Resize(w, h) && whole;
    compositeCacheLevels.base = &compositeCache;
    whole = ResizeLevels32(compositeCacheLevels) && whole;
    // Within the capacity reserved: no allocation.
    compositeValid.swap(buffers.valid);
    // The grid is read from the cache rather than computed from w and h, since a cache that could
    // not take the new size keeps its old grid. Every bit starts false, so no tile counts as
    // valid.
    compositeValid.assign(static_cast<std::size_t>(compositeCache.tilesAcross) * compositeCache.tilesDown, false);
    compositeRows.swap(buffers.rows);
    compositeRowCount = h;
    whole = workBuffer.Resize(w, h) && whole;
    whole = backup32.Resize(w, h) && whole;
    whole = backup8.Resize(w, h) && whole;
    whole = backup1.Resize(w, h) && whole;
    whole = savedSelection.Resize(w, h) && whole;
    whole = previewImage->Resize(w / 4, h / 4) && whole;
    return whole;
}

// False does not bring the old content back: the layers and masks have been replaced by then,
// whichever step failed.
bool CMangaDocument::Reset(int w, int h)
{
    // A new canvas is refused rather than started with a short scratch
    // image or cache.
    bool ok = SetSize(w, h);
    // The kept records belong to the previous picture's tiles and must not be reused for the new
    // one.
    tileRecords.Clear();
    layers.list.Clear();
    layers.selected.Clear();
    masks.Clear();
    CMangaSelection* mask = new CMangaSelection();
    masks.Add(mask);
    mask->document = this;
    // Uses the members width and height, which SetSize has clamped; w and h may lie outside the
    // allowed range.
    ok = mask->mask.Resize(width, height) && ok;
    ok = ResizeLevels8(mask->levels) && ok;
    ok = mask->ResizeThumbnail() && ok;
    mask->ClearThumbnail();
    return ok;
}

bool CMangaDocument::Create(int w, int h, int kind)
{
    if (!Reset(w, h))
        return false;
    CMangaLayer* layer = layers.AppendNew();
    if (!layer)
        return false;
    layer->document = this;
    layer->kind = static_cast<std::uint32_t>(kind);
    if (!layer->Resize(width, height)) {
        // The layer is already in the table, so it has to be taken out again or the failure would
        // leave one without a usable store.
        RemoveEntry(layers.CurrentIndex());
        return false;
    }
    layer->ResizeThumbnail();
    layer->ClearThumbnail();
    // The layer is already in the table with id 0, so the next id is 1, which gives the name its
    // number.
    layer->name = GetEngineText(kTextLayerName) + std::to_wstring(NextLayerId());
    layer->ComputeHistogram();
    SetActiveLayer(layers.CurrentIndex());
    return true;
}

namespace {

// The document made w x h with one layer of the kind, copy(layer) filling
// it. A copy whose store could not make every tile it needed fails the
// document: it would otherwise open with holes where the picture was.
template <class TCopy>
bool NewFrom(CMangaDocument& doc, int w, int h, int kind, TCopy&& copy)
{
    if (!doc.Create(w, h, kind))
        return false;
    CMangaLayer* layer = doc.ActiveLayer();
    bool ok = true;
    if (layer) {
        // The watch must exist before the copy starts in order to see its tiles fail. Whole() is
        // asked after the copy, and the copy's own result alone is not enough.
        const CLayerTileWatch watch(*layer);
        ok = copy(*layer) && watch.Whole();
        // Thumbnail, levels and histogram are derived from the pixels. Create made them for an
        // empty layer, so they are redone after the copy, even one that failed partway.
        layer->ResizeThumbnail();
        layer->RebuildLevels();
        layer->ComputeHistogram();
    }
    doc.SetActiveLayer(doc.ActiveIndex());
    return ok;
}

template <class TSource, class TCopy>
bool NewFrom(CMangaDocument& doc, const TSource& src, int kind, TCopy&& copy)
{
    return NewFrom(doc, src.width, src.height, kind, std::forward<TCopy>(copy));
}

} // namespace

bool CMangaDocument::NewFromTiled32(const TiledImage32& src)
{
    // The kind passed and the store filled must belong together, here and in the variants below:
    // code such as RestoreActiveLayer picks the store by the layer's kind.
    return NewFrom(*this, src, kLayer32bpp, [&src](CMangaLayer& l) { return l.store32.Assign(src); });
}

bool CMangaDocument::NewFromTiled8(const TiledImage8& src)
{
    return NewFrom(*this, src, kLayer8bpp, [&src](CMangaLayer& l) { return l.store8.Assign(src); });
}

bool CMangaDocument::NewFromTiled1(const TiledImage1& src)
{
    return NewFrom(*this, src, kLayer1bpp, [&src](CMangaLayer& l) { return l.store1.Assign(src); });
}

bool CMangaDocument::NewFromTiled32(TiledImage32&& src)
{
    // src is captured by reference so that the caller's own image gives up its tiles. If Create
    // fails the lambda does not run, and src still has them.
    return NewFrom(*this, src, kLayer32bpp, [&src](CMangaLayer& l) { return TakeTiles(l.store32, src); });
}

bool CMangaDocument::NewFromTiled8(TiledImage8&& src)
{
    return NewFrom(*this, src, kLayer8bpp, [&src](CMangaLayer& l) { return TakeTiles(l.store8, src); });
}

bool CMangaDocument::NewFromTiled1(TiledImage1&& src)
{
    return NewFrom(*this, src, kLayer1bpp, [&src](CMangaLayer& l) { return TakeTiles(l.store1, src); });
}

bool CMangaDocument::NewFromImage32(const CImage32& src)
{
    return NewFrom(*this, src, kLayer32bpp, [&src](CMangaLayer& l) { return CopyImageIntoStore(src, l.store32); });
}

bool CMangaDocument::NewFromImage8(const CImage8& src)
{
    return NewFrom(*this, src, kLayer8bpp, [&src](CMangaLayer& l) { return CopyImageIntoStore(src, l.store8); });
}

bool CMangaDocument::NewFromRows32(int w, int h, const TRowSource32& rows)
{
    // The source writes whole rows: a size the document would clamp cannot be taken.
    if (w != ClampSide(w) || h != ClampSide(h))
        return false;
    return NewFrom(*this, w, h, kLayer32bpp, [&](CMangaLayer& l) { return CopyRowsIntoStore(l.store32, w, h, rows); });
}

bool CMangaDocument::NewFromImage1(const CImage1& src)
{
    return NewFrom(*this, src, kLayer1bpp, [&src](CMangaLayer& l) {
        TPaintOp8 copy;
        copy.mode = EPaintMode::kCopy;
        // An image without pixels counts as success and skips the blit; the canvas sides were
        // clamped up to at least 1.
        const bool empty = src.width <= 0 || src.height <= 0;
        return empty || BlitImage1ToTiled1(copy, l.store1, 0, 0, src, 0, 0, src.width, src.height);
    });
}

namespace {

// The base's fields but the size, with its name and guides already copied
// aside (taken by exchange): nothing here can run out of memory.
void TakeBaseFields(CMangaDocumentBase& to, const CMangaDocumentBase& src, std::wstring& name,
                    std::vector<TGuide>& guides) noexcept
{
    to.modified = src.modified;
    // Swapping allocates nothing, which noexcept relies on; the old name ends up in the caller's
    // local and goes with it. The settings pointers, captured keys and preview state are not taken
    // over.
    to.name.swap(name);
    to.comicGuide = src.comicGuide;
    to.guides.swap(guides);
    to.createTime = src.createTime;
    to.revision = src.revision;
    to.dpi = src.dpi;
    to.checkerBG = src.checkerBG;
    to.bgColor = src.bgColor;
}

} // namespace

void CMangaDocument::AssignBase(const CMangaDocumentBase& src)
{
    std::wstring newName = src.name;
    std::vector<TGuide> newGuides = src.guides;
    TakeBaseFields(*this, src, newName, newGuides);
    // These are bare field writes that resize no image. Assign goes through SetSize instead, so
    // that the caches follow.
    width = src.width;
    height = src.height;
}

void CMangaDocument::Assign(const CMangaDocument& src)
{
    // Everything that takes memory is made aside first: running out throws
    // with this document as it was, not with some of its layers gone (an
    // undo that puts a whole document back would otherwise drop them).
    TSelectableList<CMangaLayer> newLayers(layers.list.Capacity());
    for (int i = 0; i < src.LayerCount(); ++i)
        if (CMangaLayer* layer = newLayers.AppendNew())
            layer->document = this;
    TPtrList<CMangaSelection> newMasks(masks.Capacity());
    for (int i = 0; i < src.masks.count && !newMasks.IsFull(); ++i) {
        auto mask = std::make_unique<CMangaSelection>();
        mask->document = this;
        (void)newMasks.Add(mask.release());
    }
    std::wstring newName = src.name;
    std::vector<TGuide> newGuides = src.guides;
    // The last step that may throw. After it come swaps, plain copies and the noexcept SetSize.
    TCanvasBuffers buffers = MakeCanvasBuffers(src.width, src.height);

    TakeBaseFields(*this, src, newName, newGuides);
    (void)SetSize(src.width, src.height, std::move(buffers));
    // The old layers and masks move into the locals and leave with them when the function returns.
    layers.Swap(newLayers);
    masks.Swap(newMasks);
}

bool CMangaDocument::CopyFrom(const CMangaDocument& src)
{
    // Creates one empty layer or mask per source entry, so the loops below can pair them by index.
    // src must be another document, since this step replaces the layers of the one it is called
    // on.
    Assign(src);
    bool ok = true;
    // The copy stands before && ok, so later layers are still copied after one has failed.
    for (int i = 0; i < LayerCount(); ++i)
        ok = layers.Get(i)->Assign(*src.layers.Get(i), this) && ok;
    for (int i = 0; i < masks.count; ++i) {
        ok = masks.Get(i)->Assign(*src.masks.Get(i)) && ok;
        // Set again after Assign, so that the mask names this document and not the source's.
        masks.Get(i)->document = this;
    }
    ok = topImages->AssignFrom(*src.topImages) && ok;
    SetActiveLayer(src.ActiveIndex());
    return ok;
}

int CMangaDocument::SetResolution(int newDpi)
{
    // Zero or a negative value selects 600, and the value in force is returned. Halftone screens
    // are not touched here; UpdateForResolution rebuilds them.
    dpi = newDpi <= 0 ? kDefaultResolution : newDpi;
    return dpi;
}

void CMangaDocument::MarkModified()
{
    // Marks the document and its active layer. An operation that changes other layers has to mark
    // those itself.
    modified = 1;
    if (CMangaLayer* layer = ActiveLayer())
        layer->MarkModified();
}

void CMangaDocument::ClearLayerModifiedFlags()
{
    // The document's own modified flag stays as it is.
    for (int i = 0; i < LayerCount(); ++i)
        layers.Get(i)->SetModified(false);
}

void CMangaDocument::CaptureModifierKeys()
{
    // The keys are sampled here, so IsShiftDown and IsCtrlDown answer for the moment of capture,
    // not for the present.
    shiftDown = IsKeyHeld(kVkShift) ? 1 : 0;
    ctrlDown = IsKeyHeld(kVkControl) ? 1 : 0;
}

void CMangaDocument::SaveVectorPreview(CImage32* scratch, CImage32* image, double* scale)
{
    // Copies could fail, and a failed one would put back a 1 x 1 picture.
    scratch->SwapPixels(*previewScratch);
    image->SwapPixels(*previewImage);
    *scale = previewScale;
}

void CMangaDocument::RestoreVectorPreview(CImage32* scratch, CImage32* image, const double* scale)
{
    // Must get the same two images that SaveVectorPreview filled. What the render left in the
    // document goes out into them in exchange.
    previewScratch->SwapPixels(*scratch);
    previewImage->SwapPixels(*image);
    previewScale = *scale;
}

CMangaSelection* CMangaDocument::AddSelectionMask(int* index)
{
    // Tested before anything is created, so a full list leaves nothing to free and *index
    // unwritten.
    if (masks.IsFull())
        return nullptr;
    *index = masks.count;
    CMangaSelection* mask = new CMangaSelection();
    masks.Add(mask);
    mask->document = this;
    return mask;
}

void CMangaDocument::SaveSelectionCopyAll()
{
    // Clearing first means that without a current mask the copy ends up empty and counts as up to
    // date.
    savedSelection.Clear();
    savedSelectionStale = false;
    if (const CMangaSelection* mask = CurrentSelectionMask())
        savedSelectionStale = !savedSelection.Assign(mask->mask);
}

bool CMangaDocument::SavedSelectionUpToDate()
{
    // Tries the copy once more per call; if memory is still short the flag stays set and the next
    // call tries again.
    if (savedSelectionStale)
        SaveSelectionCopyAll();
    return !savedSelectionStale;
}

void CMangaDocument::ClearWorkBuffer()
{
    workBuffer.ClearScratchPlanes();
    workBuffer.ClearColorPlanes();
}

void CMangaDocument::ResizeWorkBuffer()
{
    (void)workBuffer.Resize(width, height);
}

void CMangaDocument::ResetLayerLevels(CMangaLayer* layer)
{
    // The work buffer follows the canvas even when no layer is given.
    ResizeWorkBuffer();
    if (!layer)
        return;
    switch (layer->kind) {
    case kLayer32bpp:
        (void)ResizeLevels32(layer->levels32);
        break;
    case kLayer8bpp:
        (void)ResizeLevels8(layer->levels8);
        break;
    case kLayer1bpp:
        (void)ResizeLevels1(layer->levels1);
        break;
    default:
        break;
    }
}

bool CMangaDocument::RestoreActiveLayer()
{
    CMangaLayer* layer = ActiveLayer();
    // With nothing to restore the answer is true, so callers can read false as a real failure.
    if (!layer || !layer->IsRaster())
        return true;
    // A backup with holes, or a copy of it that found no memory, would
    // leave the layer part restored: the copy is made aside first.
    if (!BackupUpToDate())
        return false;
    const auto restore = [](auto& store, const auto& backup) {
        // decltype of a reference parameter is itself a reference, which would bind to the live
        // store; stripping it gives a separate store.
        std::remove_reference_t<decltype(store)> copy;
        copy.defaultFill = store.defaultFill;
        if (!copy.Assign(backup))
            return false;
        store.SwapContent(copy);
        return true;
    };
    bool restored = false;
    if (layer->kind == kLayer32bpp)
        restored = restore(layer->store32, backup32);
    else if (layer->kind == kLayer8bpp)
        restored = restore(layer->store8, backup8);
    else
        restored = restore(layer->store1, backup1);
    // The levels are derived from the pixels, so they are rebuilt when those were replaced and
    // left alone when the layer is unchanged.
    if (restored)
        layer->RebuildLevels();
    return restored;
}

std::int64_t CMangaDocument::MemoryUse() const
{
    const auto imageBytes = [](const CImage32& image) {
        // Goes through double because int would overflow: 32760 x 32760 x 4 is 4,292,870,400
        // bytes.
        return static_cast<std::int64_t>(static_cast<double>(image.width) * image.height * 4.0);
    };
    std::int64_t bytes = imageBytes(*previewImage) + imageBytes(*previewScratch);
    // Tiled images are charged per allocated tile, not by canvas size. The factors stand as 32 : 8
    // : 1, like the bits per pixel of the three depths.
    bytes += AllocatedTiles(backup32) * 65536 + AllocatedTiles(backup8) * 16384 + AllocatedTiles(backup1) * 2048;
    bytes += (AllocatedTiles(compositeTiles) + AllocatedTiles(compositeCache)) * 65536;
    bytes += workBuffer.MemoryUse();
    bytes += LevelsMemory32(compositeCacheLevels);
    for (int i = 0; i < LayerCount(); ++i)
        bytes += layers.Get(i)->MemoryUse();
    for (int i = 0; i < masks.count; ++i)
        bytes += masks.Get(i)->MemoryUse();
    return bytes;
}

void CMangaDocument::CanvasAnchorOffset(int w, int h, int anchor, int* x, int* y) const
{
    // Leaves *x and *y unwritten for an unknown anchor, so callers should set them beforehand.
    if (anchor < 0 || anchor > 8)
        return;
    // Cells run row by row from the top left, so 5 is the middle of the right column. With width
    // 1000 and w 600 it gives x = 400; with w 1200 it gives -200, as the offset may be negative.
    // For the centre each half is rounded down separately: width 4 and w 3 give 2 - 1 = 1.
    const int column = anchor % 3;
    const int row = anchor / 3;
    *x = column == 0 ? 0 : column == 1 ? width / 2 - w / 2 : width - w;
    *y = row == 0 ? 0 : row == 1 ? height / 2 - h / 2 : height - h;
}

bool CMangaDocument::ComicGuideMatchesSize() const
{
    if (!comicGuide.visible)
        return false;
    // The nuritashi margin counts once per outer edge. With an outer width of 20, a margin of 0.5
    // and a spine of 1, a single page is 21 cm wide and a spread 42, since the inner edges get no
    // margin.
    double cmW = 2.0 * comicGuide.nuritashi + comicGuide.outerWidth;
    if (comicGuide.spread)
        cmW += comicGuide.outerWidth + comicGuide.spineWidth;
    const double cmH = comicGuide.outerHeight + 2.0 * comicGuide.nuritashi;
    // Converting centimetres rarely gives whole pixels, so a side may differ by up to one pixel
    // and still match.
    return std::fabs(CmToPixelF(cmW, dpi) - width) <= 1.0 && std::fabs(CmToPixelF(cmH, dpi) - height) <= 1.0;
}

void CMangaDocument::RemoveEntry(int i)
{
    // The multi-selection is kept apart from the table, so it is synchronised after each removal.
    layers.RemoveAt(i);
    layers.SyncSelection();
}

} // namespace vorn
