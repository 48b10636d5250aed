#pragma once
// Pixel kinds of the engine. All colour is straight (not premultiplied) alpha.
//   TBpp32: bytes B, G, R, A in memory, the little-endian word 0xAARRGGBB.
//   TBpp64: four 16-bit channels B, G, R, A, the word 0xAAAARRRRGGGGBBBB.
//   TBpp1 : one byte of eight pixels, pixel x is bit (x & 7), LSB leftmost.
// Two colours are equal when their whole words are equal.
#include <cstdint>

namespace vorn {

using TBpp1 = std::uint8_t;
using TBpp8 = std::uint8_t;
using TBpp16 = std::uint16_t;
using TBpp32 = std::uint32_t;
using TBpp64 = std::uint64_t;

} // namespace vorn
