// Cell building and dot lookup of the halftone screen. The dot cells grow
// from the centre and the holes from the corners (small cells), or are the
// best of 1024 drawn circles per level (large cells); line screens fill a
// band in scan order.
#include "engine/document/halftone_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace vorn {

namespace {

// Largest area of a cell grown pixel by pixel: 15 x 15 = 225 stays below it, 16 x 16 = 256 goes to
// the circle search.
constexpr int kSmallCellPixels = 255;
constexpr int kCandidates = 1024;

// Half away from zero.
int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Pixels of an n x n cell in the order a growing dot takes them: by squared
// distance from the centre, nearest first (or farthest first), the earlier
// pixel of the scan winning a tie.
std::vector<int> GrowthOrder(int n, bool fromCentre)
{
    std::vector<double> dist(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances run from pixel centre to cell centre. In a 2 x 2 cell the four are equal,
            // so the scan order alone decides.
            const double dx = x + 0.5 - n / 2.0;
            const double dy = y + 0.5 - n / 2.0;
            dist[static_cast<std::size_t>(y) * n + x] = dx * dx + dy * dy;
        }
    std::vector<int> order(dist.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable, or tied pixels could come out in another order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return fromCentre ? dist[a] < dist[b] : dist[a] > dist[b];
    });
    return order;
}

// The builders draw into their cells without checks: a cell that cannot be
// had ends the build, as the cell arrays' own allocation does.
void Held(bool allocated)
{
    if (!allocated)
        throw std::bad_alloc();
}

// An entry of order is y * n + x, hence the remainder for the column and the quotient for the row.
// count must not exceed the n * n entries.
void FillFirst(CImage1& cell, int n, const std::vector<int>& order, int count)
{
    Held(cell.Resize(n, n));
    (void)cell.Fill(0);
    for (int k = 0; k < count; ++k)
        cell.SetPixel(order[k] % n, order[k] / n, 1);
}

// One candidate circle of the large builder drawn into cell (when given);
// returns its set pixels.
int DrawCandidate(int k, int n, CImage1* cell)
{
    // Without a cell the call just measures, which lets BuildLargeCircle compare the candidates
    // without allocating an image for them.
    if (cell) {
        Held(cell->Resize(n, n));
        (void)cell->Fill(0);
    }
    // The radius grows linearly with k up to about 0.778 n. That passes the 0.707 n from centre to
    // corner, so the last candidates can fill the cell; k = 0 gives radius 0 and an empty cell.
    const double r = n * (k / 1023.0) * 0.5 * std::sqrt(2.0) * 1.1;
    if (r > 1000 || r <= 0)
        return 0;
    // The centre is slightly off the cell's middle, by different amounts in x and y. Pixels that
    // would mirror each other then switch on at different radii, and coverage rises in finer
    // steps.
    const double cx = n / 2.0 + 0.25;
    const double cy = n / 2.0 + 1.0 / 6.0;
    const int left = static_cast<int>(cx - r);
    const int top = static_cast<int>(cy - r);
    // Two extra pixels make up for the truncation of the corner and the radius; the box is then
    // clipped to the cell.
    const int side = static_cast<int>(2 * r + 2);
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + side, n);
    const int y1 = std::min(top + side, n);
    // Whole-number coordinates in eighths of a pixel serve the quick tests below, and twentieths
    // serve the sampling.
    const std::int64_t r8 = static_cast<std::int64_t>(8 * r);
    const std::int64_t ri8 = r > 2 ? static_cast<std::int64_t>(8 * (r - 2)) : 0;
    const std::int64_t cx8 = static_cast<std::int64_t>(8 * cx);
    const std::int64_t cy8 = static_cast<std::int64_t>(8 * cy);
    const std::int64_t r20 = static_cast<std::int64_t>(20 * r);
    const std::int64_t cx20 = static_cast<std::int64_t>(20 * cx);
    const std::int64_t cy20 = static_cast<std::int64_t>(20 * cy);
    const auto inside8 = [r8](std::int64_t tx, std::int64_t ty) { return tx * tx + ty * ty < r8 * r8; };
    int set = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            bool on = false;
            bool sample = true;
            // Small circles skip the quick tests and are sampled throughout, since one can lie
            // within a pixel without reaching its corners.
            if (r > 3) {
                const std::int64_t tx = 8 * i - cx8;
                const std::int64_t ty = 8 * j - cy8;
                // A pixel whose top left corner is within r - 2 is wholly inside, because its far
                // corner is at most 1.42 pixels further out.
                if (tx * tx + ty * ty < ri8 * ri8) {
                    on = true;
                    sample = false;
                } else {
                    // Sums four yes/no results: 4 sets the pixel, 0 leaves it clear, and a mixed
                    // count means the edge crosses it and it must be sampled.
                    const int corners = inside8(tx, ty) + inside8(tx + 8, ty) + inside8(tx, ty + 8)
                                      + inside8(tx + 8, ty + 8);
                    sample = corners != 0 && corners != 4;
                    on = corners == 4;
                }
            }
            if (sample) {
                int count = 0;
                for (int a = 0; a < 20; ++a)
                    for (int b = 0; b < 20; ++b) {
                        const std::int64_t sx = 20 * i - cx20 + a;
                        const std::int64_t sy = 20 * j - cy20 + b;
                        count += sx * sx + sy * sy < r20 * r20;
                    }
                // Of 400 sample points at least 201 must be inside: 201 * 255 = 51255 passes, 200
                // * 255 = 51000 does not. The pixel is set when more than half of it is covered.
                on = count * 255 > 51199;
            }
            if (on) {
                ++set;
                if (cell)
                    cell->SetPixel(i, j, 1);
            }
        }
    return set;
}

