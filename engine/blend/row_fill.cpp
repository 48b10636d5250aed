/*
 * Puts one solid value onto pixel rows, onto spans with soft ends, and into raw memory. The row
 * fills start at pixel x and trust the caller to have clipped x and count, while the span fills
 * clip themselves to the row length. Both span fills share one walker, which turns fractional ends
 * into weights that already contain the opacity and leaves the blending to a callback. The memory
 * fills know no opacity or mode; the 16-, 32- and 64-bit ones share one wide store loop.
 */
#include "engine/blend/row_fill.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/value_kernels.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// Pixels and coverage weights (0..255, already scaled by the opacity) of an
// anti-aliased span; calls paint(index, weight, isSinglePixel).
template <class Paint>
void WalkSpanAA(std::uint32_t op, int n, double x0, double x1, Paint paint)
{
    // The ends may come in either order. After the swap, spans wholly outside the row are dropped.
    if (x0 > x1)
        std::swap(x0, x1);
    if (n <= 0 || x1 < 0 || x0 >= n)
        return;
    // A start left of the row covers pixel 0 from its left edge: taking the
    // fractional part of a negative start would weigh pixel 0 above 255.
    if (x0 < 0)
        x0 = 0;
    // x0 is no longer negative, so the cast rounds down to the pixel that holds it. An end at or
    // beyond n is cut to the last pixel, which then counts as covered up to its right edge.
    const int a = static_cast<int>(x0);
    const bool endInside = x1 < n;
    const int b = endInside ? static_cast<int>(x1) : n - 1;
    // For a span from 2.25 to 5.5 pixel 2 gets 255 - 63 = 192, pixels 3 and 4 are full and pixel 5
    // gets 127.
    const int startCover = 255 - static_cast<int>((x0 - a) * 255);
    const int endCover = endInside ? static_cast<int>((x1 - b) * 255) : 255;
    const auto weight = [op](int cover) { return op * static_cast<std::uint32_t>(cover) / 255; };
    // Both ends lie in one pixel, so the cover is the distance between them: 2.25 to 2.75 gives
    // 127. Painting a start and an end separately would blend the pixel twice.
    if (a == b) {
        const int cover = endInside ? static_cast<int>(((x1 - b) - (x0 - a)) * 255) : startCover;
        paint(a, weight(cover), true);
        return;
    }
    paint(a, weight(startCover), false);
    for (int i = a + 1; i < b; ++i)
        paint(i, op, false);
    // An end exactly on a pixel border, such as 5.0, still calls paint for pixel 5 with weight 0,
    // so callbacks must cope with that.
    paint(b, weight(endCover), false);
}

// Sixteen bytes at a time: a plain loop of word stores compiles to one
// word per store here, four times slower for a run of 32-bit pixels.
template <class T>
void FillWords(void* p, std::size_t bytes, T value)
{
    typedef T TWide __attribute__((vector_size(16)));
    if (value == 0) {
        std::memset(p, 0, bytes);
        return;
    }
    // Only whole words are written from here on: 10 bytes take two 32-bit words and the last 2
    // bytes keep their content.
    const std::size_t words = bytes / sizeof(T);
    // A value of alike bytes (opaque white) is memset's, whose own stores
    // are wider still.
    const std::uint8_t low = static_cast<std::uint8_t>(value);
    // All ones divided by 0xff is 0x0101... in the width of T, and times low it repeats that byte
    // throughout. The inner cast matters for 16 bits: ~T{0} is promoted to int and is -1, which
    // would divide to 0.
    if (value == static_cast<T>(static_cast<T>(~T{0}) / 0xff * low)) {
        std::memset(p, low, words * sizeof(T));
        return;
    }
    auto* q = static_cast<std::uint8_t*>(p);
    constexpr std::size_t kPerStore = 16 / sizeof(T);
    TWide wide;
    for (std::size_t k = 0; k < kPerStore; ++k)
        wide[k] = value;
    std::size_t i = 0;
    // 64 bytes a round, then 16, then single words: 100 bytes of 32-bit pixels are 16 words, two
    // stores of 4 and 1 word. memcpy is used because p need not be aligned to 16 bytes.
    for (; i + 4 * kPerStore <= words; i += 4 * kPerStore) {
        std::memcpy(q + i * sizeof(T), &wide, 16);
        std::memcpy(q + i * sizeof(T) + 16, &wide, 16);
        std::memcpy(q + i * sizeof(T) + 32, &wide, 16);
        std::memcpy(q + i * sizeof(T) + 48, &wide, 16);
    }
    for (; i + kPerStore <= words; i += kPerStore)
        std::memcpy(q + i * sizeof(T), &wide, 16);
    for (; i < words; ++i)
        std::memcpy(q + i * sizeof(T), &value, sizeof(T));
}

} // namespace

