#include "engine/image/polygon_fill_points.h"

#include "engine/blend/blend_math.h"
#include "engine/blend/row_fill.h"
#include "engine/image/image32.h"
#include "engine/image/polygon_fill_kernels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"
#include "engine/support/scanline_crossings.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace vorn {
namespace {

// A row number truncated toward zero from a point's y, kept far inside the
// int range so that the row arithmetic below cannot overflow.
int TruncateRow(double y)
{
    constexpr double kLimit = 1.0e9;
    if (!(y > -kLimit))
        return -static_cast<int>(kLimit);
    if (y > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(y);
}

// The edges of one or more closed outlines and the y range of their points.
class CEdgeBuilder {
public:
    explicit CEdgeBuilder(int height) : height_(height) {}

    void AddOutline(const TPointList& list)
    {
        const std::size_t n = list.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const TPointD& p0 = list[i];
            const TPointD& p1 = list[i + 1 == n ? 0 : i + 1];
            minY_ = std::min(minY_, p0.y);
            maxY_ = std::max(maxY_, p0.y);
            const bool above = p0.y < 0.0 && p1.y < 0.0;
            const bool below = p0.y > height_ && p1.y > height_;
            if (!above && !below)
                edges_.Add(&p0, &p1);
        }
        used_ = true;
    }

    const TPolygonEdges& Edges() const { return edges_; }
    int Top() const { return used_ ? TruncateRow(minY_) : 0; }
    int Bottom() const { return used_ ? TruncateRow(maxY_) : 0; }
    bool MissesTarget() const { return std::max(Top(), 0) >= height_ || Bottom() < 0; }
    int FirstRow() const { return std::max(Top(), 0) - 1; }
    int LastRow() const { return std::min(Bottom(), height_ - 1) + 1; }

private:
    int height_;
    TPolygonEdges edges_;
    double minY_ = std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
    bool used_ = false;
};

template <class TKernel>
bool FillOneOutline(CImage32& image, const TPointList& list, TBpp32 colour, int opacity, TPolygonFill& options,
                    TKernel&& kernel)
{
    if (list.Size() < 3)
        return false;
    CEdgeBuilder builder(image.height);
    builder.AddOutline(list);
    if (builder.MissesTarget())
        return false;
    return kernel(image, builder.Edges(), colour, opacity, options, builder.FirstRow(), builder.LastRow());
}

CEdgeBuilder BuildOutlines(const std::vector<TPointList>& lists, int height)
{
    CEdgeBuilder builder(height);
    for (const TPointList& list : lists) {
        if (list.Size() >= 3)
            builder.AddOutline(list);
    }
    return builder;
}

// The plain even-odd fill of the multi-row kernel into a tiled store, one
// tile row at a time: the spans of the tile row's pixel rows are found
// first, exactly as the kernel finds them. A position that one span of every
// one of its rows covers whole, and that holds no tile, ends up uniform: it
// takes the painted fill value without a tile being made. The other pieces
// of the spans are painted through the row interface as the kernel paints
// them, and the tiles they leave uniform are compacted before the next tile
// row, so that a wide solid band costs neither tiles nor time per pixel.
class CTiledPlainFill {
public:
    CTiledPlainFill(TiledImage32& store, TBpp32 colour, int opacity, TPolygonFill& options)
        : store_(store),
          op_{kFillOver, static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)), colour},
          options_(options)
    {
    }

    [[nodiscard]] bool Run(const TPolygonEdges& edges, int firstRow, int lastRow)
    {
        const bool sized = store_.width > 0 && store_.height > 0;
        if (sized && !store_.RowBuffer())
            return false;
        firstRow = std::max(firstRow, -1);
        lastRow = std::min(lastRow, store_.height);
        // Memory running short throws, as the kernel's edge bands do.
        solid_.resize(static_cast<std::size_t>(std::max(store_.tilesAcross, 0)) + 1);
        touched_.resize(solid_.size());
        bandRow_ = firstRow;
        for (int top = firstRow; top <= lastRow;) {
            // Whole tile rows; the rows above and below the store only grow
            // the bounds.
            const int bottom = top < 0 || top >= store_.height
                                   ? top
                                   : std::min({lastRow, top | (kTileSize - 1), store_.height - 1});
            if (!FillTileRow(edges, top, bottom))
                return false;
            top = bottom + 1;
        }
        return true;
    }