int CountSet(const CImage1& cell)
{
    int count = 0;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            count += cell.GetPixel(x, y);
    return count;
}

} // namespace

CHalftoneScreen::CHalftoneScreen()
{
    // The recursive Bayer order: M(2k) = [[4M, 4M + 2], [4M + 3, 4M + 1]].
    bayer[0][0] = 0;
    for (int size = 1; size < 8; size *= 2)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Read before the next line overwrites it. The first pass gives the rows 0 2 and 3
                // 1; after three passes the table holds 0 to 63.
                const int m = 4 * bayer[y][x];
                bayer[y][x] = m;
                bayer[y][x + size] = m + 2;
                bayer[y + size][x] = m + 3;
                bayer[y + size][x + size] = m + 1;
            }
}

// A null cells pointer marks a screen that has to be built; the dot lookups test it.
void CHalftoneScreen::FreeCells()
{
    baseCells.reset();
    cells.reset();
}

// Runs a fill so that the cell arrays end up complete or gone. The old cells are freed before the
// fill starts, so a failed build does not bring them back, and the exception still reaches the
// caller.
template <class TFill>
void CHalftoneScreen::WholeOrFreed(TFill&& fill)
{
    FreeCells();
    try {
        fill();
    } catch (const std::bad_alloc&) {
        // Without cells the screen is built again before its next use.
        FreeCells();
        throw;
    }
}

void CHalftoneScreen::AllocCells()
{
    baseCells.reset(new CImage1[kLevels]);
    cells.reset(new CImage1[kLevels]);
}

// The other screen must be a different object, since this one's cells are freed before the copying
// starts.
void CHalftoneScreen::Assign(const CHalftoneScreen& other)
{
    screenType = other.screenType;
    WholeOrFreed([&] {
        AllocCells();
        for (int i = 0; i < kLevels; ++i) {
            if (other.baseCells)
                Held(baseCells[i].Assign(other.baseCells[i]));
            if (other.cells)
                Held(cells[i].Assign(other.cells[i]));
        }
    });
    // The tables and sizes follow once the cells are complete; a failed allocation leaves by
    // exception before this point.
    std::copy(std::begin(other.runStart), std::end(other.runStart), std::begin(runStart));
    std::copy(std::begin(other.runNext), std::end(other.runNext), std::begin(runNext));
    std::copy(std::begin(other.runFraction), std::end(other.runFraction), std::begin(runFraction));
    cellWidth = other.cellWidth;
    cellHeight = other.cellHeight;
}

// The cell arrays change hands by pointer, so nothing is allocated and nothing can fail.
void CHalftoneScreen::Swap(CHalftoneScreen& other) noexcept
{
    std::swap(bayer, other.bayer);
    std::swap(runStart, other.runStart);
    std::swap(runNext, other.runNext);
    std::swap(runFraction, other.runFraction);
    baseCells.swap(other.baseCells);
    cells.swap(other.cells);
    std::swap(cellWidth, other.cellWidth);
    std::swap(cellHeight, other.cellHeight);
    std::swap(screenType, other.screenType);
}

