#include "engine/filter/gaussian_kernels.h"

#include "engine/filter/gaussian_blur.h"
#include "engine/filter/sum_lanes.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace vorn::gauss_detail {

using namespace sum_lanes;

namespace {

// --- Kernel path, 32-bit -----------------------------------------------------------

// planes: alpha and the three weighted channels of one row, each with at
// least h zeros before and h + 8 after its n values.
VORN_VECTOR_CLONES
void KernelRow32(const std::int32_t* pa, const std::int32_t* pr, const std::int32_t* pg, const std::int32_t* pb,
                 int n, const std::int32_t* w, int h, const double* invW, std::uint32_t* out)
{
    for (int k = 0; k < n; k += kLanes) {
        vi8 sa = w[0] * LoadV<vi8>(pa + k);
        vi8 sr = w[0] * LoadV<vi8>(pr + k);
        vi8 sg = w[0] * LoadV<vi8>(pg + k);
        vi8 sb = w[0] * LoadV<vi8>(pb + k);
        for (int i = 1; i <= h; ++i) {
            const std::int32_t wi = w[i];
            sa += wi * (LoadV<vi8>(pa + k - i) + LoadV<vi8>(pa + k + i));
            sr += wi * (LoadV<vi8>(pr + k - i) + LoadV<vi8>(pr + k + i));
            sg += wi * (LoadV<vi8>(pg + k - i) + LoadV<vi8>(pg + k + i));
            sb += wi * (LoadV<vi8>(pb + k - i) + LoadV<vi8>(pb + k + i));
        }
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        StoreV(out + k, FinishPacked8(sa, sr, sg, sb, lo, hi));
    }
}

VORN_VECTOR_CLONES
void UnpackRow32(const std::uint32_t* in, int n, std::int32_t* pa, std::int32_t* pr, std::int32_t* pg,
                 std::int32_t* pb)
{
    for (int k = 0; k < n; k += kLanes) {
        vi8 a;
        vi8 r;
        vi8 g;
        vi8 b;
        Weighted8(LoadV<vu8>(in + k), a, r, g, b);
        StoreV(pa + k, a);
        StoreV(pr + k, r);
        StoreV(pg + k, g);
        StoreV(pb + k, b);
    }
}

// A row of finished pixels as the next pass reads them: alpha and weighted
// channels in 16 bits.
VORN_VECTOR_CLONES
void PlanesFromPacked(const std::uint32_t* in, int n, std::uint16_t* pa, std::uint16_t* pr, std::uint16_t* pg,
                      std::uint16_t* pb)
{
    for (int k = 0; k < n; k += kLanes) {
        vi8 a;
        vi8 r;
        vi8 g;
        vi8 b;
        Weighted8(LoadV<vu8>(in + k), a, r, g, b);
        StoreV(pa + k, __builtin_convertvector(a, vh8));
        StoreV(pr + k, __builtin_convertvector(r, vh8));
        StoreV(pg + k, __builtin_convertvector(g, vh8));
        StoreV(pb + k, __builtin_convertvector(b, vh8));
    }
}

VORN_VECTOR_INLINE vi8 LoadPlane(const std::uint16_t* p)
{
    return __builtin_convertvector(LoadV<vh8>(p), vi8);
}

// The rows of the vertical kernel around one output row, as ring slots:
// taps i = 1..pairs have both rows, the singles have one.
struct TRingTaps {
    int centre = 0;
    std::vector<std::int32_t> pairWeight;
    std::vector<int> pairUp;
    std::vector<int> pairDown;
    std::vector<std::int32_t> singleWeight;
    std::vector<int> singleSlot;
    double invW = 1.0;
};

// One output row of the vertical kernel from a ring of horizontal results
// (slot s holds its four 16-bit planes at ring + (4 s + c) x planeStride).
// Chunks whose columns are all unused (columnUsed may be null) are left.
VORN_VECTOR_CLONES
void KernelColumnsRing32(const std::uint16_t* ring, std::size_t planeStride, int width, std::int32_t w0,
                         const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint32_t* out)
{
    const vd4 inv = {taps.invW, taps.invW, taps.invW, taps.invW};
    auto plane = [&](int slot, int c) { return ring + (4 * static_cast<std::size_t>(slot) + c) * planeStride; };
    const int pairs = static_cast<int>(taps.pairWeight.size());
    const int singles = static_cast<int>(taps.singleWeight.size());
    for (int x = 0; x < width; x += kLanes) {
        if (columnUsed) {
            std::uint64_t used = 0;
            std::memcpy(&used, columnUsed + x, sizeof used);
            if (!used)
                continue;
        }
        vi8 sum[4];
        for (int c = 0; c < 4; ++c)
            sum[c] = w0 * LoadPlane(plane(taps.centre, c) + x);
        for (int i = 0; i < pairs; ++i) {
            const std::int32_t wi = taps.pairWeight[static_cast<std::size_t>(i)];
            const int up = taps.pairUp[static_cast<std::size_t>(i)];
            const int dn = taps.pairDown[static_cast<std::size_t>(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += wi * (LoadPlane(plane(up, c) + x) + LoadPlane(plane(dn, c) + x));
        }
        for (int i = 0; i < singles; ++i) {
            const std::int32_t wi = taps.singleWeight[static_cast<std::size_t>(i)];
            const int slot = taps.singleSlot[static_cast<std::size_t>(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += wi * LoadPlane(plane(slot, c) + x);
        }
        StoreV(out + x, FinishPacked8(sum[0], sum[1], sum[2], sum[3], inv, inv));
    }
}

// --- 8-bit -------------------------------------------------------------------------------

VORN_VECTOR_CLONES
void KernelRow8(const std::int32_t* pv, int n, const std::int32_t* w, int h, const double* invW, std::uint8_t* out)
{
    for (int k = 0; k < n; k += kLanes) {
        vi8 s = w[0] * LoadV<vi8>(pv + k);
        for (int i = 1; i <= h; ++i)
            s += w[i] * (LoadV<vi8>(pv + k - i) + LoadV<vi8>(pv + k + i));
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        StoreV(out + k, __builtin_convertvector(Quotient8(s, lo, hi), vb8));
    }
}

VORN_VECTOR_INLINE vi8 LoadBytes(const std::uint8_t* p)
{
    return __builtin_convertvector(LoadV<vb8>(p), vi8);
}

VORN_VECTOR_CLONES
void KernelColumnsRing8(const std::uint8_t* ring, std::size_t rowStride, int width, std::int32_t w0,
                        const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint8_t* out)
{
    const vd4 inv = {taps.invW, taps.invW, taps.invW, taps.invW};
    auto row = [&](int slot) { return ring + static_cast<std::size_t>(slot) * rowStride; };
    const int pairs = static_cast<int>(taps.pairWeight.size());
    const int singles = static_cast<int>(taps.singleWeight.size());
    for (int x = 0; x < width; x += kLanes) {
        if (columnUsed) {
            std::uint64_t used = 0;
            std::memcpy(&used, columnUsed + x, sizeof used);
            if (!used)
                continue;
        }
        vi8 sum = w0 * LoadBytes(row(taps.centre) + x);
        for (int i = 0; i < pairs; ++i)
            sum += taps.pairWeight[static_cast<std::size_t>(i)]
                * (LoadBytes(row(taps.pairUp[static_cast<std::size_t>(i)]) + x)
                   + LoadBytes(row(taps.pairDown[static_cast<std::size_t>(i)]) + x));
        for (int i = 0; i < singles; ++i)
            sum += taps.singleWeight[static_cast<std::size_t>(i)] * LoadBytes(row(taps.singleSlot[static_cast<std::size_t>(i)]) + x);
        StoreV(out + x, __builtin_convertvector(Quotient8(sum, inv, inv), vb8));
    }
}

// --- Box path, both depths ---------------------------------------------------------------

// The planes a pixel is summed in: alpha and the three alpha-weighted
// channels of a 32-bit pixel, the value of an 8-bit one; eight pixels at a
// time as lanes, and eight pixels back from their plane sums.
template <class TPixel>
struct TBoxLanes;

template <>
struct TBoxLanes<std::uint32_t> {
    static constexpr int kPlanes = 4;
    using Sum = vi4;
    using Result = vu8;
    static vi4 Weigh(std::uint32_t p)
    {
        const std::int32_t a = static_cast<std::int32_t>(p >> 24);
        return vi4{a, a * static_cast<std::int32_t>((p >> 16) & 0xff), a * static_cast<std::int32_t>((p >> 8) & 0xff),
                   a * static_cast<std::int32_t>(p & 0xff)};
    }
    static void Store(const vi4& sum, std::int32_t* const* s, int p)
    {
        for (int c = 0; c < kPlanes; ++c)
            s[c][p] = sum[c];
    }
    VORN_VECTOR_INLINE static void Weigh8(const std::uint32_t* p, vi8* v)
    {
        Weighted8(LoadV<vu8>(p), v[0], v[1], v[2], v[3]);
    }
    VORN_VECTOR_INLINE static vu8 Finish8(const std::int32_t* const* s, int k, const vd4& lo, const vd4& hi)
    {
        return FinishPacked8(LoadV<vi8>(s[0] + k), LoadV<vi8>(s[1] + k), LoadV<vi8>(s[2] + k), LoadV<vi8>(s[3] + k),
                             lo, hi);
    }
    VORN_VECTOR_INLINE static void Store8(std::uint32_t* out, const vu8& v) { StoreV(out, v); }
};

template <>
struct TBoxLanes<std::uint8_t> {
    static constexpr int kPlanes = 1;
    using Sum = std::int32_t;
    using Result = vi8;
    static std::int32_t Weigh(std::uint8_t p) { return p; }
    static void Store(std::int32_t sum, std::int32_t* const* s, int p) { s[0][p] = sum; }
    VORN_VECTOR_INLINE static void Weigh8(const std::uint8_t* p, vi8* v) { v[0] = LoadBytes(p); }
    VORN_VECTOR_INLINE static vi8 Finish8(const std::int32_t* const* s, int k, const vd4& lo, const vd4& hi)
    {
        return Quotient8(LoadV<vi8>(s[0] + k), lo, hi);
    }
    VORN_VECTOR_INLINE static void Store8(std::uint8_t* out, const vi8& v)
    {
        StoreV(out, __builtin_convertvector(v, vb8));
    }
};

// Running sums of one row, one array per plane (positions 0..n-1).
template <class TPixel>
void BoxSlideRow(const TPixel* in, int n, int r, std::int32_t* const* s)
{
    using Lanes = TBoxLanes<TPixel>;
    typename Lanes::Sum sum{};
    const int first = std::min(r, n - 1);
    for (int q = 0; q <= first; ++q)
        sum += Lanes::Weigh(in[q]);
    for (int p = 0; p < n; ++p) {
        Lanes::Store(sum, s, p);
        if (p + r + 1 < n)
            sum += Lanes::Weigh(in[p + r + 1]);
        if (p - r >= 0)
            sum -= Lanes::Weigh(in[p - r]);
    }
}

// The pixels of a row from its sums over the windows of invW's widths.
template <class TPixel>
VORN_VECTOR_INLINE void FinishRowBody(const std::int32_t* const* s, const double* invW, int n, TPixel* out)
{
    using Lanes = TBoxLanes<TPixel>;
    for (int k = 0; k < n; k += kLanes) {
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        Lanes::Store8(out + k, Lanes::Finish8(s, k, lo, hi));
    }
}

// Columns [x0, x1) of a vertical box pass, sums kept per column and plane
// (kPlanes arrays of RoundUp8(x1 - x0) in sums).
template <class TPixel>
VORN_VECTOR_INLINE void BoxColumnsBody(const TPixel* src, TPixel* dst, std::size_t stride, int height, int x0, int x1,
                                       int r, const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    using Lanes = TBoxLanes<TPixel>;
    const int width = x1 - x0;
    const std::size_t padded = static_cast<std::size_t>(RoundUp8(width));
    std::int32_t* planes[Lanes::kPlanes];
    for (int c = 0; c < Lanes::kPlanes; ++c)
        planes[c] = sums + static_cast<std::size_t>(c) * padded;
    std::memset(sums, 0, sizeof(std::int32_t) * Lanes::kPlanes * padded);
    auto add = [&](int row, bool subtract) {
        const TPixel* p = src + static_cast<std::size_t>(row) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            vi8 v[Lanes::kPlanes];
            Lanes::Weigh8(p + k, v);
            for (int c = 0; c < Lanes::kPlanes; ++c)
                StoreV(planes[c] + k, subtract ? LoadV<vi8>(planes[c] + k) - v[c] : LoadV<vi8>(planes[c] + k) + v[c]);
        }
    };
    const int first = std::min(r, height - 1);
    for (int q = 0; q <= first; ++q)
        add(q, false);
    for (int y = 0; y < height; ++y) {
        const vd4 inv = {invN[y], invN[y], invN[y], invN[y]};
        TPixel* o = dst + static_cast<std::size_t>(y) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            const typename Lanes::Result px = Lanes::Finish8(planes, k, inv, inv);
            const int lanes = std::min(kLanes, width - k);
            for (int j = 0; j < lanes; ++j)
                if (columnUsed[x0 + k + j])
                    o[k + j] = static_cast<TPixel>(px[j]);
        }
        if (y + r + 1 < height)
            add(y + r + 1, false);
        if (y - r >= 0)
            add(y - r, true);
    }
}

// The vector bodies are compiled once per instruction set: one clone each
// per depth.
VORN_VECTOR_CLONES
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint32_t* out)
{
    FinishRowBody(s, invW, n, out);
}

VORN_VECTOR_CLONES
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint8_t* out)
{
    FinishRowBody(s, invW, n, out);
}

VORN_VECTOR_CLONES
void BoxColumns(const std::uint32_t* src, std::uint32_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    BoxColumnsBody(src, dst, stride, height, x0, x1, r, invN, columnUsed, sums);
}

VORN_VECTOR_CLONES
void BoxColumns(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    BoxColumnsBody(src, dst, stride, height, x0, x1, r, invN, columnUsed, sums);
}

// --- Buffers and threads ----------------------------------------------------------------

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

// Reciprocals of the sum of weights (or of the sample count) per position
// of a line of n.
std::vector<double> KernelInverse(int n, const std::vector<std::int32_t>& w)
{
    const int h = static_cast<int>(w.size()) - 1;
    std::vector<std::int64_t> prefix(static_cast<std::size_t>(2 * h + 2), 0);
    for (int i = -h; i <= h; ++i)
        prefix[static_cast<std::size_t>(i + h + 1)] = prefix[static_cast<std::size_t>(i + h)] + w[static_cast<std::size_t>(std::abs(i))];
    std::vector<double> inv(static_cast<std::size_t>(RoundUp8(n) + kLanes), 1.0);
    for (int k = 0; k < n; ++k) {
        const int lo = std::max(-h, -k);
        const int hi = std::min(h, n - 1 - k);
        inv[static_cast<std::size_t>(k)] =
            1.0 / static_cast<double>(prefix[static_cast<std::size_t>(hi + h + 1)] - prefix[static_cast<std::size_t>(lo + h)]);
    }
    return inv;
}

std::vector<double> BoxInverse(int n, int r)
{
    std::vector<double> inv(static_cast<std::size_t>(RoundUp8(n) + kLanes), 1.0);
    for (int p = 0; p < n; ++p)
        inv[static_cast<std::size_t>(p)] = 1.0 / (std::min(p + r, n - 1) - std::max(p - r, 0) + 1);
    return inv;
}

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

// Copies the layer over the region (and tests the margins) on the threads.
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
    bool ok = true;
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer) {
            ok = false;
            return;
        }
        for (int row = first; row < end; ++row) {
            Pixel* out = region.layer.get() + static_cast<std::size_t>(row) * region.stride;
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
// mask the blurred pixels are mixed into the layer's own.
template <class T>
void WriteRegion(const TFilterContext& context, TiledImage<T>& layer, const TRegion<T>& region,
                 const typename TiledImage<T>::Pixel* result, int threads)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const int firstTileRow = region.y0 / kTileSize;
    const int tileRows = (region.y0 + region.h - 1) / kTileSize - firstTileRow + 1;
    RunSplit(tileRows, threads, 1, [&](int task, int first, int end) {
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer)
            return;
        const int top = std::max(region.y0, (firstTileRow + first) * kTileSize);
        const int bottom = std::min(region.y0 + region.h, (firstTileRow + end) * kTileSize);
        for (int y = top; y < bottom; ++y) {
            if (!layer.ReadRow(buffer, region.x0, y, region.w))
                continue;
            const std::size_t row = static_cast<std::size_t>(y - region.y0) * region.stride;
            Pixel* span = buffer + region.x0;
            if (!context.mask) {
                std::memcpy(span, result + row, sizeof(Pixel) * static_cast<std::size_t>(region.w));
            } else {
                for (int i = 0; i < region.w; ++i)
                    span[i] = MergePixel(result[row + i], region.layer[row + i],
                                         MaskValueAt(context, region.x0 + i, y));
            }
            layer.WriteRow(buffer, region.x0, y, region.w);
        }
    });
}

