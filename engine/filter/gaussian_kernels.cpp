#include "engine/filter/gaussian_kernels.h"

#include "engine/filter/gaussian_blur.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

// Hot loops are compiled twice, for AVX2 and for the baseline, and the
// loader picks one at start; sanitizer builds keep one plain copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VORN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VORN_VECTOR_CLONES
#endif

// The vector helpers are forced inline into each compiled copy of their
// callers: a 256-bit value passed across a real call would use a different
// convention in the AVX2 copy than in the baseline one.
#pragma GCC diagnostic ignored "-Wpsabi"
#define VORN_VECTOR_INLINE inline __attribute__((always_inline))

namespace vorn::gauss_detail {

namespace {

typedef std::int32_t vi8 __attribute__((vector_size(32)));
typedef std::uint32_t vu8 __attribute__((vector_size(32)));
typedef std::uint16_t vh8 __attribute__((vector_size(16)));
typedef std::uint8_t vb8 __attribute__((vector_size(8)));
typedef std::int32_t vi4 __attribute__((vector_size(16)));
typedef double vd4 __attribute__((vector_size(32)));

constexpr int kLanes = 8;
// Below 1 / 2^31, above the error of one rounded reciprocal and product.
constexpr double kBias = 1.0 / (1u << 31) / 2.0 + 1e-12;

template <class V, class T>
VORN_VECTOR_INLINE V LoadV(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class T>
VORN_VECTOR_INLINE void StoreV(T* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

inline int RoundUp8(int n)
{
    return (n + kLanes - 1) & ~(kLanes - 1);
}

// trunc(num x inv + bias) on eight lanes.
VORN_VECTOR_INLINE vi8 Quotient8(vi8 num, vd4 invLo, vd4 invHi)
{
    vi4 lo;
    vi4 hi;
    std::memcpy(&lo, &num, sizeof lo);
    std::memcpy(&hi, reinterpret_cast<const char*>(&num) + sizeof lo, sizeof hi);
    const vd4 qlo = __builtin_convertvector(lo, vd4) * invLo + kBias;
    const vd4 qhi = __builtin_convertvector(hi, vd4) * invHi + kBias;
    const vi4 ilo = __builtin_convertvector(qlo, vi4);
    const vi4 ihi = __builtin_convertvector(qhi, vi4);
    vi8 out;
    std::memcpy(&out, &ilo, sizeof ilo);
    std::memcpy(reinterpret_cast<char*>(&out) + sizeof ilo, &ihi, sizeof ihi);
    return out;
}

VORN_VECTOR_INLINE void Reciprocal8(vi8 d, vd4& lo, vd4& hi)
{
    vi4 a;
    vi4 b;
    std::memcpy(&a, &d, sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(&d) + sizeof a, sizeof b);
    lo = 1.0 / __builtin_convertvector(a, vd4);
    hi = 1.0 / __builtin_convertvector(b, vd4);
}

// Eight pixels from their sums: alpha = SA / W, colour = SC / SA, and the
// pixel 0 where SA is 0.
VORN_VECTOR_INLINE vu8 FinishPacked8(vi8 sa, vi8 sr, vi8 sg, vi8 sb, vd4 invWlo, vd4 invWhi)
{
    const vi8 isZero = sa == 0;
    const vi8 safe = sa - isZero;  // 1 where SA is 0
    vd4 lo;
    vd4 hi;
    Reciprocal8(safe, lo, hi);
    const vi8 a = Quotient8(sa, invWlo, invWhi);
    const vi8 r = Quotient8(sr, lo, hi);
    const vi8 g = Quotient8(sg, lo, hi);
    const vi8 b = Quotient8(sb, lo, hi);
    const vu8 packed = (vu8)a << 24 | (vu8)r << 16 | (vu8)g << 8 | (vu8)b;
    return packed & ~(vu8)isZero;
}

VORN_VECTOR_INLINE void SplitInv(const double* inv, vd4& lo, vd4& hi)
{
    lo = LoadV<vd4>(inv);
    hi = LoadV<vd4>(inv + 4);
}

// Alpha and the alpha-weighted channels of eight packed pixels.
VORN_VECTOR_INLINE void Weighted8(vu8 p, vi8& a, vi8& r, vi8& g, vi8& b)
{
    const vu8 ua = p >> 24;
    a = (vi8)ua;
    r = (vi8)(ua * ((p >> 16) & 0xff));
    g = (vi8)(ua * ((p >> 8) & 0xff));
    b = (vi8)(ua * (p & 0xff));
}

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

struct TColumnTaps {
    // Taps i = 1..pairs have both rows y - i and y + i; then singles.
    int pairs = 0;
    std::vector<std::int32_t> singleWeight;
    std::vector<int> singleRow;
};

VORN_VECTOR_INLINE vi8 LoadPlane(const std::uint16_t* p)
{
    return __builtin_convertvector(LoadV<vh8>(p), vi8);
}

// Output row y of the vertical kernel pass from the 16-bit planes of the
// horizontal result; columns whose flag is 0 are left as they are.
VORN_VECTOR_CLONES
void KernelColumnsRow32(const std::uint16_t* pa, const std::uint16_t* pr, const std::uint16_t* pg,
                        const std::uint16_t* pb, std::size_t stride, int y, int width, const std::int32_t* w,
                        int pairs, const std::int32_t* singleWeight, const int* singleRow, int singles, double invW,
                        const std::uint8_t* columnUsed, std::uint32_t* out)
{
    const vd4 inv = {invW, invW, invW, invW};
    const std::size_t row = static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; x += kLanes) {
        std::uint64_t used = 0;
        std::memcpy(&used, columnUsed + x, sizeof used);
        if (!used)
            continue;
        const std::size_t c = row + static_cast<std::size_t>(x);
        vi8 sa = w[0] * LoadPlane(pa + c);
        vi8 sr = w[0] * LoadPlane(pr + c);
        vi8 sg = w[0] * LoadPlane(pg + c);
        vi8 sb = w[0] * LoadPlane(pb + c);
        for (int i = 1; i <= pairs; ++i) {
            const std::size_t up = c - static_cast<std::size_t>(i) * stride;
            const std::size_t dn = c + static_cast<std::size_t>(i) * stride;
            const std::int32_t wi = w[i];
            sa += wi * (LoadPlane(pa + up) + LoadPlane(pa + dn));
            sr += wi * (LoadPlane(pr + up) + LoadPlane(pr + dn));
            sg += wi * (LoadPlane(pg + up) + LoadPlane(pg + dn));
            sb += wi * (LoadPlane(pb + up) + LoadPlane(pb + dn));
        }
        for (int s = 0; s < singles; ++s) {
            const std::size_t at = static_cast<std::size_t>(singleRow[s]) * stride + static_cast<std::size_t>(x);
            const std::int32_t wi = singleWeight[s];
            sa += wi * LoadPlane(pa + at);
            sr += wi * LoadPlane(pr + at);
            sg += wi * LoadPlane(pg + at);
            sb += wi * LoadPlane(pb + at);
        }
        const vu8 px = FinishPacked8(sa, sr, sg, sb, inv, inv);
        const int lanes = std::min(kLanes, width - x);
        for (int j = 0; j < lanes; ++j)
            if (columnUsed[x + j])
                out[x + j] = px[j];
    }
}

// --- Box path, 32-bit ----------------------------------------------------------------

// Running sums of one row into four arrays (positions 0..n-1).
void BoxSlideRow32(const std::uint32_t* in, int n, int r, std::int32_t* sa, std::int32_t* sr, std::int32_t* sg,
                   std::int32_t* sb)
{
    auto val = [&](int q) {
        const std::uint32_t p = in[q];
        const std::int32_t a = static_cast<std::int32_t>(p >> 24);
        return vi4{a, a * static_cast<std::int32_t>((p >> 16) & 0xff), a * static_cast<std::int32_t>((p >> 8) & 0xff),
                   a * static_cast<std::int32_t>(p & 0xff)};
    };
    vi4 s = {0, 0, 0, 0};
    const int first = std::min(r, n - 1);
    for (int q = 0; q <= first; ++q)
        s += val(q);
    for (int p = 0; p < n; ++p) {
        sa[p] = s[0];
        sr[p] = s[1];
        sg[p] = s[2];
        sb[p] = s[3];
        if (p + r + 1 < n)
            s += val(p + r + 1);
        if (p - r >= 0)
            s -= val(p - r);
    }
}

VORN_VECTOR_CLONES
void FinishRow32(const std::int32_t* sa, const std::int32_t* sr, const std::int32_t* sg, const std::int32_t* sb,
                 const double* invW, int n, std::uint32_t* out)
{
    for (int k = 0; k < n; k += kLanes) {
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        StoreV(out + k, FinishPacked8(LoadV<vi8>(sa + k), LoadV<vi8>(sr + k), LoadV<vi8>(sg + k), LoadV<vi8>(sb + k),
                                      lo, hi));
    }
}

// Columns [x0, x1) of a vertical box pass, sums kept per column.
VORN_VECTOR_CLONES
void BoxColumns32(const std::uint32_t* src, std::uint32_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                  const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    const int width = x1 - x0;
    const int padded = RoundUp8(width);
    std::int32_t* sa = sums;
    std::int32_t* sr = sums + padded;
    std::int32_t* sg = sums + 2 * padded;
    std::int32_t* sb = sums + 3 * padded;
    std::memset(sums, 0, sizeof(std::int32_t) * 4 * static_cast<std::size_t>(padded));
    auto add = [&](int row, bool subtract) {
        const std::uint32_t* p = src + static_cast<std::size_t>(row) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            vi8 a;
            vi8 r8;
            vi8 g;
            vi8 b;
            Weighted8(LoadV<vu8>(p + k), a, r8, g, b);
            if (subtract) {
                StoreV(sa + k, LoadV<vi8>(sa + k) - a);
                StoreV(sr + k, LoadV<vi8>(sr + k) - r8);
                StoreV(sg + k, LoadV<vi8>(sg + k) - g);
                StoreV(sb + k, LoadV<vi8>(sb + k) - b);
            } else {
                StoreV(sa + k, LoadV<vi8>(sa + k) + a);
                StoreV(sr + k, LoadV<vi8>(sr + k) + r8);
                StoreV(sg + k, LoadV<vi8>(sg + k) + g);
                StoreV(sb + k, LoadV<vi8>(sb + k) + b);
            }
        }
    };
    const int first = std::min(r, height - 1);
    for (int q = 0; q <= first; ++q)
        add(q, false);
    for (int y = 0; y < height; ++y) {
        const vd4 inv = {invN[y], invN[y], invN[y], invN[y]};
        std::uint32_t* o = dst + static_cast<std::size_t>(y) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            const vu8 px =
                FinishPacked8(LoadV<vi8>(sa + k), LoadV<vi8>(sr + k), LoadV<vi8>(sg + k), LoadV<vi8>(sb + k), inv, inv);
            const int lanes = std::min(kLanes, width - k);
            for (int j = 0; j < lanes; ++j)
                if (columnUsed[x0 + k + j])
                    o[k + j] = px[j];
        }
        if (y + r + 1 < height)
            add(y + r + 1, false);
        if (y - r >= 0)
            add(y - r, true);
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
void KernelColumnsRow8(const std::uint8_t* plane, std::size_t stride, int y, int width, const std::int32_t* w,
                       int pairs, const std::int32_t* singleWeight, const int* singleRow, int singles, double invW,
                       const std::uint8_t* columnUsed, std::uint8_t* out)
{
    const vd4 inv = {invW, invW, invW, invW};
    const std::size_t row = static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; x += kLanes) {
        std::uint64_t used = 0;
        std::memcpy(&used, columnUsed + x, sizeof used);
        if (!used)
            continue;
        const std::size_t c = row + static_cast<std::size_t>(x);
        vi8 s = w[0] * LoadBytes(plane + c);
        for (int i = 1; i <= pairs; ++i)
            s += w[i] * (LoadBytes(plane + c - static_cast<std::size_t>(i) * stride)
                         + LoadBytes(plane + c + static_cast<std::size_t>(i) * stride));
        for (int k = 0; k < singles; ++k)
            s += singleWeight[k] * LoadBytes(plane + static_cast<std::size_t>(singleRow[k]) * stride + x);
        const vi8 q = Quotient8(s, inv, inv);
        const int lanes = std::min(kLanes, width - x);
        for (int j = 0; j < lanes; ++j)
            if (columnUsed[x + j])
                out[x + j] = static_cast<std::uint8_t>(q[j]);
    }
}

void BoxSlideRow8(const std::uint8_t* in, int n, int r, std::int32_t* s)
{
    std::int32_t sum = 0;
    const int first = std::min(r, n - 1);
    for (int q = 0; q <= first; ++q)
        sum += in[q];
    for (int p = 0; p < n; ++p) {
        s[p] = sum;
        if (p + r + 1 < n)
            sum += in[p + r + 1];
        if (p - r >= 0)
            sum -= in[p - r];
    }
}

VORN_VECTOR_CLONES
void FinishRow8(const std::int32_t* s, const double* invW, int n, std::uint8_t* out)
{
    for (int k = 0; k < n; k += kLanes) {
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        StoreV(out + k, __builtin_convertvector(Quotient8(LoadV<vi8>(s + k), lo, hi), vb8));
    }
}

VORN_VECTOR_CLONES
void BoxColumns8(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                 const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    const int width = x1 - x0;
    std::memset(sums, 0, sizeof(std::int32_t) * static_cast<std::size_t>(RoundUp8(width)));
    auto add = [&](int row, bool subtract) {
        const std::uint8_t* p = src + static_cast<std::size_t>(row) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            const vi8 v = LoadBytes(p + k);
            StoreV(sums + k, subtract ? LoadV<vi8>(sums + k) - v : LoadV<vi8>(sums + k) + v);
        }
    };
    const int first = std::min(r, height - 1);
    for (int q = 0; q <= first; ++q)
        add(q, false);
    for (int y = 0; y < height; ++y) {
        const vd4 inv = {invN[y], invN[y], invN[y], invN[y]};
        std::uint8_t* o = dst + static_cast<std::size_t>(y) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            const vi8 q = Quotient8(LoadV<vi8>(sums + k), inv, inv);
            const int lanes = std::min(kLanes, width - k);
            for (int j = 0; j < lanes; ++j)
                if (columnUsed[x0 + k + j])
                    o[k + j] = static_cast<std::uint8_t>(q[j]);
        }
        if (y + r + 1 < height)
            add(y + r + 1, false);
        if (y - r >= 0)
            add(y - r, true);
    }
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

TColumnTaps ColumnTaps(int y, int height, int h, const std::vector<std::int32_t>& w)
{
    TColumnTaps taps;
    taps.pairs = std::max(0, std::min({h, y, height - 1 - y}));
    for (int i = taps.pairs + 1; i <= h; ++i) {
        if (y - i >= 0) {
            taps.singleRow.push_back(y - i);
            taps.singleWeight.push_back(w[static_cast<std::size_t>(i)]);
        }
        if (y + i < height) {
            taps.singleRow.push_back(y + i);
            taps.singleWeight.push_back(w[static_cast<std::size_t>(i)]);
        }
    }
    return taps;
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

// --- 32-bit pipeline -------------------------------------------------------------------

EBlurResult Kernel32(const TFilterContext& context, TiledImage32& layer, TRegion<CImage32>& region, double s,
                     int threads)
{
    const std::vector<std::int32_t> w = TrimmedKernel(s);
    const int h = static_cast<int>(w.size()) - 1;
    if (KernelTotal(w) * 65025 >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    const std::size_t count = region.stride * static_cast<std::size_t>(region.h);
    TBuffer<std::uint16_t> planes[4];
    for (auto& p : planes)
        if (!(p = Allocate<std::uint16_t>(count, true)))
            return EBlurResult::kNoMemory;
    TBuffer<std::uint32_t> blurred;
    if (context.mask && !(blurred = Allocate<std::uint32_t>(count, true)))
        return EBlurResult::kNoMemory;

    // Horizontal: rows of the layer into the planes; a row of zeros leaves
    // zeros. The flags record which columns of the result hold anything.
    const std::vector<double> invRow = KernelInverse(region.w, w);
    std::vector<std::vector<std::uint8_t>> used(static_cast<std::size_t>(threads));
    const int padded = RoundUp8(region.w);
    const std::size_t planeLength = static_cast<std::size_t>(padded + 2 * h + 2 * kLanes);
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        std::vector<std::int32_t> scratch(4 * planeLength, 0);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(padded + kLanes));
        std::vector<std::uint8_t>& flags = used[static_cast<std::size_t>(task)];
        flags.assign(static_cast<std::size_t>(region.w), 0);
        std::int32_t* p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = scratch.data() + static_cast<std::size_t>(c) * planeLength + h + kLanes;
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            const std::uint32_t* in = region.layer.get() + at;
            if (AllZero(in, region.w))
                continue;
            UnpackRow32(in, region.w, p[0], p[1], p[2], p[3]);
            for (int c = 0; c < 4; ++c)
                std::fill(p[c] + region.w, p[c] + padded + h + kLanes, 0);
            KernelRow32(p[0], p[1], p[2], p[3], region.w, w.data(), h, invRow.data(), out.data());
            for (int x = 0; x < region.w; ++x)
                flags[static_cast<std::size_t>(x)] |= out[static_cast<std::size_t>(x)] != 0;
            std::fill(out.begin() + region.w, out.end(), 0u);
            PlanesFromPacked(out.data(), region.w, planes[0].get() + at, planes[1].get() + at, planes[2].get() + at,
                             planes[3].get() + at);
        }
    });
    std::vector<std::uint8_t> columnUsed(static_cast<std::size_t>(padded + kLanes), 0);
    for (const auto& flags : used)
        for (std::size_t x = 0; x < flags.size(); ++x)
            columnUsed[x] |= flags[x];
    ReportProgressPercent(context.progress, 50.0);

    // Vertical: into the layer copy (without a mask; untouched columns keep
    // the layer's pixels) or into the zeroed blurred image.
    std::uint32_t* target = context.mask ? blurred.get() : region.layer.get();
    const std::vector<double> invColumn = KernelInverse(region.h, w);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        for (int y = first; y < end; ++y) {
            const TColumnTaps taps = ColumnTaps(y, region.h, h, w);
            KernelColumnsRow32(planes[0].get(), planes[1].get(), planes[2].get(), planes[3].get(), region.stride, y,
                               region.w, w.data(), taps.pairs, taps.singleWeight.data(), taps.singleRow.data(),
                               static_cast<int>(taps.singleRow.size()), invColumn[static_cast<std::size_t>(y)],
                               columnUsed.data(), target + static_cast<std::size_t>(y) * region.stride);
        }
    });
    for (auto& p : planes)
        p.reset();
    WriteRegion(context, layer, region, target, threads);
    ReportProgressPercent(context.progress, 100.0);
    return EBlurResult::kDone;
}

