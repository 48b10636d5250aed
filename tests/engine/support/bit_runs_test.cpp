/*
 * Checks the bit mask tables and the routines that combine runs of bits at arbitrary bit offsets.
 * The expected results come mostly from a plain model that handles one bit at a time through
 * RefBit, RefSet and RefCombine. Random sweeps run model and routine on copies of the same bytes
 * and compare the whole destination, so a stray write outside the run is caught too. Small fixed
 * cases pin down the cutting at byte ends, the spilling into the next byte and the unknown modes.
 */
#include "engine/support/bit_runs.h"
#include "engine/support/bit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace bit_runs_test {

using Bytes = std::vector<std::uint8_t>;

bool RefBit(const Bytes& b, int i)
{
    // Bits count from the least significant end of each byte, so bit 13 is bit 5 of byte 1.
    return (b[i / 8] >> (i % 8)) & 1;
}

void RefSet(Bytes& b, int i, bool v)
{
    if (v)
        b[i / 8] = static_cast<std::uint8_t>(b[i / 8] | (1 << (i % 8)));
    else
        b[i / 8] = static_cast<std::uint8_t>(b[i / 8] & ~(1 << (i % 8)));
}

// One destination bit combined with one source bit, mode by mode.
void RefCombine(Bytes& dst, int i, bool s, int mode)
{
    // The old destination bit is read before any write, since modes 1 to 4 depend on it. Mode 0
    // copies, and modes 1 to 4 are and, or, and-not and exclusive or; any other mode leaves the
    // bit alone.
    const bool d = RefBit(dst, i);
    switch (mode) {
    case 0: RefSet(dst, i, s); break;
    case 1: RefSet(dst, i, d && s); break;
    case 2: RefSet(dst, i, d || s); break;
    case 3: RefSet(dst, i, d && !s); break;
    case 4: RefSet(dst, i, d != s); break;
    default: break;
    }
}

Bytes RandomBytes(std::mt19937& rng, int n)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(BitTable, EntriesAndCounts)
{
    // The tables are filled before the pointer is used to read entries.
    InitBitMaskTables();
    const int* t = BitMaskTable();
    const int expectedHead[32] = {1, 2, 4, 8, 16, 32, 64, 128,          // single bits
                                  0, 1, 3, 7, 15, 31, 63, 127,          // low masks
                                  255, 254, 252, 248, 240, 224, 192, 128, // high masks
                                  1, 3, 7, 15, 31, 63, 127, 255};       // k + 1 low bits
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(t[i], expectedHead[i]) << "entry " << i;
    EXPECT_EQ(t[bit_table::kLowMask + 8], 255); // the mask of 8 low bits
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(t[bit_table::kCount8 + v], __builtin_popcount(v)) << v;
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(t[bit_table::kCount4 + v], __builtin_popcount(v)) << v;
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(t[bit_table::kCount2 + v], __builtin_popcount(v)) << v;
    // A second call must return the same address, so callers may keep the pointer.
    EXPECT_EQ(BitMaskTable(), t);
}

TEST(BitTable, SingleBitsAndReversal)
{
    Bytes b(3, 0);
    for (int i : {0, 7, 8, 13, 23})
        SetBit(b.data(), i, true);
    // Bits 0 and 7 make 0x81, bits 8 and 13 make 0x21 in the second byte, and bit 23 makes 0x80 in
    // the third.
    EXPECT_EQ(b, (Bytes{0x81, 0x21, 0x80}));
    SetBit(b.data(), 7, false);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_TRUE(TestBit(b.data(), 13));
    EXPECT_FALSE(TestBit(b.data(), 12));

    for (int v = 0; v < 256; ++v) {
        std::uint8_t r = static_cast<std::uint8_t>(v);
        ReverseBits8(&r);
        int expected = 0;
        // Bit k moves to bit 7 - k, so 0x01 becomes 0x80.
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k))
                expected |= 1 << (7 - k);
        ASSERT_EQ(r, expected) << v;
    }
}

TEST(BitRuns_CombineBits, RunsAreCutAtTheSourceByteAndSpillIntoTheNextDestinationByte)
{
    const std::uint8_t src[1] = {0xff};
    std::uint8_t dst[2] = {0, 0};
    CombineBits(src, 5, 6, dst, 0, 0); // only bits 5..7 of the source remain
    EXPECT_EQ(dst[0], 0x07);
    EXPECT_EQ(dst[1], 0x00);

    // The bits are listed lowest first. The first two fill bits 6 and 7 of dst[0], and the
    // remaining 0 and 1 turn the low end of dst[1] into 2 while its high nibble stays.
    const std::uint8_t nibble[1] = {0x0b}; // 1, 1, 0, 1
    dst[0] = 0x00;
    dst[1] = 0xf0;
    CombineBits(nibble, 0, 4, dst, 6, 0); // two bits at the top of dst[0], two at the bottom of dst[1]
    EXPECT_EQ(dst[0], 0xc0);
    EXPECT_EQ(dst[1], 0xf2);

    dst[0] = 0x5a;
    CombineBits(nibble, 0, 4, dst, 0, 7); // unknown mode: unchanged
    EXPECT_EQ(dst[0], 0x5a);
}

