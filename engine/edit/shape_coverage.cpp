/*
 * Fills polygon outlines into a tiled 8-bit image one row at a time. The entry points gather edges
 * and a row range, then FillEdges builds a CCoverageFill, whose Prepare must succeed before Run.
 * For each row Run takes the edges of the current band and either averages several sub-scanlines
 * into an alpha row that is blended into the tiles, or paints the spans of a single scanline
 * directly. Both ways go through Collect, which leaves sorted crossings in a shared member, and
 * ForEachSpan, which turns them into spans by the fill rule. The caller's options gather the
 * bounds along the way.
 */
#include "engine/edit/shape_coverage.h"

#include "engine/compose/paint_op.h"
#include "engine/compose/row_fill.h"
#include "engine/compose/value_kernels.h"
#include "engine/image/image8.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace vorn {
namespace {

// Rows served by one selection of edges, so that a row tests only the edges near it and not the
// whole outline.
constexpr int kBandRows = 16;

// Two overlapping outlines of the same direction with crossings at 0, 5, 10 and 15 show the
// difference: even-odd fills 0 to 5 and 10 to 15, non-zero fills 0 to 15.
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
    // Written as a negated comparison because NaN fails every comparison: testing x <= -2.0 would
    // let it through to the conversion to int.
    if (!(x > -2.0))
        return -2.0;
    return std::min(x, width + 2.0);
}

// A row index from a coordinate, saturated far outside any target.
int RowOf(double y)
{
    // The cast drops the fraction toward zero, so -0.5 gives row 0. NaN would pass the clamp
    // unchanged, and AddOutline therefore skips it beforehand.
    return static_cast<int>(std::clamp(y, -1.0e9, 1.0e9));
}

// Holds the state of one fill: the target and options by reference, and the buffers reused from
// row to row. Here v is the value pixels move to and s the strength of a fully covered pixel.
class CCoverageFill {
public:
    // Quality is limited to 1 to 4, giving 4, 8, 12 or 16 sub-scanlines a row; a quality of 0
    // counts as 1.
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
        // PaintSpan reads and writes through the target's row buffer, so it is asked for before
        // any row is drawn. An empty target needs none.
        if (!target_.RowBuffer() && width_ > 0 && target_.height > 0)
            return false;
        if (!options_.supersample)
            return true;
        const std::size_t w = static_cast<std::size_t>(std::max(width_, 1));
        scratch_.reset(new (std::nothrow) std::uint8_t[w * static_cast<std::size_t>(subRows_)]);
        alpha_.reset(new (std::nothrow) std::uint8_t[w]);
        if (!scratch_ || !alpha_)
            return false;
        // The scratch rows are filled with zeros only here; afterwards CoverRow zeroes each cell
        // as it reads it.
        std::fill(scratch_.get(), scratch_.get() + w * static_cast<std::size_t>(subRows_), 0);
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
            // The first row may lie inside a band, so it makes its own selection: starting at row
            // 5, edges are selected at 5, 16, 32 and so on. Starting at -1, they are selected
            // again at 0.
            if (y == firstRow || y % kBandRows == 0) {
                band.Clear();
                edges.SelectBand(band, y, kBandRows);
                band.Prepare();
            }
            if (options_.supersample)
                CoverRow<Rule>(band, y);
            else
                ScanRow<Rule>(band, y);
        }
    }

