#include "engine/image/polygon_fill_kernels.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"
#include "engine/image/image16.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"
#include "engine/support/scanline_crossings.h"

#include <algorithm>
#include <new>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

enum class EFillRule { EvenOdd, NonZero };

// Coverage values 0..255 blended into `count` pixels of one row of a plain
// image (the image itself or a tile) from pixel x: CImage32::BlendPixel at
// each covered pixel, with the full-strength opaque case stored directly.
void BlendCoverageRun(CImage32& image, TBpp32* row, int x, int y, int count, const TBpp16* coverage,
                      TBpp32 colour)
{
    const bool opaque = (colour >> 24) == 255;
    for (int i = 0; i < count; ++i) {
        const unsigned t = coverage[i];
        if (t == 0)
            continue;
        if (t == 255 && opaque)
            row[i] = colour;
        else
            image.BlendPixel(x + i, y, colour, static_cast<std::uint8_t>(t));
    }
}

// Where the kernel's pixels go. Spans reach both kinds of target through the
// row interface (a plain image's row buffer is the row itself), so the row
// fill functions see the same pixels either way; coverage goes pixel by
// pixel by the 32-bit image's BlendPixel, into the image or into the tiles.
class CImageTarget {
public:
    explicit CImageTarget(CImage32& image) : image_(image) {}
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    bool HasRowBuffer() const { return true; }
    TBpp32* ReadRow(int, int y, int) { return image_.RowBuffer(0, y); }
    void WriteRow(const TBpp32*, int, int, int) {}
    void BlendCoverage(int y, int first, int count, const TBpp16* coverage, TBpp32 colour)
    {
        if (TBpp32* row = image_.RowBuffer(0, y))
            BlendCoverageRun(image_, row + first, first, y, count, coverage, colour);
    }

private:
    CImage32& image_;
};

class CTiledTarget {
public:
    CTiledTarget(TiledImage32& store, int workerSlot)
        : store_(store), buffer_(workerSlot < 0 ? store.RowBuffer() : store.WorkerRowBuffer(workerSlot))
    {
    }
    int Width() const { return store_.width; }
    int Height() const { return store_.height; }
    // A sized store has its shared buffer; a slot outside 0..11 has none.
    bool HasRowBuffer() const { return buffer_ != nullptr || store_.width <= 0 || store_.height <= 0; }
    TBpp32* ReadRow(int x, int y, int w) { return store_.ReadRow(buffer_, x, y, w); }
    void WriteRow(const TBpp32* row, int x, int y, int w) { (void)store_.WriteRow(row, x, y, w); }
    // Tile by tile, as the store's BlendPixel would do it pixel by pixel: an
    // absent tile whose fill is the colour stays absent, any other absent
    // tile that receives coverage is made (or, failing that, skipped).
    void BlendCoverage(int y, int first, int count, const TBpp16* coverage, TBpp32 colour)
    {
        if (y < 0 || y >= store_.height)
            return;
        const int tileRow = y >> kTileShift;
        const int last = first + count - 1;
        for (int col = first >> kTileShift; col <= last >> kTileShift; ++col) {
            const int a = std::max(first, col << kTileShift);
            const int b = std::min(last, ((col + 1) << kTileShift) - 1);
            const TBpp16* run = coverage + (a - first);
            if (std::all_of(run, run + (b - a + 1), [](TBpp16 t) { return t == 0; }))
                continue;
            if (!store_.FindTile(col, tileRow) && store_.TileFill(col, tileRow) == colour)
                continue;
            CImage32* tile = store_.GetTile(col, tileRow);
            if (!tile)
                continue;
            const int tileX = a & (kTileSize - 1);
            const int tileY = y & (kTileSize - 1);
            TBpp32* row = TTiledTraits<CImage32>::TileRow(*tile, tileY) + tileX;
            BlendCoverageRun(*tile, row, tileX, tileY, b - a + 1, run, colour);
        }
    }

private:
    TiledImage32& store_;
    TBpp32* buffer_;
};

template <EFillRule Rule, class Span>
void ForEachSpan(const TScanlineCrossings& c, Span&& span)
{
    if constexpr (Rule == EFillRule::NonZero)
        ForEachNonZeroSpan(c, span);
    else
        ForEachEvenOddSpan(c, span);
}

// A span meets the row [0, width) (false for NaN ends too); its ends are then
// brought into [0, width].
bool ClipSpan(double& x0, double& x1, int width)
{
    if (!(x1 >= 0.0 && x0 < width))
        return false;
    x0 = std::max(x0, 0.0);
    x1 = std::min(x1, static_cast<double>(width));
    return true;
}

