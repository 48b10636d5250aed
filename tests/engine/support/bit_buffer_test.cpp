/*
 * Checks a growable buffer that packs fields least significant bit first and reads them back from
 * the same storage. One position, a byte index plus a bit index from 0 to 7, serves both writing
 * and reading, so the tests write, call Rewind and then read. The groups cover packing, reading,
 * moving the position, growth and padding, and a random round trip finally combines them.
 * Throughout, a refused call must leave the position where it was, and refused writes must leave
 * the contents and capacity alone as well.
 */
#include "engine/support/bit_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace bit_buffer_test {

using Bytes = std::vector<std::uint8_t>;

// Takes the length from the current position, so it must be called before Rewind. A started byte
// counts as a whole one: bytePos 1 with bitPos 1 gives two bytes.
Bytes Written(const CBitBuffer& b)
{
    const int length = b.bytePos + (b.bitPos != 0 ? 1 : 0);
    return Bytes(b.data, b.data + length);
}

TEST(BitBuffer_Write, ValuesGoLeastSignificantBitFirst)
{
    struct Field {
        int value, bits;
    };
    struct Case {
        std::vector<Field> fields;
        Bytes expected;
    };
    // Each field starts at the bit where the last one ended. For 5 in 3 bits and then 0x1f in 5
    // bits, the byte is 5 | (0x1f << 3) = 0xfd. The 32-bit value after a 2-bit field needs 34 bits
    // and so reaches a fifth byte.
    const Case cases[] = {
        {{{1, 1}, {0, 1}, {1, 1}, {1, 1}}, {0x0d}},
        {{{5, 3}, {0x1f, 5}}, {0xfd}},
        {{{1, 1}, {0xff, 8}}, {0xff, 0x01}},
        {{{0, 4}, {0xabc, 12}}, {0xc0, 0xab}},
        {{{3, 2}, {0x12345678, 32}}, {0xe3, 0x59, 0xd1, 0x48, 0x00}},
        {{{-1, 3}, {-2, 5}}, {0xf7}}, // the low bits of negative values
    };
    for (const Case& c : cases) {
        CBitBuffer b(16);
        for (const Field& f : c.fields)
            ASSERT_TRUE(b.WriteValue(f.value, f.bits));
        EXPECT_EQ(Written(b), c.expected) << "first field " << c.fields[0].value;
    }
}

TEST(BitBuffer_Write, OverwriteKeepsNeighbouringBitsAndFillsToTheByte)
{
    CBitBuffer b(1024);
    ASSERT_TRUE(b.WriteU8(0xaa));
    b.Rewind();
    // 0xaa is 10101010 in binary. Replacing its low three bits 010 with 101 gives 10101101, or
    // 0xad, with the upper five bits kept.
    ASSERT_TRUE(b.WriteValue(5, 3));
    EXPECT_EQ(b.data[0], 0xad);
    // From bit 3, five ones complete the first byte (0x05 | 0xf8 = 0xfd) and the other three land
    // in the low bits of the next. Only those three are checked, as the rest of that byte has not
    // been written over yet.
    ASSERT_TRUE(b.WriteU8(0xff));
    EXPECT_EQ(b.data[0], 0xfd);
    EXPECT_EQ(b.data[1] & 0x07, 0x07);
    EXPECT_EQ(b.bytePos, 1);
    EXPECT_EQ(b.bitPos, 3);
    ASSERT_TRUE(b.FillToByte(true));
    EXPECT_EQ(b.data[1], 0xff);
    EXPECT_EQ(b.bytePos, 2);
    EXPECT_EQ(b.bitPos, 0);
    ASSERT_TRUE(b.FillToByte(false)); // at a boundary: nothing written
    EXPECT_EQ(b.bytePos, 2);
}

