// The disc operations: a cheap lower and upper bound from the separable
// passes, and the exact disc extreme only at the pixels where the bounds
// leave it open.
//
// The exact stage reads the disc as its rows: the extreme over the disc at
// (x, y) is the extreme, over the span rows dy, of row y + dy's extreme over
// [x - w(dy), x + w(dy)]. Each source row is turned once into doubling levels
// (level k: extreme of 2^k neighbours), so every span row costs two lookups
// per pixel, done for a whole run of pixels at a time. The levels of the
// 2r + 1 rows a disc reaches live in a ring that advances with the output
// row.
#include "engine/support/circle_spans.h"
#include "engine/filter/morphology.h"
#include "engine/filter/morphology_kernels.h"
#include "engine/filter/morphology_store.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace vorn {
namespace {

using morph::TMaxOp;
using morph::TMinOp;

// Work cells of the exact stage: four tile rows by four tile columns.
constexpr int kCellTiles = 4;
// Budget for the level rings of the tasks that run at once.
constexpr std::int64_t kRingBudgetBytes = std::int64_t{192} << 20;

// Which pixels take the exact value: the dilation's bounds differ, or the
// erosion's source is not 0 while its square bound is not 255.
enum class EBand { kBoundsDiffer, kErosionOpen };

// How the exact stage ended. Either way but kDone it wrote only the bound.
enum class EStageEnd { kDone, kStopped, kOutOfMemory };

template <class TOp>
class CDiscStage {
public:
    // `bound` holds the bound the exact values are written into; `a` and `b`
    // are the two images the band predicate reads (for the dilation: the
    // square and the plus bound; for the erosion: the source and the square
    // bound). `source` is the image the disc runs over.
    CDiscStage(const TiledImage8& source, const TiledImage8& a, const TiledImage8& b, TiledImage8& bound, int radius,
               EBand band, std::uint8_t outside)
        : source_(source), a_(a), b_(b), bound_(bound), radius_(radius), band_(band), outside_(outside)
    {
        std::vector<TIntPoint> spans;
        BuildCircleSpans(spans, radius);
        for (std::size_t i = 1; i < spans.size(); i += 2)
            halfWidths_.push_back(spans[i].x);
        levels_ = morph::FloorLog2(2 * radius + 1) + 1;
    }

    // Stopped when the callback asked between batches of cells; out of
    // memory when a cell could not have its work buffers, which would leave
    // the bound where the disc value belongs.
    EStageEnd Run(TProgressCallback progress)
    {
        std::vector<TCell> cells;
        for (int row = 0; row < bound_.tilesDown; row += kCellTiles)
            for (int col = 0; col < bound_.tilesAcross; col += kCellTiles)
                AddCell(cells, col, row);
        if (cells.empty())
            return EStageEnd::kDone;
        const std::int64_t ringBytes = static_cast<std::int64_t>(2 * radius_ + 1) * levels_
                                     * (kCellTiles * kTileSize + 2 * radius_);
        const std::size_t batch = static_cast<std::size_t>(std::clamp<std::int64_t>(
            kRingBudgetBytes / std::max<std::int64_t>(ringBytes, 1), 1, TParallelFuncParam::kSlotCount));
        for (std::size_t start = 0; start < cells.size(); start += batch) {
            std::vector<void*> items;
            for (std::size_t i = start; i < std::min(cells.size(), start + batch); ++i)
                items.push_back(&cells[i]);
            ParallelFor(&CDiscStage::RunCell, items, nullptr);
            for (std::size_t i = start; i < std::min(cells.size(), start + batch); ++i)
                if (!cells[i].computed)
                    return EStageEnd::kOutOfMemory;
            const double done = 100.0 * static_cast<double>(std::min(cells.size(), start + batch)) / cells.size();
            if (ReportProgressPercent(progress, done) == 0)
                return EStageEnd::kStopped;
        }
        for (const TCell& cell : cells)
            for (const TCellTile& t : cell.tiles)
                if (t.tile)
                    bound_.CompactTile(t.col, t.row);
        return EStageEnd::kDone;
    }

private:
    struct TCellTile {
        int col;
        int row;
        CImage8* tile;
    };
    struct TCell {
        CDiscStage* stage;
        int col;
        int row;
        std::vector<TCellTile> tiles;
        // Set by the cell's task once its work buffers were had.
        bool computed = false;
    };

    // Tiles where the band may hold pixels; the cell's task makes their bound
    // tiles, which no other task touches.
    void AddCell(std::vector<TCell>& cells, int col0, int row0)
    {
        TCell cell{this, col0, row0, {}, false};
        for (int row = row0; row < std::min(row0 + kCellTiles, bound_.tilesDown); ++row) {
            for (int col = col0; col < std::min(col0 + kCellTiles, bound_.tilesAcross); ++col) {
                if (MayHoldBand(col, row))
                    cell.tiles.push_back({col, row, nullptr});
            }
        }
        if (!cell.tiles.empty())
            cells.push_back(std::move(cell));
    }

