#include "engine/image/shape_coverage.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"
#include "engine/blend/value_kernels.h"
#include "engine/image/image8.h"
#include "engine/support/curve_path.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace vorn {
namespace {

enum class ERule { kEvenOdd, kNonZero };

struct TCrossing {
    double x;
    // +1 for an edge running down, -1 up.
    int direction;
};

// A span end brought into [-2, width + 2] (NaN to -2): every rounding and
// weighting rule treats it as the far value, and it converts to int safely.
double ClampEnd(double x, int width)
{
    if (!(x > -2.0))
        return -2.0;
    return std::min(x, width + 2.0);
}

// A row index from a coordinate, saturated far outside any target.
int RowOf(double y)
{
    return static_cast<int>(std::clamp(y, -1.0e9, 1.0e9));
}

class CCoverageFill {
public:
    CCoverageFill(TiledImage8& target, std::uint8_t v, std::uint8_t s, TPolygonFill& options)
        : target_(target),
          v_(v),
          s_(s),
          options_(options),
          width_(target.width),
          subRows_(4 * std::clamp(options.quality, 1, 4))
    {
    }

    bool Prepare()
    {
        if (!target_.RowBuffer() && width_ > 0 && target_.height > 0)
            return false;
        if (!options_.supersample)
            return true;
        const std::size_t bytes = static_cast<std::size_t>(std::max(width_, 1)) * kTileSize;
        band_.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!band_)
            return false;
        std::fill(band_.get(), band_.get() + bytes, 0);
        bandLeft_ = width_;
        return true;
    }

    template <ERule Rule>
    void Run(const TPolygonEdges& edges, int firstRow, int lastRow)
    {
        // Rows beyond the one above and the one below the target cannot
        // paint; keeping to them also keeps the counter from overflowing.
        firstRow = std::max(firstRow, -1);
        lastRow = std::min(lastRow, target_.height);
        TPolygonEdges band;
        for (int y = firstRow; y <= lastRow; ++y) {
            if (y == firstRow || y % kEdgeBandRows == 0) {
                band.Clear();
                edges.SelectBand(band, y, kEdgeBandRows);
                band.Prepare();
            }
            if (options_.supersample)
                CoverRow<Rule>(band, y);
            else
                ScanRow<Rule>(band, y);
        }
        FlushBand();
    }

private:
    void Collect(const TPolygonEdges& band, double y)
    {
        crossings_.clear();
        for (int i = 0; i < band.Count(); ++i) {
            double x = 0.0;
            if (band.CrossingX(i, y, x))
                crossings_.push_back({ClampEnd(x, width_), band[i].down ? 1 : -1});
        }
        std::sort(crossings_.begin(), crossings_.end(),
                  [](const TCrossing& a, const TCrossing& b) { return a.x < b.x; });
    }

    // Calls span(x0, x1) for the spans of the sorted crossings, after the
    // skip rules; span returns whether it drew, which the non-zero rule's
    // meeting test follows.
    template <ERule Rule, class TSpan>
    void ForEachSpan(TSpan&& span)
    {
        const int n = static_cast<int>(crossings_.size());
        const auto skipped = [this](double x0, double x1) { return x1 < 0.0 || x0 >= width_ || x0 == x1; };
        if constexpr (Rule == ERule::kEvenOdd) {
            for (int k = 0; k + 1 < n; k += 2) {
                const double x0 = crossings_[static_cast<std::size_t>(k)].x;
                const double x1 = crossings_[static_cast<std::size_t>(k + 1)].x;
                if (!skipped(x0, x1))
                    span(x0, x1);
            }
        } else {
            int winding = 0;
            double lastEnd = -999.9;
            for (int j = 1; j < n; ++j) {
                winding += crossings_[static_cast<std::size_t>(j - 1)].direction;
                if (winding == 0)
                    continue;
                double x0 = crossings_[static_cast<std::size_t>(j - 1)].x;
                const double x1 = crossings_[static_cast<std::size_t>(j)].x;
                if (skipped(x0, x1))
                    continue;
                if (x0 == lastEnd)
                    x0 = std::trunc(x0);
                span(x0, x1);
                lastEnd = x1;
            }
        }
    }

    void GrowBounds(double x0, double x1, int y)
    {
        options_.bounds.UnitePoint(static_cast<int>(std::floor(x0)), y);
        options_.bounds.UnitePoint(static_cast<int>(std::ceil(x1)), y);
    }