TEST(BitBuffer_Write, UnalignedBytesAreTheShiftedAlignedBytes)
{
    const Bytes payload{0x01, 0x80, 0xff, 0x00, 0x5a, 0xc3, 0x12};
    // Covers every offset at which a byte straddles two bytes of storage. The small constructor
    // argument also makes the buffer grow while it is out of alignment.
    for (int shift = 1; shift < 8; ++shift) {
        CBitBuffer b(4);
        ASSERT_TRUE(b.WriteValue(0, shift));
        ASSERT_TRUE(b.WriteBytes(payload.data(), static_cast<int>(payload.size())));
        ASSERT_TRUE(b.WriteU16(0xbeef));
        ASSERT_TRUE(b.WriteU32(0x01020304));
        // The 16-bit and 32-bit values are expected low byte first, after the payload.
        const Bytes all = [&] {
            Bytes v = payload;
            v.insert(v.end(), {0xef, 0xbe, 0x04, 0x03, 0x02, 0x01});
            return v;
        }();
        const Bytes out = Written(b);
        // The shift bits add one started byte. This check also keeps out[i + 1] in range in the
        // loop below.
        ASSERT_EQ(out.size(), all.size() + 1);
        for (size_t i = 0; i < all.size(); ++i) {
            // Rebuilds the aligned byte from the upper bits of one stored byte and the lower bits
            // of the next. With shift 3, five bits come from out[i] and three from out[i + 1].
            const int shifted = (out[i] >> shift) | ((out[i + 1] << (8 - shift)) & 0xff);
            ASSERT_EQ(shifted, all[i]) << "shift " << shift << " byte " << i;
        }
    }
}

TEST(BitBuffer_Read, ValuesSignsAndPositions)
{
    CBitBuffer b(1024);
    const std::uint8_t bytes[4] = {0x44, 0x33, 0x22, 0x11};
    ASSERT_TRUE(b.WriteBytes(bytes, 4));
    b.Rewind();
    // The low byte 0x44 supplies the lower eight bits and the low nibble of 0x33 the upper four,
    // giving 0x344. The other nibble stays for the signed read, which is positive because its top
    // bit is clear.
    EXPECT_EQ(b.ReadValue(12), 0x344u);
    EXPECT_EQ(b.bytePos, 1);
    EXPECT_EQ(b.bitPos, 4);
    EXPECT_EQ(b.ReadSigned(4), 3);
    b.Rewind();
    EXPECT_EQ(b.ReadU32(), 0x11223344u);
    b.Rewind();
    EXPECT_EQ(b.ReadU16(), 0x3344);
    EXPECT_EQ(b.ReadU8(), 0x22);

    CBitBuffer s(16);
    ASSERT_TRUE(s.WriteValue(5, 3));
    ASSERT_TRUE(s.WriteValue(0x7f, 7));
    ASSERT_TRUE(s.WriteValue(-5, 32));
    s.Rewind();
    // The top bit of the field is its sign: 101 in three bits reads as 5 - 8 = -3.
    EXPECT_EQ(s.ReadSigned(3), -3);
    EXPECT_EQ(s.ReadSigned(7), -1);
    EXPECT_EQ(s.ReadSigned(32), -5);
}

TEST(BitBuffer_Read, BytesAtABitOffsetMoveByWholeBytes)
{
    CBitBuffer b(1024);
    const std::uint8_t bytes[3] = {0x21, 0x43, 0x65};
    ASSERT_TRUE(b.WriteBytes(bytes, 3));
    b.Rewind();
    ASSERT_TRUE(b.SkipBits(4));
    std::uint8_t out[2] = {0, 0};
    ASSERT_TRUE(b.ReadBytes(out, 2));
    // Each output byte joins the high nibble of one stored byte with the low nibble of the next: 2
    // from 0x21 and 3 from 0x43 make 0x32.
    EXPECT_EQ(out[0], 0x32);
    EXPECT_EQ(out[1], 0x54);
    EXPECT_EQ(b.bytePos, 2);
    EXPECT_EQ(b.bitPos, 4);
}

