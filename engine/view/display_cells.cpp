#include "engine/view/display_cells.h"

#include "engine/image/tiled_blit_rows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vorn {
namespace {

constexpr int kCellMask = kTileSize - 1;

void FillRect(CImage32& image, const TRect& r, TBpp32 colour)
{
    for (int y = r.y; y < r.y + r.height; ++y) {
        TBpp32* row = image.PixelPtrFast(r.x, y);
        std::fill(row, row + r.width, colour);
    }
}

// Whether the part (x, y, w, h) of a tile holds one value, and which. Packed
// 1-bit tiles are tested whole only.
template <class TTile>
bool UniformPart(const TTile& tile, int x, int y, int w, int h, typename TTiledTraits<TTile>::Pixel& outValue)
{
    using Traits = TTiledTraits<TTile>;
    if constexpr (std::is_same_v<TTile, CImage1>) {
        return w == kTileSize && h == kTileSize && Traits::IsUniformGet(tile, outValue);
    } else {
        using Pixel = typename Traits::Pixel;
        static_assert(8 % sizeof(Pixel) == 0);
        typedef std::uint64_t TWords __attribute__((vector_size(16)));
        constexpr int kPerVector = static_cast<int>(sizeof(TWords) / sizeof(Pixel));
        const Pixel value = Traits::TileRow(tile, y)[x];
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8 / sizeof(Pixel); ++k)
            word |= static_cast<std::uint64_t>(value) << (8 * sizeof(Pixel) * k);
        const TWords pattern = {word, word};
        for (int row = y; row < y + h; ++row) {
            // Sixteen bytes at a time, differences gathered without an exit
            // inside the row.
            const Pixel* p = Traits::TileRow(tile, row) + x;
            TWords differs = {0, 0};
            int i = 0;
            for (; i + kPerVector <= w; i += kPerVector) {
                TWords v;
                std::memcpy(&v, p + i, sizeof(v));
                differs |= v ^ pattern;
            }
            Pixel rest = 0;
            for (; i < w; ++i)
                rest |= static_cast<Pixel>(p[i] ^ value);
            if ((differs[0] | differs[1] | rest) != 0)
                return false;
        }
        outValue = value;
        return true;
    }
}

// FlattenPixel of the image class, reached through its public flatten.
TBpp32 Flattened(TBpp32 colour, TBpp32 background)
{
    CImage32 probe(1, 1);
    probe.SetPixelFast(0, 0, colour);
    (void)probe.FlattenOnColor(background);
    return probe.GetPixelFast(0, 0);
}

} // namespace

CDisplayCells::CDisplayCells(CImage32& image, int originX, int originY) : image_(image)
{
    shiftX_ = (kTileSize - (originX & kCellMask)) & kCellMask;
    shiftY_ = (kTileSize - (originY & kCellMask)) & kCellMask;
    columns_ = image.width > 0 ? ((image.width - 1 + shiftX_) >> kTileShift) + 1 : 0;
    rows_ = image.height > 0 ? ((image.height - 1 + shiftY_) >> kTileShift) + 1 : 0;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

TRect CDisplayCells::CellRect(int column, int row) const
{
    const int x0 = std::max(0, column * kTileSize - shiftX_);
    const int y0 = std::max(0, row * kTileSize - shiftY_);
    const int x1 = std::min(image_.width, (column + 1) * kTileSize - shiftX_);
    const int y1 = std::min(image_.height, (row + 1) * kTileSize - shiftY_);
    return TRect(x0, y0, x1 - x0, y1 - y0);
}

void CDisplayCells::Clear(TBpp32 colour)
{
    for (TCell& cell : cells_) {
        cell.colour = colour;
        cell.held = true;
    }
}

void CDisplayCells::Materialise(TCell& cell, int column, int row)
{
    if (!cell.held)
        return;
    FillRect(image_, CellRect(column, row), cell.colour);
    cell.held = false;
}

void CDisplayCells::MaterialiseRect(const TRect& r)
{
    const int x0 = std::max(r.x, 0);
    const int y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, image_.width);
    const int y1 = std::min(r.y + r.height, image_.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int row = (y0 + shiftY_) >> kTileShift; row <= (y1 - 1 + shiftY_) >> kTileShift; ++row)
        for (int column = (x0 + shiftX_) >> kTileShift; column <= (x1 - 1 + shiftX_) >> kTileShift; ++column)
            Materialise(cells_[static_cast<std::size_t>(row * columns_ + column)], column, row);
}

void CDisplayCells::Flush()
{
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            Materialise(cells_[static_cast<std::size_t>(row * columns_ + column)], column, row);
}

void CDisplayCells::FlushOnChecker(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY)
{
    if (period < 1) {
        // The flatten refuses such a pattern and leaves the pixels alone.
        Flush();
        return;
    }
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            TCell& cell = cells_[static_cast<std::size_t>(row * columns_ + column)];
            const TRect r = CellRect(column, row);
            if (!cell.held) {
                (void)image_.FlattenOnCheckerRect(r.x, r.y, r.width, r.height, colourA, colourB, period, offsetX,
                                                  offsetY);
                continue;
            }
            const TBpp32 onA = Flattened(cell.colour, colourA);
            const TBpp32 onB = Flattened(cell.colour, colourB);
            if (onA == onB)
                FillRect(image_, r, onA);
            else
                (void)image_.FillCheckerRect(r.x, r.y, r.width, r.height, onA, onB, period, offsetX, offsetY);
            cell.held = false;
        }
    }
}

int CDisplayCells::HeldCount() const
{
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const TCell& c) { return c.held; }));
}

