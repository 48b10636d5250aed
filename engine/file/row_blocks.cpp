/*
 * Turns a tiled pixel store into a run of row blocks and back, one block being a row index
 * followed by that row's pixels. Writing gathers a row from its tiles and leaves out rows in
 * untouched tile rows, so the index is what tells the reader where a row belongs. Reading scatters
 * each block over the tiles it crosses. The blocks hold neither size nor default fill, so the
 * store passed for reading must already have both. One pair of templates serves the three pixel
 * depths.
 */
#include "engine/file/row_blocks.h"

#include "engine/support/bit_buffer.h"

#include <cstring>
#include <new>
#include <vector>

namespace vorn {
namespace {

// Bytes of one stored row: the width rounded up to 64 pixels.
template <class T>
std::int64_t RowBytes(const TiledImage<T>& store)
{
    using Traits = TTiledTraits<T>;
    // A width of 130 gives (130 + 63) / 64 * 64 = 192 pixels.
    const std::int64_t pixels = (static_cast<std::int64_t>(store.width) + 63) / 64 * 64;
    // Multiplied before dividing, so that segments with fewer elements than the tile has pixels
    // don't round to zero.
    return pixels * Traits::kSegmentElements / kTileSize * static_cast<std::int64_t>(sizeof(typename Traits::Pixel));
}

template <class T>
constexpr int SegmentBytes()
{
    return TTiledTraits<T>::kSegmentElements * static_cast<int>(sizeof(typename TTiledTraits<T>::Pixel));
}

// A tile row counts as default only if no column has a tile and each column's fill is the store's
// default.
template <class T>
bool TileRowIsDefault(const TiledImage<T>& store, int tileRow)
{
    for (int col = 0; col < store.tilesAcross; ++col)
        if (store.FindTile(col, tileRow) || store.TileFill(col, tileRow) != store.defaultFill)
            return false;
    return true;
}

template <class T>
bool WriteRows(const TiledImage<T>& store, CBitBuffer& buffer)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    const std::int64_t rowBytes = RowBytes(store);
    const std::int64_t rowElements = static_cast<std::int64_t>(store.tilesAcross) * Traits::kSegmentElements;
    // The row buffer spans whole tiles, so a longer stored row would be read past its end.
    // WriteBytes takes its length as an int, hence the second bound.
    if (rowBytes > rowElements * static_cast<std::int64_t>(sizeof(Pixel)) || rowBytes > 0x7FFFFFFF)
        return false;
    std::vector<Pixel> row;
    try {
        row.resize(static_cast<std::size_t>(rowElements));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < store.height; ++y) {
        const int tileRow = y / kTileSize;
        // Without columns the test would hold for every row, so such a store still writes its row
        // indices.
        if (store.tilesAcross > 0 && TileRowIsDefault(store, tileRow))
            continue;
        for (int col = 0; col < store.tilesAcross; ++col) {
            Pixel* segment = row.data() + static_cast<std::ptrdiff_t>(col) * Traits::kSegmentElements;
            if (const T* tile = store.FindTile(col, tileRow))
                std::memcpy(segment, Traits::TileRow(*tile, y % kTileSize), SegmentBytes<T>());
            else
                Traits::FillSegment(segment, store.TileFill(col, tileRow));
        }
        if (!buffer.WriteU32(static_cast<std::uint32_t>(y)) ||
            !buffer.WriteBytes(row.data(), static_cast<int>(rowBytes)))
            return false;
    }
    return true;
}

// False means malformed data. Rows copied before a short block was met stay in the store.
template <class T>
bool ReadRows(TiledImage<T>& store, const std::uint8_t* data, int length)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    // No data at all is valid: it is what a store with only default tile rows writes.
    if (length < 0 || (length > 0 && !data))
        return false;
    const std::int64_t rowBytes = RowBytes(store);
    const std::int64_t rowElements = static_cast<std::int64_t>(store.tilesAcross) * Traits::kSegmentElements;
    if (rowBytes > rowElements * static_cast<std::int64_t>(sizeof(Pixel)))
        return false;
    // Thrown on, not turned into false: the rows are whole, only memory
    // ran out, and the open must say so rather than keep a blank store.
    std::vector<Pixel> row(static_cast<std::size_t>(rowElements));
    std::int64_t pos = 0;
    while (pos < length) {
        if (length - pos < 4 + rowBytes)
            return false;
        const std::uint8_t* block = data + pos;
        // Lowest byte first: 2C 01 00 00 is row 300.
        const std::uint32_t y = static_cast<std::uint32_t>(block[0]) | (static_cast<std::uint32_t>(block[1]) << 8) |
                                (static_cast<std::uint32_t>(block[2]) << 16) |
                                (static_cast<std::uint32_t>(block[3]) << 24);
        // Elements past the stored width keep the zeros the vector began with.
        std::memcpy(row.data(), block + 4, static_cast<std::size_t>(rowBytes));
        pos += 4 + rowBytes;
        const std::uint32_t tileRow = y / kTileSize;
        // Compared unsigned, so a huge index cannot turn negative. The block is skipped and
        // reading goes on.
        if (tileRow >= static_cast<std::uint32_t>(store.tilesDown))
            continue;
        for (int col = 0; col < store.tilesAcross; ++col) {
            const Pixel* segment = row.data() + static_cast<std::ptrdiff_t>(col) * Traits::kSegmentElements;
            const int r = static_cast<int>(tileRow);
            // Zeros over an untouched default tile allocate nothing. Once the tile exists they are
            // copied, as they may overwrite earlier pixels.
            if (!store.FindTile(col, r) && store.TileFill(col, r) == store.defaultFill &&
                Traits::SegmentEquals(segment, 0))
                continue;
            if (T* tile = store.GetTile(col, r))
                std::memcpy(Traits::TileRow(*tile, static_cast<int>(y % kTileSize)), segment, SegmentBytes<T>());
        }
    }
    store.CompactAll();
    return true;
}

} // namespace

bool WriteKvxRows32(const TiledImage32& store, CBitBuffer& buffer) { return WriteRows(store, buffer); }
bool WriteKvxRows8(const TiledImage8& store, CBitBuffer& buffer) { return WriteRows(store, buffer); }
bool WriteKvxRows1(const TiledImage1& store, CBitBuffer& buffer) { return WriteRows(store, buffer); }

bool ReadKvxRows32(TiledImage32& store, const std::uint8_t* data, int length) { return ReadRows(store, data, length); }
bool ReadKvxRows8(TiledImage8& store, const std::uint8_t* data, int length) { return ReadRows(store, data, length); }
bool ReadKvxRows1(TiledImage1& store, const std::uint8_t* data, int length) { return ReadRows(store, data, length); }

} // namespace vorn