TEST(BitBuffer_Read, ReadsPastTheCapacityAreRefusedWithoutMoving)
{
    CBitBuffer empty(16);
    std::uint8_t out[4] = {7, 7, 7, 7};
    // Nothing has been written yet, so even one bit is refused. The sevens in out would reveal a
    // refused read that still stored something.
    EXPECT_FALSE(empty.ReadBits(out, 1));
    EXPECT_EQ(empty.ReadU8(), 0);
    EXPECT_EQ(empty.ReadU32(), 0u);
    EXPECT_FALSE(empty.ReadBytes(out, 1));
    EXPECT_EQ(out[0], 7);

    CBitBuffer b(1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(b.WriteU8(0xff));
    ASSERT_EQ(b.capacity, 4); // grown 2, then 2 more
    b.Rewind();
    // Of the 32 stored bits 29 remain, so reading 30 must fail while reading exactly 29 succeeds
    // further down. The stored bits are all ones, so a zero result can only mean refusal.
    ASSERT_TRUE(b.SkipBits(3));
    EXPECT_EQ(b.ReadU32(), 0u);           // would need a fifth byte
    EXPECT_FALSE(b.ReadBytes(out, 4));    // likewise
    EXPECT_FALSE(b.ReadBits(out, 30));
    EXPECT_EQ(b.ReadValue(0), 0u);
    EXPECT_EQ(b.ReadValue(33), 0u);
    EXPECT_EQ(b.bytePos, 0);
    EXPECT_EQ(b.bitPos, 3);
    EXPECT_TRUE(b.ReadBits(out, 29));
    EXPECT_EQ(b.bytePos, 4);
    EXPECT_EQ(b.ReadU8(), 0);
    EXPECT_EQ(b.ReadU16(), 0);
}

TEST(BitBuffer_Position, SkipsAndAlignment)
{
    CBitBuffer b(16);
    ASSERT_TRUE(b.SkipBytes(5));
    ASSERT_TRUE(b.SkipBits(3));
    // Five bytes and three bits round up to the next multiple of four bytes, which is 8.
    ASSERT_TRUE(b.AlignTo(4));
    EXPECT_EQ(b.bytePos, 8);
    EXPECT_EQ(b.bitPos, 0);
    ASSERT_TRUE(b.AlignTo(4)); // already aligned
    EXPECT_EQ(b.bytePos, 8);

    b.Rewind();
    ASSERT_TRUE(b.SkipBytes(2));
    ASSERT_TRUE(b.SkipBits(1));
    // A negative skip borrows from the byte index: bit 17 less 3 is bit 14, which is byte 1, bit
    // 6.
    ASSERT_TRUE(b.SkipBits(-3));
    EXPECT_EQ(b.bytePos, 1);
    EXPECT_EQ(b.bitPos, 6);

    b.Rewind();
    ASSERT_TRUE(b.SkipBytes(2));
    // Moving back further than the start stops at zero and is still reported as success.
    ASSERT_TRUE(b.SkipBits(-100));
    EXPECT_EQ(b.bytePos, 0);
    EXPECT_EQ(b.bitPos, 0);

    ASSERT_TRUE(b.SkipBits(13));
    EXPECT_EQ(b.bytePos, 1);
    EXPECT_EQ(b.bitPos, 5);
    ASSERT_TRUE(b.SkipBytes(-5)); // stops at the start
    EXPECT_EQ(b.bytePos, 0);
    EXPECT_EQ(b.bitPos, 0);
    // INT_MIN has no positive counterpart in int, so this covers the one distance that cannot
    // simply be negated.
    ASSERT_TRUE(b.SkipBits(INT_MIN));
    EXPECT_EQ(b.bytePos, 0);

    ASSERT_TRUE(b.SkipBits(9));
    ASSERT_TRUE(b.AlignTo(1));
    EXPECT_EQ(b.bytePos, 2);
    EXPECT_EQ(b.bitPos, 0);
}

TEST(BitBuffer_Growth, StepsAndReset)
{
    CBitBuffer b(1024);
    // Growth comes in whole steps: 5000 bytes need five steps of 1024, which is 5120.
    ASSERT_TRUE(b.Reserve(5000));
    EXPECT_EQ(b.capacity, 5120);
    ASSERT_TRUE(b.Reserve(5120)); // fits: no growth
    EXPECT_EQ(b.capacity, 5120);
    ASSERT_TRUE(b.SkipBytes(5120));
    // Reserve counts from the current position, not from the start. With the position at the end,
    // one more byte costs a full step.
    ASSERT_TRUE(b.Reserve(1));
    EXPECT_EQ(b.capacity, 6144);
    for (int i = 5120; i < 6144; ++i)
        ASSERT_EQ(b.data[i], 0) << i; // grown bytes start as zero

    // Reset drops the storage and the position but keeps the growth step, so the buffer can be
    // used again.
    b.Reset();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.bytePos, 0);
    EXPECT_EQ(b.growStep, 1024);

    CBitBuffer partial(8);
    ASSERT_TRUE(partial.WriteValue(1, 3));
    ASSERT_TRUE(partial.Reserve(7)); // the partial byte counts: 0 + 7 + 1 fits in 8
    EXPECT_EQ(partial.capacity, 8);
}

