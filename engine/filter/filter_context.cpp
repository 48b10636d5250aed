/*
 * Works out which pixels of a target a filter has to touch and how strongly the selection covers
 * each one. Setup stores the selection, its offset and a work rectangle in target coordinates;
 * GetFilterTileRect later narrows that to a pixel rectangle, and filters then ask MaskValueAt
 * pixel by pixel. Selection coordinates are target coordinates plus the offset, so rectangles
 * taken from the mask have the offset subtracted and lookups add it.
 */
#include "engine/filter/filter_context.h"

#include "engine/support/parallel.h"

namespace vorn {

namespace {

// Starts from the whole target or just its content, then cuts by the work rectangle and the
// selection's content. An empty result at any step returns a null rectangle, which callers can
// take as nothing to do. A null work rectangle means no limit.
template <class TStore>
TRect FilterTileRect(const TFilterContext& context, const TStore& target, bool whole)
{
    TRect area = whole ? TRect(0, 0, target.width, target.height) : target.ContentBounds();
    if (area.IsNull())
        return {};
    if (!context.work.IsNull()) {
        area.SetIntersection(area, context.work);
        if (area.IsNull())
            return {};
    }
    if (context.mask) {
        TRect selected = context.mask->ContentBounds();
        if (selected.IsNull())
            return {};
        selected.x -= context.offsetX;
        selected.y -= context.offsetY;
        area.SetIntersection(area, selected);
        if (area.IsNull())
            return {};
    }
    area.ClipToSize(target.width, target.height);
    if (area.width <= 0 || area.height <= 0)
        return {};
    return area;
}

} // namespace

void TFilterContext::SetupSize(int width, int height, int ofsX, int ofsY, TiledImage8* selectionMask,
                               TProgressCallback callback)
{
    progress = callback;
    offsetX = ofsX;
    offsetY = ofsY;
    // A selection without content is not taken as a mask, so it does not limit the filter to
    // nothing.
    if (selectionMask && selectionMask->HasContent())
        mask = selectionMask;
    work.Set(0, 0, width, height);
    if (mask) {
        work = mask->TileBounds();
        work.x -= offsetX;
        work.y -= offsetY;
    }
}

void TFilterContext::Setup32(const TiledImage32& target, int ofsX, int ofsY, TiledImage8* selectionMask,
                             TProgressCallback callback)
{
    SetupSize(target.width, target.height, ofsX, ofsY, selectionMask, callback);
}

void TFilterContext::Setup8(const TiledImage8& target, int ofsX, int ofsY, TiledImage8* selectionMask,
                            TProgressCallback callback)
{
    SetupSize(target.width, target.height, ofsX, ofsY, selectionMask, callback);
}

void GetTileRectWithMargin(const TRect& rect, int& firstColumn, int& firstRow, int& columns, int& rows)
{
    firstColumn = rect.x / kTileSize;
    firstRow = rect.y / kTileSize;
    // Rounded up plus two spare tiles, since an unaligned rectangle can straddle one more: x =
    // 100, width = 256 touches columns 0 to 2, and 2 + 2 = 4 are given.
    columns = static_cast<int>((std::int64_t{rect.width} + kTileSize - 1) / kTileSize + 2);
    rows = static_cast<int>((std::int64_t{rect.height} + kTileSize - 1) / kTileSize + 2);
}

TRect PixelRectToTileRect(const TRect& r)
{
    const int first = r.x / kTileSize;
    const int top = r.y / kTileSize;
    const std::int64_t right = std::int64_t{r.x} + r.width;
    const std::int64_t bottom = std::int64_t{r.y} + r.height;
    // Ceiling of the far edge, toward zero for the near one.
    auto ceilDiv = [](std::int64_t v) {
        // Division truncates toward zero, already the ceiling for negatives: with 128-pixel tiles,
        // 130 gives 2 and -130 gives -1.
        return v >= 0 ? (v + kTileSize - 1) / kTileSize : -((-v) / kTileSize);
    };
    return TRect(first, top, static_cast<int>(ceilDiv(right) - first), static_cast<int>(ceilDiv(bottom) - top));
}

TRect GetFilterTileRect(const TFilterContext& context, const TiledImage32& target, bool whole)
{
    return FilterTileRect(context, target, whole);
}

TRect GetFilterTileRect(const TFilterContext& context, const TiledImage8& target, bool whole)
{
    return FilterTileRect(context, target, whole);
}

std::uint8_t MaskByteAt(const TiledImage8& mask, int mx, int my)
{
    // As unsigned, a negative coordinate becomes huge, so one comparison rejects both sides.
    if (static_cast<unsigned>(mx) >= static_cast<unsigned>(mask.width)
        || static_cast<unsigned>(my) >= static_cast<unsigned>(mask.height))
        return 0;
    const int column = mx >> 7;
    const int row = my >> 7;
    if (const CImage8* tile = mask.FindTile(column, row))
        return tile->Data()[(my & (kTileSize - 1)) * kTileSize + (mx & (kTileSize - 1))];
    // A tile with no pixels of its own has one fill value throughout.
    return mask.TileFill(column, row);
}

std::uint8_t MaskValueAt(const TFilterContext& context, int x, int y)
{
    if (!context.mask)
        return 255;
    return MaskByteAt(*context.mask, x + context.offsetX, y + context.offsetY);
}

int FilterThreadCount()
{
    return IsMultithreadingEnabled() ? ParallelThreadCount() : 1;
}

int ReportTileWalkProgress(const TFilterContext& context, int visited, int total)
{
    // Nonzero means carry on, so an empty walk does not read as cancelled.
    if (total <= 0)
        return 1;
    return ReportProgressPercent(context.progress, 100.0 * visited / total);
}

} // namespace vorn