void CHalftoneScreen::Build(int type, double lines, int resolution)
{
    screenType = type;
    WholeOrFreed([&] {
        AllocCells();
        // A ruling that is not positive, or an absurd resolution, has no
        // cell size; the screen then stays without patterns.
        if (lines > 0 && resolution >= 0) {
            // Pixels per screen line: 600 dpi at 60 lines gives 10.
            const double d = resolution / lines;
            // Limited to 1e6 before the conversion, as a larger double might not fit an int, and
            // then to the largest cell side.
            const auto side = [](double v) { return std::min(RoundHalfAway(std::min(v, 1e6)), kMaxCellSide); };
            // Dots sit in every second cell of a checkerboard, so neighbours are a cell diagonal
            // apart. For a distance of 10 the side is 10 / 1.414, rounded to 7. Line screens use
            // the full distance.
            if (type == 1)
                BuildCircle(side(d / std::sqrt(2.0)));
            else if (type == 2 || type == 3)
                BuildLines(side(d), type == 2);
        }
    });
    // Taken from level 0 because the cells of a screen share one size; the lookups tile the plane
    // with it.
    cellWidth = cells[0].width;
    cellHeight = cells[0].height;
}

void CHalftoneScreen::BuildCircle(int n)
{
    const bool large = n >= 2 && n * n > kSmallCellPixels;
    if (large)
        BuildLargeCircle(n);
    else
        BuildSmallCircle(std::max(n, 2));
    for (int level = 0; level < kLevels; ++level) {
        // The large builder fills base levels 0 to 127. Level 128 inverts the full cell of 127 and
        // so starts empty, and level 255 inverts the empty cell of 0 and is full.
        if (large && level >= 128) {
            // The holes of the odd cells: the dots of the other half inverted.
            const CImage1& dot = baseCells[255 - level];
            Held(cells[level].Resize(dot.width, dot.height));
            for (int y = 0; y < dot.height; ++y)
                for (int x = 0; x < dot.width; ++x)
                    cells[level].SetPixel(x, y, dot.GetPixel(x, y) ^ 1);
        } else {
            Held(cells[level].Assign(baseCells[level]));
        }
    }
    // Comes last because it counts the pixels of the finished cells.
    BuildLevelTables();
}

void CHalftoneScreen::BuildSmallCircle(int n)
{
    const int area = n * n;
    const std::vector<int> centreFirst = GrowthOrder(n, true);
    const std::vector<int> cornersFirst = GrowthOrder(n, false);
    for (int level = 0; level < 128; ++level) {
        // Truncated, so a 7 x 7 cell has 24 of its 49 pixels at level 64 and 48 at level 127. The
        // upper half runs through the same counts from the corners inward, leaving a shrinking
        // hole in the middle.
        const int k = static_cast<int>(level / 128.0 * area);
        FillFirst(baseCells[level], n, centreFirst, k);
        FillFirst(baseCells[128 + level], n, cornersFirst, k);
    }
}

// Measures the coverage of the candidate circles once, then redraws the closest one for each
// level. Level 127 asks for a full cell.
void CHalftoneScreen::BuildLargeCircle(int n)
{
    const double area = static_cast<double>(n) * n;
    std::vector<double> coverage(kCandidates);
    for (int k = 0; k < kCandidates; ++k)
        coverage[k] = DrawCandidate(k, n, nullptr) / area;
    for (int level = 0; level < 128; ++level) {
        const double want = level / 127.0;
        int best = 0;
        // The strict comparison keeps the smaller circle when two are equally close.
        for (int k = 1; k < kCandidates; ++k)
            if (std::fabs(coverage[k] - want) < std::fabs(coverage[best] - want))
                best = k;
        (void)DrawCandidate(best, n, &baseCells[level]);
    }
}

