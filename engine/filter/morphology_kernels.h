#pragma once
// Sliding maximum and minimum over flat byte buffers, the inner loops of the
// morphology. A buffer holds `rows` rows of `lanes` bytes each; a window runs
// along the rows, so one kernel serves a single image row (lanes 1: the
// window runs along x) and a strip of a tile column (lanes 128: each byte
// column is filtered down its rows, 128 columns at once).
//
// The window extreme is built by doubling: level k holds the extreme of 2^k
// consecutive rows, each level one pass of dst[j] = op(src[j], src[j + s]),
// and any window length is the extreme of two overlapping power-of-two
// windows. So the cost per byte is log2(window) + 1 flat passes whatever the
// radius, and every pass is a plain loop the compiler vectorises.
//
// Included by the morphology sources only.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vorn::morph {

struct TMaxOp {
    static constexpr std::uint8_t kIdentity = 0;
    static std::uint8_t Apply(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
};
struct TMinOp {
    static constexpr std::uint8_t kIdentity = 255;
    static std::uint8_t Apply(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
};

// Loops run in blocks of a fixed length so that they vectorise under the
// compiler's cheapest cost model; the tail runs one byte at a time.
constexpr std::ptrdiff_t kBlock = 32;

// dst[j] = op(src[j], src[j + offset]) for j in [0, count).
template <class TOp>
inline void CombineShifted(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::ptrdiff_t count,
                           std::ptrdiff_t offset)
{
    const std::uint8_t* __restrict far = src + offset;
    std::ptrdiff_t j = 0;
    for (; j + kBlock <= count; j += kBlock)
        for (std::ptrdiff_t k = 0; k < kBlock; ++k)
            dst[j + k] = TOp::Apply(src[j + k], far[j + k]);
    for (; j < count; ++j)
        dst[j] = TOp::Apply(src[j], far[j]);
}

// dst[j] = op(a[j], b[j]) for j in [0, count).
template <class TOp>
inline void CombinePair(std::uint8_t* __restrict dst, const std::uint8_t* __restrict a,
                        const std::uint8_t* __restrict b, std::ptrdiff_t count)
{
    std::ptrdiff_t j = 0;
    for (; j + kBlock <= count; j += kBlock)
        for (std::ptrdiff_t k = 0; k < kBlock; ++k)
            dst[j + k] = TOp::Apply(a[j + k], b[j + k]);
    for (; j < count; ++j)
        dst[j] = TOp::Apply(a[j], b[j]);
}

// dst[j] = op(dst[j], a[j], b[j]) for j in [0, count).
template <class TOp>
inline void CombineInto(std::uint8_t* __restrict dst, const std::uint8_t* __restrict a,
                        const std::uint8_t* __restrict b, std::ptrdiff_t count)
{
    std::ptrdiff_t j = 0;
    for (; j + kBlock <= count; j += kBlock)
        for (std::ptrdiff_t k = 0; k < kBlock; ++k)
            dst[j + k] = TOp::Apply(dst[j + k], TOp::Apply(a[j + k], b[j + k]));
    for (; j < count; ++j)
        dst[j] = TOp::Apply(dst[j], TOp::Apply(a[j], b[j]));
}

// Index of the highest power of two not above n (n >= 1).
inline int FloorLog2(int n)
{
    int k = 0;
    while ((2 << k) <= n)
        ++k;
    return k;
}

// out row i (lanes bytes) = extreme over input rows i .. i + window - 1, for
// i in [0, count). `in` holds count + window - 1 rows; the two scratch
// buffers as many. `in` is left unchanged; out may not alias anything.
template <class TOp>
void SlidingExtreme(const std::uint8_t* in, std::uint8_t* out, std::uint8_t* scratchA, std::uint8_t* scratchB,
                    int count, int lanes, int window)
{
    const std::ptrdiff_t l = lanes;
    const int k = FloorLog2(window);
    if (k == 0) {
        std::copy(in, in + count * l, out);
        return;
    }
    int rows = count + window - 1;
    const std::uint8_t* level = in;
    std::uint8_t* next = scratchA;
    for (int step = 1; step < (1 << k); step <<= 1) {
        rows -= step;
        CombineShifted<TOp>(level, next, rows * l, step * l);
        level = next;
        next = next == scratchA ? scratchB : scratchA;
    }
    const std::ptrdiff_t second = static_cast<std::ptrdiff_t>(window - (1 << k)) * l;
    CombinePair<TOp>(out, level, level + second, count * l);
}

} // namespace vorn::morph
