// Rows and fills onto 1-bit destinations (bit x is bit x & 7 of byte x >> 3).
// Whole runs go through the bit-run primitives; the thresholding rows work bit
// by bit. Bits outside the run are never touched.
#include "engine/blend/blend_math.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/row_fill.h"
#include "engine/support/bit_runs.h"
#include "engine/support/bit_table.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// Bit-run combine modes.
constexpr int kCopy = 0, kAnd = 1, kOr = 2, kAndNot = 3, kXor = 4;

// Sets (true) or clears (false) the destination bit wherever the source
// decides; `decide` gives 1 to set, 0 to clear, -1 to leave.
template <class Decide>
void DecideBits(std::uint8_t* dst, int dx, int count, Decide decide)
{
    for (int i = 0; i < count; ++i) {
        const int verdict = decide(i);
        if (verdict >= 0)
            SetBit(dst, dx + i, verdict != 0);
    }
}

} // namespace

void BlendRow1To1(EPaintMode mode, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    int combine;
    switch (mode) {
    case EPaintMode::kCopy: combine = kCopy; break;
    case EPaintMode::kAnd:
    case EPaintMode::kMin: combine = kAnd; break;
    case EPaintMode::kOr:
    case EPaintMode::kMax: combine = kOr; break;
    case EPaintMode::kXor: combine = kXor; break;
    case EPaintMode::kSubtract: combine = kAndNot; break;
    default: return;
    }
    CopyBits(src, sx, count, dst, dx, combine);
}

void BlendRow8To1(const TPaintOp8& rec, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const std::uint8_t* s = src + sx;
    switch (rec.mode) {
    case EPaintMode::kOr:
        DecideBits(dst, dx, count, [s](int i) { return s[i] >= 128 ? 1 : -1; });
        break;
    case EPaintMode::kSubtract:
        DecideBits(dst, dx, count, [s](int i) { return s[i] >= 128 ? 0 : -1; });
        break;
    case EPaintMode::kSubtractInverse:
        DecideBits(dst, dx, count, [s](int i) { return s[i] < 128 ? 0 : -1; });
        break;
    default:
        break;
    }
}

void BlendRowMasked8To1(const TPaintOp8& rec, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count,
                        const std::uint8_t* mask)
{
    if (!src || !dst || !mask || count <= 0 || (rec.mode != EPaintMode::kOr && rec.mode != EPaintMode::kSubtract))
        return;
    const std::uint8_t* s = src + sx;
    const std::uint8_t* m = mask + sx;
    const int verdict = rec.mode == EPaintMode::kOr ? 1 : 0;
    DecideBits(dst, dx, count, [s, m, verdict](int i) { return s[i] >= 128 && m[i] >= 128 ? verdict : -1; });
}

void BlendRow32To1(const TPaintOp8& rec, const TBpp32* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0 || (rec.mode != EPaintMode::kSubtract && rec.mode != EPaintMode::kColourNormal))
        return;
    const TBpp32* s = src + sx;
    const bool setDark = rec.mode == EPaintMode::kColourNormal;
    DecideBits(dst, dx, count, [s, setDark](int i) {
        if (ChA(s[i]) < 128)
            return -1;
        const bool light = ChR(s[i]) + ChG(s[i]) + ChB(s[i]) >= 384;
        if (setDark)
            return light ? 0 : 1;
        return light ? -1 : 0;
    });
}

void FillRow1(const TFillOp1& rec, std::uint8_t* row, int x, int count)
{
    if (!row || count <= 0)
        return;
    int combine;
    switch (rec.mode) {
    case kFillSet:
    case kFillOver: combine = kCopy; break;
    case kFillAnd: combine = kAnd; break;
    case kFillOr: combine = kOr; break;
    case kFillXor: combine = kXor; break;
    default: return;
    }
    CopyBitsToBytes(row, x, count, rec.value & 1, combine);
}

void FillSpanRange1(const TFillOp1& rec, std::uint8_t* row, int rowLength, double x0, double x1)
{
    if (!row || rowLength <= 0)
        return;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    // Bits [trunc(lo), trunc(lo) + trunc(hi - lo + 1)), clipped in floating
    // point so that positions far outside the row never overflow an int.
    const double first = std::trunc(lo);
    const double end = first + std::trunc(hi - lo + 1);
    const double from = std::max(first, 0.0), to = std::min(end, static_cast<double>(rowLength));
    if (!(to > from))
        return;
    CopyBitsToBytes(row, static_cast<int>(from), static_cast<int>(to - from), rec.value & 1, kCopy);
}

} // namespace vorn