void UniteSpanBounds(TPolygonFill& options, double x0, double x1, int y)
{
    options.bounds.UnitePoint(static_cast<int>(std::floor(x0)), y);
    options.bounds.UnitePoint(static_cast<int>(std::ceil(x1)), y);
}

// Everything one call works with; allocated before the first pixel changes.
template <class TTarget>
class CPolygonFillKernel {
public:
    CPolygonFillKernel(TTarget& target, TBpp32 colour, int opacity, TPolygonFill& options)
        : target_(target),
          colour_(colour),
          opacity_(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255))),
          options_(options),
          width_(target.Width()),
          subRows_(4 * std::clamp(options.quality, 1, 4))
    {
    }

    // The row buffer, and the coverage scratch: subRows rows of sub-scanline coverage, zero
    // between rows. Only the sub-scanline mode needs it.
    [[nodiscard]] bool Prepare()
    {
        if (!target_.HasRowBuffer())
            return false;
        if (!options_.supersample)
            return true;
        // Scratch that cannot be had throws as the edge bands do: a false
        // here would read as a polygon with nothing to paint.
        if (!coverage_.Resize(std::max(width_, 1), subRows_) || !sums_.Resize(std::max(width_, 1), 1))
            throw std::bad_alloc();
        return coverage_.Fill(0);
    }

    template <EFillRule Rule>
    [[nodiscard]] bool Run(const TPolygonEdges& edges, int firstRow, int lastRow)
    {
        // Rows beyond the one above and the one below the target cannot
        // paint; keeping to them also keeps the row counter from overflowing.
        firstRow = std::max(firstRow, -1);
        lastRow = std::min(lastRow, target_.Height());
        TPolygonEdges band;
        for (int y = firstRow; y <= lastRow; ++y) {
            if (y == firstRow || y % kEdgeBandRows == 0) {
                band.Clear();
                edges.SelectBand(band, y, kEdgeBandRows);
                band.Prepare();
            }
            const bool ok = options_.supersample ? CoverRow<Rule>(band, y) : ScanRow<Rule>(band, y);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    // One scanline at the top of the row; spans painted straight into it.
    template <EFillRule Rule>
    bool ScanRow(const TPolygonEdges& band, int y)
    {
        if (!CollectCrossings(band, y, crossings_))
            return false;
        if (crossings_.count == 0 || crossings_.count % 2 != 0)
            return true;
        SortCrossings(crossings_);
        ForEachSpan<Rule>(crossings_, [&](double x0, double x1) {
            if (!ClipSpan(x0, x1, width_))
                return;
            PaintSpan(x0, x1, y);
            UniteSpanBounds(options_, x0, x1, y);
        });
        return true;
    }

    void PaintSpan(double x0, double x1, int y)
    {
        if (y < 0 || y >= target_.Height())
            return;
        if (options_.antialias) {
            // FillSpanAA32 touches pixels trunc(x0)..trunc(x1) within the row.
            const int first = static_cast<int>(x0);
            const int last = std::min(static_cast<int>(x1), width_ - 1);
            const int count = last - first + 1;
            if (TBpp32* row = target_.ReadRow(first, y, count)) {
                FillSpanAA32(TFillOp32{kFillSet, opacity_, colour_}, row, width_, x0, x1);
                target_.WriteRow(row, first, y, count);
            }
            return;
        }
        const TPixelSpan s = RoundSpan(x0, x1);
        const int first = std::max(s.first, 0);
        const int last = std::min(s.last, width_ - 1);
        if (first > last)
            return;
        const int count = last - first + 1;
        if (TBpp32* row = target_.ReadRow(first, y, count)) {
            FillRow32(TFillOp32{kFillOver, opacity_, colour_}, row, first, count);
            target_.WriteRow(row, first, y, count);
        }
    }

    // Sub-scanlines at y + (k + 0.5) / subRows rasterised into the coverage
    // scratch, then the column means blended into the row.
    template <EFillRule Rule>
    bool CoverRow(const TPolygonEdges& band, int y)
    {
        TTouchedSpan touched;
        double left = width_;
        double right = 0.0;
        for (int k = 0; k < subRows_; ++k) {
            if (!CollectCrossings(band, y + (k + 0.5) / subRows_, crossings_)) {
                ClearCoverage(touched);
                return false;
            }
            SortCrossings(crossings_);
            // A final crossing without a partner is dropped; the non-zero
            // rule needs no pairs.
            if constexpr (Rule == EFillRule::EvenOdd)
                crossings_.count &= ~1;
            ForEachSpan<Rule>(crossings_, [&](double x0, double x1) {
                if (!ClipSpan(x0, x1, width_))
                    return;
                CoverSpan(k, x0, x1, touched);
                left = std::min(left, x0);
                right = std::max(right, x1);
            });
        }
        if (!touched.Any())
            return true;
        BlendCoverage(y, touched);
        UniteSpanBounds(options_, left, right, y);
        return true;
    }

    void CoverSpan(int k, double x0, double x1, TTouchedSpan& touched)
    {
        if (options_.antialias) {
            (void)coverage_.FillSpanF(x0, x1, k, opacity_, 255);
            touched.Add(static_cast<int>(x0), std::min(static_cast<int>(x1), width_ - 1));
            return;
        }
        const TPixelSpan s = RoundSpan(x0, x1);
        const int first = std::max(s.first, 0);
        const int last = std::min(s.last, width_ - 1);
        if (first > last)
            return;
        (void)coverage_.FillSpan(first, last, k, opacity_, 255);
        touched.Add(first, last);
    }

    // Every column of the touched range: the mean of its sub-scanline
    // coverage, the scratch zeroed while it is read. A column without
    // coverage leaves its pixel alone, colour bytes included.
    void BlendCoverage(int y, const TTouchedSpan& touched)
    {
        const int first = touched.first;
        const int count = touched.last - first + 1;
        TBpp16* sum = sums_.Data() + first;
        std::fill(sum, sum + count, TBpp16{0});
        for (int k = 0; k < subRows_; ++k) {
            TBpp8* row = coverage_.Data() + static_cast<std::ptrdiff_t>(k) * coverage_.width + first;
            for (int i = 0; i < count; ++i) {
                sum[i] = static_cast<TBpp16>(sum[i] + row[i]);
                row[i] = 0;
            }
        }
        switch (subRows_) {
        case 4:
            DivideSums<4>(sum, count);
            break;
        case 8:
            DivideSums<8>(sum, count);
            break;
        case 12:
            DivideSums<12>(sum, count);
            break;
        default:
            DivideSums<16>(sum, count);
            break;
        }
        target_.BlendCoverage(y, first, count, sum, colour_);
    }

    // A constant divisor lets the compiler turn the division into a multiply.
    template <int Divisor>
    static void DivideSums(TBpp16* sum, int count)
    {
        for (int i = 0; i < count; ++i)
            sum[i] = static_cast<TBpp16>(sum[i] / Divisor);
    }

    // Leaves the scratch all zero after a row that stops half way.
    void ClearCoverage(const TTouchedSpan& touched)
    {
        for (int k = 0; k < subRows_ && touched.Any(); ++k) {
            TBpp8* row = coverage_.Data() + static_cast<std::ptrdiff_t>(k) * coverage_.width;
            std::fill(row + touched.first, row + touched.last + 1, TBpp8{0});
        }
    }

    TTarget& target_;
    const TBpp32 colour_;
    const std::uint8_t opacity_;
    TPolygonFill& options_;
    const int width_;
    const int subRows_;
    CImage8 coverage_;
    // Per-column sums of one row's coverage, then their means.
    CImage16 sums_;
    TScanlineCrossings crossings_;
};

template <EFillRule Rule, class TTarget>
bool FillEdges(TTarget& target, const TPolygonEdges& edges, TBpp32 colour, int opacity, TPolygonFill& options,
               int firstRow, int lastRow)
{
    CPolygonFillKernel<TTarget> kernel(target, colour, opacity, options);
    if (!kernel.Prepare())
        return false;
    return kernel.template Run<Rule>(edges, firstRow, lastRow);
}

} // namespace

bool FillPolygonEdgesImage32(CImage32& image, const TPolygonEdges& edges, TBpp32 colour, int opacity,
                             TPolygonFill& options, int firstRow, int lastRow)
{
    CImageTarget target(image);
    return FillEdges<EFillRule::EvenOdd>(target, edges, colour, opacity, options, firstRow, lastRow);
}

bool FillPolygonEdgesTiled32(TiledImage32& store, const TPolygonEdges& edges, TBpp32 colour, int opacity,
                             TPolygonFill& options, int firstRow, int lastRow, int workerSlot)
{
    CTiledTarget target(store, workerSlot);
    return FillEdges<EFillRule::EvenOdd>(target, edges, colour, opacity, options, firstRow, lastRow);
}

bool FillPolygonEdgesNonZeroImage32(CImage32& image, const TPolygonEdges& edges, TBpp32 colour, int opacity,
                                    TPolygonFill& options, int firstRow, int lastRow)
{
    CImageTarget target(image);
    return FillEdges<EFillRule::NonZero>(target, edges, colour, opacity, options, firstRow, lastRow);
}

} // namespace vorn