// OR of each column over the rows of a buffer, on the threads.
template <class TPixel>
std::vector<std::uint8_t> ColumnsUsed(const TPixel* buffer, std::size_t stride, int width, int height, int threads)
{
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
    std::vector<std::uint8_t> used(static_cast<std::size_t>(RoundUp8(width) + kLanes), 0);
    for (const auto& part : partial)
        for (std::size_t x = 0; x < part.size(); ++x)
            used[x] |= part[x];
    return used;
}

double Percent(int pass, int passes)
{
    return 100.0 * (pass + 1) / passes;
}

std::vector<std::int32_t> TrimmedKernel(double s)
{
    const std::vector<std::uint32_t> full = GaussianKernelWeights(s);
    std::size_t h = full.size() - 1;
    while (h > 0 && full[h] == 0)
        --h;
    return std::vector<std::int32_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(h) + 1);
}

std::int64_t KernelTotal(const std::vector<std::int32_t>& w)
{
    std::int64_t total = w[0];
    for (std::size_t i = 1; i < w.size(); ++i)
        total += 2 * static_cast<std::int64_t>(w[i]);
    return total;
}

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

// --- Sampled kernel: streamed through rings ---------------------------------------
//
// The vertical pass needs, for each output row, the horizontal results of
// the rows around it; each task keeps them in a ring and writes finished
// rows straight back into the layer, so no image-sized buffer is made. A
// task reads the layer rows of its own band before it writes them; the few
// rows beside its band that neighbours write are copied beforehand.
//
// Vertical lines whose horizontal results are all 0 keep the destination's
// pixels; with a mask the destination is the zeroed blurred image, where
// keeping and computing agree, so only maskless runs need the column flags.

