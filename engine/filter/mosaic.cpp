/*
 * Replaces the image, cell by cell, with each cell's average colour, for 32-bit and 8-bit tiled
 * images, optionally under a mask. The public entry points lead to one template, which sums a
 * whole row of cells from the source, then writes that row to the destination before moving down.
 * Traits supply the sum type and the blend for each pixel format. The in-place forms first assign
 * the image to a separate source, so the averages never read pixels already replaced. The function
 * that reports the affected area uses the same cell range as the run, so the two agree for equal
 * inputs.
 */
#include "engine/filter/mosaic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// Running sums of one cell: the 32-bit form weighs colour by alpha.
struct TCellSum32 {
    std::int64_t count = 0;
    std::int64_t alpha = 0;
    // The colour sums are already multiplied by alpha, so they are divided by the alpha sum and
    // not by the pixel count.
    std::int64_t red = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;

    void Add(TBpp32 p)
    {
        const std::int64_t a = p >> 24;
        ++count;
        alpha += a;
        red += a * ((p >> 16) & 0xffu);
        green += a * ((p >> 8) & 0xffu);
        blue += a * (p & 0xffu);
    }
    TBpp32 Value() const
    {
        // A cell with no alpha has no colour to recover, and the test also keeps the divisions
        // below from dividing by zero.
        if (alpha <= 0 || count == 0)
            return 0;
        // Transparent pixels lower the alpha but do not darken the colour: one opaque pixel with
        // red 255 and one with alpha 0 give alpha 255 / 2 = 127 and red 65025 / 255 = 255.
        return static_cast<TBpp32>(alpha / count) << 24 | static_cast<TBpp32>(red / alpha) << 16
            | static_cast<TBpp32>(green / alpha) << 8 | static_cast<TBpp32>(blue / alpha);
    }
};

struct TCellSum8 {
    std::int64_t count = 0;
    std::int64_t sum = 0;

    void Add(TBpp8 v)
    {
        ++count;
        sum += v;
    }
    TBpp8 Value() const { return count ? static_cast<TBpp8>(sum / count) : 0; }
};

// Only the two specialisations below are defined, so using another image type fails to compile.
template <class T>
struct TCellTraits;
template <>
struct TCellTraits<CImage32> {
    using Sum = TCellSum32;
    // Blends all four channels, alpha included, by k in 0..255: k 255 gives the cell and k 0 the
    // source. With cell 200, source 100 and k 128 the result is 38300 / 255 = 150.
    static TBpp32 Mix(TBpp32 cell, TBpp32 source, int k)
    {
        TBpp32 out = 0;
        for (int shift : {24, 16, 8, 0}) {
            const int c = static_cast<int>((cell >> shift) & 0xffu);
            const int s = static_cast<int>((source >> shift) & 0xffu);
            out |= static_cast<TBpp32>((c * k + s * (255 - k)) / 255) << shift;
        }
        return out;
    }
};
template <>
struct TCellTraits<CImage8> {
    using Sum = TCellSum8;
    static TBpp8 Mix(TBpp8 cell, TBpp8 source, int k) { return static_cast<TBpp8>((cell * k + source * (255 - k)) / 255); }
};

// Division rounding towards minus infinity, where plain C++ division would round towards zero: -1
// by 8 gives -1, not 0. b must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The sum of the mask values over the cell [x0, x1) x [y0, y1) of target
// positions; mask positions outside the mask add nothing.
std::int64_t MaskSum(const TFilterContext& context, std::vector<std::uint8_t>& row, std::int64_t x0, std::int64_t y0,
                     std::int64_t x1, std::int64_t y1)
{
    const TiledImage8& mask = *context.mask;
    // Adding the offset turns target positions into mask positions, which are then clipped to the
    // mask.
    const std::int64_t mx0 = std::max<std::int64_t>(x0 + context.offsetX, 0);
    const std::int64_t mx1 = std::min<std::int64_t>(x1 + context.offsetX, mask.width);
    const std::int64_t my0 = std::max<std::int64_t>(y0 + context.offsetY, 0);
    const std::int64_t my1 = std::min<std::int64_t>(y1 + context.offsetY, mask.height);
    std::int64_t sum = 0;
    for (std::int64_t my = my0; my < my1 && mx0 < mx1; ++my) {
        if (!mask.ReadRow(row.data(), static_cast<int>(mx0), static_cast<int>(my), static_cast<int>(mx1 - mx0)))
            continue;
        // The row buffer is indexed by the absolute mask x, not by the distance from mx0, so it
        // has to span the mask's full width.
        for (std::int64_t mx = mx0; mx < mx1; ++mx)
            sum += row[static_cast<std::size_t>(mx)];
    }
    return sum;
}

