/*
 * Checks a growable byte buffer and in-place byte swapping against fixed values. Each buffer test
 * drives one object through a chain of appends, so the sizes it expects build on the calls before.
 * Capacity is checked beside size because room for a zero terminator must remain after the
 * content.
 */
#include "engine/support/byte_buffer.h"
#include "engine/support/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vorn {
namespace byte_buffer_test {

// Everything past the content up to the end of the allocation must be zero.
void ExpectZeroTail(const CByteBuffer& b)
{
    // The strict comparison demands at least one zero byte after the content, which lets it be
    // read as a C string.
    ASSERT_GT(b.capacity, b.size);
    for (int i = b.size; i < b.capacity; ++i)
        ASSERT_EQ(b.data[i], 0) << "byte " << i;
}

TEST(ByteBuffer_Growth, CapacityDoublesOnlyWhenTheTerminatorWouldNotFit)
{
    CByteBuffer b;
    EXPECT_EQ(b.capacity, 16);
    b.AppendString("abc");
    EXPECT_EQ(b.Size(), 3);
    EXPECT_EQ(b.capacity, 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.Data()), "abc");

    b.Append("0123456789ab", 12);
    EXPECT_EQ(b.Size(), 15);
    EXPECT_EQ(b.capacity, 16);
    // 15 bytes and the terminator fill all 16, so one more byte forces the step to 32.
    b.AppendU8('!');
    EXPECT_EQ(b.Size(), 16);
    EXPECT_EQ(b.capacity, 32);
    ExpectZeroTail(b);

    std::vector<char> big(1000, 'x');
    // 1016 bytes plus the terminator need 1017, so a single append has to double from 32 up to
    // 1024.
    b.Append(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(b.Size(), 1016);
    EXPECT_EQ(b.capacity, 1024);
    ExpectZeroTail(b);

    b.Reset();
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.capacity, 16);
    ExpectZeroTail(b);
}

TEST(ByteBuffer_Records, LittleEndianFieldsAndPadding)
{
    CByteBuffer b;
    b.AppendU32(0x11223344u);
    b.AppendU16(0xa1b2);
    b.AppendU8(0x7f);
    b.AppendCrLf();
    const std::uint8_t expected[] = {0x44, 0x33, 0x22, 0x11, 0xb2, 0xa1, 0x7f, '\r', '\n'};
    ASSERT_EQ(b.Size(), 9);
    EXPECT_EQ(std::memcmp(b.Data(), expected, sizeof expected), 0);

    // 9 is already a multiple of 3, so nothing is added; the next call rounds 9 up to 10.
    b.PadTo(3);
    EXPECT_EQ(b.Size(), 9);
    b.PadTo(2);
    EXPECT_EQ(b.Size(), 10);
    b.AppendU8(1);
    b.PadTo(4);
    EXPECT_EQ(b.Size(), 12);
    EXPECT_EQ(b.Data()[10], 1);
    EXPECT_EQ(b.Data()[11], 0);
    b.PadTo(4);
    EXPECT_EQ(b.Size(), 12);

    b.Append(nullptr, 0);
    b.Append("zz", -4);
    EXPECT_EQ(b.Size(), 12);
    ExpectZeroTail(b);
}

TEST(ByteOrder_Swaps, SwapsAndAssembly)
{
    std::uint16_t h = 0x1234;
    SwapBytes16(&h);
    EXPECT_EQ(h, 0x3412);
    SwapBytes16If(&h, false);
    EXPECT_EQ(h, 0x3412);
    SwapBytes16If(&h, true);
    EXPECT_EQ(h, 0x1234);

    std::uint32_t w = 0x11223344u;
    SwapBytes32(&w);
    EXPECT_EQ(w, 0x44332211u);
    SwapBytes32If(&w, true);
    EXPECT_EQ(w, 0x11223344u);
    SwapBytes32If(&w, false);
    EXPECT_EQ(w, 0x11223344u);

    std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // Size 3 must leave the bytes alone.
    SwapBytesBySize(bytes, 3);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    SwapBytesBySize(bytes + 1, 4);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 5), (std::vector<int>{1, 5, 4, 3, 2}));
    SwapBytesBySize(bytes, 2);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 5), (std::vector<int>{5, 1, 4, 3, 2}));

    // Only the low byte of each argument counts, lowest first: 0x134 gives 0x34 and 0x2ab gives
    // 0xab.
    EXPECT_EQ(MakeU16(0x134, 0x2ab), 0xab34);
    EXPECT_EQ(MakeU32(0x1ff, 0x01, 0x302, 0x80), 0x800201ffu);
}

}  // namespace byte_buffer_test
} // namespace vorn