struct TKernelPlan {
    std::vector<std::int32_t> w;
    int reach = 0;        // half-width of the trimmed kernel
    int ringSize = 1;     // 2 reach + 1
    std::vector<double> invRow;
    std::vector<double> invColumn;
    std::vector<std::int64_t> rowWeight;  // the sum of weights at each column
};

TKernelPlan MakeKernelPlan(double s, int width, int height)
{
    TKernelPlan plan;
    plan.w = TrimmedKernel(s);
    plan.reach = static_cast<int>(plan.w.size()) - 1;
    plan.ringSize = 2 * plan.reach + 1;
    plan.invRow = KernelInverse(width, plan.w);
    plan.invColumn = KernelInverse(height, plan.w);
    plan.rowWeight.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        plan.rowWeight[static_cast<std::size_t>(x)] =
            static_cast<std::int64_t>(std::llround(1.0 / plan.invRow[static_cast<std::size_t>(x)]));
    return plan;
}

TRingTaps RingTaps(int o, int height, const TKernelPlan& plan)
{
    TRingTaps taps;
    const int s = plan.ringSize;
    taps.centre = o % s;
    const int pairs = std::max(0, std::min({plan.reach, o, height - 1 - o}));
    for (int i = 1; i <= pairs; ++i) {
        taps.pairWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
        taps.pairUp.push_back((o - i) % s);
        taps.pairDown.push_back((o + i) % s);
    }
    for (int i = pairs + 1; i <= plan.reach; ++i) {
        if (o - i >= 0) {
            taps.singleWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
            taps.singleSlot.push_back((o - i) % s);
        }
        if (o + i < height) {
            taps.singleWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
            taps.singleSlot.push_back((o + i) % s);
        }
    }
    taps.invW = plan.invColumn[static_cast<std::size_t>(o)];
    return taps;
}

