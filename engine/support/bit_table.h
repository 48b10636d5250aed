#pragma once
// The program-wide bit table and single-bit access.
//
// Bit order everywhere: bit k of a byte is the bit of value 1 << k, and bit i
// of a byte array is bit (i mod 8) of byte i / 8, so pixel x of a 1-bit row
// is its bit x (least significant bit leftmost).
#include <cstdint>

namespace vorn {

// Layout of the 308 entries of BitMaskTable.
namespace bit_table {
constexpr int kSingleBit = 0;     // 8 entries: 1 << k
constexpr int kLowMask = 8;       // 9 entries with the next: (1 << n) - 1 for n = 0..8
constexpr int kHighMask = 16;     // 8 entries: (255 << k) & 255
constexpr int kLowMaskPlus1 = 24; // 8 entries: (2 << k) - 1
constexpr int kCount8 = 32;       // 256 entries: set bits of each byte value
constexpr int kCount4 = 288;      // 16 entries: set bits of each value 0..15
constexpr int kCount2 = 304;      // 4 entries: set bits of each value 0..3
constexpr int kSize = 308;
} // namespace bit_table

// Builds the table; called once at start-up. The first call of BitMaskTable
// builds it too, so code that runs earlier still sees a filled table.
void InitBitMaskTables();
// The table, read-only and shared by all threads.
const int* BitMaskTable();

// Bit i of a byte array; i must not be negative.
inline bool TestBit(const std::uint8_t* bytes, int i)
{
    return (bytes[i >> 3] >> (i & 7)) & 1;
}

// Sets bit i (not negative) to v, leaving the other bits.
inline void SetBit(std::uint8_t* bytes, int i, bool v)
{
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (i & 7));
    if (v)
        bytes[i >> 3] |= mask;
    else
        bytes[i >> 3] &= static_cast<std::uint8_t>(~mask);
}

// Bit k goes to bit 7 - k: converts between this layout and the
// most-significant-bit-first rows of Qt images.
inline void ReverseBits8(std::uint8_t* b)
{
    std::uint8_t v = *b;
    v = static_cast<std::uint8_t>(((v & 0xf0) >> 4) | ((v & 0x0f) << 4));
    v = static_cast<std::uint8_t>(((v & 0xcc) >> 2) | ((v & 0x33) << 2));
    v = static_cast<std::uint8_t>(((v & 0xaa) >> 1) | ((v & 0x55) << 1));
    *b = v;
}

} // namespace vorn
