/*
 * Cuts line work over the filter threads, computes reciprocal weights for positions along a line,
 * and copies a rectangle of layer pixels out to a flat buffer and back. Both copies go through
 * RunSplit, where a task uses the row buffer of its own number and reports failure through an
 * atomic flag. With a mask, WriteRegion mixes against region.layer, so ReadRegion has to fill that
 * first. KernelInverse expects one-sided weights as TrimmedKernel returns them, indexed by
 * distance from the centre.
 */
#include "engine/filter/gaussian_kernels_region.h"

#include "engine/filter/gaussian_blur.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vorn::gauss_detail {

// Splits in units of align items, so a cut never falls inside a unit; the last piece is clipped to
// count. A count of 20 with align 8 makes 3 units, the last holding 4 items. n is lowered to the
// number of units, so task numbers may stop short of the n asked for.
void RunSplit(int count, int n, int align, const std::function<void(int, int, int)>& body)
{
    if (count <= 0)
        return;
    const int units = (count + align - 1) / align;
    n = std::max(1, std::min(n, units));
    if (n == 1) {
        body(0, 0, count);
        return;
    }
    struct TPiece {
        const std::function<void(int, int, int)>* body;
        int task;
        int first;
        int end;
    };
    // Sized once up front: items keeps pointers into this vector, which a reallocation would leave
    // dangling.
    std::vector<TPiece> pieces(static_cast<std::size_t>(n));
    std::vector<void*> items;
    for (int t = 0; t < n; ++t) {
        const TRowBand band = RowBand(units, n, t);
        pieces[static_cast<std::size_t>(t)] =
            TPiece{&body, t, band.top * align, std::min(count, (band.top + band.rows) * align)};
        items.push_back(&pieces[static_cast<std::size_t>(t)]);
    }
    ParallelRun(n, [](void* item) -> void* {
        const auto* piece = static_cast<const TPiece*>(item);
        (*piece->body)(piece->task, piece->first, piece->end);
        return nullptr;
    }, items);
}

int ThreadsFor(int lines)
{
    const int n = FilterThreadCount();
    return lines <= 64 ? 1 : std::max(1, n);
}

// Prefix sums over the offsets -h..h give the weights inside the line by one subtraction per
// position. For w = {2, 1} and n = 3 the prefix is 0, 1, 3, 4: position 0 loses its left neighbour
// and gets 1 / (4 - 1), position 1 gets 1 / 4.
std::vector<double> KernelInverse(int n, const std::vector<std::int32_t>& w)
{
    const int h = static_cast<int>(w.size()) - 1;
    std::vector<std::int64_t> prefix(static_cast<std::size_t>(2 * h + 2), 0);
    for (int i = -h; i <= h; ++i)
        prefix[static_cast<std::size_t>(i + h + 1)] = prefix[static_cast<std::size_t>(i + h)] + w[static_cast<std::size_t>(std::abs(i))];
    // Entries past n stay 1.0, so vectors reaching over the end load a harmless factor.
    std::vector<double> inv(static_cast<std::size_t>(RoundUp8(n) + kLanes), 1.0);
    for (int k = 0; k < n; ++k) {
        const int lo = std::max(-h, -k);
        const int hi = std::min(h, n - 1 - k);
        inv[static_cast<std::size_t>(k)] =
            1.0 / static_cast<double>(prefix[static_cast<std::size_t>(hi + h + 1)] - prefix[static_cast<std::size_t>(lo + h)]);
    }
    return inv;
}

// Counts the samples of the window clipped to the line: for n = 5 and r = 2, position 0 gets 1/3
// and position 2 gets 1/5.
std::vector<double> BoxInverse(int n, int r)
{
    std::vector<double> inv(static_cast<std::size_t>(RoundUp8(n) + kLanes), 1.0);
    for (int p = 0; p < n; ++p)
        inv[static_cast<std::size_t>(p)] = 1.0 / (std::min(p + r, n - 1) - std::max(p - r, 0) + 1);
    return inv;
}