// Whether the horizontal result at column x of a row is non-zero, summed
// directly (the rare columns the cheap test cannot settle).
bool HorizontalNonZero(const TBpp32* row, int width, int x, const TKernelPlan& plan)
{
    std::int64_t sa = 0;
    std::int64_t sr = 0;
    std::int64_t sg = 0;
    std::int64_t sb = 0;
    const int lo = std::max(0, x - plan.reach);
    const int hi = std::min(width - 1, x + plan.reach);
    for (int k = lo; k <= hi; ++k) {
        const std::int64_t wi = plan.w[static_cast<std::size_t>(std::abs(k - x))];
        const TBpp32 p = row[k];
        const std::int64_t a = wi * (p >> 24);
        sa += a;
        sr += a * ((p >> 16) & 0xff);
        sg += a * ((p >> 8) & 0xff);
        sb += a * (p & 0xff);
    }
    return sa > 0 && (sa >= plan.rowWeight[static_cast<std::size_t>(x)] || sr >= sa || sg >= sa || sb >= sa);
}

bool HorizontalNonZero(const TBpp8* row, int width, int x, const TKernelPlan& plan)
{
    std::int64_t sum = 0;
    const int lo = std::max(0, x - plan.reach);
    const int hi = std::min(width - 1, x + plan.reach);
    for (int k = lo; k <= hi; ++k)
        sum += plan.w[static_cast<std::size_t>(std::abs(k - x))] * static_cast<std::int64_t>(row[k]);
    return sum >= plan.rowWeight[static_cast<std::size_t>(x)];
}