// The cells a run processes: rows from the one holding work's top while a
// cell's top lies above bottom + ch, columns up to the first cell reaching
// right + cw; only cells holding pixels of the image count. Rows and
// columns in cell units, end exclusive.
struct TCellRange {
    std::int64_t row0 = 0;
    std::int64_t rowEnd = 0;
    std::int64_t col0 = 0;
    std::int64_t colEnd = 0;

    // Needs cw and ch above 0. An image width or height of 0 yields an end of 0, hence an empty
    // range.
    TCellRange(const TRect& work, int cw, int ch, int w, int h)
    {
        // Summed in 64 bits so that a large work rectangle cannot overflow int.
        const std::int64_t bottom = std::int64_t{work.y} + work.height + ch;
        const std::int64_t right = std::int64_t{work.x} + work.width + cw;
        row0 = std::max<std::int64_t>(FloorDiv(work.y, ch), 0);
        col0 = std::max<std::int64_t>(FloorDiv(work.x, cw), 0);
        // The doubled negation rounds the division up. With work.y 10, height 20 and ch 8, bottom
        // is 38 and the end is 5, so rows 1 to 4 run, one past the row holding the last work line,
        // unless the image ends sooner.
        rowEnd = std::min<std::int64_t>(-FloorDiv(-bottom, ch), FloorDiv(h - 1, ch) + 1);
        colEnd = std::min<std::int64_t>(-FloorDiv(-right, cw), FloorDiv(w - 1, cw) + 1);
    }
    bool IsEmpty() const { return row0 >= rowEnd || col0 >= colEnd; }
};

template <class T>
bool RunMosaic(const TFilterContext& context, const TiledImage<T>& source, TiledImage<T>& destination, int cw,
               int ch, bool perCell)
{
    using Pixel = typename TiledImage<T>::Pixel;
    using Sum = typename TCellTraits<T>::Sum;
    // Refused before anything is written; in-place callers go through MosaicInPlace, which
    // supplies a separate source.
    if (cw <= 0 || ch <= 0 || &source == &destination || source.width != destination.width
        || source.height != destination.height)
        return false;
    const int w = source.width;
    const int h = source.height;
    const TCellRange cells(context.work, cw, ch, w, h);
    // Nothing to do counts as success, and the destination stays as it was.
    if (cells.IsEmpty())
        return true;
    const std::int64_t row0 = cells.row0;
    const std::int64_t col0 = cells.col0;
    const std::int64_t rowLast = cells.rowEnd;
    const std::int64_t colLast = cells.colEnd;

    // Rows are addressed by absolute x below, so the buffer covers the full width even when only
    // some columns are processed.
    const std::size_t rowPixels = static_cast<std::size_t>(source.tilesAcross + 1) * kTileSize;
    std::vector<Pixel> line(rowPixels);
    std::vector<std::uint8_t> maskLine;
    if (context.mask)
        maskLine.resize(static_cast<std::size_t>(context.mask->tilesAcross + 1) * kTileSize);
    std::vector<Sum> sums(static_cast<std::size_t>(colLast - col0));
    const int rowsInAll = static_cast<int>(std::min<std::int64_t>(rowLast - row0, 1 << 30));
    // The range is not empty, so col0 * cw lies inside the image and fits an int.
    const int xs = static_cast<int>(col0 * cw);
    const int xe = static_cast<int>(std::min<std::int64_t>(colLast * cw, w));
    for (std::int64_t cr = row0; cr < rowLast; ++cr) {
        const std::int64_t cy0 = cr * ch;
        const int y0 = static_cast<int>(cy0);
        const int y1 = static_cast<int>(std::min<std::int64_t>(cy0 + ch, h));
        std::fill(sums.begin(), sums.end(), Sum{});
        for (int y = y0; y < y1; ++y) {
            if (!source.ReadRow(line.data(), xs, y, xe - xs))
                continue;
            // x / cw is the cell column in the image; subtracting col0 gives its place in sums.
            for (int x = xs; x < xe; ++x)
                sums[static_cast<std::size_t>(x / cw - col0)].Add(line[static_cast<std::size_t>(x)]);
        }
        for (std::int64_t cc = col0; cc < colLast; ++cc) {
            const Pixel value = sums[static_cast<std::size_t>(cc - col0)].Value();
            const std::int64_t cx0 = cc * cw;
            const int x0 = static_cast<int>(cx0);
            const int x1 = static_cast<int>(std::min<std::int64_t>(cx0 + cw, w));
            if (!context.mask) {
                destination.FillRect(x0, y0, x1 - x0, y1 - y0, value);
                continue;
            }
            if (perCell) {
                // The mean is taken over the full cell area, even for cells cut by the image edge,
                // and is truncated: an 8 x 8 cell with a mask sum of 63 gives 0 and counts as
                // unmasked.
                const std::int64_t m = MaskSum(context, maskLine, cx0, cy0, cx0 + cw, cy0 + ch)
                    / (std::int64_t{cw} * ch);
                // A nonzero mean fills the cell completely; its size does not blend the colour.
                if (m != 0) {
                    destination.FillRect(x0, y0, x1 - x0, y1 - y0, value);
                    continue;
                }
            }
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const int k = MaskValueAt(context, x, y);
                    const Pixel s = source.GetPixel(x, y);
                    // With perCell set, only cells whose mask mean was 0 get here, so they take
                    // the source pixels. Otherwise the mask value of each pixel decides, and 0 and
                    // 255 skip the blend.
                    const Pixel out = perCell || k == 0 ? s : k == 255 ? value : TCellTraits<T>::Mix(value, s, k);
                    if (destination.GetPixel(x, y) != out)
                        destination.SetPixel(x, y, out);
                }
        }
        // A stop leaves the rows of cells finished so far in the destination.
        if (ReportProgress(context.progress, static_cast<int>(cr - row0 + 1), rowsInAll) == 0)
            return false;
    }
    return true;
}

} // namespace

