/*
 * Copies bit runs between byte arrays at any bit offset, and fills runs from a value, combining
 * with the target in one of five modes. Each public function picks its mode once through
 * DispatchMode and runs a loop compiled for it. Copies first bring the source to a byte boundary
 * and then place whole bytes with a constant shift; fills bring the target to a boundary instead.
 * Bit 0 is the lowest bit of a byte. Nothing here knows the size of the arrays, so callers must
 * provide the room.
 */
#include "engine/support/bit_runs.h"

namespace vorn {
namespace {

// The combine modes as one template, so every run loop is instantiated per
// mode and the mode is chosen once per call instead of once per byte.
// `bits` lies inside `mask`.
template <int Mode>
inline void Combine(std::uint8_t& d, unsigned bits, unsigned mask)
{
    // Bits outside the mask keep their value in every mode. With d = 1100, bits = 0010 and mask =
    // 0110, mode 0 gives 1010, mode 1 gives 1000, mode 2 gives 1110, mode 3 gives 1100 and mode 4
    // gives 1110.
    unsigned v = d;
    if constexpr (Mode == 0)
        v = (v & ~mask) | bits;
    else if constexpr (Mode == 1)
        v &= bits | ~mask;
    else if constexpr (Mode == 2)
        v |= bits;
    else if constexpr (Mode == 3)
        v &= ~bits;
    else
        v ^= bits;
    d = static_cast<std::uint8_t>(v);
}

constexpr unsigned LowMask(int n)
{
    return (1u << n) - 1u;
}

// Up to 8 bits s (already masked to n bits) placed from bit r of dst[0],
// spilling into dst[1] when they pass the end of the byte.
template <int Mode>
inline void PlaceBits(std::uint8_t* dst, unsigned s, int n, int r)
{
    const unsigned m = LowMask(n);
    // dst[1] is touched just when the run spills, so one that ends at the byte's edge needs no
    // byte after it. With n = 8 and r = 3, the low 5 bits go to bits 3..7 of dst[0] and the upper
    // 3 to bits 0..2 of dst[1].
    if (n + r <= 8) {
        Combine<Mode>(dst[0], s << r, m << r);
    } else {
        Combine<Mode>(dst[0], (s << r) & 0xffu, (m << r) & 0xffu);
        Combine<Mode>(dst[1], s >> (8 - r), m >> (8 - r));
    }
}

template <int Mode>
void CombineBitsT(const std::uint8_t* src, int srcBit, int n, std::uint8_t* dst, int dstBit)
{
    if (n < 1 || srcBit < 0 || srcBit > 7)
        return;
    if (n > 8)
        n = 8;
    if (srcBit + n > 8)
        n = 8 - srcBit;
    PlaceBits<Mode>(dst, (static_cast<unsigned>(src[0]) >> srcBit) & LowMask(n), n, dstBit & 7);
}

// With a = 3, n = 20 and c = 6, the head takes 5 bits and ends at target bit 11, so dst moves on
// one byte and g is 3. Of the 15 bits left, one whole byte is placed at shift 3 and the last 7
// follow it.
template <int Mode>
void CopyBitsT(const std::uint8_t* src, int a, int n, std::uint8_t* dst, int c)
{
    src += a / 8;
    dst += c / 8;
    const int e = 8 - a % 8;
    // A run inside one source byte ends here, as does an n of zero or less, which CombineBitsT
    // ignores.
    if (n < e) {
        CombineBitsT<Mode>(src, a % 8, n, dst, c % 8);
        return;
    }
    CombineBitsT<Mode>(src, a % 8, e, dst, c % 8);
    int g = c % 8 + e;
    if (g > 7) {
        dst += 1;
        g %= 8;
    }
    src += 1;
    n -= e;
    const int whole = n / 8;
    for (int i = 0; i < whole; ++i)
        PlaceBits<Mode>(dst + i, src[i], 8, g);
    // The test also keeps src[whole] from being read when the run ends at a byte boundary.
    if (n % 8 > 0)
        CombineBitsT<Mode>(src + whole, 0, n % 8, dst + whole, g);
}

template <int Mode>
void CombineValueBitsT(std::uint8_t* dst, int dstBit, int n, int value)
{
    if (dstBit < 0 || dstBit > 7)
        return;
    if (n > 8 - dstBit)
        n = 8 - dstBit;
    if (n < 1)
        return;
    const unsigned m = LowMask(n);
    // Negation turns value 1 into all ones and 0 into all zeros, so these two fill the run evenly;
    // for other values the low n bits of the negated number are used.
    Combine<Mode>(dst[0], ((0u - static_cast<unsigned>(value)) & m) << dstBit, m << dstBit);
}

// With a = 5 and n = 14, the head fills bits 5..7, one whole byte follows, and the last 3 bits go
// to the low end of the next byte.
template <int Mode>
void CopyBitsToBytesT(std::uint8_t* dst, int a, int n, int value)
{
    const int e = a % 8;
    const int first = 8 - e;
    dst += a / 8;
    if (n < first) {
        CombineValueBitsT<Mode>(dst, e, n, value);
        return;
    }
    CombineValueBitsT<Mode>(dst, e, first, value);
    ++dst;
    n -= first;
    const unsigned byte = (0u - static_cast<unsigned>(value)) & 0xffu;
    const int whole = n / 8;
    for (int i = 0; i < whole; ++i)
        Combine<Mode>(dst[i], byte, 0xffu);
    if (n % 8 > 0)
        CombineValueBitsT<Mode>(dst + whole, 0, n % 8, value);
}

// Calls F<mode>::Run(args...) for the five modes; other modes do nothing.
template <template <int> class F, class... Args>
void DispatchMode(int mode, Args... args)
{
    switch (mode) {
    case 0: F<0>::Run(args...); break;
    case 1: F<1>::Run(args...); break;
    case 2: F<2>::Run(args...); break;
    case 3: F<3>::Run(args...); break;
    case 4: F<4>::Run(args...); break;
    default: break;
    }
}

// These structs exist because a function template cannot be passed as a template template
// argument; each wraps one in a static Run for DispatchMode.
template <int Mode>
struct CombineBitsOp {
    static void Run(const std::uint8_t* src, int srcBit, int n, std::uint8_t* dst, int dstBit)
    {
        CombineBitsT<Mode>(src, srcBit, n, dst, dstBit);
    }
};
template <int Mode>
struct CopyBitsOp {
    static void Run(const std::uint8_t* src, int a, int n, std::uint8_t* dst, int c) { CopyBitsT<Mode>(src, a, n, dst, c); }
};
template <int Mode>
struct CombineValueBitsOp {
    static void Run(std::uint8_t* dst, int dstBit, int n, int value) { CombineValueBitsT<Mode>(dst, dstBit, n, value); }
};
template <int Mode>
struct CopyBitsToBytesOp {
    static void Run(std::uint8_t* dst, int a, int n, int value) { CopyBitsToBytesT<Mode>(dst, a, n, value); }
};

} // namespace

void CombineBits(const std::uint8_t* src, int srcBit, int n, std::uint8_t* dst, int dstBit, int mode)
{
    DispatchMode<CombineBitsOp>(mode, src, srcBit, n, dst, dstBit);
}

// Both offsets may exceed 7 and then advance their pointers by whole bytes, unlike those of
// CombineBits.
void CopyBits(const std::uint8_t* src, int srcBitOffset, int n, std::uint8_t* dst, int dstBitOffset, int mode)
{
    DispatchMode<CopyBitsOp>(mode, src, srcBitOffset, n, dst, dstBitOffset);
}

void CombineValueBits(std::uint8_t* dst, int dstBit, int n, int value, int mode)
{
    DispatchMode<CombineValueBitsOp>(mode, dst, dstBit, n, value);
}

// No source is read: value is spread over the n bits starting at dstBitOffset, which may exceed 7.
void CopyBitsToBytes(std::uint8_t* dst, int dstBitOffset, int n, int value, int mode)
{
    DispatchMode<CopyBitsToBytesOp>(mode, dst, dstBitOffset, n, value);
}

} // namespace vorn