// One horizontal box pass from `from` into `to` (region buffers). A row is
// skipped, leaving `to` alone, when it and (if asked) its layer margins are
// all zero.
void BoxPassRows32(const TRegion<CImage32>& region, const std::uint32_t* from, std::uint32_t* to, int r,
                   bool useMargins, int threads)
{
    const std::vector<double> inv = BoxInverse(region.w, r);
    const int padded = RoundUp8(region.w);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(4 * static_cast<std::size_t>(padded + kLanes), 0);
        std::int32_t* s[4];
        for (int c = 0; c < 4; ++c)
            s[c] = sums.data() + static_cast<std::size_t>(c) * (padded + kLanes);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(padded + kLanes));
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            if (AllZero(from + at, region.w) && !(useMargins && region.marginUsed[static_cast<std::size_t>(row)]))
                continue;
            BoxSlideRow32(from + at, region.w, r, s[0], s[1], s[2], s[3]);
            FinishRow32(s[0], s[1], s[2], s[3], inv.data(), region.w, out.data());
            std::memcpy(to + at, out.data(), sizeof(std::uint32_t) * static_cast<std::size_t>(region.w));
        }
    });
}

void BoxPassColumns32(const TRegion<CImage32>& region, const std::uint32_t* from, std::uint32_t* to, int r,
                      int threads)
{
    const std::vector<std::uint8_t> used = ColumnsUsed(from, region.stride, region.w, region.h, threads);
    const std::vector<double> inv = BoxInverse(region.h, r);
    // Bands of whole cache lines of columns.
    RunSplit(region.w, threads, 16, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(4 * static_cast<std::size_t>(RoundUp8(end - first) + kLanes));
        BoxColumns32(from, to, region.stride, region.h, first, end, r, inv.data(), used.data(), sums.data());
    });
}