void FillRow32(const TFillOp32& rec, TBpp32* row, int x, int count)
{
    if (!row || count <= 0)
        return;
    TBpp32* d = row + x;
    const TBpp32 c = rec.value;
    const std::uint32_t op = rec.opacity, cA = ChA(c);
    switch (rec.mode) {
    // Stores the value as it is, alpha included; the opacity is not applied.
    case kFillSet:
        std::fill(d, d + count, c);
        break;
    case kFillColourOnly:
        for (int i = 0; i < count; ++i)
            ColourOnlyBlend<blend::Normal>(d[i], c, op);
        break;
    case kFillOver:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t dA = ChA(d[i]);
            if (cA == 255 && op == 255)
                d[i] = c;
            else if (dA == 0)
                d[i] = op == 255 ? c : WithAlpha(c, cA * op / 255);
            else if (dA == 255)
                ColourOnlyBlend<blend::Normal>(d[i], c, op);
            else
                NormalOverWeighted(d[i], c, cA * op);
        }
        break;
    default:
        break;
    }
}

// The opacity is 16-bit here, and kFillOver leaves the transparent and opaque cases to BlendOver64
// instead of sorting them out first.
void FillRow64(const TFillOp64& rec, TBpp64* row, int x, int count)
{
    if (!row || count <= 0)
        return;
    TBpp64* d = row + x;
    switch (rec.mode) {
    case kFillSet:
        std::fill(d, d + count, rec.value);
        break;
    case kFillColourOnly:
        for (int i = 0; i < count; ++i)
            BlendColor64(d[i], rec.value, rec.opacity);
        break;
    case kFillOver:
        for (int i = 0; i < count; ++i)
            BlendOver64(d[i], rec.value, rec.opacity);
        break;
    default:
        break;
    }
}

void FillRow16(const TFillOp16& rec, std::uint16_t* row, int x, int count)
{
    if (!row || count <= 0 || rec.mode != kFillSet)
        return;
    std::fill(row + x, row + x + count, rec.value);
}

void FillRow8(const TFillOp8& rec, std::uint8_t* row, int x, int count)
{
    if (!row || count <= 0)
        return;
    std::uint8_t* d = row + x;
    const std::uint32_t v = rec.value, op = rec.opacity;
    switch (rec.mode) {
    case kFillSet:
        std::memset(d, static_cast<int>(v), static_cast<std::size_t>(count));
        break;
    // The opacity scales the value before the comparison, so the fill only raises pixels: 200 at
    // opacity 128 gives 100, which lifts 60 to 100 and leaves 150.
    case kFillMax: {
        const std::uint32_t t = op == 255 ? v : Div255(v * op);
        for (int i = 0; i < count; ++i)
            d[i] = static_cast<std::uint8_t>(std::max<std::uint32_t>(d[i], t));
        break;
    }
    // A byte pixel has no alpha, so both modes come down to the same mix.
    case kFillColourOnly:
    case kFillOver:
        for (int i = 0; i < count; ++i)
            d[i] = static_cast<std::uint8_t>(op == 255 ? v : Div255(v * op + d[i] * (255 - op)));
        break;
    default:
        break;
    }
}

void FillSpanAA32(const TFillOp32& rec, TBpp32* row, int rowLength, double x0, double x1)
{
    if (!row)
        return;
    const TBpp32 c = rec.value;
    // Indices arrive already clipped to the row. Opaque pixels of a longer span need only their
    // colour mixed; a single-pixel span, or a pixel that is not opaque, goes through the weighted
    // blend, whose weight is colour alpha times w.
    WalkSpanAA(rec.opacity, rowLength, x0, x1, [row, c](int i, std::uint32_t w, bool single) {
        if (!single && ChA(row[i]) == 255)
            ColourOnlyBlend<blend::Normal>(row[i], c, w);
        else
            NormalOverWeighted(row[i], c, ChA(c) * w);
    });
}

void FillSpanAA8(const TFillOp8& rec, std::uint8_t* row, int rowLength, double x0, double x1)
{
    if (!row)
        return;
    const std::uint32_t v = rec.value;
    // Weight 0 gives row[i] x 255 / 255, so the empty end pixel of a span keeps its value.
    WalkSpanAA(rec.opacity, rowLength, x0, x1, [row, v](int i, std::uint32_t w, bool single) {
        if (single)
            BlendValue8(row[i], static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(w));
        else if (w == 255)
            row[i] = static_cast<std::uint8_t>(v);
        else
            row[i] = static_cast<std::uint8_t>((w * v + row[i] * (255 - w)) / 255);
    });
}

// Only the lowest bit of value counts; it is repeated through each byte, filling eight 1-bit
// pixels at a time.
void FillMemory1(void* p, std::size_t bytes, std::uint32_t value)
{
    std::memset(p, (value & 1) ? 0xff : 0, bytes);
}

void FillMemory8(void* p, std::size_t bytes, std::uint32_t value)
{
    std::memset(p, static_cast<int>(value & 0xff), bytes);
}

void FillMemory16(void* p, std::size_t bytes, std::uint32_t value)
{
    FillWords<std::uint16_t>(p, bytes, static_cast<std::uint16_t>(value));
}

void FillMemory32(void* p, std::size_t bytes, std::uint32_t value)
{
    FillWords<std::uint32_t>(p, bytes, value);
}

// high is widened before the shift, as shifting a 32-bit value by 32 is undefined. bytes is still
// a byte count, not a number of pixels.
void FillMemory64(void* p, std::size_t bytes, std::uint32_t low, std::uint32_t high)
{
    FillWords<std::uint64_t>(p, bytes, (std::uint64_t{high} << 32) | low);
}

} // namespace vorn