private:
    struct TRowSpans {
        int y = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // The spans of rows top..bottom, in the kernel's order; false when a row
    // meets too many edges (rows before it are still painted).
    bool FillTileRow(const TPolygonEdges& edges, int top, int bottom)
    {
        rows_.clear();
        spans_.clear();
        bool complete = true;
        for (int y = top; y <= bottom; ++y) {
            if (y == bandRow_ || y % kEdgeBandRows == 0) {
                band_.Clear();
                edges.SelectBand(band_, y, kEdgeBandRows);
                band_.Prepare();
            }
            if (!CollectCrossings(band_, y, crossings_)) {
                complete = false;
                break;
            }
            TRowSpans row{y, spans_.size(), spans_.size()};
            if (crossings_.count != 0 && crossings_.count % 2 == 0) {
                SortCrossings(crossings_);
                ForEachEvenOddSpan(crossings_, [&](double x0, double x1) { AddSpan(x0, x1, y); });
            }
            row.end = spans_.size();
            rows_.push_back(row);
        }
        const bool inside = top >= 0 && top < store_.height;
        const int tileRow = inside ? top >> kTileShift : 0;
        if (inside && complete)
            FillSolidPositions(tileRow, top, bottom);
        else
            std::fill(solid_.begin(), solid_.end(), 0);
        std::fill(touched_.begin(), touched_.end(), 0);
        for (const TRowSpans& row : rows_)
            for (std::size_t i = row.begin; i < row.end; ++i)
                PaintPieces(spans_[i], row.y);
        if (inside)
            for (int col = 0; col < store_.tilesAcross; ++col)
                if (touched_[static_cast<std::size_t>(col)] && store_.FindTile(col, tileRow))
                    store_.CompactTile(col, tileRow);
        return complete;
    }

    void AddSpan(double x0, double x1, int y)
    {
        const int width = store_.width;
        if (!(x1 >= 0.0 && x0 < width))
            return;
        x0 = std::max(x0, 0.0);
        x1 = std::min(x1, static_cast<double>(width));
        options_.bounds.UnitePoint(static_cast<int>(std::floor(x0)), y);
        options_.bounds.UnitePoint(static_cast<int>(std::ceil(x1)), y);
        if (y < 0 || y >= store_.height)
            return;
        const TPixelSpan s = RoundSpan(x0, x1);
        const TPixelSpan clipped{std::max(s.first, 0), std::min(s.last, width - 1)};
        if (clipped.first <= clipped.last)
            spans_.push_back(clipped);
    }

    // Marks the positions of the tile row that one span of each row covers
    // whole, where no other span of the row comes, and gives them their
    // painted fill value: those that hold no tile, and those whose tile an
    // opaque paint covers whatever it holds.
    void FillSolidPositions(int tileRow, int top, int bottom)
    {
        std::fill(solid_.begin(), solid_.end(), 0);
        const int rowsInStore = std::min(store_.height - (tileRow << kTileShift), kTileSize);
        if (top != tileRow << kTileShift || bottom - top + 1 != rowsInStore)
            return;
        const int lastPixel = store_.width - 1;
        for (const TRowSpans& row : rows_) {
            for (std::size_t i = row.begin; i < row.end; ++i) {
                const TPixelSpan& s = spans_[i];
                const bool alone = (i == row.begin || spans_[i - 1].last < s.first)
                                && (i + 1 == row.end || spans_[i + 1].first > s.last);
                const int firstCol = (s.first + kTileSize - 1) >> kTileShift;
                const int end = s.last == lastPixel ? store_.tilesAcross : (s.last + 1) >> kTileShift;
                for (int col = firstCol; col < end; ++col)
                    solid_[static_cast<std::size_t>(col)] += alone ? 1 : 0;
                // A shared pixel at either end keeps the touching positions
                // per pixel.
                if (!alone) {
                    solid_[static_cast<std::size_t>(s.first >> kTileShift)] = -kTileSize;
                    solid_[static_cast<std::size_t>(s.last >> kTileShift)] = -kTileSize;
                }
            }
        }
        const bool covers = ChA(op_.value) == 255 && op_.opacity == 255;
        for (int col = 0; col < store_.tilesAcross; ++col) {
            int& count = solid_[static_cast<std::size_t>(col)];
            count = count == rowsInStore && (covers || !store_.FindTile(col, tileRow)) ? 1 : 0;
            if (!count)
                continue;
            TBpp32 value = store_.TileFill(col, tileRow);
            FillRow32(op_, &value, 0, 1);
            store_.SetTileFill(col, tileRow, value);
        }
    }

    // The span's pixels outside solid positions, painted as the kernel paints
    // a span.
    void PaintPieces(const TPixelSpan& s, int y)
    {
        int first = s.first;
        while (first <= s.last) {
            int col = first >> kTileShift;
            if (solid_[static_cast<std::size_t>(col)]) {
                first = (col + 1) << kTileShift;
                continue;
            }
            int last = first;
            while (true) {
                touched_[static_cast<std::size_t>(col)] = 1;
                last = std::min(s.last, ((col + 1) << kTileShift) - 1);
                if (last == s.last || solid_[static_cast<std::size_t>(col + 1)])
                    break;
                ++col;
            }
            const int count = last - first + 1;
            if (TBpp32* row = store_.ReadRow(store_.RowBuffer(), first, y, count)) {
                FillRow32(op_, row, first, count);
                (void)store_.WriteRow(row, first, y, count);
            }
            first = last + 1;
        }
    }

    TiledImage32& store_;
    const TFillOp32 op_;
    TPolygonFill& options_;
    int bandRow_ = 0;
    TPolygonEdges band_;
    TScanlineCrossings crossings_;
    std::vector<TRowSpans> rows_;
    std::vector<TPixelSpan> spans_;
    // Per tile column of the current tile row: painted as a fill value, and
    // painted per pixel.
    std::vector<int> solid_;
    std::vector<char> touched_;
};

} // namespace

