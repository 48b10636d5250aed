// The box road of the blur's fast path (six box passes over the region's
// buffers), and the entry points that choose between it and the streamed
// sampled kernel.
#include "engine/filter/gaussian_kernels.h"

#include "engine/filter/gaussian_kernels_lanes.h"
#include "engine/filter/gaussian_kernels_region.h"
#include "engine/filter/gaussian_kernels_streamed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vorn::gauss_detail {

namespace {

// --- Box pipeline, both depths -----------------------------------------------------------

// OR of each column over the rows of a buffer, on the threads.
template <class TPixel>
std::vector<std::uint8_t> ColumnsUsed(const TPixel* buffer, std::size_t stride, int width, int height, int threads)
{
    // Each task marks columns in a vector of its own, so the threads share nothing while they
    // scan; the vectors are merged by OR once the split is over.
    std::vector<std::vector<std::uint8_t>> partial(static_cast<std::size_t>(std::max(1, threads)));
    RunSplit(height, threads, 1, [&](int task, int first, int end) {
        std::vector<std::uint8_t>& used = partial[static_cast<std::size_t>(task)];
        used.assign(static_cast<std::size_t>(width), 0);
        for (int y = first; y < end; ++y) {
            const TPixel* p = buffer + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                used[static_cast<std::size_t>(x)] |= p[x] != 0;
        }
    });
    // The bytes past width stay 0, so the padding columns of the last group of eight count as
    // unused.
    std::vector<std::uint8_t> used(static_cast<std::size_t>(RoundUp8(width) + kLanes), 0);
    // A task that got no rows leaves its vector empty, which is why the merge runs to part.size()
    // and not to width.
    for (const auto& part : partial)
        for (std::size_t x = 0; x < part.size(); ++x)
            used[x] |= part[x];
    return used;
}

// One horizontal box pass from `from` into `to` (region buffers). A row is
// skipped, leaving `to` alone, when it and (if asked) its layer margins are
// all zero.
template <class T>
void BoxPassRows(const TRegion<T>& region, const typename TRegion<T>::Pixel* from, typename TRegion<T>::Pixel* to,
                 int r, bool useMargins, int threads)
{
    using TPixel = typename TRegion<T>::Pixel;
    using Lanes = TBoxLanes<TPixel>;
    // One reciprocal per column, since the window is cut off near both ends of the row and the
    // divisor shrinks there.
    const std::vector<double> inv = BoxInverse(region.w, r);
    const std::size_t plane = static_cast<std::size_t>(RoundUp8(region.w) + kLanes);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(Lanes::kPlanes * plane, 0);
        std::int32_t* s[Lanes::kPlanes];
        for (int c = 0; c < Lanes::kPlanes; ++c)
            s[c] = sums.data() + static_cast<std::size_t>(c) * plane;
        // FinishRow stores whole groups of eight, so each row goes through this padded scratch and
        // only region.w pixels are copied on.
        std::vector<TPixel> out(plane);
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            // A row that is zero inside the region but has a used margin is still processed: its
            // sums are 0 and zeros are written, where a skipped row would keep the old contents of
            // `to`.
            if (AllZero(from + at, region.w) && !(useMargins && region.marginUsed[static_cast<std::size_t>(row)]))
                continue;
            BoxSlideRow(from + at, region.w, r, s);
            FinishRow(s, inv.data(), region.w, out.data());
            std::memcpy(to + at, out.data(), sizeof(TPixel) * static_cast<std::size_t>(region.w));
        }
    });
}

// One vertical box pass. Columns with no non-zero pixel in `from` are flagged first, and
// BoxColumns leaves them as they are in `to`, the same rule that BoxPassRows applies to rows.
template <class T>
void BoxPassColumns(const TRegion<T>& region, const typename TRegion<T>::Pixel* from, typename TRegion<T>::Pixel* to,
                    int r, int threads)
{
    using TPixel = typename TRegion<T>::Pixel;
    const std::vector<std::uint8_t> used = ColumnsUsed(from, region.stride, region.w, region.h, threads);
    const std::vector<double> inv = BoxInverse(region.h, r);
    // Bands of whole cache lines of columns.
    constexpr int kCacheLine = 64 / static_cast<int>(sizeof(TPixel));
    RunSplit(region.w, threads, kCacheLine, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(TBoxLanes<TPixel>::kPlanes
                                       * static_cast<std::size_t>(RoundUp8(end - first) + kLanes));
        BoxColumns(from, to, region.stride, region.h, first, end, r, inv.data(), used.data(), sums.data());
    });
}