// A pixel whose own weighted value reaches the sum of weights makes its
// column's horizontal result non-zero whatever its neighbours hold.
inline bool Strong(TBpp32 p, std::int64_t weight)
{
    return 64 * static_cast<std::int64_t>(p >> 24) >= weight;
}

inline bool Strong(TBpp8 v, std::int64_t weight)
{
    return 64 * static_cast<std::int64_t>(v) >= weight;
}

// The column flags of a maskless run: a column is written when its
// horizontal results hold anything, or when the layer column is empty
// (then writing and keeping agree).
template <class T>
std::vector<std::uint8_t> KernelColumnFlags(TiledImage<T>& layer, const TRegion<T>& region, const TKernelPlan& plan,
                                            int threads)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const std::size_t width = static_cast<std::size_t>(region.w);
    std::vector<std::vector<std::uint8_t>> content(static_cast<std::size_t>(threads));
    std::vector<std::vector<std::uint8_t>> strong(static_cast<std::size_t>(threads));
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        std::vector<std::uint8_t>& any = content[static_cast<std::size_t>(task)];
        std::vector<std::uint8_t>& sure = strong[static_cast<std::size_t>(task)];
        any.assign(width, 0);
        sure.assign(width, 0);
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer)
            return;
        for (int row = first; row < end; ++row) {
            if (!layer.ReadRow(buffer, region.x0, region.y0 + row, region.w))
                continue;
            const Pixel* p = buffer + region.x0;
            for (std::size_t x = 0; x < width; ++x) {
                any[x] |= p[x] != 0;
                sure[x] |= Strong(p[x], plan.rowWeight[x]);
            }
        }
    });
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(RoundUp8(region.w) + kLanes), 1);
    std::vector<int> open;
    for (std::size_t x = 0; x < width; ++x) {
        bool any = false;
        bool sure = false;
        for (int t = 0; t < threads; ++t) {
            if (content[static_cast<std::size_t>(t)].empty())
                continue;
            any = any || content[static_cast<std::size_t>(t)][x];
            sure = sure || strong[static_cast<std::size_t>(t)][x];
        }
        if (any && !sure) {
            flags[x] = 0;
            open.push_back(static_cast<int>(x));
        }
    }
    if (open.empty())
        return flags;
    std::vector<std::vector<std::uint8_t>> found(static_cast<std::size_t>(threads));
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        std::vector<std::uint8_t>& hit = found[static_cast<std::size_t>(task)];
        hit.assign(open.size(), 0);
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer)
            return;
        for (int row = first; row < end; ++row) {
            if (!layer.ReadRow(buffer, region.x0, region.y0 + row, region.w))
                continue;
            for (std::size_t i = 0; i < open.size(); ++i)
                if (!hit[i] && HorizontalNonZero(buffer + region.x0, region.w, open[i], plan))
                    hit[i] = 1;
        }
    });
    for (std::size_t i = 0; i < open.size(); ++i)
        for (const auto& hit : found)
            if (!hit.empty() && hit[i])
                flags[static_cast<std::size_t>(open[i])] = 1;
    return flags;
}