EBlurResult Box32(const TFilterContext& context, TiledImage32& layer, TRegion<CImage32>& region, int r, int threads)
{
    const std::size_t count = region.stride * static_cast<std::size_t>(region.h);
    TBuffer<std::uint32_t> t1 = Allocate<std::uint32_t>(count, true);
    if (!t1)
        return EBlurResult::kNoMemory;
    TBuffer<std::uint32_t> blurred;
    if (context.mask && !(blurred = Allocate<std::uint32_t>(count, true)))
        return EBlurResult::kNoMemory;
    // D: the layer itself without a mask (its margins are the layer's), the
    // zeroed blurred image with one (margins of zeros).
    std::uint32_t* d = context.mask ? blurred.get() : region.layer.get();
    const bool dMargins = !context.mask;
    BoxPassRows32(region, region.layer.get(), t1.get(), r, true, threads);
    ReportProgressPercent(context.progress, Percent(0, 6));
    BoxPassColumns32(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(1, 6));
    BoxPassRows32(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(2, 6));
    BoxPassColumns32(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(3, 6));
    BoxPassRows32(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(4, 6));
    BoxPassColumns32(region, t1.get(), d, r, threads);
    t1.reset();
    WriteRegion(context, layer, region, d, threads);
    ReportProgressPercent(context.progress, 100.0);
    return EBlurResult::kDone;
}

