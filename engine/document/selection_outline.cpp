#include "engine/document/selection_outline.h"

#include "engine/image/tiled_image_traits.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn {

namespace {

// Scans the mask in the order the edges are listed: tile positions row by
// row, inside each the inner pixels, then the left column, then the top row.
class COutlineScan {
public:
    COutlineScan(const TiledImage8& mask, std::vector<TSelectionEdge>& edges) : mask_(mask), edges_(edges) {}

    void Run(const TRect& bounds)
    {
        const int tx0 = bounds.x / kTileSize;
        const int ty0 = bounds.y / kTileSize;
        const int tx1 = tx0 + bounds.width / kTileSize;
        const int ty1 = ty0 + bounds.height / kTileSize;
        MarkContent();
        for (int ty = ty0; ty <= ty1; ++ty) {
            for (int tx = tx0; tx <= tx1; ++tx) {
                if (!HoldsSelected(tx, ty) && !HoldsSelected(tx - 1, ty) && !HoldsSelected(tx, ty - 1))
                    continue;
                VisitTile(tx, ty);
            }
        }
        BorderPass();
    }

private:
    // Outside the canvas nothing is selected; an absent tile reads as its
    // fill.
    bool Selected(int x, int y) const { return mask_.GetPixel(x, y) != 0; }

    void Compare(int x, int y, bool here, bool left, bool up)
    {
        if (left != here)
            edges_.push_back(TSelectionEdge{x, y, true});
        if (up != here)
            edges_.push_back(TSelectionEdge{x, y, false});
    }

    void CompareWithNeighbours(int x, int y)
    {
        Compare(x, y, Selected(x, y), Selected(x - 1, y), Selected(x, y - 1));
    }

    // Whether each grid position holds a non-zero pixel, worked out once.
    void MarkContent()
    {
        content_.assign(static_cast<std::size_t>(mask_.tileCount), 0);
        for (int row = 0; row < mask_.tilesDown; ++row) {
            for (int col = 0; col < mask_.tilesAcross; ++col) {
                const CImage8* tile = mask_.FindTile(col, row);
                const bool holds = tile ? !tile->IsClear() : mask_.TileFill(col, row) != 0;
                content_[static_cast<std::size_t>(row) * mask_.tilesAcross + col] = holds ? 1 : 0;
            }
        }
    }

    bool HoldsSelected(int col, int row) const
    {
        return mask_.IsInGrid(col, row) && content_[static_cast<std::size_t>(row) * mask_.tilesAcross + col] != 0;
    }

    void VisitTile(int tx, int ty)
    {
        const int x0 = tx * kTileSize;
        const int y0 = ty * kTileSize;
        if (const CImage8* tile = mask_.FindTile(tx, ty))
            InnerPixels(*tile, x0, y0);
        for (int y = y0; y < y0 + kTileSize; ++y)
            CompareWithNeighbours(x0, y);
        for (int x = x0 + 1; x < x0 + kTileSize; ++x)
            CompareWithNeighbours(x, y0);
    }

    // Pixels of one tile away from its left column and top row: both
    // neighbours lie in the same tile, so the tile's bytes are read directly.
    // Pixels of an edge tile beyond the canvas hold stray values and are
    // never compared.
    void InnerPixels(const CImage8& tile, int x0, int y0)
    {
        const int rows = std::min(kTileSize, mask_.height - y0);
        const int cols = std::min(kTileSize, mask_.width - x0);
        const TBpp8* data = tile.Data();
        for (int l = 1; l < rows; ++l) {
            const TBpp8* row = data + static_cast<std::ptrdiff_t>(l) * kTileSize;
            const TBpp8* above = row - kTileSize;
            for (int m = 1; m < cols; ++m)
                Compare(x0 + m, y0 + l, row[m] != 0, row[m - 1] != 0, above[m] != 0);
        }
    }

    // The right and bottom canvas border (and again the left and top one):
    // edges no tile visit reports when the border falls inside a tile.
    void BorderPass()
    {
        const int w = mask_.width;
        const int h = mask_.height;
        for (int x = 0; x < w; ++x) {
            if (Selected(x, 0))
                edges_.push_back(TSelectionEdge{x, 0, false});
            if (Selected(x, h - 1))
                edges_.push_back(TSelectionEdge{x, h, false});
        }
        for (int y = 0; y < h; ++y) {
            if (Selected(0, y))
                edges_.push_back(TSelectionEdge{0, y, true});
            if (Selected(w - 1, y))
                edges_.push_back(TSelectionEdge{w, y, true});
        }
    }

    const TiledImage8& mask_;
    std::vector<TSelectionEdge>& edges_;
    std::vector<char> content_;
};

} // namespace

void TSelectionOutline::BuildRect(const TiledImage8& mask, int x, int y, int w, int h)
{
    edges.clear();
    width = mask.width;
    height = mask.height;
    if (w <= 0 || h <= 0)
        return;
    edges.reserve(2 * static_cast<std::size_t>(w) + 2 * static_cast<std::size_t>(h));
    for (int i = x; i < x + w; ++i) {
        edges.push_back(TSelectionEdge{i, y, false});
        edges.push_back(TSelectionEdge{i, y + h, false});
    }
    for (int j = y; j < y + h; ++j) {
        edges.push_back(TSelectionEdge{x, j, true});
        edges.push_back(TSelectionEdge{x + w, j, true});
    }
}

void TSelectionOutline::Build(const TiledImage8& mask)
{
    edges.clear();
    width = mask.width;
    height = mask.height;
    const TRect bounds = mask.TileBounds();
    if (bounds.width <= 0 || bounds.height <= 0 || mask.width <= 0 || mask.height <= 0)
        return;
    COutlineScan(mask, edges).Run(bounds);
}

} // namespace vorn
