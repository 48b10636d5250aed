// Sizing of a layer's stores, their reduced levels, measuring, histograms
// and thumbnail sizes.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_layer.h"
#include "engine/image/tile_memory.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/image/tiled_scale.h"

#include <algorithm>

namespace vorn {

namespace {

// Side of the thumbnail box when the layer has no document or the document has no settings.
constexpr int kDefaultThumbnailSize = 36;
// Compared with half the side of the level to be read, so a chosen level can measure up to 1536
// pixels a side.
constexpr int kHistogramLevelSide = 768;

template <class TBase, class TLevel>
std::int64_t AllocatedLevelTiles(const TTilePyramid<TBase, TLevel>& pyramid)
{
    std::int64_t n = 0;
    // A pyramid may have null entries for levels; they count as no tiles.
    for (const TiledImage<TLevel>* level : pyramid.levels)
        n += level ? AllocatedTiles(*level) : 0;
    return n;
}

std::int64_t ImageBytes(const CImageBase& image)
{
    // The width is widened first so the product is formed in 64 bits: 40000 x 40000 x 4 is
    // 6400000000, too large for 32.
    return std::int64_t{image.width} * image.height * 4;
}

// Calls visit(pixels, count) for every run of pixels of the store, tile row
// by tile row; an absent tile gives its fill value once with its pixel
// count (pixels null, fill passed).
template <class T, class TVisit, class TVisitFill>
void VisitPixels(const TiledImage<T>& store, TVisit&& visit, TVisitFill&& visitFill)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        const int y0 = row * kTileSize;
        const int h = std::min(kTileSize, store.height - y0);
        for (int col = 0; col < store.tilesAcross; ++col) {
            const int x0 = col * kTileSize;
            const int w = std::min(kTileSize, store.width - x0);
            if (w <= 0 || h <= 0)
                continue;
            const T* tile = store.FindTile(col, row);
            if (!tile) {
                // The pixel count is that of the clipped tile, so a fill at the right or bottom
                // edge does not count pixels beyond the store.
                visitFill(store.TileFill(col, row), std::int64_t{w} * h);
                continue;
            }
            for (int y = 0; y < h; ++y)
                visit(tile->Data() + static_cast<std::ptrdiff_t>(y) * tile->width, w);
        }
    }
}

// The first level n in 0..6 whose sides at 0.5^(n+1) are both at most 768.
int HistogramLevel(int w, int h)
{
    // Level n is 2^n times smaller than the store, while the test uses one halving more. For 3000
    // x 2000, n = 0 gives 1500 and fails, n = 1 gives 750 x 500 and passes, so the level of 1500 x
    // 1000 is read.
    for (int n = 0; n < kReducedLevelCount; ++n) {
        const double f = 1.0 / static_cast<double>(2 << n);
        if (w * f <= kHistogramLevelSide && h * f <= kHistogramLevelSide)
            return n;
    }
    // When even the last test fails, the full-size store is chosen.
    return 0;
}

template <class TBase, class TLevel>
const TiledImage<TLevel>* LevelOf(const TTilePyramid<TBase, TLevel>& pyramid, int n)
{
    // Level 0 is the layer's own store; the array starts at level 1, hence n - 1. The result can
    // be null for a level that does not exist.
    return n == 0 ? pyramid.base : pyramid.levels[n - 1];
}

// Compacts level n (1..7) over r, a rectangle of level 0, carried to the
// level by aligning to 2^n and dividing by 2^n.
template <class TBase>
void CompactLevelsInRect(TTilePyramid<TBase, CImage8>& pyramid, const TRect& r)
{
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        TiledImage8* level = pyramid.levels[n - 1];
        if (!level)
            continue;
        // Each level starts again from r, not from the previous level's cells, so rounding does
        // not add up. Aligning before dividing makes the edges multiples of 2^n, so the division
        // leaves no remainder.
        TRect cells = r;
        cells.AlignToGridSquare(1 << n);
        cells.Divide(1 << n);
        level->Compact(cells);
    }
}