void CDisplayCells::BlitTiled(TPaintOp32& op, int x, int y, const TiledImage32& src) { Blit(op, x, y, src); }
void CDisplayCells::BlitTiled(TPaintOp32& op, int x, int y, const TiledImage8& src) { Blit(op, x, y, src); }
void CDisplayCells::BlitTiled(TPaintOp32& op, int x, int y, const TiledImage1& src) { Blit(op, x, y, src); }

// The plain blit walks rows: a row of the source whose whole span reads as
// the default fill is skipped when the mode allows (a test on the tile row),
// a 32-bit segment of the default fill is skipped where a clear source pixel
// leaves the destination alone, and every other pixel is blended. The walk
// below visits the same pixels source tile by source tile. A tile of one
// value (a fill, or a tile whose pixels are all equal) over a held cell
// blends one pixel: it becomes the cell's colour when the tile covers the
// cell, and costs nothing when the blend leaves the colour as it was; only
// otherwise does the cell become pixels.
template <class TTile>
void CDisplayCells::Blit(TPaintOp32& op, int x, int y, const TiledImage<TTile>& src)
{
    using Traits = TTiledTraits<TTile>;
    using Pixel = typename Traits::Pixel;
    using Blend = TBlitRowBlend<TTile, CImage32>;
    constexpr bool kColour = std::is_same_v<TTile, CImage32>;

    TBlitRect r{0, 0, src.width, src.height, x, y};
    if (!ClipBlit(TSize{src.width, src.height}, TSize{image_.width, image_.height}, r))
        return;
    // A slot without a row buffer makes the plain blit skip every row.
    if (!TBlitRowAccess<TiledImage<TTile>>(src, op.workerSlot).Usable())
        return;
    const int dx = r.dstX - r.srcX;
    const int dy = r.dstY - r.srcY;
    const bool skipEmpty = SkipsEmptySource(op.mode);
    const bool skipClear = kColour && src.defaultFill == 0 && ClearSource32IsNoOp(op.mode);
    const bool opaqueFillCopies = kColour && op.mode == EPaintMode::kNormal && op.opacity == 255;
    Pixel segment[Traits::kSegmentElements];

    for (int tileRow = r.srcY >> kTileShift; tileRow <= (r.srcY + r.height - 1) >> kTileShift; ++tileRow) {
        const int sy0 = std::max(r.srcY, tileRow << kTileShift);
        const int sy1 = std::min(r.srcY + r.height, (tileRow + 1) << kTileShift);
        const bool rowHasContent = !skipEmpty || src.RowHasContent(r.srcX, sy0, r.width);
        for (int tileCol = r.srcX >> kTileShift; tileCol <= (r.srcX + r.width - 1) >> kTileShift; ++tileCol) {
            const int sx0 = std::max(r.srcX, tileCol << kTileShift);
            const int sx1 = std::min(r.srcX + r.width, (tileCol + 1) << kTileShift);
            const TRect d(sx0 + dx, sy0 + dy, sx1 - sx0, sy1 - sy0);
            // The cells under d: one on the grid, up to four off it.
            const int col0 = (d.x + shiftX_) >> kTileShift;
            const int col1 = (d.x + d.width - 1 + shiftX_) >> kTileShift;
            const int row0 = (d.y + shiftY_) >> kTileShift;
            const int row1 = (d.y + d.height - 1 + shiftY_) >> kTileShift;
            const auto cellAt = [&](int column, int row) -> TCell& {
                return cells_[static_cast<std::size_t>(row * columns_ + column)];
            };
            // Rows of the part p of d from rowAt(source row) at source x sx.
            const auto blendRows = [&](const TRect& p, auto rowAt, int sx) {
                for (int ty = p.y; ty < p.y + p.height; ++ty)
                    Blend::Run(op, rowAt(ty - dy), sx + (p.x - d.x), image_.PixelPtrFast(0, ty), p.x, p.width);
            };

            Pixel value{};
            const TTile* tile = src.FindTile(tileCol, tileRow);
            if (tile) {
                bool anyHeld = false;
                for (int row = row0; row <= row1; ++row)
                    for (int column = col0; column <= col1; ++column)
                        anyHeld = anyHeld || cellAt(column, row).held;
                // Pixels of one value (a flat area nobody compacted) count as a
                // fill where they can keep a cell held.
                if (!anyHeld || !UniformPart(*tile, sx0 & kCellMask, sy0 & kCellMask, d.width, d.height, value)) {
                    MaterialiseRect(d);
                    blendRows(d, [tile](int sy) { return Traits::TileRow(*tile, sy & kCellMask); },
                              sx0 & kCellMask);
                    continue;
                }
            } else {
                if (!rowHasContent)
                    continue;
                value = src.TileFill(tileCol, tileRow);
                if (skipClear && value == src.defaultFill)
                    continue;
            }
            Traits::FillSegment(segment, value);
            for (int row = row0; row <= row1; ++row) {
                for (int column = col0; column <= col1; ++column) {
                    TCell& cell = cellAt(column, row);
                    const TRect whole = CellRect(column, row);
                    TRect part;
                    part.SetIntersection(d, whole);
                    if (cell.held) {
                        TBpp32 blended = cell.colour;
                        Blend::Run(op, segment, 0, &blended, 0, 1);
                        if (part == whole) {
                            cell.colour = blended;
                            continue;
                        }
                        if (blended == cell.colour)
                            continue;
                        Materialise(cell, column, row);
                    }
                    if constexpr (kColour) {
                        // Normal over at full strength turns every pixel under
                        // an opaque colour into that colour.
                        if (opaqueFillCopies && (value >> 24) == 255) {
                            FillRect(image_, part, value);
                            continue;
                        }
                    }
                    blendRows(part, [&segment](int) -> const Pixel* { return segment; }, 0);
                }
            }
        }
    }
}

} // namespace vorn