// --- 8-bit pipeline ----------------------------------------------------------------------

EBlurResult Kernel8(const TFilterContext& context, TiledImage8& layer, TRegion<CImage8>& region, double s,
                    int threads)
{
    const std::vector<std::int32_t> w = TrimmedKernel(s);
    const int h = static_cast<int>(w.size()) - 1;
    if (KernelTotal(w) * 255 >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    const std::size_t count = region.stride * static_cast<std::size_t>(region.h);
    TBuffer<std::uint8_t> t1 = Allocate<std::uint8_t>(count, true);
    if (!t1)
        return EBlurResult::kNoMemory;
    TBuffer<std::uint8_t> blurred;
    if (context.mask && !(blurred = Allocate<std::uint8_t>(count, true)))
        return EBlurResult::kNoMemory;

    const std::vector<double> invRow = KernelInverse(region.w, w);
    const int padded = RoundUp8(region.w);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        std::vector<std::int32_t> plane(static_cast<std::size_t>(padded + 2 * h + 2 * kLanes), 0);
        std::int32_t* p = plane.data() + h + kLanes;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(padded + kLanes));
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            const std::uint8_t* in = region.layer.get() + at;
            if (AllZero(in, region.w))
                continue;
            for (int x = 0; x < region.w; ++x)
                p[x] = in[x];
            KernelRow8(p, region.w, w.data(), h, invRow.data(), out.data());
            std::memcpy(t1.get() + at, out.data(), static_cast<std::size_t>(region.w));
        }
    });
    ReportProgressPercent(context.progress, 50.0);
    const std::vector<std::uint8_t> columnUsed = ColumnsUsed(t1.get(), region.stride, region.w, region.h, threads);
    std::uint8_t* target = context.mask ? blurred.get() : region.layer.get();
    const std::vector<double> invColumn = KernelInverse(region.h, w);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        for (int y = first; y < end; ++y) {
            const TColumnTaps taps = ColumnTaps(y, region.h, h, w);
            KernelColumnsRow8(t1.get(), region.stride, y, region.w, w.data(), taps.pairs, taps.singleWeight.data(),
                              taps.singleRow.data(), static_cast<int>(taps.singleRow.size()),
                              invColumn[static_cast<std::size_t>(y)], columnUsed.data(),
                              target + static_cast<std::size_t>(y) * region.stride);
        }
    });
    t1.reset();
    WriteRegion(context, layer, region, target, threads);
    ReportProgressPercent(context.progress, 100.0);
    return EBlurResult::kDone;
}