    // Adds one sub-scanline span's coverage as events: the end pixels with
    // their covered fraction (as an anti-aliased span fill weighs them), the
    // pixels between at full strength s.
    void AddSpanEvents(double x0, double x1)
    {
        if (x0 < 0.0)
            x0 = 0.0;
        const int a = static_cast<int>(x0);
        const bool endInside = x1 < width_;
        const int b = endInside ? static_cast<int>(x1) : width_ - 1;
        const int sv = s_;
        const auto weigh = [sv](int cover) { return cover >= 255 ? sv : sv * cover / 255; };
        if (!options_.antialias) {
            // Whole pixels: round(x0) .. round(x1) - 1, or round(x0) alone.
            const int ra = static_cast<int>(x0 + 0.5);
            const int rb = static_cast<int>(x1 + 0.5);
            const int first = std::max(ra, 0);
            const int last = std::min(rb > ra ? rb - 1 : ra, width_ - 1);
            if (first <= last)
                AddRange(first, last + 1, sv);
            return;
        }
        if (a == b) {
            const int cover
                = endInside ? static_cast<int>(((x1 - b) - (x0 - a)) * 255) : 255 - static_cast<int>((x0 - a) * 255);
            AddPoint(a, weigh(cover));
            return;
        }
        AddPoint(a, weigh(255 - static_cast<int>((x0 - a) * 255)));
        AddRange(a + 1, b, sv);
        AddPoint(b, weigh(endInside ? static_cast<int>((x1 - b) * 255) : 255));
    }

    void AddPoint(int x, int value)
    {
        if (value > 0 && x >= 0 && x < width_)
            events_.push_back({x, 0, value});
    }
    // Pixels [x0, x1) at value.
    void AddRange(int x0, int x1, int value)
    {
        if (x0 >= x1 || value <= 0)
            return;
        events_.push_back({x0, value, 0});
        events_.push_back({x1, -value, 0});
    }

    // Sub-scanlines at y + (k + 0.5) / n: their spans add coverage events;
    // each pixel then moves toward v by the mean coverage of its column.
    // Between events the coverage is constant, so the row is applied run by
    // run and fully covered runs are plain fills.
    template <ERule Rule>
    void CoverRow(const TPolygonEdges& band, int y)
    {
        int left = width_;
        int right = -1;
        events_.clear();
        for (int k = 0; k < subRows_; ++k) {
            Collect(band, y + (k + 0.5) / subRows_);
            ForEachSpan<Rule>([&](double x0, double x1) {
                AddSpanEvents(x0, x1);
                left = std::min(left, static_cast<int>(std::floor(x0)));
                right = std::max(right, static_cast<int>(x1));
                GrowBounds(x0, x1, y);
            });
        }
        left = std::clamp(left, 0, width_ - 1);
        right = std::clamp(right, 0, width_ - 1);
        if (right < left || width_ <= 0)
            return;
        if constexpr (Rule == ERule::kNonZero) {
            options_.bounds.UnitePoint(left, y);
            options_.bounds.UnitePoint(right, y);
        }
        if (y < 0 || y >= target_.height || events_.empty())
            return;
        std::sort(events_.begin(), events_.end(), [](const TEvent& a, const TEvent& b) { return a.x < b.x; });
        const int n = subRows_;
        int level = 0;
        std::size_t i = 0;
        while (i < events_.size()) {
            const int x = events_[i].x;
            int point = 0;
            for (; i < events_.size() && events_[i].x == x; ++i) {
                level += events_[i].step;
                point += events_[i].point;
            }
            const int next = i < events_.size() ? events_[i].x : width_;
            if (point > 0) {
                ApplyRun(y, x, x + 1, Alpha(level + point, n));
                if (x + 1 < next)
                    ApplyRun(y, x + 1, next, Alpha(level, n));
            } else {
                ApplyRun(y, x, next, Alpha(level, n));
            }
        }
    }

    static std::uint8_t Alpha(int sum, int n) { return static_cast<std::uint8_t>(std::clamp(sum / n, 0, 255)); }