// Horizontal results of one row into a ring slot, per pixel depth.
struct TRowScratch32 {
    std::vector<std::int32_t> planes;
    std::int32_t* p[4] = {};
    std::vector<std::uint32_t> out;
    int padded = 0;

    TRowScratch32(int width, int reach)
    {
        padded = RoundUp8(width);
        const std::size_t length = static_cast<std::size_t>(padded + 2 * reach + 2 * kLanes);
        planes.assign(4 * length, 0);
        for (int c = 0; c < 4; ++c)
            p[c] = planes.data() + static_cast<std::size_t>(c) * length + reach + kLanes;
        out.assign(static_cast<std::size_t>(padded + kLanes), 0);
    }
};

void HorizontalIntoRing(const TBpp32* in, int width, const TKernelPlan& plan, TRowScratch32& scratch,
                        std::uint16_t* slot, std::size_t planeStride)
{
    std::uint16_t* planes[4];
    for (int c = 0; c < 4; ++c)
        planes[c] = slot + static_cast<std::size_t>(c) * planeStride;
    if (AllZero(in, width)) {
        for (int c = 0; c < 4; ++c)
            std::memset(planes[c], 0, sizeof(std::uint16_t) * planeStride);
        return;
    }
    UnpackRow32(in, width, scratch.p[0], scratch.p[1], scratch.p[2], scratch.p[3]);
    for (int c = 0; c < 4; ++c)
        std::fill(scratch.p[c] + width, scratch.p[c] + scratch.padded + plan.reach + kLanes, 0);
    KernelRow32(scratch.p[0], scratch.p[1], scratch.p[2], scratch.p[3], width, plan.w.data(), plan.reach,
                plan.invRow.data(), scratch.out.data());
    std::fill(scratch.out.begin() + width, scratch.out.end(), 0u);
    PlanesFromPacked(scratch.out.data(), width, planes[0], planes[1], planes[2], planes[3]);
}

struct TRowScratch8 {
    std::vector<std::int32_t> plane;
    std::int32_t* p = nullptr;
    int padded = 0;

    TRowScratch8(int width, int reach)
    {
        padded = RoundUp8(width);
        plane.assign(static_cast<std::size_t>(padded + 2 * reach + 2 * kLanes), 0);
        p = plane.data() + reach + kLanes;
    }
};