void BoxPassRows8(const TRegion<CImage8>& region, const std::uint8_t* from, std::uint8_t* to, int r, bool useMargins,
                  int threads)
{
    const std::vector<double> inv = BoxInverse(region.w, r);
    const int padded = RoundUp8(region.w);
    RunSplit(region.h, threads, 1, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(static_cast<std::size_t>(padded + kLanes), 0);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(padded + kLanes));
        for (int row = first; row < end; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * region.stride;
            if (AllZero(from + at, region.w) && !(useMargins && region.marginUsed[static_cast<std::size_t>(row)]))
                continue;
            BoxSlideRow8(from + at, region.w, r, sums.data());
            FinishRow8(sums.data(), inv.data(), region.w, out.data());
            std::memcpy(to + at, out.data(), static_cast<std::size_t>(region.w));
        }
    });
}

void BoxPassColumns8(const TRegion<CImage8>& region, const std::uint8_t* from, std::uint8_t* to, int r, int threads)
{
    const std::vector<std::uint8_t> used = ColumnsUsed(from, region.stride, region.w, region.h, threads);
    const std::vector<double> inv = BoxInverse(region.h, r);
    RunSplit(region.w, threads, 64, [&](int, int first, int end) {
        std::vector<std::int32_t> sums(static_cast<std::size_t>(RoundUp8(end - first) + kLanes));
        BoxColumns8(from, to, region.stride, region.h, first, end, r, inv.data(), used.data(), sums.data());
    });
}