    // Pixels [x0, x1) of row y take alpha in the band buffer, which holds
    // the coverage of one tile row until FlushBand puts it into the target.
    void ApplyRun(int y, int x0, int x1, std::uint8_t alpha)
    {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        if (alpha == 0 || x0 >= x1)
            return;
        const int top = y & ~(kTileSize - 1);
        if (top != bandTop_) {
            FlushBand();
            bandTop_ = top;
        }
        std::uint8_t* row = band_.get() + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width_);
        std::fill(row + x0, row + x1, alpha);
        bandLeft_ = std::min(bandLeft_, x0);
        bandRight_ = std::max(bandRight_, x1);
    }

    // The band's coverage into the target tile by tile: a tile covered
    // nowhere is skipped, an absent tile covered fully everywhere becomes a
    // fill of v without memory, any other tile is made and its pixels moved
    // toward v. The band buffer is left all 0.
    void FlushBand()
    {
        if (bandTop_ < 0 || bandLeft_ >= bandRight_) {
            bandTop_ = -1;
            return;
        }
        const int tileRow = bandTop_ >> kTileShift;
        const int rows = std::min(kTileSize, target_.height - bandTop_);
        const std::size_t w = static_cast<std::size_t>(width_);
        for (int col = bandLeft_ >> kTileShift; col <= (bandRight_ - 1) >> kTileShift; ++col) {
            const int x0 = col << kTileShift;
            const int n = std::min(kTileSize, width_ - x0);
            // Branch-free over the block, so the scan vectorises.
            std::uint8_t ored = 0;
            std::uint8_t anded = 255;
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* a = band_.get() + static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x0);
                for (int i = 0; i < n; ++i) {
                    ored |= a[i];
                    anded &= a[i];
                }
            }
            const bool any = ored != 0;
            const bool full = anded == 255 && n == kTileSize && rows == kTileSize;
            if (!any)
                continue;
            if (full && !target_.FindTile(col, tileRow)) {
                target_.SetTileFill(col, tileRow, v_);
                continue;
            }
            if (!target_.FindTile(col, tileRow) && target_.TileFill(col, tileRow) == v_)
                continue;
            CImage8* tile = target_.GetTile(col, tileRow);
            if (!tile)
                continue;
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* a = band_.get() + static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x0);
                std::uint8_t* p = TTiledTraits<CImage8>::TileRow(*tile, r);
                for (int i = 0; i < n; ++i)
                    BlendValue8(p[i], v_, a[i]);
            }
        }
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* row = band_.get() + static_cast<std::size_t>(r) * w;
            std::fill(row + bandLeft_, row + bandRight_, 0);
        }
        bandTop_ = -1;
        bandLeft_ = width_;
        bandRight_ = 0;
    }

    // One scanline at the top of the row; spans painted straight into the
    // target through its row buffer.
    template <ERule Rule>
    void ScanRow(const TPolygonEdges& band, int y)
    {
        Collect(band, y);
        if (crossings_.empty() || crossings_.size() % 2 != 0)
            return;
        ForEachSpan<Rule>([&](double x0, double x1) {
            x0 = std::max(x0, 0.0);
            x1 = std::min(x1, static_cast<double>(width_));
            PaintSpan(x0, x1, y);
            GrowBounds(x0, x1, y);
        });
    }

    void PaintSpan(double x0, double x1, int y)
    {
        if (y < 0 || y >= target_.height)
            return;
        int first;
        int last;
        if (options_.antialias) {
            first = static_cast<int>(x0);
            last = std::min(static_cast<int>(x1), width_ - 1);
        } else {
            const int a = static_cast<int>(x0 + 0.5);
            const int b = static_cast<int>(x1 + 0.5);
            first = std::max(a, 0);
            last = std::min(b > a ? b - 1 : a, width_ - 1);
        }
        if (first > last)
            return;
        const int count = last - first + 1;
        std::uint8_t* row = target_.ReadRow(target_.RowBuffer(), first, y, count);
        if (!row)
            return;
        if (options_.antialias)
            FillSpanAA8(TFillOp8{kFillSet, s_, v_}, row, width_, x0, x1);
        else
            FillRow8(TFillOp8{kFillOver, s_, v_}, row, first, count);
        (void)target_.WriteRow(row, first, y, count);
    }

    TiledImage8& target_;
    const std::uint8_t v_;
    const std::uint8_t s_;
    TPolygonFill& options_;
    const int width_;
    const int subRows_;
    // Coverage events of the row: a range step at x (its value from x on)
    // or a single pixel's extra coverage.
    struct TEvent {
        int x;
        int step;
        int point;
    };
    std::vector<TEvent> events_;
    std::vector<TCrossing> crossings_;
    // Coverage of the tile row being drawn (supersampled fills): 128 rows
    // of the target's width, and the rows' first tile row and column span.
    std::unique_ptr<std::uint8_t[]> band_;
    int bandTop_ = -1;
    int bandLeft_ = 0;
    int bandRight_ = 0;
};

