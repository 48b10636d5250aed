#pragma once
// The tile-record form of a tiled pixel store inside one pack entry: every
// tile compressed on its own. Integers are unsigned 32-bit little-endian:
//   tileCount, then (when not 0) tileSize 128 and tileCount records of
//   column, row, method (0 zlib stream, 1 raw Snappy block), length, the
//   compressed tile, zero padding to a multiple of 4.
// A tile decompresses to its raw rows: 65,536 bytes (32-bit B, G, R, A),
// 16,384 (8-bit) or 2,048 (1-bit, LSB leftmost). Present tiles are written,
// and absent tiles whose fill is not 0 as full tiles of their fill; absent
// tiles of fill 0 are left out. Records are written in row-major order and
// read in any order.
//
// The readers take the data of an entry into a store already sized to the
// layer. They trust nothing in it: sizes, positions and compressed lengths
// are checked against the data and the store, every tile decompresses into
// exactly its own pixels. A failure leaves the tiles decoded so far in the
// store. Uniform tiles read back become fills.
//
// Under a read budget the tiles' inflation is charged before any record is
// decoded (records that repeat a position are paid for each time), and the
// budget's progress is polled between tiles; a budget that is exceeded or
// stopped makes the read false.
//
// zlib records can be reused by content (tile_record_cache.h): a writer
// given records writes a tile whose raw bytes have one from it instead of
// compressing the tile, and keeps every record it writes; a reader given a
// set keeps there every zlib record that inflated to a whole tile using
// exactly its bytes. Snappy records are never reused nor kept.
#include "engine/document/tile_record_cache.h"
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CFile;
class CReadBudget;

// Appends the tile-record form at the file's write position; zlib selects
// method 0, else Snappy (method 1). False when a compression buffer cannot
// be had or a tile cannot be compressed; failed file writes show in the
// file's writeFailed flag.
[[nodiscard]] bool WriteKvxTiles32(const TiledImage32& store, CFile& file, bool zlib,
                                   const TTileRecordReuse& reuse = {});
[[nodiscard]] bool WriteKvxTiles8(const TiledImage8& store, CFile& file, bool zlib, const TTileRecordReuse& reuse = {});
[[nodiscard]] bool WriteKvxTiles1(const TiledImage1& store, CFile& file, bool zlib, const TTileRecordReuse& reuse = {});

[[nodiscard]] bool ReadKvxTiles32(TiledImage32& store, const std::uint8_t* data, int length);
[[nodiscard]] bool ReadKvxTiles8(TiledImage8& store, const std::uint8_t* data, int length);
[[nodiscard]] bool ReadKvxTiles1(TiledImage1& store, const std::uint8_t* data, int length);
// Level 1 of a 32-bit store being read (tile_levels.h), made from each tile
// as it decodes, while the tile is still in the decoding core's cache.
// After the read, made tells whether level 1 is the reduction of the store
// as the read left it; when not (a failed read, a record repeating a
// position or not a whole tile), it must be recomputed.
struct TKvxHalfLevel {
    TiledImage32* level = nullptr;
    bool made = false;
};

// The same under a read budget, keeping the records read in readRecords;
// both may be null. When the data lies in a shared block (entry, the whole
// of it or a part), the records kept are parts of that block instead of
// copies. Given halfLevel, a 32-bit read makes level 1 as it goes.
[[nodiscard]] bool ReadKvxTiles32(TiledImage32& store, const std::uint8_t* data, int length, CReadBudget* budget,
                                  CTileRecordSet* readRecords = nullptr, const TTileRecordBytes& entry = nullptr,
                                  TKvxHalfLevel* halfLevel = nullptr);
[[nodiscard]] bool ReadKvxTiles8(TiledImage8& store, const std::uint8_t* data, int length, CReadBudget* budget,
                                 CTileRecordSet* readRecords = nullptr, const TTileRecordBytes& entry = nullptr);
[[nodiscard]] bool ReadKvxTiles1(TiledImage1& store, const std::uint8_t* data, int length, CReadBudget* budget,
                                 CTileRecordSet* readRecords = nullptr, const TTileRecordBytes& entry = nullptr);

// Streams the tile-record form of a store as the raw pack entry entryName
// (a reserved header, the records, the header filled in).
[[nodiscard]] bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage32& store, bool zlib,
                                     const TTileRecordReuse& reuse = {});
[[nodiscard]] bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage8& store, bool zlib,
                                     const TTileRecordReuse& reuse = {});
[[nodiscard]] bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage1& store, bool zlib,
                                     const TTileRecordReuse& reuse = {});

// Tile-record entries held back from a pack, each with the position in the
// pack's byte stream it belongs at, so that a writer can lay out the file
// (XML part first) before it streams the bulk of the bytes straight into
// it. The stores are borrowed and must not change until the entries are
// written; each writes the bytes WriteKvxTileEntry would have written there.
class CKvxTileEntryQueue {
public:
    void Add(std::int64_t packPosition, const std::string& entryName, const TiledImage32& store, bool zlib,
             const TTileRecordReuse& reuse);
    void Add(std::int64_t packPosition, const std::string& entryName, const TiledImage8& store, bool zlib,
             const TTileRecordReuse& reuse);
    void Add(std::int64_t packPosition, const std::string& entryName, const TiledImage1& store, bool zlib,
             const TTileRecordReuse& reuse);

    int Count() const { return static_cast<int>(entries_.size()); }
    // Where entry index belongs among the other bytes of the pack; entries
    // are kept in the order they were added, so these never decrease.
    std::int64_t PackPosition(int index) const { return entries_[static_cast<std::size_t>(index)].packPosition; }
    // Streams entry index at the file's write position.
    [[nodiscard]] bool Write(int index, CFile& file) const;

private:
    struct TEntry {
        std::int64_t packPosition = 0;
        std::string name;
        const TiledImage32* store32 = nullptr;
        const TiledImage8* store8 = nullptr;
        const TiledImage1* store1 = nullptr;
        bool zlib = true;
        TTileRecordReuse reuse;
    };
    std::vector<TEntry> entries_;
};

} // namespace vorn