// Claimed bytes are the caller's to fill: the position moves past them and
// growth takes the usual steps; a claim at a bit position or past the int
// range is refused without moving.
TEST(BitBuffer_Growth, ClaimedBytesFollowThePosition)
{
    CBitBuffer b(1024);
    ASSERT_TRUE(b.WriteU32(0x04030201u));
    std::uint8_t* claimed = b.ClaimBytes(3000);
    // b.data is read after the claim because growth may move the storage, which would leave an
    // earlier pointer stale.
    ASSERT_EQ(claimed, b.data + 4);
    EXPECT_EQ(b.bytePos, 3004);
    // 3072 would already hold the 3004 bytes, so growth does not trim the capacity to the smallest
    // multiple that fits.
    EXPECT_EQ(b.capacity, 4096);
    claimed[0] = 9;
    claimed[2999] = 7;
    EXPECT_EQ(Written(b)[4], 9);
    EXPECT_EQ(Written(b)[3003], 7);
    EXPECT_EQ(Written(b)[0], 1) << "bytes before the claim keep their values";

    ASSERT_TRUE(b.WriteValue(1, 3));
    EXPECT_EQ(b.ClaimBytes(4), nullptr);
    EXPECT_EQ(b.bytePos, 3004);
    CBitBuffer aligned(1024);
    // The largest int and a negative count are both refused, and neither moves the position.
    EXPECT_EQ(aligned.ClaimBytes(INT_MAX), nullptr);
    EXPECT_EQ(aligned.ClaimBytes(-1), nullptr);
    EXPECT_EQ(aligned.bytePos, 0);
}

TEST(BitBuffer_Growth, CapacityPastTheIntRangeFailsCleanly)
{
    CBitBuffer b(1024);
    const std::uint8_t small[4] = {1, 2, 3, 4};
    ASSERT_TRUE(b.WriteBytes(small, 4));
    // Leaving the position inside a byte means the refusals below must preserve bitPos as well as
    // bytePos.
    ASSERT_TRUE(b.WriteValue(1, 3));
    const Bytes before = Written(b);
    const int capacity = b.capacity;

    EXPECT_FALSE(b.Reserve(INT_MAX));
    // The count fits in an int by itself, but added to the four bytes already passed it would
    // exceed INT_MAX.
    EXPECT_FALSE(b.SkipBytes(INT_MAX - 2));
    EXPECT_FALSE(b.WriteBytes(small, INT_MAX)); // refused before any byte is read
    // Field widths run from 1 to 32, so both neighbours of that range are refused.
    EXPECT_FALSE(b.WriteValue(1, 33));
    EXPECT_FALSE(b.WriteValue(1, 0));

    EXPECT_EQ(b.capacity, capacity);
    EXPECT_EQ(b.bytePos, 4);
    EXPECT_EQ(b.bitPos, 3);
    EXPECT_EQ(Written(b), before);
}

TEST(BitBuffer_Pad, EvenAndFourByteBoundaries)
{
    struct Case {
        int leadBits;
        bool ones;
        bool four;
        Bytes expected;
    };
    // The lead bits are zeros, so ones in the result can only be padding. Three lead bits padded
    // with ones to an even length give 0xf8 and then a full 0xff; sixteen already end on a
    // boundary and gain nothing.
    const Case cases[] = {
        {3, true, false, {0xf8, 0xff}},
        {3, false, false, {0x00, 0x00}},
        {8, true, false, {0x00, 0xff}},
        {16, true, false, {0x00, 0x00}},
        {3, true, true, {0xf8, 0xff, 0xff, 0xff}},
        {12, false, true, {0x00, 0x00, 0x00, 0x00}},
        {32, true, true, {0x00, 0x00, 0x00, 0x00}},
        {40, true, true, {0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff}},
    };
    for (const Case& c : cases) {
        CBitBuffer b(2);
        for (int i = 0; i < c.leadBits; ++i)
            ASSERT_TRUE(b.WriteValue(0, 1));
        ASSERT_TRUE(c.four ? b.PadTo4(c.ones) : b.PadToEven(c.ones));
        EXPECT_EQ(b.bitPos, 0);
        EXPECT_EQ(Written(b), c.expected) << "lead " << c.leadBits << (c.four ? " to 4" : " to even");
    }
}