// Runs the six passes back and forth between t1 and d, so the result ends in d. t1 is not cleared
// between passes: a row skipped in the third pass keeps what the first one wrote. Both buffers are
// had before anything is written, so a failure there leaves the layer unchanged.
template <class T>
EBlurResult Box(const TFilterContext& context, TiledImage<T>& layer, TRegion<T>& region, int r, int threads)
{
    using TPixel = typename TRegion<T>::Pixel;
    const std::size_t count = region.stride * static_cast<std::size_t>(region.h);
    TBuffer<TPixel> t1 = Allocate<TPixel>(count, true);
    if (!t1)
        return EBlurResult::kNoMemory;
    TBuffer<TPixel> blurred;
    if (context.mask && !(blurred = Allocate<TPixel>(count, true)))
        return EBlurResult::kNoMemory;
    // D: the layer itself without a mask (its margins are the layer's), the
    // zeroed blurred image with one (margins of zeros).
    TPixel* d = context.mask ? blurred.get() : region.layer.get();
    // Without a mask, d starts as the layer's pixels and its rows keep the layer's margins in the
    // zero test; the separate blurred image has none to ask about.
    const bool dMargins = !context.mask;
    BoxPassRows(region, region.layer.get(), t1.get(), r, true, threads);
    ReportProgressPercent(context.progress, Percent(0, 6));
    BoxPassColumns(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(1, 6));
    BoxPassRows(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(2, 6));
    BoxPassColumns(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(3, 6));
    BoxPassRows(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(4, 6));
    BoxPassColumns(region, t1.get(), d, r, threads);
    // t1 is no longer needed and is released before WriteRegion, which may have to make tiles.
    t1.reset();
    const bool written = WriteRegion(context, layer, region, d, threads);
    ReportProgressPercent(context.progress, 100.0);
    return written ? EBlurResult::kDone : EBlurResult::kNoMemory;
}

template <class T>
EBlurResult BlurRegion(const TFilterContext& context, TiledImage<T>& layer, double radius, bool kernel,
                       std::int64_t sampleMax)
{
    TRegion<T> region;
    // No region to work on means nothing to blur, which counts as done and not as a failure.
    if (!SetupRegion(context, layer.width, layer.height, region.x0, region.y0, region.w, region.h))
        return EBlurResult::kDone;
    region.stride = static_cast<std::size_t>(RoundUp8(region.w));
    // Not a number, infinity and negative radii all become 0 here, so the conversion to int below
    // is defined.
    const double value = std::isfinite(radius) && radius > 0.0 ? radius : 0.0;
    const int threads = ThreadsFor(region.h);
    if (kernel)
        return KernelStreamed(context, layer, region, value, threads, sampleMax);
    // A window wider than both lines counts like one that just covers them,
    // so radii beyond the image change nothing.
    const int r = static_cast<int>(std::min(value, static_cast<double>(std::max(layer.width, layer.height))));
    // Bounds the largest sum: no window holds more samples than the longer side of the region. For
    // colour, 33025 samples give 33025 x 65025 = 2147450625, just below 2^31, while 33026 are
    // declined. This is tested before the layer is read or written, so the caller can still take
    // the other road.
    const std::int64_t window = std::min<std::int64_t>(2 * std::int64_t{r} + 1, std::max(region.w, region.h));
    if (window * sampleMax >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    if (!ReadRegion(layer, region, r, threads))
        return EBlurResult::kNoMemory;
    return Box(context, layer, region, r, threads);
}

} // namespace

// 65025 is 255 x 255, the largest colour value once weighted by its alpha.
EBlurResult BlurRegion32(const TFilterContext& context, TiledImage32& layer, double radius, bool kernel)
{
    return BlurRegion(context, layer, radius, kernel, 65025);
}

// Bytes are summed unweighted, so a sample is at most 255 and far longer windows fit than for
// colour.
EBlurResult BlurRegion8(const TFilterContext& context, TiledImage8& layer, double radius, bool kernel)
{
    return BlurRegion(context, layer, radius, kernel, 255);
}

// Only lane 0 carries the question; the other lanes divide 0 by 1, so no reciprocal of 0 is
// formed. For 1000 / 7 the true value 142.857 truncates to 142.
std::uint32_t ExactQuotient(std::int32_t numerator, std::int32_t denominator)
{
    const vi8 num = {numerator, 0, 0, 0, 0, 0, 0, 0};
    const vi8 den = {denominator, 1, 1, 1, 1, 1, 1, 1};
    vd4 lo;
    vd4 hi;
    Reciprocal8(den, lo, hi);
    return static_cast<std::uint32_t>(Quotient8(num, lo, hi)[0]);
}

} // namespace vorn::gauss_detail
