#pragma once
// The tiles of a rectangle of a tiled store kept as one byte sequence: the
// form in which the undo history holds pixels. Streams live in memory only.
//
// Layout (32-bit integers little-endian): a uint32 entry count N, then N
// entries, each starting at a multiple of 4, row by row from the top over
// the rectangle widened to whole tiles:
//   int32 column, int32 row, int32 code, payload
//   code 128  absent tile whose fill is 0                    no payload
//   code 255  uniform tile, or absent with a non-zero fill   the value (4
//             bytes B G R A for 32-bit, 1 byte for 8- and 1-bit), 0-padded
//             to a multiple of 4
//   code 0    raw tile       int32 L, the tile's L pixel bytes, 0-padded
//   code 2    Snappy tile    int32 L, a raw Snappy block of L bytes, 0-padded
// A tile's pixel bytes are its buffer as the tile image holds it: 128 rows of
// 512 (32-bit), 128 (8-bit) or 16 (1-bit) bytes.
//
// The buffer's position after writing marks the end of the stream; nothing
// else moves it. Readers trust nothing in the bytes: every length, value and count is
// checked against the tile size and what the buffer holds before a tile of
// the target changes, so a truncated or malformed stream changes nothing
// and reports false. Only a Snappy block that fails to decompress, or a tile
// that cannot be allocated, is found while applying; the read then stops
// with the entries before it applied and reports false.
//
// One thread at a time, which shares a large stream's tiles out over the
// worker pool while it writes or restores; a stream is never shared between
// records.
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CBitBuffer;

// Methods for tiles that are neither absent nor uniform.
inline constexpr std::int32_t kTileStreamRaw = 0;
inline constexpr std::int32_t kTileStreamSnappy = 2;

struct TTileStream {
    // Set once a writer has filled the stream; restores check it first.
    bool present = false;
    // kTileStreamRaw or kTileStreamSnappy.
    std::int32_t compression = kTileStreamSnappy;
    // The owned bytes (grow step 1,024); null only when the buffer object
    // itself could not be allocated, and then every write and read fails.
    CBitBuffer* data = nullptr;

    explicit TTileStream(std::int32_t compression_ = kTileStreamSnappy);
    ~TTileStream();
    TTileStream(const TTileStream&) = delete;
    TTileStream& operator=(const TTileStream&) = delete;

    // Fill the stream from the tiles of the source that meet r (null: the
    // whole store), replacing what it held. The entries name the source's
    // tile (col, row) as (col + shiftCol, row + shiftRow): a store holding
    // a part of a layer writes the layer's positions. False, with the
    // stream left not present and empty, when memory runs out, the method
    // is unknown or the rectangle needs more entries than a stream can hold.
    [[nodiscard]] bool Write32(const TiledImage32& source, const TRect* r = nullptr, int shiftCol = 0,
                               int shiftRow = 0);
    [[nodiscard]] bool Write8(const TiledImage8& source, const TRect* r = nullptr, int shiftCol = 0, int shiftRow = 0);
    [[nodiscard]] bool Write1(const TiledImage1& source, const TRect* r = nullptr, int shiftCol = 0, int shiftRow = 0);

    // Apply the entries to the target; tiles no entry names stay as they
    // are, and entries for positions outside the target's grid are skipped.
    // False when the stream is not present or malformed (target unchanged),
    // or when a Snappy block is corrupt or a tile cannot be allocated (the
    // entries before it stay applied; a tile whose block failed reads as the
    // target's default fill).
    [[nodiscard]] bool Restore32(TiledImage32& target) const;
    [[nodiscard]] bool Restore8(TiledImage8& target) const;
    [[nodiscard]] bool Restore1(TiledImage1& target) const;

    // Whether the target reads at every position the entries name in its
    // grid as the entries hold it (over the part of each tile inside the
    // target): restoring would change nothing. Decodes one tile at a time.
    // False as well when the stream is not present or malformed, a block
    // does not decompress or memory for the one tile runs out.
    [[nodiscard]] bool Matches32(const TiledImage32& target) const;
    [[nodiscard]] bool Matches8(const TiledImage8& target) const;
    [[nodiscard]] bool Matches1(const TiledImage1& target) const;

    // Whether the stream is present, every entry reads and every Snappy
    // block expands to a tile: a restore from it fails only for want of
    // memory. Reads the blocks through, allocating nothing.
    [[nodiscard]] bool Intact32() const;
    [[nodiscard]] bool Intact8() const;
    [[nodiscard]] bool Intact1() const;

    // Bytes reserved by the buffer: the stream's share of the history's
    // memory estimate.
    std::int64_t Capacity() const;
};

// A stream's Capacity, 0 for none.
inline std::int64_t StreamBytes(const TTileStream* stream)
{
    return stream ? stream->Capacity() : 0;
}

} // namespace vorn