private:
    // Replaces the crossings with those of one scanline, sorted from left to right. Crossings
    // outside the target are clamped and kept, because dropping them would upset the pairing and
    // the winding count of those inside. The order of equal positions does not matter, as the
    // empty span between them is skipped.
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
            // A last crossing without a partner starts no span.
            for (int k = 0; k + 1 < n; k += 2) {
                const double x0 = crossings_[static_cast<std::size_t>(k)].x;
                const double x1 = crossings_[static_cast<std::size_t>(k + 1)].x;
                if (!skipped(x0, x1))
                    span(x0, x1);
            }
        } else {
            // The winding to the right of a crossing is the sum of the directions up to it, and
            // the stretch to the next crossing is inside while that sum is not 0.
            int winding = 0;
            // Clamped crossings are never below -2, so this start value matches no span.
            double lastEnd = -999.9;
            for (int j = 1; j < n; ++j) {
                winding += crossings_[static_cast<std::size_t>(j - 1)].direction;
                if (winding == 0)
                    continue;
                double x0 = crossings_[static_cast<std::size_t>(j - 1)].x;
                const double x1 = crossings_[static_cast<std::size_t>(j)].x;
                if (skipped(x0, x1))
                    continue;
                // Where one span begins exactly at the end of the last, as at 5.4, it is moved
                // back to 5.0, so that the pixel at the join is covered from its left edge and
                // shows no seam inside the shape.
                if (x0 == lastEnd)
                    x0 = std::trunc(x0);
                span(x0, x1);
                lastEnd = x1;
            }
        }
    }

    // Rounds outward, so 2.3 to 5.1 adds 2 and 6. The bounds enclose the span and may be wider
    // than the pixels painted.
    void GrowBounds(double x0, double x1, int y)
    {
        options_.bounds.UnitePoint(static_cast<int>(std::floor(x0)), y);
        options_.bounds.UnitePoint(static_cast<int>(std::ceil(x1)), y);
    }

    // Sub-scanlines at y + (k + 0.5) / n rasterised into the scratch rows;
    // each pixel then moves toward v by the mean of its column.
    template <ERule Rule>
    void CoverRow(const TPolygonEdges& band, int y)
    {
        // An empty range to begin with. In a target 100 wide, a row without spans ends as left 99
        // and right 0 after the clamping below, and is left early.
        int left = width_;
        int right = -1;
        for (int k = 0; k < subRows_; ++k) {
            Collect(band, y + (k + 0.5) / subRows_);
            std::uint8_t* row = scratch_.get() + static_cast<std::size_t>(k) * static_cast<std::size_t>(width_);
            ForEachSpan<Rule>([&](double x0, double x1) {
                if (options_.antialias) {
                    FillSpanAA8(TFillOp8{kFillSet, s_, s_}, row, width_, x0, x1);
                } else {
                    // A pixel belongs to the span when its centre does: 2.4 to 5.4 sets pixels 2
                    // to 4. A span too thin to hold a centre still sets one pixel, as 2.6 to 3.2
                    // sets pixel 3.
                    const int a = static_cast<int>(x0 + 0.5);
                    const int b = static_cast<int>(x1 + 0.5);
                    const int first = std::max(a, 0);
                    const int last = std::min(b > a ? b - 1 : a, width_ - 1);
                    if (first <= last)
                        std::fill(row + first, row + last + 1, s_);
                }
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
        for (int x = left; x <= right; ++x) {
            unsigned sum = 0;
            for (int k = 0; k < subRows_; ++k) {
                std::uint8_t& c = scratch_[static_cast<std::size_t>(k) * static_cast<std::size_t>(width_) + x];
                sum += c;
                c = 0;
            }
            // With 4 sub-rows, a column holding 255, 255, 0 and 0 gets 510 / 4 = 127. The largest
            // sum, 16 times 255, fits easily.
            alpha_[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(sum / static_cast<unsigned>(subRows_));
        }
        // Tested only after the loop above, since the rows just outside the target also write to
        // the scratch rows and must have them zeroed.
        if (y >= 0 && y < target_.height)
            ApplyAlpha(y, left, right);
    }

    // Pixels left..right of row y blended toward v by their alpha, tile by
    // tile; a tile is made only where something would change.
    void ApplyAlpha(int y, int left, int right)
    {
        const int tileRow = y >> kTileShift;
        const int yIn = y & (kTileSize - 1);
        for (int col = left >> kTileShift; col <= right >> kTileShift; ++col) {
            // The part of the range inside this tile column, both ends included.
            const int a = std::max(left, col << kTileShift);
            const int b = std::min(right, ((col + 1) << kTileShift) - 1);
            const std::uint8_t* al = alpha_.get();
            if (std::all_of(al + a, al + b + 1, [](std::uint8_t t) { return t == 0; }))
                continue;
            // A tile that does not exist and whose fill is already v would not change by moving
            // toward v, so it is not created.
            if (!target_.FindTile(col, tileRow) && target_.TileFill(col, tileRow) == v_)
                continue;
            CImage8* tile = target_.GetTile(col, tileRow);
            if (!tile)
                continue;
            std::uint8_t* p = TTiledTraits<CImage8>::TileRow(*tile, yIn);
            // The alpha row is indexed by the column in the image, the tile row by the column
            // within the tile.
            for (int x = a; x <= b; ++x)
                BlendValue8(p[x & (kTileSize - 1)], v_, al[x]);
        }
    }

    // One scanline at the top of the row; spans painted straight into the
    // target through its row buffer.
    template <ERule Rule>
    void ScanRow(const TPolygonEdges& band, int y)
    {
        Collect(band, y);
        // An odd number of crossings cannot be paired into inside and outside, so the whole row is
        // left unpainted rather than filled on the wrong side of an edge.
        if (crossings_.empty() || crossings_.size() % 2 != 0)
            return;
        ForEachSpan<Rule>([&](double x0, double x1) {
            x0 = std::max(x0, 0.0);
            x1 = std::min(x1, static_cast<double>(width_));
            PaintSpan(x0, x1, y);
            GrowBounds(x0, x1, y);
        });
    }

    // Run also visits the row above and the row below the target, so the row is checked before
    // anything is read.
    void PaintSpan(double x0, double x1, int y)
    {
        if (y < 0 || y >= target_.height)
            return;
        int first;
        int last;
        if (options_.antialias) {
            // Both partly covered end pixels are taken in: 2.3 to 5.1 covers pixels 2 to 5. The
            // hard-edged branch gives 2 to 4 for the same span.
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
        // Only the pixels of the span are fetched and written back, yet the row is addressed by
        // image column, as the fills below expect.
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
    // The sub-scanlines lie one after another, each width_ bytes long; alpha_ holds one mean per
    // column.
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::unique_ptr<std::uint8_t[]> alpha_;
    // Valid for the scanline last collected. As a member it keeps its memory between scanlines.
    std::vector<TCrossing> crossings_;
};

template <ERule Rule>
bool FillEdges(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s, TPolygonFill& options,
               int firstRow, int lastRow)
{
    CCoverageFill fill(target, v, s, options);
    if (!fill.Prepare())
        return false;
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
        // The last point connects back to the first, so outlines need not repeat it.
        const TPointD& q = points[(i + 1) % n];
        if (std::isnan(p.y))
            continue;
        // The range also grows by points whose edges are dropped below, so it describes the
        // outline and not the edges kept.
        minY = std::min(minY, RowOf(p.y));
        maxY = std::max(maxY, RowOf(p.y));
        // Only edges above or below are dropped. Those to the left or right stay, because they
        // decide whether the pixels inside the target count as covered.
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
    // Besides outlines off the target, this catches one whose y values are all NaN, where minY
    // still holds the largest int.
    if (std::max(minY, 0) >= target.height || maxY < 0)
        return false;
    // One spare row on each side: in a target 100 high, points from row 10 to 20 visit rows 9 to
    // 21.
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

// All lists share one set of edges, so an outline lying inside another cuts a hole. A list of
// fewer than 3 points adds nothing and does not stop the others.
bool FillPointListsTiled8(TiledImage8& target, const std::vector<TPointList>& lists, std::uint8_t v, std::uint8_t s,
                          TPolygonFill& options)
{
    TPolygonEdges edges;
    int minY = std::numeric_limits<int>::max();
    int maxY = std::numeric_limits<int>::min();
    for (const TPointList& list : lists)
        (void)AddOutline(list, target.height, edges, minY, maxY);
    // Without edges the range may still hold its starting limits. It is set to row 0, and the fill
    // then runs over a few rows without painting.
    if (edges.Count() == 0) {
        minY = 0;
        maxY = 0;
    }
    return FillEdges<ERule::kEvenOdd>(target, edges, v, s, options, std::max(minY, 0) - 1,
                                      std::min(maxY, target.height - 1) + 1);
}

// For edges the caller has gathered. Run cuts the row range to the target, so it may reach beyond.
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

} // namespace vorn