EBlurResult Box8(const TFilterContext& context, TiledImage8& layer, TRegion<CImage8>& region, int r, int threads)
{
    const std::size_t count = region.stride * static_cast<std::size_t>(region.h);
    TBuffer<std::uint8_t> t1 = Allocate<std::uint8_t>(count, true);
    if (!t1)
        return EBlurResult::kNoMemory;
    TBuffer<std::uint8_t> blurred;
    if (context.mask && !(blurred = Allocate<std::uint8_t>(count, true)))
        return EBlurResult::kNoMemory;
    std::uint8_t* d = context.mask ? blurred.get() : region.layer.get();
    const bool dMargins = !context.mask;
    BoxPassRows8(region, region.layer.get(), t1.get(), r, true, threads);
    ReportProgressPercent(context.progress, Percent(0, 6));
    BoxPassColumns8(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(1, 6));
    BoxPassRows8(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(2, 6));
    BoxPassColumns8(region, t1.get(), d, r, threads);
    ReportProgressPercent(context.progress, Percent(3, 6));
    BoxPassRows8(region, d, t1.get(), r, dMargins, threads);
    ReportProgressPercent(context.progress, Percent(4, 6));
    BoxPassColumns8(region, t1.get(), d, r, threads);
    t1.reset();
    WriteRegion(context, layer, region, d, threads);
    ReportProgressPercent(context.progress, 100.0);
    return EBlurResult::kDone;
}