// A seeded random record of fields of every kind, read back by the mirror
// sequence of calls.
TEST(BitBuffer_RoundTrip, MixedFieldsReadBackInOrder)
{
    // kKinds is not a field kind but the number of kinds, used as the modulus for the random
    // choice.
    enum Kind { kValue, kSigned, kU8, kU16, kU32, kBytes, kFill, kEven, kFour, kKinds };
    struct Field {
        Kind kind;
        int bits;
        std::uint32_t value;
        Bytes bytes;
    };
    std::mt19937 rng(1212);
    for (int round = 0; round < 50; ++round) {
        std::vector<Field> fields;
        // Alternates a growth step of 1, which makes growth frequent, with one of 1024, which
        // makes it rare.
        CBitBuffer w(round % 2 ? 1 : 1024);
        for (int i = 0; i < 200; ++i) {
            // Braced initialisers are evaluated left to right, so the random draws keep a fixed
            // order. The width falls between 1 and 32.
            Field f{static_cast<Kind>(rng() % kKinds), static_cast<int>(rng() % 32) + 1,
                    static_cast<std::uint32_t>(rng()), {}};
            bool ok = true;
            switch (f.kind) {
            case kValue:
            case kSigned: ok = w.WriteValue(static_cast<int>(f.value), f.bits); break;
            case kU8: ok = w.WriteU8(static_cast<std::uint8_t>(f.value)); break;
            case kU16: ok = w.WriteU16(static_cast<std::uint16_t>(f.value)); break;
            case kU32: ok = w.WriteU32(f.value); break;
            case kBytes:
                f.bytes.resize(rng() % 40 + 1);
                for (auto& v : f.bytes)
                    v = static_cast<std::uint8_t>(rng());
                ok = w.WriteBytes(f.bytes.data(), static_cast<int>(f.bytes.size()));
                break;
            case kFill: ok = w.FillToByte(f.value & 1); break;
            case kEven: ok = w.PadToEven(f.value & 1); break;
            case kFour: ok = w.PadTo4(f.value & 1); break;
            default: break;
            }
            ASSERT_TRUE(ok);
            fields.push_back(f);
        }
        const int endByte = w.bytePos, endBit = w.bitPos;
        w.Rewind();
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            // Shifting a 32-bit value by 32 is undefined in C++, so the full width gets its own
            // mask.
            const std::uint32_t mask = f.bits == 32 ? ~0u : (1u << f.bits) - 1u;
            switch (f.kind) {
            case kValue: ASSERT_EQ(w.ReadValue(f.bits), f.value & mask) << i; break;
            case kSigned: {
                std::uint32_t v = f.value & mask;
                // Models sign extension: for 3 bits and v = 5 bit 2 is set, so all higher bits are
                // filled in, giving -3.
                if (f.bits < 32 && (v >> (f.bits - 1)) & 1u)
                    v |= ~mask;
                ASSERT_EQ(w.ReadSigned(f.bits), static_cast<int>(v)) << i;
                break;
            }
            case kU8: ASSERT_EQ(w.ReadU8(), f.value & 0xff) << i; break;
            case kU16: ASSERT_EQ(w.ReadU16(), f.value & 0xffff) << i; break;
            case kU32: ASSERT_EQ(w.ReadU32(), f.value) << i; break;
            case kBytes: {
                Bytes out(f.bytes.size());
                ASSERT_TRUE(w.ReadBytes(out.data(), static_cast<int>(out.size()))) << i;
                ASSERT_EQ(out, f.bytes) << i;
                break;
            }
            // Padding has no value to read back; aligning to the same unit must land where the
            // padding ended. The fields that follow would read wrongly if it did not.
            case kFill: ASSERT_TRUE(w.AlignTo(1)); break;
            case kEven: ASSERT_TRUE(w.AlignTo(2)); break;
            case kFour: ASSERT_TRUE(w.AlignTo(4)); break;
            default: break;
            }
        }
        // The reads must consume exactly as many bits as the writes produced, including padding.
        EXPECT_EQ(w.bytePos, endByte);
        EXPECT_EQ(w.bitPos, endBit);
    }
}

}  // namespace bit_buffer_test
} // namespace vorn
