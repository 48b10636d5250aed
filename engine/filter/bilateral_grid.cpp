/*
 * Filters images through a coarse grid over row, column and a key taken from the pixel's value, so
 * that pixels close in place but far apart in key hardly mix. A pass finds the key range, adds the
 * pixels into cells, blurs the grid, turns the cell sums into means and interpolates a new value
 * for each pixel over the old one. Planes use their own value as key; 32-bit images use a darkness
 * key with alpha-weighted colours, or are split into planes that are filtered one by one and
 * merged again.
 */
#include "engine/filter/bilateral_grid.h"

#include "engine/filter/filter_context.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <new>

namespace vorn {

namespace {

// Checked before a pass computes anything, because the steps are divisors from here on.
bool ValidInput(int width, int height, const TBilateralParams& p)
{
    return width >= 1 && height >= 1 && p.Usable();
}

// Cell of a coordinate: quotient plus the two margin cells, plus one when
// the remainder is past half a step.
inline int SplatCell(int v, int step)
{
    // With a step of 4, coordinate 6 has remainder 2 and lands in cell 3, while 7 has remainder 3
    // and lands in cell 4. Indices run from 2 to at most the axis size minus 2, which leaves outer
    // cells on both sides for the blur to read.
    return v / step + 2 + (v % step > step / 2 ? 1 : 0);
}

template <class TCell>
void AddCells(TCell& out, const TCell& a, const TCell& b, const TCell& c);

template <>
void AddCells(TPlaneGridCell& out, const TPlaneGridCell& a, const TPlaneGridCell& b, const TPlaneGridCell& c)
{
    // The weights 1, 2, 1 are left undivided: sum and count grow by the same factor, which drops
    // out when the one is divided by the other.
    out.sum = a.sum + 2 * b.sum + c.sum;
    out.count = a.count + 2 * b.count + c.count;
}

template <>
void AddCells(TColourGridCell& out, const TColourGridCell& a, const TColourGridCell& b, const TColourGridCell& c)
{
    out.b = a.b + 2 * b.b + c.b;
    out.g = a.g + 2 * b.g + c.g;
    out.r = a.r + 2 * b.r + c.r;
    out.a = a.a + 2 * b.a + c.a;
    out.count = a.count + 2 * b.count + c.count;
}

// Writes the inner cells of target from source; stride selects the axis: 1 for the key, sizeZ for
// columns, sizeX * sizeZ for rows. The outermost cells are skipped so that i - stride and i +
// stride stay inside the grid, and in target they keep the zeros Allocate gave them. The grids
// must be of equal size and distinct, as blurring in place would feed changed cells into their
// neighbours' sums.
template <class TCell>
void BlurPass(const TBilateralGrid<TCell>& source, TBilateralGrid<TCell>& target, std::size_t stride)
{
    for (int y = 1; y < source.sizeY - 1; ++y)
        for (int x = 1; x < source.sizeX - 1; ++x) {
            const std::size_t base = (static_cast<std::size_t>(y) * source.sizeX + x) * source.sizeZ;
            for (int z = 1; z < source.sizeZ - 1; ++z) {
                const std::size_t i = base + static_cast<std::size_t>(z);
                AddCells(target.cells[i], source.cells[i - stride], source.cells[i], source.cells[i + stride]);
            }
        }
}

// Six passes, twice along each axis, the result back in a.
template <class TCell>
void BlurGrid(TBilateralGrid<TCell>& a, TBilateralGrid<TCell>& b)
{
    const std::size_t alongY = static_cast<std::size_t>(a.sizeX) * a.sizeZ;
    const std::size_t alongX = static_cast<std::size_t>(a.sizeZ);
    // An axis takes one pass into b and one back, so the result needs no copy. Two passes spread a
    // cell two cells either way with weights 1, 4, 6, 4, 1; over three axes that scales sums and
    // counts alike by 16 * 16 * 16 = 4096.
    for (std::size_t stride : {alongY, alongX, std::size_t{1}}) {
        BlurPass(a, b, stride);
        BlurPass(b, a, stride);
    }
}

// The eight cells around a position and key, weighted trilinearly; each
// value is the cell field chosen by the getter.
template <class TCell, class TGet>
std::uint64_t Interpolate(const TBilateralGrid<TCell>& grid, int qy, int ry, int qx, int rx, int qz, int rz, int s,
                          int r, TGet&& get)
{
    std::uint64_t total = 0;
    for (int dy = 0; dy < 2; ++dy) {
        // The two weights of an axis add up to its step, so the total is s * s * r times the mean,
        // and the caller has to divide by that. With s = 4 and ry = 1 the first row of cells
        // weighs 3 and the second 1.
        const std::uint64_t wy = static_cast<std::uint64_t>(dy ? ry : s - ry);
        for (int dx = 0; dx < 2; ++dx) {
            const std::uint64_t wx = static_cast<std::uint64_t>(dx ? rx : s - rx);
            // The + 2 steps over the margin that SplatCell adds; cell[1] is the next key, as keys
            // lie side by side in memory.
            const TCell* cell = &grid.At(qy + 2 + dy, qx + 2 + dx, qz + 2);
            total += get(cell[0]) * wy * wx * static_cast<std::uint64_t>(r - rz);
            total += get(cell[1]) * wy * wx * static_cast<std::uint64_t>(rz);
        }
    }
    return total;
}

// Splits rows [0, height) over the filter threads when the image is tall
// enough, else runs them here.
template <class TFn>
void SplitRows(int height, TFn&& rows)
{
    const int n = FilterThreadCount();
    // Short images are not worth the split; rows then runs once, on the calling thread.
    if (n <= 1 || height <= 128) {
        rows(0, height);
        return;
    }
    struct TTask {
        TFn* fn;
        int first;
        int end;
    };
    // Sized up front, so the pointers put into items stay valid. The tasks and rows live in this
    // frame: no band may still be running once ParallelRun returns, and a band must not write what
    // another one uses.
    std::vector<TTask> tasks(static_cast<std::size_t>(n));
    std::vector<void*> items;
    for (int k = 0; k < n; ++k) {
        const TRowBand band = RowBand(height, n, k);
        tasks[static_cast<std::size_t>(k)] = TTask{&rows, band.top, band.top + band.rows};
        items.push_back(&tasks[static_cast<std::size_t>(k)]);
    }
    ParallelRun(n, [](void* item) -> void* {
        auto* task = static_cast<TTask*>(item);
        (*task->fn)(task->first, task->end);
        return nullptr;
    }, items);
}

// One pass over a plane, in place. Pixels are not touched before the slicing at the end, so a
// false from here leaves the plane as the pass found it.
bool PlanePass(CImage8& plane, const TBilateralParams& p)
{
    if (!ValidInput(plane.width, plane.height, p))
        return false;
    const TBpp8* px = plane.Data();
    const std::int64_t count = static_cast<std::int64_t>(plane.width) * plane.height;
    int kmin = 255;
    int kmax = 0;
    // Stops early once the range is 0 to 255, as no further pixel can widen it.
    for (std::int64_t i = 0; i < count && !(kmin == 0 && kmax == 255); ++i) {
        kmin = std::min<int>(kmin, px[i]);
        kmax = std::max<int>(kmax, px[i]);
    }
    TBilateralGrid<TPlaneGridCell> a;
    TBilateralGrid<TPlaneGridCell> b;
    // Keys are counted from kmin to save cells: values from 100 to 140 with a range step of 10
    // need 40 / 10 + 5 = 9 key cells, against 255 / 10 + 5 = 30 for the full range.
    if (!a.Allocate(plane.width, plane.height, kmax - kmin, p.spatialStep, p.rangeStep)
        || !b.Allocate(plane.width, plane.height, kmax - kmin, p.spatialStep, p.rangeStep))
        return false;
    for (int y = 0; y < plane.height; ++y) {
        const int cy = SplatCell(y, p.spatialStep);
        const TBpp8* row = px + static_cast<std::size_t>(y) * plane.width;
        for (int x = 0; x < plane.width; ++x) {
            TPlaneGridCell& cell = a.At(cy, SplatCell(x, p.spatialStep), SplatCell(row[x] - kmin, p.rangeStep));
            cell.sum += row[x];
            ++cell.count;
        }
    }
    BlurGrid(a, b);
    // From here on sum holds the cell's mean and no longer a sum. Empty cells are skipped to avoid
    // dividing by zero, and they do not disturb the slicing: a pixel was added to one of the eight
    // cells around it, and the blur carried its count to the other seven.
    for (TPlaneGridCell& cell : a.cells)
        if (cell.count) {
            cell.sum /= cell.count;
            cell.count = 0;
        }
    // The grid is only read from here on, and a pixel's key is taken before that pixel is
    // replaced, so the bands need no copy of the plane.
    SplitRows(plane.height, [&](int first, int end) { SliceGridRows8(plane, a, kmin, p, first, end); });
    return true;
}

// The colour form of PlanePass. luma must be true exactly when key is BilateralKeyLuma: the
// slicing works the keys out again from the pixels, and another key there would look up cells the
// pixels were never added to.
template <class TKey>
bool ColourPass(CImage32& image, const TBilateralParams& p, TKey&& key, bool luma)
{
    if (!ValidInput(image.width, image.height, p))
        return false;
    const TBpp32* px = image.Data();
    const std::int64_t count = static_cast<std::int64_t>(image.width) * image.height;
    int kmin = 255;
    int kmax = 0;
    for (std::int64_t i = 0; i < count && !(kmin == 0 && kmax == 255); ++i) {
        const int k = key(px[i]);
        kmin = std::min(kmin, k);
        kmax = std::max(kmax, k);
    }
    TBilateralGrid<TColourGridCell> a;
    TBilateralGrid<TColourGridCell> b;
    if (!a.Allocate(image.width, image.height, kmax - kmin, p.spatialStep, p.rangeStep)
        || !b.Allocate(image.width, image.height, kmax - kmin, p.spatialStep, p.rangeStep))
        return false;
    for (int y = 0; y < image.height; ++y) {
        const int cy = SplatCell(y, p.spatialStep);
        const TBpp32* row = px + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            const TBpp32 q = row[x];
            const std::uint64_t alpha = q >> 24;
            TColourGridCell& cell = a.At(cy, SplatCell(x, p.spatialStep), SplatCell(key(q) - kmin, p.rangeStep));
            // Colours are weighted by alpha, so faint pixels lend little colour. A clear pixel
            // adds nothing to the colours but is still counted, which pulls the mean alpha down.
            cell.b += (q & 0xff) * alpha;
            cell.g += ((q >> 8) & 0xff) * alpha;
            cell.r += ((q >> 16) & 0xff) * alpha;
            cell.a += alpha;
            ++cell.count;
        }
    }
    BlurGrid(a, b);
    for (TColourGridCell& cell : a.cells)
        if (cell.count) {
            // The colours become means of colour times alpha, up to 255 * 255; SliceColourRows
            // divides them by the interpolated alpha later.
            cell.b /= cell.count;
            cell.g /= cell.count;
            cell.r /= cell.count;
            cell.a /= cell.count;
            cell.count = 0;
        }
    SplitRows(image.height, [&](int first, int end) {
        if (luma)
            SliceColourGridRowsLuma(image, a, kmin, p, first, end);
        else
            SliceColourGridRowsAverage(image, a, kmin, p, first, end);
    });
    return true;
}

template <class TKey>
void SliceColourRows(CImage32& image, const TBilateralGrid<TColourGridCell>& grid, int minKey,
                     const TBilateralParams& p, int firstRow, int endRow, TKey&& key)
{
    const int s = p.spatialStep;
    const int r = p.rangeStep;
    const std::uint64_t scale = static_cast<std::uint64_t>(s) * s * r;
    for (int y = firstRow; y < endRow; ++y) {
        TBpp32* row = image.Data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            const int k = key(row[x]) - minKey;
            auto sum = [&](auto get) {
                return Interpolate(grid, y / s, y % s, x / s, x % s, k / r, k % r, s, r, get) / scale;
            };
            std::uint64_t alpha = sum([](const TColourGridCell& c) { return c.a; });
            if (alpha > 254)
                alpha = 255;
            // A clear result is stored as 0 and leaves here, before the divisions by alpha below.
            if (alpha == 0) {
                row[x] = 0;
                continue;
            }
            // Undoes the alpha weighting. Alpha was rounded down, so the quotient can pass 255: a
            // full channel at a mean alpha of 1.5 gives 382 / 1, which is cut to 255.
            auto channel = [&](std::uint64_t v) { return std::min<std::uint64_t>(v / alpha, 255); };
            const std::uint64_t b = channel(sum([](const TColourGridCell& c) { return c.b; }));
            const std::uint64_t g = channel(sum([](const TColourGridCell& c) { return c.g; }));
            const std::uint64_t rr = channel(sum([](const TColourGridCell& c) { return c.r; }));
            row[x] = static_cast<TBpp32>(alpha << 24 | rr << 16 | g << 8 | b);
        }
    }
}

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

