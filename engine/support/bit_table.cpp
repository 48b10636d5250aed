/*
 * Computes the mask and bit-count tables once, in a function-local static, so every call hands out
 * the same filled array.
 */
#include "engine/support/bit_table.h"

#include <array>

namespace vorn {
namespace {

std::array<int, bit_table::kSize> BuildTable()
{
    using namespace bit_table;
    std::array<int, kSize> t{};
    for (int k = 0; k < 8; ++k) {
        t[kSingleBit + k] = 1 << k;
        t[kLowMask + k] = (1 << k) - 1;
        // For k = 3, 255 << 3 is 2040 and masking with 255 leaves 248, the five high bits.
        t[kHighMask + k] = (255 << k) & 255;
        t[kLowMaskPlus1 + k] = (2 << k) - 1;
    }
    for (int v = 0; v < 256; ++v) {
        int bits = 0;
        for (int x = v; x != 0; x >>= 1)
            bits += x & 1;
        t[kCount8 + v] = bits;
        if (v < 16)
            t[kCount4 + v] = bits;
        if (v < 4)
            t[kCount2 + v] = bits;
    }
    return t;
}

} // namespace

const int* BitMaskTable()
{
    static const std::array<int, bit_table::kSize> table = BuildTable();
    return table.data();
}

void InitBitMaskTables()
{
    BitMaskTable();
}

} // namespace vorn