    bool MayHoldBand(int col, int row) const
    {
        const bool aTile = a_.FindTile(col, row) != nullptr;
        const bool bTile = b_.FindTile(col, row) != nullptr;
        if (band_ == EBand::kBoundsDiffer)
            return aTile || bTile || a_.TileFill(col, row) != b_.TileFill(col, row);
        if (!aTile && a_.TileFill(col, row) == 0)
            return false;
        return bTile || b_.TileFill(col, row) != 255;
    }

    bool InBand(std::uint8_t a, std::uint8_t b) const
    {
        return band_ == EBand::kBoundsDiffer ? a != b : (a != 0 && b != 255);
    }

    static void RunCell(void* param)
    {
        int slot = 0;
        int slots = 0;
        int serial = 0;
        auto* cell = static_cast<TCell*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
        for (TCellTile& t : cell->tiles)
            t.tile = cell->stage->bound_.GetTileUnchecked(t.col, t.row);
        cell->stage->Compute(*cell);
    }

    void Compute(TCell& cell)
    {
        const int width = source_.width;
        const int x0 = cell.col * kTileSize;
        const int x1 = std::min(width, (cell.col + kCellTiles) * kTileSize);
        const int y0 = cell.row * kTileSize;
        const int y1 = std::min(source_.height, (cell.row + kCellTiles) * kTileSize);
        const int span = x1 - x0;
        // Level rows cover [x0 - r, x1 + r).
        const int length = span + 2 * radius_;
        const int ringRows = 2 * radius_ + 1;
        const std::size_t levelBytes = static_cast<std::size_t>(length);
        const std::size_t rowBytes = levelBytes * static_cast<std::size_t>(levels_);
        std::unique_ptr<std::uint8_t[]> ring(new (std::nothrow) std::uint8_t[rowBytes * ringRows]);
        std::unique_ptr<std::uint8_t[]> a(new (std::nothrow) std::uint8_t[span]);
        std::unique_ptr<std::uint8_t[]> b(new (std::nothrow) std::uint8_t[span]);
        std::unique_ptr<std::uint8_t[]> acc(new (std::nothrow) std::uint8_t[span]);
        if (!ring || !a || !b || !acc)
            return;
        cell.computed = true;
        std::vector<int> ringRow(static_cast<std::size_t>(ringRows), -1 - ringRows);
        std::vector<CImage8*> tiles(kCellTiles * kCellTiles, nullptr);
        for (const TCellTile& t : cell.tiles)
            tiles[static_cast<std::size_t>((t.row - cell.row) * kCellTiles + (t.col - cell.col))] = t.tile;

        for (int y = y0; y < y1; ++y) {
            CImage8* const* tileRow = tiles.data() + ((y - y0) >> kTileShift) * kCellTiles;
            if (std::none_of(tileRow, tileRow + kCellTiles, [](CImage8* t) { return t != nullptr; }))
                continue;
            morph::ReadSpan(a_, y, x0, x1, 0, a.get());
            morph::ReadSpan(b_, y, x0, x1, 0, b.get());
            int first = span;
            int last = -1;
            for (int i = 0; i < span; ++i) {
                if (tileRow[i >> kTileShift]
                    && InBand(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)])) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            if (last < 0)
                continue;
            const int n = last - first + 1;
            std::fill(acc.get() + first, acc.get() + first + n, TOp::kIdentity);
            for (int dy = -radius_; dy <= radius_; ++dy) {
                const int yy = y + dy;
                const std::size_t slot = static_cast<std::size_t>(((yy % ringRows) + ringRows) % ringRows);
                std::uint8_t* levels = ring.get() + slot * rowBytes;
                if (ringRow[slot] != yy) {
                    BuildLevels(yy, x0 - radius_, length, levels);
                    ringRow[slot] = yy;
                }
                const int w = halfWidths_[static_cast<std::size_t>(dy + radius_)];
                const int window = 2 * w + 1;
                const int k = morph::FloorLog2(window);
                const std::uint8_t* level = levels + static_cast<std::size_t>(k) * levelBytes;
                // Window of pixel x starts at level index x - w - (x0 - r).
                const std::uint8_t* left = level + (first + radius_ - w);
                const std::uint8_t* right = left + (window - (1 << k));
                morph::CombineInto<TOp>(acc.get() + first, left, right, n);
            }
            for (int i = first; i <= last; ++i) {
                CImage8* tile = tileRow[i >> kTileShift];
                if (tile && InBand(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]))
                    tile->SetPixelFast(
                        (x0 + i) & (kTileSize - 1), y & (kTileSize - 1), acc[static_cast<std::size_t>(i)]);
            }
        }
    }

    // Level 0 is row y over [x, x + length); level k combines level k - 1
    // with itself 2^(k-1) further on. Entries past a level's valid length are
    // never read.
    void BuildLevels(int y, int x, int length, std::uint8_t* levels) const
    {
        morph::ReadSpan(source_, y, x, x + length, outside_, levels);
        int valid = length;
        for (int k = 1; k < levels_; ++k) {
            const int step = 1 << (k - 1);
            valid -= step;
            if (valid <= 0)
                break;
            morph::CombineShifted<TOp>(levels + static_cast<std::size_t>(k - 1) * length,
                                       levels + static_cast<std::size_t>(k) * length, valid, step);
        }
    }

    const TiledImage8& source_;
    const TiledImage8& a_;
    const TiledImage8& b_;
    TiledImage8& bound_;
    const int radius_;
    const EBand band_;
    const std::uint8_t outside_;
    std::vector<int> halfWidths_;
    int levels_ = 1;
};

