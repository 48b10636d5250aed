#pragma once
// What the two roads of the blur's fast path share: work buffers, the split
// of a run over the filter threads, the region copied out of the layer and
// written back, and the weights' reciprocals.
//
// Included by the gaussian_kernels sources only.
#include "engine/filter/filter_context.h"
#include "engine/filter/sum_lanes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::gauss_detail {

using namespace sum_lanes;

struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using TBuffer = std::unique_ptr<T[], TFreeDeleter>;

// count elements plus vector slack; zeroed pages when asked (the large ones
// come fresh from the system, so zeroing costs nothing until touched).
template <class T>
TBuffer<T> Allocate(std::size_t count, bool zero)
{
    const std::size_t bytes = (count + 2 * kLanes) * sizeof(T);
    void* p = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    if (p && !zero)
        std::memset(static_cast<char*>(p) + count * sizeof(T), 0, 2 * kLanes * sizeof(T));
    return TBuffer<T>(static_cast<T*>(p));
}

// Runs body(task, first, end) over [0, count) cut into n contiguous pieces
// (pieces of `align` items where that matters), on the filter threads.
void RunSplit(int count, int n, int align, const std::function<void(int, int, int)>& body);

// One task for a short run, all filter threads otherwise.
int ThreadsFor(int lines);

// Reciprocals of the sum of weights (or of the sample count) per position
// of a line of n.
std::vector<double> KernelInverse(int n, const std::vector<std::int32_t>& w);
std::vector<double> BoxInverse(int n, int r);

template <class TPixel>
bool AllZero(const TPixel* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// The region of a run and the layer rows around it.
template <class T>
struct TRegion {
    using Pixel = typename TiledImage<T>::Pixel;
    int x0 = 0;
    int y0 = 0;
    int w = 0;
    int h = 0;
    std::size_t stride = 0;
    TBuffer<Pixel> layer;  // the layer's pixels over the region
    // Rows whose horizontal box margins (r pixels beside the region, inside
    // the image) hold a non-zero pixel of the layer.
    std::vector<std::uint8_t> marginUsed;
};

// Copies the layer over the region (and tests the margins) on the threads;
// false when memory could not be had.
template <class T>
bool ReadRegion(TiledImage<T>& layer, TRegion<T>& region, int margin, int threads);

// With a mask the blurred pixel is mixed into the layer's own by the mask
// value m: 0 keeps the layer's, 255 takes the blurred one.
inline std::uint32_t MixByte(std::uint32_t b, std::uint32_t o, std::uint32_t m)
{
    const std::uint32_t q = b * m + o * (255 - m) + 1;
    return (q + (q >> 8)) >> 8;
}

inline TBpp32 MergePixel(TBpp32 blurred, TBpp32 layer, std::uint32_t m)
{
    if (m == 0)
        return layer;
    if (m == 255)
        return blurred;
    const std::uint32_t oa = layer >> 24;
    TBpp32 out = MixByte(blurred >> 24, oa, m) << 24;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t b = (blurred >> shift) & 0xff;
        out |= (oa ? MixByte(b, (layer >> shift) & 0xff, m) : b) << shift;
    }
    return out;
}

inline TBpp8 MergePixel(TBpp8 blurred, TBpp8 layer, std::uint32_t m)
{
    if (m == 0)
        return layer;
    if (m == 255)
        return blurred;
    return static_cast<TBpp8>(MixByte(blurred, layer, m));
}

// Writes the result back over the region, tile rows apart per task. With a
// mask the blurred pixels are mixed into the layer's own. False when a row
// could not be written whole (a tile or a row buffer memory ran out for).
template <class T>
[[nodiscard]] bool WriteRegion(const TFilterContext& context, TiledImage<T>& layer, const TRegion<T>& region,
                 const typename TiledImage<T>::Pixel* result, int threads);

// Progress after pass `pass` (from 0) of `passes`, in percent.
double Percent(int pass, int passes);
// The sampled kernel of standard deviation s without its zero tail.
std::vector<std::int32_t> TrimmedKernel(double s);
// The sum of the kernel's weights over both sides.
std::int64_t KernelTotal(const std::vector<std::int32_t>& w);
// The work rectangle clipped to the layer; false when nothing is left.
bool SetupRegion(const TFilterContext& context, int width, int height, int& x0, int& y0, int& w, int& h);

} // namespace vorn::gauss_detail