// Seeded sweep over offsets, lengths and modes, against a bit-by-bit model;
// the whole destination, guard bytes included, must match.
TEST(BitRuns_CopyBits, MatchesBitByBitModelAtOddOffsets)
{
    std::mt19937 rng(20261212);
    for (int iter = 0; iter < 20000; ++iter) {
        // Twelve bytes are 96 bits and a run ends at bit 86 at the latest, so the last byte is
        // never part of a run and acts as a guard.
        const Bytes src = RandomBytes(rng, 12);
        Bytes dst = RandomBytes(rng, 12);
        const int a = static_cast<int>(rng() % 24);
        const int c = static_cast<int>(rng() % 24);
        const int n = static_cast<int>(rng() % 64);
        // Values 0 to 5 include one unknown mode, for which both the model and the routine must
        // change nothing.
        const int mode = static_cast<int>(rng() % 6);
        Bytes expected = dst;
        for (int i = 0; i < n; ++i)
            RefCombine(expected, c + i, RefBit(src, a + i), mode);
        CopyBits(src.data(), a, n, dst.data(), c, mode);
        ASSERT_EQ(dst, expected) << "a=" << a << " c=" << c << " n=" << n << " mode=" << mode;
    }
}

TEST(BitRuns_CombineBits, MatchesBitByBitModel)
{
    std::mt19937 rng(7);
    for (int iter = 0; iter < 5000; ++iter) {
        const Bytes src = RandomBytes(rng, 1);
        // Two destination bytes are enough: at most eight bits starting at bit 7 end within the
        // second byte.
        Bytes dst = RandomBytes(rng, 2);
        const int srcBit = static_cast<int>(rng() % 8);
        const int dstBit = static_cast<int>(rng() % 8);
        const int n = static_cast<int>(rng() % 11);
        const int mode = static_cast<int>(rng() % 5);
        Bytes expected = dst;
        // The run stops at the end of the source byte: with srcBit 5 and n 6, only three bits are
        // combined. Lengths up to 10 also exercise the limit of eight.
        const int cut = std::min({n, 8, 8 - srcBit});
        for (int i = 0; i < cut; ++i)
            RefCombine(expected, dstBit + i, RefBit(src, srcBit + i), mode);
        CombineBits(src.data(), srcBit, n, dst.data(), dstBit, mode);
        ASSERT_EQ(dst, expected) << "srcBit=" << srcBit << " dstBit=" << dstBit << " n=" << n << " mode=" << mode;
    }
}

TEST(BitRuns_Fill, FilledRunsMatchBitByBitModel)
{
    std::mt19937 rng(99);
    for (int iter = 0; iter < 20000; ++iter) {
        Bytes dst = RandomBytes(rng, 12);
        const int a = static_cast<int>(rng() % 24);
        // The longest run ends at bit 88, just before the last of the twelve bytes.
        const int n = static_cast<int>(rng() % 66);
        const int value = static_cast<int>(rng() % 2);
        const int mode = static_cast<int>(rng() % 6);
        Bytes expected = dst;
        for (int i = 0; i < n; ++i)
            RefCombine(expected, a + i, value == 1, mode);
        CopyBitsToBytes(dst.data(), a, n, value, mode);
        ASSERT_EQ(dst, expected) << "a=" << a << " n=" << n << " value=" << value << " mode=" << mode;
    }
}

TEST(BitRuns_Fill, ValueBitsAreCutAtTheEndOfTheByte)
{
    struct Case {
        std::uint8_t before;
        int dstBit, n, value, mode;
        std::uint8_t after;
    };
    // The bits written come from the negated value: 1 gives -1, all ones, while 0 gives zeros. In
    // the second case three zeros at bit 2 clear 0x1c from 0xff, leaving 0xe3.
    const Case cases[] = {
        {0x00, 5, 8, 1, 0, 0xe0}, // cut to 3 bits
        {0xff, 2, 3, 0, 0, 0xe3},
        {0xf0, 0, 8, 1, 4, 0x0f},
        {0xff, 4, 2, 1, 3, 0xcf},
        {0x0f, 0, 8, 0, 1, 0x00},
        {0x0f, 0, 8, 0, 2, 0x0f},
        {0x00, 0, 4, 2, 0, 0x0e}, // the n low bits of -2
        {0x3c, 0, 0, 1, 0, 0x3c},
    };
    for (const Case& c : cases) {
        // The second byte is a guard: a run cut at the end of the first byte must not spill over,
        // unlike in CombineBits.
        std::uint8_t bytes[2] = {c.before, 0x55};
        CombineValueBits(bytes, c.dstBit, c.n, c.value, c.mode);
        EXPECT_EQ(bytes[0], c.after) << "dstBit=" << c.dstBit << " n=" << c.n << " mode=" << c.mode;
        EXPECT_EQ(bytes[1], 0x55);
    }
}

// A 1-bit row copied piecewise through odd offsets and back reads back
// unchanged.
TEST(BitRuns_CopyBits, RoundTripThroughOddOffsets)
{
    std::mt19937 rng(3);
    const Bytes row = RandomBytes(rng, 40);
    // Stopping 13 bits short makes the run of 307 bits end inside a byte. Shifted by 11 it needs
    // 318 bits, well within the 48 bytes.
    const int bits = 40 * 8 - 13;
    Bytes shifted(48, 0);
    CopyBits(row.data(), 0, bits, shifted.data(), 11, 0);
    Bytes back(40, 0);
    CopyBits(shifted.data(), 11, bits, back.data(), 0, 0);
    for (int i = 0; i < bits; ++i)
        ASSERT_EQ(RefBit(back, i), RefBit(row, i)) << i;
    // The bits past the run were zero beforehand, so a set bit here would mean the copy wrote
    // beyond its length.
    for (int i = bits; i < 40 * 8; ++i)
        ASSERT_FALSE(RefBit(back, i)) << i;
}

}  // namespace bit_runs_test
} // namespace vorn