bool BilateralGridsWithinBound(int width, int height, const TBilateralParams& params)
{
    if (!params.Usable() || width <= 0 || height <= 0)
        return false;
    // The sizes of Allocate for the widest key span and the largest cell;
    // in double, as a product of three int sizes can pass 64 bits.
    const double cells = (static_cast<double>((height - 1) / params.spatialStep) + 5)
        * (static_cast<double>((width - 1) / params.spatialStep) + 5) * (255 / params.rangeStep + 5);
    const std::size_t largest = std::max(sizeof(TPlaneGridCell), sizeof(TColourGridCell));
    // The bound applies to a single grid, as in Allocate, although a pass holds two of them at
    // once.
    return cells <= static_cast<double>(kMaxBilateralGridBytes / largest);
}

template <class TCell>
bool TBilateralGrid<TCell>::Allocate(int width, int height, int keySpan, int spatialStep, int rangeStep)
{
    // 100 columns at a step of 8 give 99 / 8 + 5 = 17 cells. The highest index that SplatCell
    // returns, and the farther cell that Interpolate reads, are at most the size minus 2.
    sizeY = (height - 1) / spatialStep + 5;
    sizeX = (width - 1) / spatialStep + 5;
    sizeZ = keySpan / rangeStep + 5;
    const std::int64_t total = static_cast<std::int64_t>(sizeY) * sizeX * sizeZ;
    if (total > static_cast<std::int64_t>(kMaxBilateralGridBytes / sizeof(TCell)))
        return false;
    try {
        // The zeros matter: pixels are added onto the cells, and the blur relies on borders that
        // hold nothing.
        cells.assign(static_cast<std::size_t>(total), TCell{});
    } catch (const std::bad_alloc&) {
        // The size fields are already set by now, so they do not show whether the grid can be
        // used; the return value does.
        cells.clear();
        return false;
    }
    return true;
}