void HorizontalIntoRing(const TBpp8* in, int width, const TKernelPlan& plan, TRowScratch8& scratch,
                        std::uint8_t* slot, std::size_t rowStride)
{
    if (AllZero(in, width)) {
        std::memset(slot, 0, rowStride);
        return;
    }
    for (int x = 0; x < width; ++x)
        scratch.p[x] = in[x];
    std::fill(scratch.p + width, scratch.p + scratch.padded + plan.reach + kLanes, 0);
    KernelRow8(scratch.p, width, plan.w.data(), plan.reach, plan.invRow.data(), slot);
}

template <class T>
struct TKernelDepth;

template <>
struct TKernelDepth<CImage32> {
    using Ring = std::uint16_t;
    using Scratch = TRowScratch32;
    static constexpr int kPlanes = 4;
    static void Vertical(const Ring* ring, std::size_t stride, int width, const TKernelPlan& plan,
                         const TRingTaps& taps, const std::uint8_t* used, TBpp32* out)
    {
        KernelColumnsRing32(ring, stride, width, plan.w[0], taps, used, out);
    }
};

template <>
struct TKernelDepth<CImage8> {
    using Ring = std::uint8_t;
    using Scratch = TRowScratch8;
    static constexpr int kPlanes = 1;
    static void Vertical(const Ring* ring, std::size_t stride, int width, const TKernelPlan& plan,
                         const TRingTaps& taps, const std::uint8_t* used, TBpp8* out)
    {
        KernelColumnsRing8(ring, stride, width, plan.w[0], taps, used, out);
    }
};

template <class T>
EBlurResult KernelStreamed(const TFilterContext& context, TiledImage<T>& layer, TRegion<T>& region, double s,
                           int threads, std::int64_t sampleMax)
{
    using Pixel = typename TiledImage<T>::Pixel;
    using Depth = TKernelDepth<T>;
    using Ring = typename Depth::Ring;
    const TKernelPlan plan = MakeKernelPlan(s, region.w, region.h);
    if (KernelTotal(plan.w) * sampleMax >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    const int reach = plan.reach;

    // Bands of whole tile rows, one per task.
    const int firstTileRow = region.y0 / kTileSize;
    const int tileRows = (region.y0 + region.h - 1) / kTileSize - firstTileRow + 1;
    const int tasks = std::max(1, std::min(threads, tileRows));
    std::vector<int> bandTop(static_cast<std::size_t>(tasks) + 1);
    for (int t = 0; t <= tasks; ++t) {
        const TRowBand band = RowBand(tileRows, tasks, std::min(t, tasks - 1));
        const int tileRow = firstTileRow + (t == tasks ? band.top + band.rows : band.top);
        bandTop[static_cast<std::size_t>(t)] = std::clamp(tileRow * kTileSize - region.y0, 0, region.h);
    }

    // Layer rows beside each band, copied before any band writes.
    const std::size_t rowLength = static_cast<std::size_t>(RoundUp8(region.w) + kLanes);
    std::vector<std::vector<Pixel>> side(static_cast<std::size_t>(region.h));
    Pixel* buffer = layer.RowBuffer();
    if (!buffer)
        return EBlurResult::kNoMemory;
    for (int t = 1; t < tasks; ++t) {
        const int b = bandTop[static_cast<std::size_t>(t)];
        for (int row = std::max(0, b - reach); row < std::min(region.h, b + reach); ++row) {
            std::vector<Pixel>& copy = side[static_cast<std::size_t>(row)];
            copy.assign(rowLength, 0);
            if (layer.ReadRow(buffer, region.x0, region.y0 + row, region.w))
                std::memcpy(copy.data(), buffer + region.x0, sizeof(Pixel) * static_cast<std::size_t>(region.w));
        }
    }

    std::vector<std::uint8_t> used;
    if (!context.mask)
        used = KernelColumnFlags(layer, region, plan, threads);
    ReportProgressPercent(context.progress, 10.0);

    bool ok = true;
    RunSplit(tasks, tasks, 1, [&](int task, int, int) {
        const int top = bandTop[static_cast<std::size_t>(task)];
        const int bottom = bandTop[static_cast<std::size_t>(task) + 1];
        Pixel* row = layer.WorkerRowBuffer(task);
        if (!row) {
            ok = false;
            return;
        }
        const std::size_t stride = rowLength;
        std::vector<Ring> ring(static_cast<std::size_t>(plan.ringSize) * Depth::kPlanes * stride, 0);
        typename Depth::Scratch scratch(region.w, reach);
        std::vector<Pixel> in(rowLength, 0);
        std::vector<Pixel> out(rowLength, 0);
        int next = std::max(0, top - reach);
        for (int o = top; o < bottom; ++o) {
            for (const int last = std::min(region.h - 1, o + reach); next <= last; ++next) {
                const Pixel* source = nullptr;
                if (next >= top && next < bottom) {
                    if (layer.ReadRow(row, region.x0, region.y0 + next, region.w)) {
                        std::memcpy(in.data(), row + region.x0, sizeof(Pixel) * static_cast<std::size_t>(region.w));
                        source = in.data();
                    }
                } else if (!side[static_cast<std::size_t>(next)].empty()) {
                    source = side[static_cast<std::size_t>(next)].data();
                }
                Ring* slot = ring.data() + static_cast<std::size_t>(next % plan.ringSize) * Depth::kPlanes * stride;
                if (source)
                    HorizontalIntoRing(source, region.w, plan, scratch, slot, stride);
                else
                    std::memset(slot, 0, sizeof(Ring) * Depth::kPlanes * stride);
            }
            const TRingTaps taps = RingTaps(o, region.h, plan);
            Depth::Vertical(ring.data(), stride, region.w, plan, taps, used.empty() ? nullptr : used.data(),
                            out.data());
            const int y = region.y0 + o;
            if (!layer.ReadRow(row, region.x0, y, region.w))
                continue;
            Pixel* span = row + region.x0;
            if (!context.mask) {
                for (int x = 0; x < region.w; ++x)
                    if (used[static_cast<std::size_t>(x)])
                        span[x] = out[static_cast<std::size_t>(x)];
            } else {
                for (int x = 0; x < region.w; ++x)
                    span[x] = MergePixel(out[static_cast<std::size_t>(x)], span[x],
                                         MaskValueAt(context, region.x0 + x, y));
            }
            layer.WriteRow(row, region.x0, y, region.w);
        }
    });
    ReportProgressPercent(context.progress, 100.0);
    return ok ? EBlurResult::kDone : EBlurResult::kNoMemory;
}

// --- Box pipeline, both depths -----------------------------------------------------------

// One horizontal box pass from `from` into `to` (region buffers). A row is
// skipped, leaving `to` alone, when it and (if asked) its layer margins are
// all zero.
template <class T>
void BoxPassRows(const TRegion<T>& region, const typename TRegion<T>::Pixel* from, typename TRegion<T>::Pixel* to,
                 int r, bool useMargins, int threads)
{
    using TPixel = typename TRegion<T>::Pixel;
    using Lanes = TBoxLanes<TPixel>;
    const std::vector<double> inv = BoxInverse(region.w, r);
    const std::size_t plane = static_cast<std::size_t>(RoundUp8(region.w) + kLanes);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(Lanes::kPlanes * plane, 0);
        std::int32_t* s[Lanes::kPlanes];
        for (int c = 0; c < Lanes::kPlanes; ++c)
            s[c] = sums.data() + static_cast<std::size_t>(c) * plane;
        std::vector<TPixel> out(plane);
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            if (AllZero(from + at, region.w) && !(useMargins && region.marginUsed[static_cast<std::size_t>(row)]))
                continue;
            BoxSlideRow(from + at, region.w, r, s);
            FinishRow(s, inv.data(), region.w, out.data());
            std::memcpy(to + at, out.data(), sizeof(TPixel) * static_cast<std::size_t>(region.w));
        }
    });
}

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
    t1.reset();
    WriteRegion(context, layer, region, d, threads);
    ReportProgressPercent(context.progress, 100.0);
    return EBlurResult::kDone;
}