// A disc at least as wide as the image's diagonal holds the whole image and
// reaches outside from every pixel, as one of exactly that radius does: the
// radius is cut to it, which bounds the spans and rings the stage builds.
int DiscRadius(const TiledImage8& image, int radius)
{
    const double diagonal = std::ceil(std::hypot(static_cast<double>(image.width), static_cast<double>(image.height)));
    return static_cast<int>(std::min(static_cast<double>(radius), diagonal));
}

// The result made aside takes the image's place, so nothing can fail once
// the image is to change.
void TakeResult(TiledImage8& image, TiledImage8& result)
{
    result.defaultFill = image.defaultFill;
    image.SwapContent(result);
}

} // namespace

bool DilateTiled8Round(TiledImage8& image, int radius, TProgressCallback progress, bool* stoppedOut)
{
    if (stoppedOut)
        *stoppedOut = false;
    radius = DiscRadius(image, radius);
    if (radius <= 0)
        return true;
    // The square is the horizontal pass followed by the vertical one, the
    // plus the maximum of the two passes run on the image: the horizontal
    // pass serves both.
    TiledImage8 plus;
    TiledImage8 square;
    TiledImage8 down;
    if (!DilateTiled8PassH(image, plus, radius, progress) || !DilateTiled8PassV(plus, square, radius, progress)
        || !DilateTiled8PassV(image, down, radius, progress))
        return false;
    morph::MaxTiles(plus, down);
    if (down.MissedTiles() != 0)
        return false;
    down.Free();
    // Between the plus and the square the disc is open; everywhere else the
    // two bounds agree and equal it.
    CDiscStage<TMaxOp> stage(image, square, plus, plus, radius, EBand::kBoundsDiffer, 0);
    const EStageEnd end = stage.Run(progress);
    if (end != EStageEnd::kDone) {
        if (stoppedOut)
            *stoppedOut = end == EStageEnd::kStopped;
        return false;
    }
    // A tile a work image could not make would pass on as a hole.
    if (plus.MissedTiles() != 0 || square.MissedTiles() != 0)
        return false;
    TakeResult(image, plus);
    return true;
}

bool ErodeTiled8Round(TiledImage8& image, int radius, int prefilter, TProgressCallback progress, bool* stoppedOut)
{
    if (stoppedOut)
        *stoppedOut = false;
    radius = DiscRadius(image, radius);
    if (radius <= 0)
        return true;
    const bool alt = prefilter == 2;
    TiledImage8 across;
    TiledImage8 square;
    const bool passes = alt ? ErodeTiled8AltPassH(image, across, radius, progress)
                                  && ErodeTiled8AltPassV(across, square, radius, progress)
                            : ErodeTiled8PassH(image, across, radius, progress)
                                  && ErodeTiled8PassV(across, square, radius, progress);
    if (!passes || across.MissedTiles() != 0)
        return false;
    across.Free();
    // Where the source is 0 the disc minimum is 0 and the square bound too;
    // where the square bound is 255 the disc minimum is 255.
    CDiscStage<TMinOp> stage(image, image, square, square, radius, EBand::kErosionOpen, alt ? 255 : 0);
    const EStageEnd end = stage.Run(progress);
    if (end != EStageEnd::kDone) {
        if (stoppedOut)
            *stoppedOut = end == EStageEnd::kStopped;
        return false;
    }
    if (square.MissedTiles() != 0)
        return false;
    TakeResult(image, square);
    return true;
}

} // namespace vorn
