#include "engine/file/tile_records.h"

#include "engine/file/pack_writer.h"
#include "engine/support/file.h"
#include "engine/support/zlib_block.h"

#include <snappy.h>

#include <memory>
#include <new>

namespace vorn {
namespace {

constexpr std::uint32_t kRecordTileSize = 128;
constexpr std::uint32_t kMethodZlib = 0;
constexpr std::uint32_t kMethodSnappy = 1;
constexpr int kRecordHeaderSize = 16;

// Raw bytes of one tile of a store kind.
template <class T>
constexpr int TileBytes()
{
    return TTiledTraits<T>::kSegmentElements * static_cast<int>(sizeof(typename TTiledTraits<T>::Pixel)) * kTileSize;
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The tile's pixels as one block; null when the tile is not a whole tile.
template <class T>
const std::uint8_t* TileBlock(const T& tile)
{
    if (tile.width != kTileSize || tile.height != kTileSize ||
        static_cast<std::int64_t>(tile.bytesPerRow) * kTileSize != TileBytes<T>())
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(tile.Data());
}

template <class T>
std::uint8_t* TileBlock(T& tile)
{
    return const_cast<std::uint8_t*>(TileBlock(static_cast<const T&>(tile)));
}

template <class T>
bool WriteTiles(const TiledImage<T>& store, CFile& file, bool zlib)
{
    using Traits = TTiledTraits<T>;
    const std::int64_t start = file.position;
    if (!store.tiles || store.tileCount <= 0) {
        file.WriteU32(0);
        return true;
    }
    std::uint32_t count = 0;
    for (int i = 0; i < store.tileCount; ++i)
        if (store.tiles[i] || store.fills[i] != 0)
            ++count;
    file.WriteU32(count);
    if (count == 0)
        return true;
    file.WriteU32(kRecordTileSize);

    constexpr int kBytes = TileBytes<T>();
    constexpr int kCapacity = 2 * kBytes;
    static_assert(kCapacity >= 32 + kBytes + kBytes / 6, "room for any Snappy block of a tile");
    std::unique_ptr<std::uint8_t[]> packed(new (std::nothrow) std::uint8_t[kCapacity]);
    T scratch;
    if (!packed)
        return false;
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            const T* tile = store.FindTile(col, row);
            const typename Traits::Pixel fill = store.TileFill(col, row);
            if (!tile) {
                if (fill == 0)
                    continue;
                if (scratch.width != kTileSize && !scratch.Resize(kTileSize, kTileSize))
                    return false;
                Traits::FillTile(scratch, fill);
                tile = &scratch;
            }
            const std::uint8_t* raw = TileBlock(*tile);
            if (!raw)
                return false;
            int length = 0;
            std::uint32_t method = kMethodSnappy;
            if (zlib) {
                method = kMethodZlib;
                if (!ZlibCompress(raw, kBytes, packed.get(), length, kCapacity))
                    return false;
            } else {
                std::size_t packedLength = 0;
                snappy::RawCompress(reinterpret_cast<const char*>(raw), kBytes, reinterpret_cast<char*>(packed.get()),
                                    &packedLength);
                length = static_cast<int>(packedLength);
            }
            file.WriteU32(static_cast<std::uint32_t>(col));
            file.WriteU32(static_cast<std::uint32_t>(row));
            file.WriteU32(method);
            file.WriteU32(static_cast<std::uint32_t>(length));
            file.Write(packed.get(), length);
            file.PadTo4(static_cast<int>((file.position - start) & 3), false);
        }
    }
    return true;
}

// Decodes one record's data into the tile's pixels.
template <class T>
bool DecodeTile(T& tile, std::uint32_t method, const std::uint8_t* data, std::uint32_t length)
{
    constexpr int kBytes = TileBytes<T>();
    std::uint8_t* pixels = TileBlock(tile);
    if (!pixels)
        return false;
    if (method == kMethodZlib) {
        int inflated = 0;
        return ZlibDecompress(data, static_cast<int>(length), pixels, inflated, kBytes);
    }
    if (method == kMethodSnappy) {
        const auto* packed = reinterpret_cast<const char*>(data);
        std::size_t size = 0;
        return snappy::GetUncompressedLength(packed, length, &size) && size == static_cast<std::size_t>(kBytes) &&
               snappy::RawUncompress(packed, length, reinterpret_cast<char*>(pixels));
    }
    // A method this program does not know leaves the tile as it was.
    return true;
}

template <class T>
bool ReadTiles(TiledImage<T>& store, const std::uint8_t* data, int length)
{
    if (!data || length < 4)
        return false;
    const std::uint32_t count = GetU32(data);
    if (count == 0)
        return true;
    if (length < 8 || GetU32(data + 4) != kRecordTileSize)
        return false;
    const std::uint32_t size = static_cast<std::uint32_t>(length);
    std::uint32_t pos = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - pos < kRecordHeaderSize)
            return false;
        const std::uint8_t* record = data + pos;
        const std::uint32_t col = GetU32(record);
        const std::uint32_t row = GetU32(record + 4);
        const std::uint32_t method = GetU32(record + 8);
        const std::uint32_t packedLength = GetU32(record + 12);
        pos += kRecordHeaderSize;
        if (col >= static_cast<std::uint32_t>(store.tilesAcross) || row >= static_cast<std::uint32_t>(store.tilesDown) ||
            packedLength > size - pos)
            return false;
        T* tile = store.GetTile(static_cast<int>(col), static_cast<int>(row));
        if (!tile || !DecodeTile(*tile, method, data + pos, packedLength))
            return false;
        store.CompactTile(static_cast<int>(col), static_cast<int>(row));
        if (i + 1 == count)
            return true;
        // The last record may miss its padding; any other may not.
        const std::uint32_t padded = packedLength + ((4 - (packedLength & 3)) & 3);
        if (padded > size - pos)
            return false;
        pos += padded;
    }
    return true;
}

template <class T>
bool WriteTileEntry(CFile& pack, const std::string& entryName, const TiledImage<T>& store, bool zlib)
{
    if (!IsValidPacName(entryName))
        return false;
    std::int64_t header = 0;
    WritePacPlaceholder(pack, header);
    const std::int64_t start = pack.position;
    const bool written = WriteTiles(store, pack, zlib);
    return RewritePacHeader(pack, header, pack.position - start, entryName) && written;
}

} // namespace

bool WriteKvxTiles32(const TiledImage32& store, CFile& file, bool zlib) { return WriteTiles(store, file, zlib); }
bool WriteKvxTiles8(const TiledImage8& store, CFile& file, bool zlib) { return WriteTiles(store, file, zlib); }
bool WriteKvxTiles1(const TiledImage1& store, CFile& file, bool zlib) { return WriteTiles(store, file, zlib); }

bool ReadKvxTiles32(TiledImage32& store, const std::uint8_t* data, int length) { return ReadTiles(store, data, length); }
bool ReadKvxTiles8(TiledImage8& store, const std::uint8_t* data, int length) { return ReadTiles(store, data, length); }
bool ReadKvxTiles1(TiledImage1& store, const std::uint8_t* data, int length) { return ReadTiles(store, data, length); }

bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage32& store, bool zlib)
{
    return WriteTileEntry(pack, entryName, store, zlib);
}
bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage8& store, bool zlib)
{
    return WriteTileEntry(pack, entryName, store, zlib);
}
bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage1& store, bool zlib)
{
    return WriteTileEntry(pack, entryName, store, zlib);
}

} // namespace vorn