template <class T>
EBlurResult BlurRegion(const TFilterContext& context, TiledImage<T>& layer, double radius, bool kernel,
                       std::int64_t sampleMax)
{
    TRegion<T> region;
    if (!SetupRegion(context, layer.width, layer.height, region.x0, region.y0, region.w, region.h))
        return EBlurResult::kDone;
    region.stride = static_cast<std::size_t>(RoundUp8(region.w));
    const double value = std::isfinite(radius) && radius > 0.0 ? radius : 0.0;
    const int threads = ThreadsFor(region.h);
    if (kernel)
        return KernelStreamed(context, layer, region, value, threads, sampleMax);
    // A window wider than both lines counts like one that just covers them,
    // so radii beyond the image change nothing.
    const int r = static_cast<int>(std::min(value, static_cast<double>(std::max(layer.width, layer.height))));
    const std::int64_t window = std::min<std::int64_t>(2 * std::int64_t{r} + 1, std::max(region.w, region.h));
    if (window * sampleMax >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    if (!ReadRegion(layer, region, r, threads))
        return EBlurResult::kNoMemory;
    return Box(context, layer, region, r, threads);
}

} // namespace

EBlurResult BlurRegion32(const TFilterContext& context, TiledImage32& layer, double radius, bool kernel)
{
    return BlurRegion(context, layer, radius, kernel, 65025);
}

EBlurResult BlurRegion8(const TFilterContext& context, TiledImage8& layer, double radius, bool kernel)
{
    return BlurRegion(context, layer, radius, kernel, 255);
}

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