void CHalftoneScreen::BuildLines(int n, bool alongX)
{
    n = std::max(n, 2);
    const int area = n * n;
    Held(cells[0].Resize(n, n));
    (void)cells[0].Fill(0);
    for (int level = 1; level < kLevels; ++level) {
        CImage1& cell = cells[level];
        Held(cell.Resize(n, n));
        (void)cell.Fill(0);
        // The threshold below reaches 99 at most, so the full level is filled directly.
        if (level == 255) {
            (void)cell.Fill(1);
            continue;
        }
        const int t = 100 * level / 256;
        // Both sides are whole percentages. In a 10 x 10 cell level 128 gives t = 50 and sets
        // pixels 0 to 50, that is five full lines and one pixel; level 1 gives t = 0 and still
        // sets one.
        for (int s = 0; s < area && t >= 100 * s / area; ++s) {
            const int major = s / n;
            const int minor = s % n;
            if (alongX)
                cell.SetPixel(minor, major, 1);
            else
                cell.SetPixel(major, minor, 1);
        }
    }
    BuildLevelTables();
}

// Groups neighbouring levels whose cells have equally many pixels, as a small cell has fewer
// patterns than there are levels. For levels inside a run the lookup mixes the run's pattern with
// the next one, so the tone keeps rising. With a 2 x 2 dot cell, level 48 lies in the run 32 to 63
// and gets (48 - 32) * 64 / 32 = 32.
void CHalftoneScreen::BuildLevelTables()
{
    int count[kLevels];
    for (int level = 0; level < kLevels; ++level)
        count[level] = CountSet(cells[level]);
    int start = 0;
    while (start < kLevels) {
        int end = start + 1;
        while (end < kLevels && count[end] == count[start])
            ++end;
        const int next = end < kLevels ? end : 255;
        for (int level = start; level < end; ++level) {
            runStart[level] = start;
            runNext[level] = next;
            // The fraction is compared with the 0 to 63 of the Bayer table; -1 marks a run too
            // short to mix.
            runFraction[level] = next - start > 1 ? (level - start) * 64 / (next - start) : -1;
        }
        start = end;
    }
}

TBpp1 CHalftoneScreen::CellBit(int level, int cx, int cy) const
{
    return static_cast<TBpp1>(cells[level].GetPixel(cx, cy) & 1);
}

// Reads the level's own pattern, without the mixing or the checkerboard of GetDot. Coordinates
// must not be negative, because the remainder would be negative too.
TBpp1 CHalftoneScreen::GetCellDot(int x, int y, std::uint8_t level) const
{
    if (level == 0)
        return 0;
    if (level == 255)
        return 1;
    if (!cells)
        return 0;
    return CellBit(level, x % cellWidth, y % cellHeight);
}

TBpp1 CHalftoneScreen::GetDot(int x, int y, std::uint8_t level) const
{
    // No dot and a full one read alike from every screen, and a screen never
    // built has no pattern for the levels between.
    if (level == 0 || level == 255 || !cells)
        return GetCellDot(x, y, level);
    const int col = x / cellWidth;
    const int row = y / cellHeight;
    const int cx = x % cellWidth;
    const int cy = y % cellHeight;
    const int f = runFraction[level];
    if (screenType != 1) {
        if (f <= 0)
            return CellBit(level, cx, cy);
        // The threshold belongs to the whole cell, so a cell is not split between two patterns. A
        // fraction of 32 admits thresholds 0 to 32, which gives 33 cells of 64 the next pattern.
        const int k = bayer[row & 7][col & 7];
        return CellBit(f >= k ? runNext[level] : runStart[level], cx, cy);
    }
    // Even cells carry the dots and are full from level 128; odd cells stay paper through 127 and
    // then close in around their holes.
    const bool even = ((col + row) & 1) == 0;
    if (even && level >= 128)
        return 1;
    if (!even && level <= 127)
        return 0;
    if (f <= 0)
        return CellBit(level, cx, cy);
    // The dither runs along the 45-degree lattice of the dots.
    const int h = (col + row) / 2;
    // Masking with 7 also brings negative sums into 0 to 7: column 5, row 1 gives h = 3 and v = -7
    // & 7 = 1.
    const int u = (col + h) & 7;
    const int v = (row - col - h) & 7;
    const int k = bayer[v][u];
    const int next = runNext[level];
    // At the end of either half the next step is a full cell. It is returned directly, since the
    // pattern stored at 128 is the empty start of the odd cells and that of 255 may lack pixels.
    if (next == 255 || next == 128)
        return f >= k ? 1 : CellBit(runStart[level], cx, cy);
    return CellBit(f >= k ? next : runStart[level], cx, cy);
}

} // namespace vorn