bool FillPolygonPoints32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity, TPolygonFill& options)
{
    return FillOneOutline(image, list, colour, opacity, options, FillPolygonEdgesImage32);
}

bool FillPolygonPointsNonZero32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity,
                                TPolygonFill& options)
{
    return FillOneOutline(image, list, colour, opacity, options, FillPolygonEdgesNonZeroImage32);
}

bool FillPointsImage32(CImage32& image, const std::vector<TPointList>& lists, TBpp32 colour, int opacity,
                       TPolygonFill& options)
{
    const CEdgeBuilder builder = BuildOutlines(lists, image.height);
    return FillPolygonEdgesImage32(image, builder.Edges(), colour, opacity, options, builder.FirstRow(),
                                   builder.LastRow());
}

bool FillPointsTiled32(TiledImage32& store, const std::vector<TPointList>& lists, TBpp32 colour, int opacity,
                       TPolygonFill& options)
{
    const CEdgeBuilder builder = BuildOutlines(lists, store.height);
    if (options.antialias || options.supersample)
        return FillPolygonEdgesTiled32(store, builder.Edges(), colour, opacity, options, builder.FirstRow(),
                                       builder.LastRow());
    CTiledPlainFill fill(store, colour, opacity, options);
    return fill.Run(builder.Edges(), builder.FirstRow(), builder.LastRow());
}

} // namespace vorn