TRect TileAligned(int x, int y, int w, int h)
{
    TRect r(x, y, w, h);
    r.AlignToGridSquare(kTileSize);
    return r;
}

} // namespace

// Sizes the 1, 8 and 32-bit stores with their levels whatever the kind is. Each level call follows
// its store's Resize, because the levels take their size from the base.
bool CMangaLayer::SetSize(int w, int h)
{
    width = w;
    height = h;
    bool ok = store32.Resize(w, h);
    // The call stands left of && so that it runs even after an earlier failure; the other order
    // would skip the remaining stores and leave them at the old size.
    ok = ResizeLevels32(levels32) && ok;
    ok = store8.Resize(w, h) && ok;
    ok = ResizeLevels8(levels8) && ok;
    ok = store1.Resize(w, h) && ok;
    ok = ResizeLevels1(levels1) && ok;
    return ok;
}

bool CMangaLayer::Resize(int w, int h)
{
    // A failure here does not stop the overlay from being resized and drawn; it is only reported
    // in the result.
    const bool ok = SetSize(w, h);
    materials.ResizeOverlay(w, h);
    // Items keep their places; their overlay is drawn again at the new size.
    if (materials.HasItems())
        materials.Render();
    return ok;
}

// Sizes just the pyramid that belongs to the current kind. Kinds without one of these three
// pyramids count as success.
bool CMangaLayer::SizeLevelsOfKind()
{
    switch (kind) {
    case kLayer32bpp:
        return ResizeLevels32(levels32);
    case kLayer8bpp:
        return ResizeLevels8(levels8);
    case kLayer1bpp:
        return ResizeLevels1(levels1);
    default:
        return true;
    }
}

// Records the size and remakes what depends on it, but does not resize the pixel stores; SetSize
// does that.
void CMangaLayer::SetCanvasSize(int w, int h)
{
    width = w;
    height = h;
    // A folder with a document takes the document's size, and the arguments are ignored.
    if (kind == kLayerFolder && document) {
        width = document->width;
        height = document->height;
    }
    (void)SizeLevelsOfKind();
    // The screen and the thumbnail size must be ready before RebuildLevels, which draws the
    // thumbnail and, for an 8-bit layer, the halftone.
    BuildHalftoneScreen(true);
    ResizeThumbnail();
    RebuildLevels();
}

TRect CMangaLayer::GetContentBounds() const
{
    switch (kind) {
    case kLayer1bpp:
        return store1.ContentBounds();
    case kLayer8bpp:
        return store8.ContentBounds();
    case kLayer32bpp:
        return store32.ContentBounds();
    case kLayer64bpp:
        return store64.ContentBounds();
    case kLayerText:
        // Text is not measured: the whole store counts, placed at the layer's text offset. The
        // kinds above give bounds measured within their store.
        return TRect(tofsx, tofsy, store32.width, store32.height);
    default:
        return TRect();
    }
}

std::int64_t CMangaLayer::MemoryUse() const
{
    // Bytes per tile for 16384 pixels at 1, 8 and 32 bits. Allocated tiles are counted, so areas
    // held as a fill value add nothing here.
    std::int64_t bytes = AllocatedTiles(store1) * 2048 + AllocatedTiles(store8) * 16384
        + AllocatedTiles(store32) * 65536;
    // Levels of a 1-bit store hold 8-bit coverage, so their tiles cost as much as those of an
    // 8-bit store.
    bytes += (AllocatedLevelTiles(levels1) + AllocatedLevelTiles(levels8)) * 16384;
    bytes += AllocatedLevelTiles(levels32) * 65536;
    bytes += ImageBytes(vectorViewImage);
    for (int slot = 0; slot < kSlotCount; ++slot)
        bytes += ImageBytes(folderBuffers[slot]) + ImageBytes(clipBuffers[slot]);
    bytes += (AllocatedTiles(edgeMask) + AllocatedTiles(edgeScratch)) * 16384;
    bytes += (AllocatedTiles(edgeResult) + AllocatedLevelTiles(edgeLevels)) * 65536;
    // Each vector object carries its own stores and pyramids, counted at the same tile sizes as
    // the layer's.
    if (kind == kLayerVector) {
        for (int i = 0; i < objects.Count(); ++i) {
            const CMangaVectorObject& o = *objects.Get(i);
            bytes += AllocatedTiles(o.image1) * 2048 + AllocatedTiles(o.image8) * 16384
                + AllocatedTiles(o.image32) * 65536;
            bytes += (AllocatedLevelTiles(o.levels1) + AllocatedLevelTiles(o.levels8)) * 16384
                + AllocatedLevelTiles(o.levels32) * 65536;
        }
    }
    if (materials.HasItems())
        bytes += materials.MemoryUse();
    return bytes;
}

