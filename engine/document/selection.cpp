#include "engine/document/selection.h"

#include "engine/image/tile_memory.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/clip.h"
#include "engine/support/clock.h"

#include <algorithm>

namespace vorn {

namespace {

// (x, y, w, h) widened outward to the 128-pixel tile grid.
TRect AlignToTiles(int x, int y, int w, int h)
{
    TRect r(x, y, w, h);
    r.AlignToGridSquare(128);
    return r;
}

// Runs write(top, rows) over the rows y .. y + h - 1 cut at tile-row
// boundaries, compacting each tile row once written: copying a mask made of
// fills (select all) then never holds more than one tile row of tiles,
// however large the canvas.
template <class TWrite>
void WriteCompactedTileRows(TiledImage8& mask, int x, int y, int w, int h, TWrite&& write)
{
    const int end = y + h;
    for (int top = y; top < end;) {
        const int next = std::min(end, (top / 128 + 1) * 128);
        write(top, next - top);
        mask.Compact(TRect(x, top, w, next - top));
        top = next;
    }
}

} // namespace

CMangaSelection::CMangaSelection()
{
    levels.base = &mask;
    for (TiledImage8*& level : levels.levels)
        level = new TiledImage8;
    // Levels of a 0 x 0 mask are 1 x 1; a level that cannot be sized stays
    // 0 x 0 and is skipped by every level walk.
    if (ResizeLevels8(levels))
        ClearLevels8(levels);
}

CMangaSelection::~CMangaSelection()
{
    DeleteLevels8(levels);
}

void CMangaSelection::Clear()
{
    mask.Clear();
    ClearLevels8(levels);
    outline.edges.clear();
    shape = kSelectionNone;
}

bool SelectionInUse(const CMangaSelection* selection)
{
    return selection && selection->mask.HasContent();
}

bool CMangaSelection::ResizeThumbnail()
{
    const int w = mask.width;
    const int h = mask.height;
    const long double ratio = h != 0 ? static_cast<long double>(w) / h : 1.0L;
    int tw = kThumbnailSide;
    int th = kThumbnailSide;
    if (w < h)
        tw = static_cast<int>(kThumbnailSide * ratio);
    else
        th = static_cast<int>(kThumbnailSide / ratio);
    return thumbnail.Resize(tw > 0 ? tw : 1, th > 0 ? th : 1);
}

void CMangaSelection::ClearThumbnail()
{
    thumbnail.Fill(0);
}

void CMangaSelection::UpdateThumbnail()
{
    UpdateThumbnailRect(0, 0, mask.width, mask.height);
}

void CMangaSelection::UpdateThumbnailRect(int x, int y, int w, int h)
{
    if (mask.width <= 0 || mask.height <= 0 || thumbnail.width <= 0 || thumbnail.height <= 0)
        return;
    // The thumbnail pixels whose samples fall in the rectangle. Mapping the
    // position and the size separately (trunc(fx x), trunc(fx w) + 1) can
    // stop one pixel short and leave it stale, so the end is mapped on its
    // own and one more pixel is refreshed; refreshing extra pixels only
    // samples the mask again.
    const double fx = static_cast<double>(thumbnail.width) / mask.width;
    const double fy = static_cast<double>(thumbnail.height) / mask.height;
    const int x0 = static_cast<int>(fx * x);
    const int y0 = static_cast<int>(fy * y);
    const int x1 = static_cast<int>(fx * (static_cast<double>(x) + w)) + 2;
    const int y1 = static_cast<int>(fy * (static_cast<double>(y) + h)) + 2;
    // Nearest samples never fail for a thumbnail-sized destination.
    (void)ScaleTiled8ToImage8(thumbnail, mask, x0, y0, x1 - x0, y1 - y0, kScaleNearest, nullptr);
}

void CMangaSelection::ClearLevels()
{
    ClearLevels8(levels);
    thumbnail.Fill(0);
}

void CMangaSelection::FillLevels()
{
    for (TiledImage8* level : levels.levels)
        if (level)
            level->Fill(255);
    thumbnail.Fill(255);
}

void CMangaSelection::RebuildLevels()
{
    RecomputeLevels8(levels);
    UpdateThumbnail();
}

void CMangaSelection::UpdateLevelsInRect(int x, int y, int w, int h)
{
    const TRect r = AlignToTiles(x, y, w, h);
    TRect clipped = r;
    if (ClipRectToSize(TSize{mask.width, mask.height}, clipped))
        UpdateLevelsInRect8(levels, clipped.x, clipped.y, clipped.width, clipped.height);
    UpdateThumbnailRect(r.x, r.y, r.width, r.height);
}

void CMangaSelection::ResetLevelsInRect(int x, int y, int w, int h)
{
    ClearLevels8(levels);
    const TRect r = AlignToTiles(x, y, w, h);
    TRect clipped = r;
    if (ClipRectToSize(TSize{mask.width, mask.height}, clipped))
        UpdateLevelsInRect8(levels, clipped.x, clipped.y, clipped.width, clipped.height);
    thumbnail.Fill(0);
    UpdateThumbnailRect(r.x, r.y, r.width, r.height);
}

void CMangaSelection::MarkModified()
{
    modified = true;
    modifiedTimeMs = static_cast<std::int32_t>(ElapsedMs());
}

std::int64_t CMangaSelection::MemoryUse() const
{
    std::int64_t tiles = AllocatedTiles(mask);
    for (const TiledImage8* level : levels.levels)
        tiles += level ? AllocatedTiles(*level) : 0;
    return tiles * kTileBytes;
}

bool CMangaSelection::Assign(const CMangaSelection& other)
{
    if (&other == this)
        return true;
    document = other.document;
    bool complete = mask.Assign(other.mask);
    outline.edges = other.outline.edges;
    outline.width = other.outline.width;
    outline.height = other.outline.height;
    bool levelsWhole = true;
    for (int n = 0; n < kReducedLevelCount; ++n) {
        TiledImage8* level = levels.levels[n];
        const TiledImage8* from = other.levels.levels[n];
        if (level && from)
            levelsWhole = level->Assign(*from) && levelsWhole;
    }
    // Levels that were stale in the source, or could not be copied whole,
    // are stale in the copy too: marked, so that its readers mend them.
    levels.incomplete = other.levels.incomplete || !levelsWhole;
    complete = levelsWhole && complete;
    complete = thumbnail.Assign(other.thumbnail) && complete;
    shape = other.shape;
    return complete;
}

bool CMangaSelection::Resize(int w, int h, TProgressCallback progress)
{
    if (w < 0 || h < 0)
        return false;
    // A mask made only of fill values (select all) is scaled like one with
    // tiles: it is still a selection.
    bool scaled = true;
    if (mask.HasContent()) {
        TiledImage8 old;
        if (!old.Assign(mask) || !mask.Resize(w, h))
            return false;
        // Only the area of the old tiles and non-zero fills is resampled;
        // the rest of the new mask stays 0. Its end is mapped on its own (and
        // one pixel further): mapping position and size separately can stop
        // one pixel short and drop a partly selected column or row.
        const TRect content = old.TileBounds();
        const long double fx = static_cast<long double>(w) / old.width;
        const long double fy = static_cast<long double>(h) / old.height;
        const int x0 = static_cast<int>(fx * content.x);
        const int y0 = static_cast<int>(fy * content.y);
        const int x1 = static_cast<int>(std::min<long double>(fx * (content.x + content.width) + 2, w));
        const int y1 = static_cast<int>(std::min<long double>(fy * (content.y + content.height) + 2, h));
        if (old.HasTiles()) {
            scaled = ScaleTiled8(mask, old, x0, y0, x1 - x0, y1 - y0, kScaleBoxAverage, progress);
        } else {
            WriteCompactedTileRows(mask, x0, y0, x1 - x0, y1 - y0, [&](int top, int rows) {
                scaled = ScaleTiled8(mask, old, x0, top, x1 - x0, rows, kScaleBoxAverage, nullptr) && scaled;
                ReportProgress(progress, top - y0, y1 - y0);
            });
        }
    } else if (!mask.Resize(w, h)) {
        return false;
    }
    return RebuildDerivedState() && scaled;
}

bool CMangaSelection::CropOrExtend(int x, int y, int w, int h)
{
    if (w < 0 || h < 0)
        return false;
    // A mask made only of fill values (select all) is carried over like one
    // with tiles: it is still a selection.
    if (mask.HasContent()) {
        TiledImage8 old;
        if (!old.Assign(mask) || !mask.Resize(w, h))
            return false;
        TBlitRect a;
        a.srcX = x;
        a.srcY = y;
        a.width = w;
        a.height = h;
        const TPaintOp8 copy;
        // Without overlap the new mask stays empty.
        if (ClipBlit(TSize{old.width, old.height}, TSize{w, h}, a)) {
            if (old.HasTiles()) {
                mask.BlitRect(copy, a.dstX, a.dstY, old, a.srcX, a.srcY, a.width, a.height);
            } else {
                WriteCompactedTileRows(mask, a.dstX, a.dstY, a.width, a.height, [&](int top, int rows) {
                    mask.BlitRect(copy, a.dstX, top, old, a.srcX, a.srcY + (top - a.dstY), a.width, rows);
                });
            }
        }
    } else if (!mask.Resize(w, h)) {
        return false;
    }
    return RebuildDerivedState();
}

bool CMangaSelection::RebuildDerivedState()
{
    if (!RebuildLevels8(levels))
        return false;
    UpdateThumbnail();
    outline.Build(mask);
    return true;
}

} // namespace vorn
