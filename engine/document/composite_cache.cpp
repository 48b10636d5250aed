// The document's stores of composite pixels: the per-tile cache (switched
// off, kept sized with the canvas), the composite tiles and the composite
// rows that flood fills and automatic selection read pixel by pixel. Tiles
// and rows are composited once and kept until released: no edit refreshes
// them, so their readers release them when done.
#include "engine/document/compose_buffer.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/image/line_draw.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image_traits.h"

#include <algorithm>
#include <new>
#include <optional>

namespace vorn {
namespace {

constexpr int kRowBand = 64;
constexpr int kLevels = 7;

} // namespace

bool CMangaDocument::IsCompositeComplete() const
{
    if (!compositeCacheEnabled)
        return false;
    return std::all_of(compositeValid.begin(), compositeValid.end(), [](bool b) { return b; });
}

void CMangaDocument::InvalidateCompositeTiles(int x, int y, int w, int h)
{
    if (!compositeCacheEnabled)
        return;
    TRect r(x, y, w, h);
    r.AlignToGridSquare(kTileSize);
    // Walk only the grid's own tiles: a caller may pass a rectangle far
    // larger than the canvas.
    const int row0 = std::max(0, r.y / kTileSize);
    const int row1 = std::min(compositeCache.tilesDown, (r.y + r.height) / kTileSize);
    const int col0 = std::max(0, r.x / kTileSize);
    const int col1 = std::min(compositeCache.tilesAcross, (r.x + r.width) / kTileSize);
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
            compositeValid[static_cast<std::size_t>(row) * compositeCache.tilesAcross + col] = false;
}

void CMangaDocument::InvalidateAllCompositeTiles()
{
    std::fill(compositeValid.begin(), compositeValid.end(), false);
}

void CMangaDocument::RefreshCompositeCacheTile(int col, int row)
{
    const std::size_t bit = static_cast<std::size_t>(row) * compositeCache.tilesAcross + col;
    if (col < 0 || row < 0 || bit >= compositeValid.size())
        return;
    // A tile or level tile that cannot be made leaves the bit clear, so the
    // tile is composited again rather than shown with a hole.
    const std::uint64_t missed = compositeCache.MissedTiles() + MissedLevelTiles(compositeCacheLevels);
    CImage32 scratch(kTileSize, kTileSize);
    if (scratch.width != kTileSize || scratch.height != kTileSize)
        return;
    TCompositeOptions options;
    options.background = 0;
    options.includeDrafts = true;
    options.screenVectors = true;
    compositor->CompositeTile(scratch, options, col, row);
    compositeCache.ClearTile(col, row);
    if (!scratch.IsUniform(0)) {
        if (CImage32* tile = compositeCache.GetTile(col, row)) {
            (void)tile->Copy(0, 0, scratch);
            // The frame shows which tiles came from the cache.
            (void)DrawLine32(*tile, 0, 0, 127, 0, 0xffff0000u, 32);
            (void)DrawLine32(*tile, 0, 127, 127, 127, 0xffff0000u, 32);
            (void)DrawLine32(*tile, 0, 1, 0, 126, 0xffff0000u, 32);
            (void)DrawLine32(*tile, 127, 1, 127, 126, 0xffff0000u, 32);
        }
    }
    const TRect tileRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize);
    if (tileRect.IntersectsArea(compositeCache.width, compositeCache.height)) {
        for (int i = 0; i < kLevels; ++i) {
            TRect r = tileRect;
            r.AlignToGridSquare(2 << i);
            r.Divide(1 << i);
            TiledImage32* src = i == 0 ? &compositeCache : compositeCacheLevels.levels[i - 1];
            HalveTiled32Rect(compositeCacheLevels.levels[i], src, r.x, r.y, r.width, r.height);
        }
    }
    compositeValid[bit] = compositeCache.MissedTiles() + MissedLevelTiles(compositeCacheLevels) == missed;
}

bool CMangaDocument::RefreshNextCompositeCacheTile(int* percent)
{
    *percent = 100;
    if (!compositeCacheEnabled)
        return true;
    const auto stale = std::find(compositeValid.begin(), compositeValid.end(), false);
    if (stale == compositeValid.end())
        return true;
    const auto i = static_cast<int>(stale - compositeValid.begin());
    RefreshCompositeCacheTile(i % compositeCache.tilesAcross, i / compositeCache.tilesAcross);
    *percent = static_cast<int>(static_cast<double>(i) / static_cast<double>(compositeValid.size()) * 100.0);
    return false;
}

CImage32* CMangaDocument::GetCompositeTile(int col, int row)
{
    if (!compositeTiles.IsInGrid(col, row))
        return nullptr;
    const bool present = compositeTiles.FindTile(col, row) != nullptr;
    CImage32* tile = compositeTiles.GetTile(col, row);
    if (present || !tile)
        return tile;
    const std::uint32_t shortBefore = compositor->ShortComposites();
    compositor->CompositeBand(*tile, QueryCompositeOptions(), row, -kTileSize * col);
    // A tile composited without a buffer it needed is not kept: it would be
    // handed out as whole from then on.
    if (compositor->ShortComposites() != shortBefore) {
        compositeTiles.ClearTile(col, row);
        return nullptr;
    }
    return tile;
}

std::optional<TBpp32> CMangaDocument::GetCompositePixel(int x, int y)
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return 0;
    if (const CImage32* tile = GetCompositeTile(x / kTileSize, y / kTileSize))
        return tile->GetPixel(x % kTileSize, y % kTileSize);
    return std::nullopt;
}

const TBpp32* CMangaDocument::GetCompositeRow(int y, bool withSelection)
{
    if (y < 0 || y >= height || static_cast<std::size_t>(y) >= compositeRows.size())
        return nullptr;
    if (compositeRows[static_cast<std::size_t>(y)])
        return compositeRows[static_cast<std::size_t>(y)];
    const CMangaSelection* selection = CurrentSelectionMask();
    if (withSelection && !selection)
        return nullptr;
    CComposeBuffer band;
    if (!band.Resize(width, kRowBand))
        return nullptr;
    const int b = y / kRowBand;
    const std::uint32_t shortBefore = compositor->ShortComposites();
    compositor->CompositeBand(band, QueryCompositeOptions(), b, 0);
    if (compositor->ShortComposites() != shortBefore)
        return nullptr;
    if (withSelection) {
        TPaintOp32 op;
        op.mode = EPaintMode::kPushFromMiddle;
        (void)BlitTiled8ToImage32(op, band, 0, 0, selection->mask, 0, kRowBand * b, width, kRowBand);
    }
    for (int r = 0; r < kRowBand; ++r) {
        const int docRow = kRowBand * b + r;
        if (docRow >= height)
            break;
        TBpp32*& entry = compositeRows[static_cast<std::size_t>(docRow)];
        if (entry)
            continue;
        entry = new (std::nothrow) TBpp32[static_cast<std::size_t>(width)];
        if (entry)
            std::copy(band.PixelPtrFast(0, r), band.PixelPtrFast(0, r) + width, entry);
    }
    return compositeRows[static_cast<std::size_t>(y)];
}

void CMangaDocument::ReleaseCompositeTiles()
{
    for (TBpp32*& row : compositeRows) {
        delete[] row;
        row = nullptr;
    }
    compositeTiles.Clear();
}

} // namespace vorn
