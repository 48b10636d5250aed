#pragma once
// The records that travel with every pixel change. A paint operation names
// what to do with each pair of pixels (its mode), how strongly (opacity) and
// with which colours; the row functions take it read-only. A fill operation
// drives the functions that fill a run with one value. The two mode
// numberings are separate.
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

// What a paint operation does with each pair of pixels. The numbers are
// stored in documents, brush files and scripts and never change. Which depth
// pairs each mode is defined for is up to the row function of the pair; other
// pairs, and values outside 0..57, leave the row unchanged.
enum class EPaintMode : std::int32_t {
    kCopy = 0,              // copy or convert between depths
    kAnd = 1,
    kOr = 2,
    kXor = 3,               // onto 32-bit rows: invert under set bits
    kSubtract = 4,          // clear bits, or subtract the source
    kSubtractInverse = 5,   // clear bits under low values, or subtract 255 - source
    kColourNormal = 6,      // normal blend keeping the destination alpha
    // Blend kernels keeping the destination alpha.
    kColourAdd = 7,
    kColourMultiply = 8,
    kColourDivide = 9,
    kColourOverlay = 10,
    kColourScreen = 11,
    kColourInverse = 12,
    kColourLighten = 13,
    kColourDarken = 14,
    kColourDifference = 15,
    kColourExclusion = 16,
    kColourDodge = 17,
    kColourBurn = 18,
    kColourSoftLight = 19,
    kColourHardLight = 20,
    kColourHue = 21,
    kColourSaturation = 22,
    kColourColor = 23,
    kColourLuminosity = 24,
    kCoverageValue = 25,    // paint the coverage value by the source
    kNone = 26,
    kLowCoverage = 27,      // paint the coverage colour where coverage is low
    kDarkness = 28,         // as kCopy: 32-bit darkness into an 8-bit row
    kSourceAlpha = 29,      // write the source alpha
    kErase = 30,
    kEraseInverse = 31,
    kPushFromMiddle = 32,   // move every channel away from 128 by the coverage
    kSkipKeyColour = 33,    // blend all but the pixels equal to the key colour
    kMax = 34,              // 1-bit OR; 8-bit maximum with the blend
    kMin = 35,              // 1-bit AND; 8-bit minimum with the blend
    kCoverageBySourceAlpha = 36, // the coverage colour, weighted by source alpha
    kSelectByColour = 37,
    kLimitAlpha = 38,       // destination alpha at most the coverage
    kNormal = 39,           // normal blend over, straight alpha
    // Blend kernels where the result alpha is the union of both.
    kMultiply = 40,
    kDivide = 41,
    kAdd = 42,
    kOverlay = 43,
    kScreen = 44,
    kInverse = 45,
    kLighten = 46,
    kDarken = 47,
    kDifference = 48,
    kExclusion = 49,
    kDodge = 50,
    kBurn = 51,
    kSoftLight = 52,
    kHardLight = 53,
    kHue = 54,
    kSaturation = 55,
    kColor = 56,
    kLuminosity = 57,
};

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

    EPaintMode mode = EPaintMode::kCopy;
    Opacity opacity = TPaintOpOpacity<T>::kFull;
    // kSkipKeyColour skips source pixels equal to it.
    T colour = 0;
    // Painted where a coverage source is set, and by kCoverageBySourceAlpha;
    // in the 8-bit record the value painted by kCoverageValue and kNormal of
    // coverage rows.
    T coverageColour = 0;
    T auxColour = 0;
    // Key colour and tolerance of kSelectByColour.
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

// False for the modes that combine even an empty source row; true for every
// other value. Blits between tiled stores may skip an empty source tile or
// row only when this is true.
constexpr inline bool SkipsEmptySource(EPaintMode mode)
{
    return mode != EPaintMode::kCopy && mode != EPaintMode::kSubtractInverse && mode != EPaintMode::kLowCoverage &&
           mode != EPaintMode::kEraseInverse;
}

// The modes that paint one colour by a coverage onto a layer. 32-bit: erasing
// wins over alpha protection, which keeps the destination alpha.
constexpr EPaintMode CoverageMode32(bool erase, bool protectAlpha)
{
    return erase ? EPaintMode::kErase : protectAlpha ? EPaintMode::kColourNormal : EPaintMode::kNormal;
}
// 8-bit: values lowered, or moved toward the coverage value.
constexpr EPaintMode CoverageMode8(bool erase)
{
    return erase ? EPaintMode::kSubtract : EPaintMode::kCoverageValue;
}
// 1-bit: bits set, or cleared.
constexpr EPaintMode CoverageMode1(bool set)
{
    return set ? EPaintMode::kOr : EPaintMode::kSubtract;
}

} // namespace vorn