// Counts the store and levels of the current kind plus the material items, so it can be far below
// MemoryUse, which also adds buffers, edge images and vector objects. A 1-bit layer with 3 store
// tiles and 1 level tile gives 6 + 16 = 22.
std::int64_t CMangaLayer::MemoryUseKiB() const
{
    const std::int64_t items = materials.HasItems() ? materials.MemoryUse() / 1024 : 0;
    switch (kind) {
    case kLayer32bpp:
        return items + AllocatedTiles(store32) * 65536 / 1024 + AllocatedLevelTiles(levels32) * 65536 / 1024;
    case kLayer8bpp:
        return items + AllocatedTiles(store8) * 16384 / 1024 + AllocatedLevelTiles(levels8) * 16384 / 1024;
    case kLayer1bpp:
        return items + AllocatedTiles(store1) * 2048 / 1024 + AllocatedLevelTiles(levels1) * 16384 / 1024;
    default:
        return items;
    }
}

void CMangaLayer::ComputeHistogram()
{
    // A level that memory left incomplete counts the pixels from before a
    // change, or the fill where a tile is missing: it is made again through
    // the layer's own rebuild, as the canvas mends it, which also draws the
    // thumbnail again.
    const bool fromLevel32 = kind == kLayer32bpp && HistogramLevel(store32.width, store32.height) > 0;
    // A result of 0 means the store itself is counted, and then incomplete levels do not matter.
    const bool fromLevel8 = kind == kLayer8bpp && HistogramLevel(store8.width, store8.height) > 0;
    if ((fromLevel32 && levels32.incomplete) || (fromLevel8 && levels8.incomplete))
        RebuildLevels();
    for (std::vector<std::int32_t>& h : histograms)
        std::fill(h.begin(), h.end(), 0);
    // The counts and the flag are reset before the kind is looked at, so kinds other than 32 and 8
    // bits end with empty histograms that are marked up to date.
    histogramDirty = 0;
    if (kind == kLayer32bpp) {
        const TiledImage32* level = LevelOf(levels32, HistogramLevel(store32.width, store32.height));
        if (!level)
            return;
        // Transparent pixels are left out. Histogram 0 takes the three channels together and 1 to
        // 3 take red, green and blue: 0xff102030 adds one to bins 16, 32 and 48 of histogram 0,
        // and one to a single bin in each of the others.
        const auto count = [this](TBpp32 p, std::int32_t n) {
            if ((p >> 24) == 0)
                return;
            const int r = (p >> 16) & 0xff;
            const int g = (p >> 8) & 0xff;
            const int b = p & 0xff;
            histograms[0][r] += n;
            histograms[0][g] += n;
            histograms[0][b] += n;
            histograms[1][r] += n;
            histograms[2][g] += n;
            histograms[3][b] += n;
        };
        VisitPixels(
            *level,
            [&count](const TBpp32* row, int w) {
                for (int x = 0; x < w; ++x)
                    count(row[x], 1);
            },
            [&count](TBpp32 fill, std::int64_t n) { count(fill, static_cast<std::int32_t>(n)); });
    } else if (kind == kLayer8bpp) {
        const TiledImage8* level = LevelOf(levels8, HistogramLevel(store8.width, store8.height));
        if (!level)
            return;
        // An 8-bit layer fills histogram 0 alone, and value 0 is counted too, unlike the
        // transparent pixels of a 32-bit layer.
        std::vector<std::int32_t>& h = histograms[0];
        VisitPixels(
            *level,
            [&h](const TBpp8* row, int w) {
                for (int x = 0; x < w; ++x)
                    ++h[row[x]];
            },
            [&h](TBpp8 fill, std::int64_t n) { h[fill] += static_cast<std::int32_t>(n); });
    }
}

