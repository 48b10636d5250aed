#pragma once
// The records that travel with every pixel change. A paint operation names
// what to do with each pair of pixels (mode 0..57), how strongly (opacity) and
// with which colours; the row functions take it read-only. A fill operation
// drives the functions that fill a run with one value. The two mode
// numberings are separate.
//
// Paint modes: 0 copy/convert, 1 AND, 2 OR, 3 XOR/invert, 4 clear/subtract,
// 5 inverted subtract, 6 colour-only normal, 7..24 colour-only blend kernels,
// 25 paint coverage value, 26 none, 27 paint where coverage is low, 28 as 0,
// 29 write source alpha, 30 erase, 31 inverse erase, 32 push channels from
// the middle, 33 skip key colour, 34 max/OR, 35 min/AND, 36 coverage colour by
// source alpha, 37 select by colour, 38 limit alpha, 39 normal over,
// 40..57 full-alpha blend kernels. Which depth pairs each mode is defined for
// is up to the row function of the pair; other pairs leave the row unchanged.
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

// Fill modes of TFillOp.
enum EFillMode : int {
    kFillSet = 0,
    kFillColourOnly = 1,
    kFillOver = 2,
    kFillAnd = 3,
    kFillOr = 4,
    kFillXor = 5,
    kFillMax = 6,
};

template <class T>
struct TPaintOpOpacity {
    using Type = std::uint8_t;
    static constexpr Type kFull = 0xff;
};
template <>
struct TPaintOpOpacity<TBpp64> {
    using Type = std::uint16_t;
    static constexpr Type kFull = 0xffff;
};

template <class T>
struct TPaintOp {
    using Opacity = typename TPaintOpOpacity<T>::Type;

    std::int32_t mode = 0;
    Opacity opacity = TPaintOpOpacity<T>::kFull;
    // Mode 33 skips source pixels equal to it.
    T colour = 0;
    // Painted where a coverage source is set, and by mode 36; in the 8-bit
    // record the value painted by modes 25 and 39 of coverage rows.
    T coverageColour = 0;
    T auxColour = 0;
    // Key colour and tolerance of mode 37.
    TBpp32 selectColour = 0;
    std::int32_t selectTolerance = 1;
    // Stretched blits start their source positions 1/128 pixel further on.
    bool subPixelOffset = false;
    // Row buffer of tiled stores: -1 the store's own, 0..11 a worker slot.
    std::int32_t workerSlot = -1;
    // Area changed so far: blits of tiled stores into plain images unite the
    // ends of every row they write into it; the caller empties it before and
    // reads it after.
    TRect changedRect{};
};

using TPaintOp8 = TPaintOp<TBpp8>;
using TPaintOp32 = TPaintOp<TBpp32>;
using TPaintOp64 = TPaintOp<TBpp64>;

template <class T, class Opacity = std::uint8_t>
struct TFillOp {
    std::int32_t mode = 0;
    Opacity opacity = static_cast<Opacity>(~Opacity{0});
    // For 1-bit rows bit 0 is the value.
    T value = 0;
};

using TFillOp1 = TFillOp<TBpp1>;
using TFillOp8 = TFillOp<TBpp8>;
using TFillOp16 = TFillOp<TBpp16, std::uint16_t>;
using TFillOp32 = TFillOp<TBpp32>;
using TFillOp64 = TFillOp<TBpp64, std::uint16_t>;

// False for modes 0, 5, 27 and 31, which combine even an empty source row;
// true for every other value. Blits between tiled stores may skip an empty
// source tile or row only when this is true.
constexpr inline bool SkipsEmptySource(int mode)
{
    return mode != 0 && mode != 5 && mode != 27 && mode != 31;
}

} // namespace vorn
