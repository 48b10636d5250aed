#pragma once
// The row-block form of a tiled pixel store inside one pack entry: the
// image's pixel rows, each as a block of y (unsigned 32-bit little-endian)
// and W bytes, back to back until the data ends. W is the store width
// rounded up to a multiple of 64 pixels, in bytes of the store's kind (4, 1
// or 1/8 a pixel); pixels past the image width come from the last tile
// column. Rows are written in ascending order; a row is left out when every
// tile of its tile row is absent with the store's default fill. The caller
// stores the whole block sequence as one zlib entry.
//
// The readers take an entry's data into a store already sized to the image
// and check every block against the data and the grid: a block that runs
// past the end fails, a row outside the grid is skipped. Uniform tiles read
// back become fills.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

class CBitBuffer;

// The step by which a buffer given to the writers grows.
constexpr int kRowBlockGrowStep = 0x100000;

// Append the row-block form to the buffer; false when it cannot grow.
[[nodiscard]] bool WriteKvxRows32(const TiledImage32& store, CBitBuffer& buffer);
[[nodiscard]] bool WriteKvxRows8(const TiledImage8& store, CBitBuffer& buffer);
[[nodiscard]] bool WriteKvxRows1(const TiledImage1& store, CBitBuffer& buffer);

// Reads the row blocks into the store (sized beforehand); false at a
// malformed block, the blocks before it kept. Memory running out for the
// row buffer throws bad_alloc.
[[nodiscard]] bool ReadKvxRows32(TiledImage32& store, const std::uint8_t* data, int length);
[[nodiscard]] bool ReadKvxRows8(TiledImage8& store, const std::uint8_t* data, int length);
[[nodiscard]] bool ReadKvxRows1(TiledImage1& store, const std::uint8_t* data, int length);

} // namespace vorn