// Allocate's body is in this source alone, so both cell types have to be instantiated here for
// other sources to link.
template struct TBilateralGrid<TPlaneGridCell>;
template struct TBilateralGrid<TColourGridCell>;

// The pixel's darkness as if laid over white: opaque black gives 255, while white and fully clear
// pixels both give 0 and share a key.
int BilateralKeyLuma(TBpp32 p)
{
    const unsigned a = p >> 24;
    if (a == 0)
        return 0;
    // The weights add up to 65536, so white gives exactly 255 and ink cannot go below 0. Opaque
    // pure green gives grey 149 and ink 106.
    const unsigned grey = (7471u * (p & 0xff) + 19595u * ((p >> 16) & 0xff) + 38470u * ((p >> 8) & 0xff)) >> 16;
    const unsigned ink = 255 - grey;
    if (a == 255)
        return static_cast<int>(ink);
    if (ink == 0)
        return 0;
    // Divides ink * a by 255, rounded, with shifts: ink 255 at alpha 128 gives t = 32641, and
    // (32641 + 127) >> 8 = 128.
    const unsigned t = ink * a + 1;
    return static_cast<int>((t + (t >> 8)) >> 8);
}

int BilateralKeyAverage(TBpp32 p)
{
    const unsigned a = p >> 24;
    if (a == 0)
        return 0;
    // The channels count alike here, so opaque pure green gives grey 85 and ink 170, against 106
    // by luma.
    const unsigned grey = ((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3;
    const unsigned ink = 255 - grey;
    if (a == 255)
        return static_cast<int>(ink);
    if (ink == 0)
        return 0;
    const unsigned t = ink * a + 1;
    return static_cast<int>((t + (t >> 8)) >> 8);
}

void BlurPlaneGridPass(const TBilateralGrid<TPlaneGridCell>& source, TBilateralGrid<TPlaneGridCell>& target,
                       std::size_t stride)
{
    BlurPass(source, target, stride);
}

void BlurColourGridPass(const TBilateralGrid<TColourGridCell>& source, TBilateralGrid<TColourGridCell>& target,
                        std::size_t stride)
{
    BlurPass(source, target, stride);
}

// The cells must already hold means, and minKey must be the kmin the grid was filled with, or the
// keys point at the wrong cells. Rows outside firstRow to endRow - 1 are not touched, which lets
// bands run side by side.
void SliceGridRows8(CImage8& plane, const TBilateralGrid<TPlaneGridCell>& grid, int minKey,
                    const TBilateralParams& p, int firstRow, int endRow)
{
    const int s = p.spatialStep;
    const int r = p.rangeStep;
    const std::uint64_t scale = static_cast<std::uint64_t>(s) * s * r;
    for (int y = firstRow; y < endRow; ++y) {
        TBpp8* row = plane.Data() + static_cast<std::size_t>(y) * plane.width;
        for (int x = 0; x < plane.width; ++x) {
            const int k = row[x] - minKey;
            const std::uint64_t v =
                Interpolate(grid, y / s, y % s, x / s, x % s, k / r, k % r, s, r,
                            [](const TPlaneGridCell& c) { return c.sum; })
                / scale;
            row[x] = static_cast<TBpp8>(v > 254 ? 255 : v);
        }
    }
}

void SliceColourGridRowsLuma(CImage32& image, const TBilateralGrid<TColourGridCell>& grid, int minKey,
                             const TBilateralParams& params, int firstRow, int endRow)
{
    SliceColourRows(image, grid, minKey, params, firstRow, endRow, BilateralKeyLuma);
}

void SliceColourGridRowsAverage(CImage32& image, const TBilateralGrid<TColourGridCell>& grid, int minKey,
                                const TBilateralParams& params, int firstRow, int endRow)
{
    SliceColourRows(image, grid, minKey, params, firstRow, endRow, BilateralKeyAverage);
}

bool BilateralFilterPlane(CImage8& plane, const TBilateralParams& params, TProgressCallback progress)
{
    // Tested before the parameters: with no passes asked for, the call succeeds and changes
    // nothing, whatever the steps are.
    if (params.iterations < 1)
        return true;
    if (!params.Usable())
        return false;
    // A pass starts from the result of the one before. Progress is reported after the pass is
    // written, so a cancel after pass 2 of 5 leaves two passes in the plane; a caller that needs
    // the old pixels must filter a copy.
    for (int pass = 0; pass < params.iterations; ++pass)
        if (!PlanePass(plane, params) || ReportProgress(progress, pass + 1, params.iterations) == 0)
            return false;
    return true;
}

bool BilateralFilterImage8(CImage8& image, const TBilateralParams& params, TProgressCallback progress)
{
    return BilateralFilterPlane(image, params, progress);
}

bool TChannelPlanes::Resize(int width, int height)
{
    for (CImage8& plane : planes)
        if (!plane.Resize(width, height))
            return false;
    return true;
}

void TChannelPlanes::SplitRgbRow(const TBpp32* source, int y, int count)
{
    for (int x = 0; x < count; ++x) {
        const TBpp32 p = source[x];
        // A clear pixel can still carry a colour. The planes are blurred without regard to alpha,
        // so that hidden colour would reach visible neighbours if it were not set to 0.
        const bool clear = (p >> 24) == 0;
        planes[0].SetPixelFast(x, y, static_cast<TBpp8>(p >> 24));
        planes[1].SetPixelFast(x, y, clear ? 0 : static_cast<TBpp8>(p >> 16));
        planes[2].SetPixelFast(x, y, clear ? 0 : static_cast<TBpp8>(p >> 8));
        planes[3].SetPixelFast(x, y, clear ? 0 : static_cast<TBpp8>(p));
    }
}

void TChannelPlanes::SplitYCrCbRow(const TBpp32* source, int y, int count)
{
    for (int x = 0; x < count; ++x) {
        const TBpp32 p = source[x];
        const int a = static_cast<int>(p >> 24);
        if (a == 0) {
            planes[0].SetPixelFast(x, y, 0);
            planes[1].SetPixelFast(x, y, 0);
            // 128 is the zero point of both colour differences, so a clear pixel goes in as
            // neutral black.
            planes[2].SetPixelFast(x, y, 128);
            planes[3].SetPixelFast(x, y, 128);
            continue;
        }
        const int r = static_cast<int>((p >> 16) & 0xff);
        const int g = static_cast<int>((p >> 8) & 0xff);
        const int b = static_cast<int>(p & 0xff);
        planes[0].SetPixelFast(x, y, static_cast<TBpp8>(a));
        planes[1].SetPixelFast(x, y, static_cast<TBpp8>((19595 * r + 38470 * g + 7471 * b) >> 16));
        // The two negative weights add up to 32768, so a grey gives 128. Pure red gives 127 + 128
        // = 255, and pure cyan, rounded down from -127.5, gives -128 + 128 = 0, so a byte holds
        // the result without clamping.
        planes[2].SetPixelFast(x, y, static_cast<TBpp8>(((32768 * r - 27439 * g - 5329 * b) >> 16) + 128));
        planes[3].SetPixelFast(x, y, static_cast<TBpp8>(((32768 * b - 11058 * r - 21710 * g) >> 16) + 128));
    }
}

// x is the column in the planes, while target is filled from its index 0. A filtered alpha of 0
// clears the whole pixel, whatever the colour planes hold.
void TChannelPlanes::MergeRgbRow(TBpp32* target, int x, int y, int count) const
{
    for (int i = 0; i < count; ++i) {
        const int a = planes[0].GetPixel(x + i, y);
        target[i] = a == 0 ? 0
                           : static_cast<TBpp32>(a) << 24 | static_cast<TBpp32>(planes[1].GetPixel(x + i, y)) << 16
                               | static_cast<TBpp32>(planes[2].GetPixel(x + i, y)) << 8 | planes[3].GetPixel(x + i, y);
    }
}

void TChannelPlanes::MergeYCrCbRow(TBpp32* target, int x, int y, int count) const
{
    for (int i = 0; i < count; ++i) {
        const int a = planes[0].GetPixel(x + i, y);
        if (a == 0) {
            target[i] = 0;
            continue;
        }
        const int lum = planes[1].GetPixel(x + i, y);
        const int c = planes[2].GetPixel(x + i, y) - 128;
        const int d = planes[3].GetPixel(x + i, y) - 128;
        // The planes are filtered apart, so their values may no longer form a real colour: lum 255
        // with c = 127 gives 433, cut to 255. Rounding also makes the way there and back inexact,
        // as opaque red (255, 0, 0) returns as (254, 0, 0) even unfiltered.
        const int r = Clamp255((65536 * lum + 91881 * c) >> 16);
        const int g = Clamp255((65536 * lum - 46802 * c - 22554 * d) >> 16);
        const int b = Clamp255((65536 * lum + 116130 * d) >> 16);
        target[i] = static_cast<TBpp32>(a) << 24 | static_cast<TBpp32>(r) << 16 | static_cast<TBpp32>(g) << 8
            | static_cast<TBpp32>(b);
    }
}

namespace {

// The image is not written until the last loop, so a failure or a cancel in a plane leaves it
// unchanged, unlike the keyed modes, which work in place. Progress counts from pass 1 again for
// each plane.
bool FilterPlanes32(CImage32& image, const TBilateralParams& params, bool ycc, TProgressCallback progress)
{
    TChannelPlanes planes;
    if (!planes.Resize(image.width, image.height))
        return false;
    for (int y = 0; y < image.height; ++y) {
        const TBpp32* row = image.Data() + static_cast<std::size_t>(y) * image.width;
        if (ycc)
            planes.SplitYCrCbRow(row, y, image.width);
        else
            planes.SplitRgbRow(row, y, image.width);
    }
    for (CImage8& plane : planes.planes)
        if (!BilateralFilterPlane(plane, params, progress))
            return false;
    for (const CImage8& plane : planes.planes)
        if (plane.width != image.width || plane.height != image.height)
            return false;
    for (int y = 0; y < image.height; ++y) {
        TBpp32* row = image.Data() + static_cast<std::size_t>(y) * image.width;
        if (ycc)
            planes.MergeYCrCbRow(row, 0, y, image.width);
        else
            planes.MergeRgbRow(row, 0, y, image.width);
    }
    return true;
}

} // namespace

bool BilateralFilterPlanesYCrCb32(CImage32& image, const TBilateralParams& params, TProgressCallback progress)
{
    return FilterPlanes32(image, params, true, progress);
}

bool BilateralFilterPlanesRgb32(CImage32& image, const TBilateralParams& params, TProgressCallback progress)
{
    return FilterPlanes32(image, params, false, progress);
}

bool BilateralFilterImage32(CImage32& image, const TBilateralParams& params, TProgressCallback progress)
{
    if (params.channelMode == BilateralYCrCbPlanes)
        return BilateralFilterPlanesYCrCb32(image, params, progress);
    if (params.channelMode == BilateralRgbPlanes)
        return BilateralFilterPlanesRgb32(image, params, progress);
    // A mode that is neither a plane mode nor the luminance key falls to the average key.
    const bool luma = params.channelMode == BilateralLuminanceKey;
    for (int pass = 0; pass < params.iterations; ++pass) {
        const bool ok = luma ? ColourPass(image, params, BilateralKeyLuma, true)
                             : ColourPass(image, params, BilateralKeyAverage, false);
        // The passes before a failure or a cancel stay in the image.
        if (!ok || ReportProgress(progress, pass + 1, params.iterations) == 0)
            return false;
    }
    return true;
}

} // namespace vorn