TiledImage32* CMangaLayer::GetLevel32(unsigned n)
{
    // The parameter is unsigned, so a negative int passed in becomes a huge value and is refused
    // by this one test.
    if (n > static_cast<unsigned>(kReducedLevelCount))
        return nullptr;
    // With an effect set, callers get the pyramid of the effect's result instead of the plain
    // pixels, at level 0 as well.
    TTilePyramid32& pyramid = effect != 0 ? edgeLevels : levels32;
    return n == 0 ? pyramid.base : pyramid.levels[n - 1];
}

// The order matters: levels are made first, the edge effect follows, and the thumbnail comes after
// them because it may be scaled from a level. The histogram is not touched, which lets
// ComputeHistogram call this without recursion.
void CMangaLayer::RebuildLevels(bool firstLevelMade)
{
    if (kind == kLayerVector)
        RenderVectorThumbnail(vectorPreview);
    switch (kind) {
    case kLayer32bpp:
    case kLayerText:
        // The caller has already filled level 1, so just the smaller ones are derived from it. The
        // flag has no effect on 8-bit and 1-bit layers.
        if (firstLevelMade)
            RecomputeLevels32Below(levels32, 1);
        else
            (void)RebuildLevels32(levels32);
        CompactLevels32InRect(levels32, 0, 0, store32.width, store32.height);
        break;
    case kLayer8bpp:
        // Compacting waits for a successful rebuild, so levels that could not be fully made are
        // left alone.
        if (RebuildLevels8(levels8))
            CompactLevelsInRect(levels8, TRect(0, 0, store8.width, store8.height));
        break;
    case kLayer1bpp:
        if (RebuildLevels1(levels1))
            CompactLevelsInRect(levels1, TRect(0, 0, store1.width, store1.height));
        break;
    default:
        break;
    }
    RenderEdgeEffect(nullptr);
    DrawThumbnail(thumbnail, thumbnailCoverage);
    if (kind == kLayer8bpp)
        RenderHalftoneAll();
}

// The partial form of RebuildLevels, for a change inside one rectangle of the store. Levels, edge
// effect, thumbnail and halftone are refreshed in that order.
void CMangaLayer::UpdateLevelsInRect(int x, int y, int w, int h)
{
    if (kind == kLayerVector)
        RenderVectorThumbnail(vectorPreview);
    // The rectangle grows to whole tiles, and the same r is then used by every step below so that
    // they agree on the area.
    const TRect r = TileAligned(x, y, w, h);
    switch (kind) {
    case kLayer32bpp:
        UpdateLevelsInRect32(levels32, r.x, r.y, r.width, r.height);
        CompactLevels32InRect(levels32, r.x, r.y, r.width, r.height);
        break;
    case kLayer8bpp:
        UpdateLevelsInRect8(levels8, r.x, r.y, r.width, r.height);
        CompactLevelsInRect(levels8, r);
        break;
    case kLayer1bpp:
        UpdateLevelsInRect1(levels1, r.x, r.y, r.width, r.height);
        CompactLevelsInRect(levels1, r);
        break;
    default:
        break;
    }
    RenderEdgeEffect(&r);
    DrawThumbnailRect(thumbnail, thumbnailCoverage, r.x, r.y, r.width, r.height);
    UpdateHalftoneRect(r);
}