template <ERule Rule>
bool FillEdges(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s, TPolygonFill& options,
               int firstRow, int lastRow)
{
    CCoverageFill fill(target, v, s, options);
    if (!fill.Prepare()) {
        options.outOfMemory = true;
        return false;
    }
    fill.Run<Rule>(edges, firstRow, lastRow);
    return true;
}

// Adds the edges of a closed outline, leaving out those wholly above or
// below the target; grows [minY, maxY] by its points. False for fewer than 3
// points.
bool AddOutline(const TPointList& points, int height, TPolygonEdges& edges, int& minY, int& maxY)
{
    const std::size_t n = points.Size();
    if (n < 3)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const TPointD& p = points[i];
        const TPointD& q = points[(i + 1) % n];
        if (std::isnan(p.y))
            continue;
        minY = std::min(minY, RowOf(p.y));
        maxY = std::max(maxY, RowOf(p.y));
        if ((p.y < 0.0 && q.y < 0.0) || (p.y > height && q.y > height))
            continue;
        edges.Add(&p, &q);
    }
    return true;
}

template <ERule Rule>
bool FillOutline(TiledImage8& target, const TPointList& points, std::uint8_t v, std::uint8_t s, TPolygonFill& options)
{
    TPolygonEdges edges;
    int minY = std::numeric_limits<int>::max();
    int maxY = std::numeric_limits<int>::min();
    if (!AddOutline(points, target.height, edges, minY, maxY))
        return false;
    if (std::max(minY, 0) >= target.height || maxY < 0)
        return false;
    return FillEdges<Rule>(target, edges, v, s, options, std::max(minY, 0) - 1, std::min(maxY, target.height - 1) + 1);
}

} // namespace

bool FillPointsTiled8(TiledImage8& target, const TPointList& points, std::uint8_t v, std::uint8_t s,
                      TPolygonFill& options)
{
    return FillOutline<ERule::kEvenOdd>(target, points, v, s, options);
}

bool FillPointsTiled8NonZero(TiledImage8& target, const TPointList& points, std::uint8_t v, std::uint8_t s,
                             TPolygonFill& options)
{
    return FillOutline<ERule::kNonZero>(target, points, v, s, options);
}

bool FillPointListsTiled8(TiledImage8& target, const std::vector<TPointList>& lists, std::uint8_t v, std::uint8_t s,
                          TPolygonFill& options)
{
    TPolygonEdges edges;
    int minY = std::numeric_limits<int>::max();
    int maxY = std::numeric_limits<int>::min();
    for (const TPointList& list : lists)
        (void)AddOutline(list, target.height, edges, minY, maxY);
    if (edges.Count() == 0) {
        minY = 0;
        maxY = 0;
    }
    return FillEdges<ERule::kEvenOdd>(target, edges, v, s, options, std::max(minY, 0) - 1,
                                      std::min(maxY, target.height - 1) + 1);
}

bool FillPolygonEdgesTiled8(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s,
                            TPolygonFill& options, int firstRow, int lastRow)
{
    return FillEdges<ERule::kEvenOdd>(target, edges, v, s, options, firstRow, lastRow);
}

bool FillPolygonEdgesTiled8NonZero(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s,
                                   TPolygonFill& options, int firstRow, int lastRow)
{
    return FillEdges<ERule::kNonZero>(target, edges, v, s, options, firstRow, lastRow);
}

bool FillToolOutlineTiled8(TiledImage8& target, const TPointList& points, bool round, double roundRatio,
                           bool evenOdd, std::uint8_t v, TPolygonFill& options)
{
    TPointList outline;
    if (round) {
        CCurvePath curve;
        curve.SetSmoothThrough(points, roundRatio);
        curve.FlattenForTarget(outline, target.width, target.height);
    } else {
        outline = points;
    }
    return evenOdd ? FillPointsTiled8(target, outline, v, 255, options)
                   : FillPointsTiled8NonZero(target, outline, v, 255, options);
}

} // namespace vorn