// The pixel rectangle a run over the same work area can write to: work widened to whole cells and
// clipped to the image. Sizes of 0 or less give a default TRect.
TRect MosaicArea(const TRect& work, int cellWidth, int cellHeight, int width, int height)
{
    if (cellWidth <= 0 || cellHeight <= 0 || width <= 0 || height <= 0)
        return TRect();
    const TCellRange cells(work, cellWidth, cellHeight, width, height);
    if (cells.IsEmpty())
        return TRect();
    const std::int64_t x0 = cells.col0 * cellWidth;
    const std::int64_t y0 = cells.row0 * cellHeight;
    const std::int64_t x1 = std::min<std::int64_t>(cells.colEnd * cellWidth, width);
    const std::int64_t y1 = std::min<std::int64_t>(cells.rowEnd * cellHeight, height);
    return TRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

namespace {

template <class T>
bool MosaicInPlace(const TFilterContext& context, TiledImage<T>& image, int cellWidth, int cellHeight, bool perCell)
{
    TiledImage<T> source;
    // If this fails, the run has not started and no mosaic pixel has been written to the image.
    if (!source.Assign(image))
        return false;
    return RunMosaic(context, source, image, cellWidth, cellHeight, perCell);
}

} // namespace

bool MosaicInPlace32(const TFilterContext& context, TiledImage32& image, int cellWidth, int cellHeight,
                     bool perCell)
{
    return MosaicInPlace(context, image, cellWidth, cellHeight, perCell);
}

bool MosaicInPlace8(const TFilterContext& context, TiledImage8& image, int cellWidth, int cellHeight, bool perCell)
{
    return MosaicInPlace(context, image, cellWidth, cellHeight, perCell);
}

// Scales a cell size and drops the fraction, but never goes below 1, since a run refuses a size of
// 0: 10 at 0.25 gives 2, and 3 at 0.25 gives 1.
int MosaicPreviewCell(int cell, double scale)
{
    return std::max(1, static_cast<int>(cell * scale));
}

bool Mosaic32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int cellWidth,
              int cellHeight, bool perCell)
{
    return RunMosaic(context, source, destination, cellWidth, cellHeight, perCell);
}

bool Mosaic8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int cellWidth,
             int cellHeight, bool perCell)
{
    return RunMosaic(context, source, destination, cellWidth, cellHeight, perCell);
}

} // namespace vorn