// The caller sets x0, y0, w, h and a stride of at least w beforehand. After false the rows of a
// task without a buffer are unset.
template <class T>
bool ReadRegion(TiledImage<T>& layer, TRegion<T>& region, int margin, int threads)
{
    using Pixel = typename TiledImage<T>::Pixel;
    region.layer = Allocate<Pixel>(region.stride * static_cast<std::size_t>(region.h), false);
    if (!region.layer)
        return false;
    region.marginUsed.assign(static_cast<std::size_t>(region.h), 0);
    const int left = std::max(0, region.x0 - margin);
    const int right = std::min(layer.width, region.x0 + region.w + margin);
    std::atomic<bool> ok{true};
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer) {
            ok = false;
            return;
        }
        for (int row = first; row < end; ++row) {
            Pixel* out = region.layer.get() + static_cast<std::size_t>(row) * region.stride;
            // The row buffer is indexed by image column, hence the offsets by x0 below. A row that
            // ReadRow declines counts as blank, and its marginUsed stays 0.
            if (!layer.ReadRow(buffer, left, region.y0 + row, right - left)) {
                std::memset(out, 0, sizeof(Pixel) * region.stride);
                continue;
            }
            std::memcpy(out, buffer + region.x0, sizeof(Pixel) * static_cast<std::size_t>(region.w));
            // The row's tail up to the stride is read by whole vectors.
            std::memset(out + region.w, 0, sizeof(Pixel) * (region.stride - static_cast<std::size_t>(region.w)));
            region.marginUsed[static_cast<std::size_t>(row)] =
                !AllZero(buffer + left, region.x0 - left)
                || !AllZero(buffer + region.x0 + region.w, right - region.x0 - region.w);
        }
    });
    return ok;
}

template <class T>
bool WriteRegion(const TFilterContext& context, TiledImage<T>& layer, const TRegion<T>& region,
                 const typename TiledImage<T>::Pixel* result, int threads)
{
    using Pixel = typename TiledImage<T>::Pixel;
    // Tasks get whole tile rows, so no two of them write into the same tile. For tiles of 64, y0 =
    // 100 and h = 100 touch tile rows 1 to 3.
    const int firstTileRow = region.y0 / kTileSize;
    const int tileRows = (region.y0 + region.h - 1) / kTileSize - firstTileRow + 1;
    std::atomic<bool> whole{true};
    // WriteRow's own result is dropped; tiles missed while writing show up as a change of this
    // count.
    const std::uint32_t missedBefore = layer.MissedTiles();
    RunSplit(tileRows, threads, 1, [&](int task, int first, int end) {
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer) {
            whole = false;
            return;
        }
        const int top = std::max(region.y0, (firstTileRow + first) * kTileSize);
        const int bottom = std::min(region.y0 + region.h, (firstTileRow + end) * kTileSize);
        for (int y = top; y < bottom; ++y) {
            if (!layer.ReadRow(buffer, region.x0, y, region.w)) {
                whole = false;
                continue;
            }
            const std::size_t row = static_cast<std::size_t>(y - region.y0) * region.stride;
            Pixel* span = buffer + region.x0;
            if (!context.mask) {
                std::memcpy(span, result + row, sizeof(Pixel) * static_cast<std::size_t>(region.w));
            } else {
                for (int i = 0; i < region.w; ++i)
                    span[i] = MergePixel(result[row + i], region.layer[row + i],
                                         MaskValueAt(context, region.x0 + i, y));
            }
            (void)layer.WriteRow(buffer, region.x0, y, region.w);
        }
    });
    return whole && layer.MissedTiles() == missedBefore;
}

double Percent(int pass, int passes)
{
    return 100.0 * (pass + 1) / passes;
}

// Keeps at least the centre weight, so the half-width is size - 1: {5, 3, 1, 0, 0} becomes {5, 3,
// 1}.
std::vector<std::int32_t> TrimmedKernel(double s)
{
    const std::vector<std::uint32_t> full = GaussianKernelWeights(s);
    std::size_t h = full.size() - 1;
    while (h > 0 && full[h] == 0)
        --h;
    return std::vector<std::int32_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(h) + 1);
}

// The centre counts once, the others twice: {5, 3, 1} gives 5 + 6 + 2 = 13.
std::int64_t KernelTotal(const std::vector<std::int32_t>& w)
{
    std::int64_t total = w[0];
    for (std::size_t i = 1; i < w.size(); ++i)
        total += 2 * static_cast<std::int64_t>(w[i]);
    return total;
}

// The outputs are left untouched when the result is false.
bool SetupRegion(const TFilterContext& context, int width, int height, int& x0, int& y0, int& w, int& h)
{
    TRect r = context.work;
    r.ClipToSize(width, height);
    if (r.width <= 0 || r.height <= 0)
        return false;
    x0 = r.x;
    y0 = r.y;
    w = r.width;
    h = r.height;
    return true;
}

template bool ReadRegion(TiledImage32& layer, TRegion<CImage32>& region, int margin, int threads);
template bool ReadRegion(TiledImage8& layer, TRegion<CImage8>& region, int margin, int threads);
template bool WriteRegion(const TFilterContext& context, TiledImage32& layer, const TRegion<CImage32>& region,
                          const TBpp32* result, int threads);
template bool WriteRegion(const TFilterContext& context, TiledImage8& layer, const TRegion<CImage8>& region,
                          const TBpp8* result, int threads);

} // namespace vorn::gauss_detail