// A lighter update than UpdateLevelsInRect: the rectangle is used as given, nothing is compacted,
// and the thumbnail and halftone keep their old content. Callers that need those current must
// refresh them separately.
void CMangaLayer::UpdatePyramidRect(int x, int y, int w, int h)
{
    switch (kind) {
    case kLayer32bpp:
        UpdateLevelsInRect32(levels32, x, y, w, h);
        break;
    case kLayer8bpp:
        UpdateLevelsInRect8(levels8, x, y, w, h);
        break;
    case kLayer1bpp:
        UpdateLevelsInRect1(levels1, x, y, w, h);
        break;
    default:
        break;
    }
    const TRect r(x, y, w, h);
    RenderEdgeEffect(&r);
}

// Blanks the derived images and leaves the layer's own stores untouched, so RebuildLevels can make
// the levels again from them.
void CMangaLayer::ClearLevels()
{
    ClearVectorPreview();
    switch (kind) {
    case kLayer32bpp:
        ClearLevels32(levels32);
        break;
    case kLayer8bpp:
        ClearLevels8(levels8);
        break;
    case kLayer1bpp:
        ClearLevels1(levels1);
        break;
    default:
        break;
    }
    // The edge images are derived as well; left in place they would still show the old outline,
    // since GetLevel32 reads from them while an effect is set.
    if (effect > 0) {
        edgeMask.Clear();
        edgeScratch.Clear();
        edgeResult.Clear();
        ClearLevels32(edgeLevels);
    }
    ClearThumbnail();
    RenderHalftoneAll();
}

// Fits the layer's proportions into a square box and sizes both thumbnail images alike. It draws
// nothing, so a drawing call has to follow.
void CMangaLayer::ResizeThumbnail()
{
    int box = kDefaultThumbnailSize;
    if (document && document->engineSettings)
        box = document->engineSettings->ThumbnailSize();
    int w = 1;
    int h = 1;
    switch (kind) {
    // This kind keeps the 1 x 1 proportions set above and gets a square thumbnail.
    case kLayer64bpp:
        break;
    // Vector layers and folders are measured by the layer's recorded size rather than through
    // GetWidth and GetHeight.
    case kLayerVector:
    case kLayerFolder:
        w = width;
        h = height;
        break;
    default:
        w = GetWidth();
        h = GetHeight();
        break;
    }
    TRect fitted;
    FitAspect(box, box, w, h, fitted);
    (void)thumbnail.Resize(fitted.width, fitted.height);
    (void)thumbnailCoverage.Resize(fitted.width, fitted.height);
}

// The rectangle is in store pixels. 32-bit and text layers draw into image, 8-bit and 1-bit layers
// into coverage; the other one is left unchanged.
void CMangaLayer::DrawThumbnailRect(CImage32& image, CImage8& coverage, int x, int y, int w, int h) const
{
    // Array index of level 2, a quarter of the store's size, which is why the rectangle is divided
    // by 4 to match it.
    constexpr int kLevel2 = 1;
    TRect quarter(x, y, w, h);
    quarter.Divide(4);
    // A level that memory left incomplete shows the picture from before a
    // change; the store shows it as it is until the levels are mended (this
    // draw cannot mend them).
    switch (kind) {
    case kLayerText:
        (void)ScaleTiled32ToImage32Rect(image, store32, x, y, w, h, kScaleBoxAverage, nullptr);
        break;
    case kLayer32bpp:
        // The quarter level is used when it is wider than the thumbnail, as it has enough detail
        // and far fewer pixels to average. With a 36 pixel thumbnail, a 4000 pixel layer uses its
        // 1000 pixel level, while a 100 pixel layer, whose level has 25, is read from the store.
        if (image.width >= levels32.levels[kLevel2]->width || levels32.incomplete)
            (void)ScaleTiled32ToImage32Rect(image, store32, x, y, w, h, kScaleBoxAverage, nullptr);
        else
            (void)ScaleTiled32ToImage32Rect(image, *levels32.levels[kLevel2], quarter.x, quarter.y, quarter.width,
                                            quarter.height, kScaleBoxAverage, nullptr);
        break;
    case kLayer8bpp:
        if (coverage.width < levels8.levels[kLevel2]->width && !levels8.incomplete)
            (void)ScaleTiled8ToImage8Rect(coverage, *levels8.levels[kLevel2], quarter.x, quarter.y, quarter.width,
                                          quarter.height, kScaleBoxAverage, nullptr);
        else
            (void)ScaleTiled8ToImage8Rect(coverage, store8, x, y, w, h, kScaleBoxAverage, nullptr);
        break;
    case kLayer1bpp:
        if (coverage.width < levels1.levels[kLevel2]->width && !levels1.incomplete) {
            (void)ScaleTiled8ToImage8Rect(coverage, *levels1.levels[kLevel2], quarter.x, quarter.y, quarter.width,
                                          quarter.height, kScaleBoxAverage, nullptr);
        } else if (store1.width > 0 && store1.height > 0) {
            // This call takes its rectangle in thumbnail pixels, while the others take it in
            // source pixels. With a 32 pixel thumbnail of a 1024 pixel store, x = 528 and w = 100
            // give 16.5 and 3.125, so column 16 and width 3 + 1 = 4. The added 1 keeps a small
            // change from shrinking to nothing.
            const double rx = static_cast<double>(coverage.width) / store1.width;
            const double ry = static_cast<double>(coverage.height) / store1.height;
            (void)ScaleTiled1ToImage8(coverage, store1, static_cast<int>(rx * x), static_cast<int>(ry * y),
                                      static_cast<int>(rx * w) + 1, static_cast<int>(ry * h) + 1, kScaleBoxAverage,
                                      nullptr);
        }
        break;
    default:
        break;
    }
}