template <class T, class TKernel, class TBox>
EBlurResult BlurRegion(const TFilterContext& context, TiledImage<T>& layer, double radius, bool kernel,
                       std::int64_t sampleMax, TKernel&& runKernel, TBox&& runBox)
{
    TRegion<T> region;
    if (!SetupRegion(context, layer.width, layer.height, region.x0, region.y0, region.w, region.h))
        return EBlurResult::kDone;
    region.stride = static_cast<std::size_t>(RoundUp8(region.w));
    const double value = std::isfinite(radius) && radius > 0.0 ? radius : 0.0;
    int r = 0;
    if (!kernel) {
        // A window wider than both lines counts like one that just covers
        // them, so radii beyond the image change nothing.
        r = static_cast<int>(std::min(value, static_cast<double>(std::max(layer.width, layer.height))));
        const std::int64_t window = std::min<std::int64_t>(2 * std::int64_t{r} + 1, std::max(region.w, region.h));
        if (window * sampleMax >= (std::int64_t{1} << 31))
            return EBlurResult::kTooLarge;
    }
    const int threads = ThreadsFor(region.h);
    if (!ReadRegion(layer, region, kernel ? 0 : r, threads))
        return EBlurResult::kNoMemory;
    return kernel ? runKernel(region, value, threads) : runBox(region, r, threads);
}

} // namespace

EBlurResult BlurRegion32(const TFilterContext& context, TiledImage32& layer, double radius, bool kernel)
{
    return BlurRegion<CImage32>(
        context, layer, radius, kernel, 65025,
        [&](TRegion<CImage32>& region, double s, int threads) { return Kernel32(context, layer, region, s, threads); },
        [&](TRegion<CImage32>& region, int r, int threads) { return Box32(context, layer, region, r, threads); });
}

EBlurResult BlurRegion8(const TFilterContext& context, TiledImage8& layer, double radius, bool kernel)
{
    return BlurRegion<CImage8>(
        context, layer, radius, kernel, 255,
        [&](TRegion<CImage8>& region, double s, int threads) { return Kernel8(context, layer, region, s, threads); },
        [&](TRegion<CImage8>& region, int r, int threads) { return Box8(context, layer, region, r, threads); });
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