void CMangaLayer::DrawThumbnail(CImage32& image, CImage8& coverage) const
{
    switch (kind) {
    case kLayer1bpp:
    case kLayer8bpp:
    case kLayer32bpp:
    case kLayerText:
        DrawThumbnailRect(image, coverage, 0, 0, GetWidth(), GetHeight());
        break;
    // A vector layer is scaled from its preview, so the preview must be rendered before this, as
    // RebuildLevels does.
    case kLayerVector:
        (void)ScaleImage32(image, vectorPreview, 0, 0, image.width, image.height, kScaleBoxAverage, nullptr);
        break;
    default:
        break;
    }
}

void CMangaLayer::ClearThumbnail()
{
    thumbnail.Fill(0);
    (void)thumbnailCoverage.Fill(0);
}

void CMangaLayer::ClearVectorPreview()
{
    vectorPreview.Fill(0);
}

// Returns false for kinds without one of the three plain stores and for an empty area, in both
// cases before the caller's image is touched.
bool CMangaLayer::CopyContentToImage(CImage32& image, bool crop) const
{
    TRect r;
    switch (kind) {
    case kLayer1bpp:
        // Cropping takes the measured bounds of the content; without it the full store is copied,
        // blank margins included.
        r = crop ? store1.ContentBounds() : TRect(0, 0, store1.width, store1.height);
        break;
    case kLayer8bpp:
        r = crop ? store8.ContentBounds() : TRect(0, 0, store8.width, store8.height);
        break;
    case kLayer32bpp:
        r = crop ? store32.ContentBounds() : TRect(0, 0, store32.width, store32.height);
        break;
    default:
        return false;
    }
    if (r.width <= 0 || r.height <= 0)
        return false;
    CImage32& out = image;
    if (!out.Resize(r.width, r.height))
        return false;
    out.Fill(0);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    // Coverage from 1-bit and 8-bit stores is painted in opaque black; the layer's own colour is
    // not applied.
    op.coverageColour = 0xff000000u;
    // The negative offset moves the top left corner of r to (0, 0). Content starting at (40, 25)
    // is drawn at (-40, -25), so its first pixel lands in the corner.
    if (kind == kLayer1bpp)
        (void)BlitTiledAll1ToImage32(op, out, -r.x, -r.y, store1);
    else if (kind == kLayer8bpp)
        (void)BlitTiledAll8ToImage32(op, out, -r.x, -r.y, store8);
    else
        (void)BlitTiledAll32ToImage32(op, out, -r.x, -r.y, store32);
    return true;
}

} // namespace vorn
