#include "engine/file/tile_records.h"

#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/image/new_tile.h"
#include "engine/image/tile_levels.h"
#include "engine/support/byte_order.h"
#include "engine/support/file.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/zlib_block.h"

#include <libdeflate.h>
#include <snappy.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <sys/uio.h>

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

// Tiles are made into zlib streams and read back by libdeflate: streams
// every zlib reader takes, made several times faster than zlib makes them.
// Its level 6 gives shorter streams than zlib's default level where a tile
// compresses well, but about 1 % longer ones for grainy paint, where level
// 8 is as short as zlib's or shorter. On such paint level 8 costs two to
// three times level 6, and making both to keep the shorter saved less than
// a tenth of a percent of a painted page, so each tile is made once, at the
// level a glance at it calls for: a slice of its rows made at the fastest
// level tells grainy paint from smooth. A tile taken for smooth whose
// level-6 stream still stays above an eighth of its size is made at level 8
// too and the shorter kept, so grain the glance missed still gets the
// denser stream. Each worker keeps its own compressors and decompressor.
constexpr int kTileDeflateLevel = 6;
constexpr int kGrainyTileDeflateLevel = 8;
constexpr int kGrainyTileShare = 8;
constexpr int kGlanceLevel = 1;
// Every eighth row of the tile, starting in the middle of the first eight,
// so paint that covers only part of a tile is seen wherever it lies.
constexpr int kGlanceRowStep = 8;

class CDeflateWorker {
public:
    CDeflateWorker() = default;
    CDeflateWorker(const CDeflateWorker&) = delete;
    CDeflateWorker& operator=(const CDeflateWorker&) = delete;
    CDeflateWorker(CDeflateWorker&& other) noexcept
        : fast_(other.fast_), dense_(other.dense_), glance_(other.glance_), decompressor_(other.decompressor_),
          second_(std::move(other.second_)), slice_(std::move(other.slice_))
    {
        other.fast_ = nullptr;
        other.dense_ = nullptr;
        other.glance_ = nullptr;
        other.decompressor_ = nullptr;
    }
    ~CDeflateWorker()
    {
        libdeflate_free_compressor(fast_);
        libdeflate_free_compressor(dense_);
        libdeflate_free_compressor(glance_);
        libdeflate_free_decompressor(decompressor_);
    }

    // The stream's length, or -1 when it does not fit capacity bytes or no
    // compressor can be had. length is a whole tile of rowBytes-byte rows.
    int Compress(const std::uint8_t* raw, int length, int rowBytes, std::uint8_t* out, int capacity)
    {
        const auto size = static_cast<std::size_t>(length);
        const auto room = static_cast<std::size_t>(capacity);
        if (LooksGrainy(raw, length, rowBytes))
            return Deflate(dense_, kGrainyTileDeflateLevel, raw, size, out, room);
        const int n = Deflate(fast_, kTileDeflateLevel, raw, size, out, room);
        if (n > 0 && static_cast<std::size_t>(n) <= size / kGrainyTileShare)
            return n;
        if (second_.size() < room)
            second_.resize(room);
        const int m = Deflate(dense_, kGrainyTileDeflateLevel, raw, size, second_.data(), room);
        if (m > 0 && (n < 0 || m < n)) {
            std::memcpy(out, second_.data(), static_cast<std::size_t>(m));
            return m;
        }
        return n;
    }

    // Inflates one complete stream (bytes after its end ignored) into out:
    // the bytes written, 1 .. capacity, or -1 when the stream is damaged,
    // empty or longer than capacity. out holds undefined bytes after -1.
    // consumed, when given, receives the length of the stream itself.
    int Decompress(const std::uint8_t* data, std::uint32_t length, std::uint8_t* out, int capacity,
                   std::size_t* consumed = nullptr)
    {
        if (!decompressor_)
            decompressor_ = libdeflate_alloc_decompressor();
        if (!decompressor_)
            return -1;
        std::size_t in = 0;
        std::size_t written = 0;
        const libdeflate_result result = libdeflate_zlib_decompress_ex(
            decompressor_, data, length, out, static_cast<std::size_t>(capacity), &in, &written);
        if (consumed)
            *consumed = in;
        return result == LIBDEFLATE_SUCCESS && written > 0 ? static_cast<int>(written) : -1;
    }

private:
    // The stream made at a level by the compressor kept in slot (made on
    // first use), or -1.
    static int Deflate(libdeflate_compressor*& slot, int level, const std::uint8_t* raw, std::size_t size,
                       std::uint8_t* out, std::size_t room)
    {
        if (!slot)
            slot = libdeflate_alloc_compressor(level);
        const std::size_t n = slot ? libdeflate_zlib_compress(slot, raw, size, out, room) : 0;
        return n == 0 ? -1 : static_cast<int>(n);
    }

    // True when the glance's slice stays above an eighth of its size at the
    // fastest level; a tile too small to slice, or a slice that cannot be
    // made, is taken for smooth.
    bool LooksGrainy(const std::uint8_t* raw, int length, int rowBytes)
    {
        const int rows = rowBytes > 0 ? length / rowBytes : 0;
        if (rows < kGlanceRowStep)
            return false;
        const auto row = static_cast<std::size_t>(rowBytes);
        const std::size_t sliceBytes = static_cast<std::size_t>(rows / kGlanceRowStep) * row;
        // Room for the stream of any slice, so a slice that does not shrink
        // at all still gets its length.
        const std::size_t room = sliceBytes + sliceBytes / 2 + 1024;
        if (slice_.size() < sliceBytes + room)
            slice_.resize(sliceBytes + room);
        std::uint8_t* to = slice_.data();
        for (int y = kGlanceRowStep / 2; y < rows; y += kGlanceRowStep, to += row)
            std::memcpy(to, raw + static_cast<std::size_t>(y) * row, row);
        const int n = Deflate(glance_, kGlanceLevel, slice_.data(), sliceBytes, slice_.data() + sliceBytes, room);
        return n > 0 && static_cast<std::size_t>(n) > sliceBytes / kGrainyTileShare;
    }

    libdeflate_compressor* fast_ = nullptr;
    libdeflate_compressor* dense_ = nullptr;
    libdeflate_compressor* glance_ = nullptr;
    libdeflate_decompressor* decompressor_ = nullptr;
    std::vector<std::uint8_t> second_;
    // The glance's rows, then room for its stream.
    std::vector<std::uint8_t> slice_;
};

// Tiles are compressed and decompressed on every core (every tile is its
// own stream) and written or stored in record order on the calling thread
// as soon as each is ready, so the bytes and the store are those of a
// serial pass. At most this many records are in flight, which bounds the
// memory held in compressed or decoded tiles.
constexpr int kRecordsInFlight = 64;

// The key of a whole tile's raw bytes among reusable records.
template <class T>
TTileRecordKey TileRecordKey(const std::uint8_t* raw, std::uint32_t method)
{
    constexpr int kBytes = TileBytes<T>();
    const XXH128_hash_t hash = XXH3_128bits(raw, static_cast<std::size_t>(kBytes));
    TTileRecordKey key;
    key.hashLow = hash.low64;
    key.hashHigh = hash.high64;
    key.depth = static_cast<std::uint32_t>(kBytes * 8 / (kTileSize * kTileSize));
    key.rawBytes = static_cast<std::uint32_t>(kBytes);
    key.method = method;
    return key;
}

// A copy of a record to keep; null when the memory cannot be had, which
// only means the record is not kept.
TTileRecordBytes CopyRecord(const std::uint8_t* data, std::size_t length)
{
    try {
        return std::make_shared<const std::vector<std::uint8_t>>(data, data + length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The tile at a record position: the store's tile, or for an absent one a
// scratch tile filled with the position's fill; null when the scratch
// cannot be had or the tile is not a whole tile.
template <class T>
const std::uint8_t* RecordPixels(const TiledImage<T>& store, int position, T& scratch)
{
    const T* tile = store.tiles[position];
    if (!tile) {
        if (scratch.width != kTileSize && !scratch.Resize(kTileSize, kTileSize))
            return nullptr;
        TTiledTraits<T>::FillTile(scratch, store.fills[position]);
        tile = &scratch;
    }
    return TileBlock(*tile);
}

// Records go to a file in gathered writes straight from where their bytes
// lie (the record sets' blocks), not through the stream's buffer: the bulk
// of a save is then copied once, into the file, instead of twice. Bytes
// with no owner to hold them (a compressor's slot, reused as soon as the
// record is written) are written at once, with what waits before them.
// A file without a descriptor (a pack in memory), and a save that reuses no
// records, take the records through the stream. Failed writes set the
// file's writeFailed.
class CTileRecordBatch {
public:
    // gather false takes every record through the stream: records that are
    // all fresh gain nothing from gathering.
    CTileRecordBatch(CFile& file, bool gather) : file_(file)
    {
        direct_ = gather && file.file && ::fileno(file.file) >= 0 && std::fflush(file.file) == 0;
        if (direct_)
            offset_ = ::ftello(file.file);
        direct_ = direct_ && offset_ >= 0;
    }
    CTileRecordBatch(const CTileRecordBatch&) = delete;
    CTileRecordBatch& operator=(const CTileRecordBatch&) = delete;

    // One record of a header's four words and length bytes, padded to a
    // multiple of 4; owner, when given, holds the bytes.
    void Add(const std::uint32_t (&words)[4], const std::uint8_t* bytes, int length, TTileRecordBytes owner)
    {
        if (!direct_) {
            for (const std::uint32_t w : words)
                file_.WriteU32(w);
            file_.Write(bytes, length);
            file_.PadTo4(length, false);
            return;
        }
        if (records_ == kBatchRecords)
            (void)Flush();
        std::uint8_t* header = headers_[static_cast<std::size_t>(records_)].data();
        for (int i = 0; i < 4; ++i)
            StoreLe32(header + 4 * i, words[i]);
        Push(header, kRecordHeaderSize);
        if (length > 0)
            Push(bytes, length);
        const int pad = (4 - (length & 3)) & 3;
        if (pad > 0)
            Push(kZeros, pad);
        const bool owned = owner != nullptr;
        owners_[static_cast<std::size_t>(records_)] = std::move(owner);
        ++records_;
        if (!owned)
            (void)Flush();
    }

    // Writes what the batch holds; false when a write failed.
    bool Flush()
    {
        if (!direct_)
            return !file_.writeFailed;
        std::size_t first = 0;
        while (first < pieces_ && !file_.writeFailed) {
            const int n = static_cast<int>(std::min<std::size_t>(pieces_ - first, IOV_MAX));
            const ssize_t written = ::pwritev(::fileno(file_.file), &iov_[first], n, offset_);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                file_.writeFailed = true;
                break;
            }
            offset_ += written;
            file_.position += written;
            // Past the pieces written whole, into the one written in part.
            auto left = static_cast<std::size_t>(written);
            while (first < pieces_ && left >= iov_[first].iov_len)
                left -= iov_[first++].iov_len;
            if (left > 0) {
                iov_[first].iov_base = static_cast<std::uint8_t*>(iov_[first].iov_base) + left;
                iov_[first].iov_len -= left;
            }
        }
        pieces_ = 0;
        for (int i = 0; i < records_; ++i)
            owners_[static_cast<std::size_t>(i)].reset();
        records_ = 0;
        return !file_.writeFailed;
    }

    // Flushes and leaves the stream at the end of what was written.
    bool Finish()
    {
        const bool ok = Flush();
        if (direct_ && ::fseeko(file_.file, offset_, SEEK_SET) != 0)
            file_.writeFailed = true;
        return ok && !file_.writeFailed;
    }

private:
    static constexpr int kBatchRecords = 256;
    // A header, the record and its padding each.
    static constexpr std::size_t kPieces = 3 * kBatchRecords;
    static constexpr std::uint8_t kZeros[4] = {};

    void Push(const void* bytes, int length)
    {
        iov_[pieces_].iov_base = const_cast<void*>(bytes);
        iov_[pieces_].iov_len = static_cast<std::size_t>(length);
        ++pieces_;
    }

    CFile& file_;
    bool direct_ = false;
    off_t offset_ = -1;
    std::array<iovec, kPieces> iov_{};
    std::size_t pieces_ = 0;
    std::array<std::array<std::uint8_t, kRecordHeaderSize>, kBatchRecords> headers_{};
    std::array<TTileRecordBytes, kBatchRecords> owners_{};
    int records_ = 0;
};

template <class T>
bool WriteTiles(const TiledImage<T>& store, CFile& file, bool zlib, const TTileRecordReuse& reuse)
{
    if (!store.tiles || store.tileCount <= 0) {
        file.WriteU32(0);
        return true;
    }
    std::vector<int> positions;
    for (int i = 0; i < store.tileCount; ++i)
        if (store.tiles[i] || store.fills[i] != 0)
            positions.push_back(i);
    const int count = static_cast<int>(positions.size());
    file.WriteU32(static_cast<std::uint32_t>(count));
    if (count == 0)
        return true;
    file.WriteU32(kRecordTileSize);

    constexpr int kBytes = TileBytes<T>();
    constexpr int kCapacity = 2 * kBytes;
    static_assert(kCapacity >= 32 + kBytes + kBytes / 6, "room for any Snappy block of a tile");
    const int window = std::min(count, kRecordsInFlight);
    std::unique_ptr<std::uint8_t[]> packed(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(window) * kCapacity]);
    if (!packed)
        return false;
    std::vector<int> lengths(static_cast<std::size_t>(window));
    std::vector<T> scratch(static_cast<std::size_t>(ParallelThreadCount()));
    std::vector<CDeflateWorker> deflaters(scratch.size());
    const std::uint32_t method = zlib ? kMethodZlib : kMethodSnappy;
    const int workers = static_cast<int>(scratch.size());
    // With records to reuse, every tile's content is looked up first, on
    // every core; only the tiles without a record go through the
    // compressors, and the records found are written between theirs in
    // order. A save after a few strokes thus hands few tiles from worker to
    // writer, which would otherwise cost more than the tiles themselves.
    const bool reusing = zlib && (reuse.known || reuse.written);
    std::vector<TTileRecordKey> keys(reusing ? static_cast<std::size_t>(count) : 0);
    std::vector<TTileRecordBytes> found(keys.size());
    std::vector<int> missing;
    if (reusing) {
        ParallelForIndices(count, workers, [&](int worker, int k) {
            const auto at = static_cast<std::size_t>(k);
            const std::uint8_t* raw = RecordPixels(store, positions[at], scratch[static_cast<std::size_t>(worker)]);
            if (!raw)
                return;
            keys[at] = TileRecordKey<T>(raw, kMethodZlib);
            found[at] = reuse.known ? reuse.known->Find(keys[at]) : nullptr;
            if (!found[at] && reuse.written)
                found[at] = reuse.written->Find(keys[at]);
        });
        for (int k = 0; k < count; ++k)
            if (!found[static_cast<std::size_t>(k)])
                missing.push_back(k);
    }
    const int toCompress = reusing ? static_cast<int>(missing.size()) : count;
    const auto recordOf = [&](int m) { return reusing ? missing[static_cast<std::size_t>(m)] : m; };
    // A slot's stream kept as a record of its own once written.
    std::vector<TTileRecordBytes> fresh(reusing ? static_cast<std::size_t>(window) : 0);
    TTileRecordBytes none;
    const auto slotOf = [window](int m) { return static_cast<std::size_t>(m % window); };
    const auto compress = [&](int worker, int m) {
        std::uint8_t* out = packed.get() + slotOf(m) * kCapacity;
        int& length = lengths[slotOf(m)];
        length = -1;
        const std::uint8_t* raw = RecordPixels(store, positions[static_cast<std::size_t>(recordOf(m))],
                                               scratch[static_cast<std::size_t>(worker)]);
        if (!raw)
            return;
        if (zlib) {
            length = deflaters[static_cast<std::size_t>(worker)].Compress(raw, kBytes, kBytes / kTileSize, out,
                                                                          kCapacity);
            if (reusing)
                fresh[slotOf(m)] = length > 0 ? CopyRecord(out, static_cast<std::size_t>(length)) : nullptr;
            return;
        }
        std::size_t packedLength = 0;
        snappy::RawCompress(reinterpret_cast<const char*>(raw), kBytes, reinterpret_cast<char*>(out), &packedLength);
        length = static_cast<int>(packedLength);
    };
    CTileRecordBatch batch(file, reusing);
    const auto writeRecord = [&](int k, const std::uint8_t* bytes, int length, TTileRecordBytes owner) {
        const int position = positions[static_cast<std::size_t>(k)];
        const std::uint32_t words[4] = {static_cast<std::uint32_t>(position % store.tilesAcross),
                                        static_cast<std::uint32_t>(position / store.tilesAcross), method,
                                        static_cast<std::uint32_t>(length)};
        batch.Add(words, bytes, length, std::move(owner));
    };
    // The records found, in order, up to record `end`.
    int nextFound = 0;
    const auto writeFoundUpTo = [&](int end) {
        for (; nextFound < end; ++nextFound) {
            TTileRecordBytes& record = found[static_cast<std::size_t>(nextFound)];
            writeRecord(nextFound, record->data(), static_cast<int>(record->size()), record);
            if (reuse.written)
                (void)reuse.written->Keep(keys[static_cast<std::size_t>(nextFound)], std::move(record));
        }
    };
    const auto write = [&](int m) {
        const int length = lengths[slotOf(m)];
        if (length < 0)
            return false;
        const int k = recordOf(m);
        if (reusing)
            writeFoundUpTo(k);
        TTileRecordBytes& kept = reusing ? fresh[slotOf(m)] : none;
        if (kept)
            writeRecord(k, kept->data(), length, kept);
        else
            writeRecord(k, packed.get() + slotOf(m) * kCapacity, length, nullptr);
        if (reusing) {
            nextFound = k + 1;
            if (kept && reuse.written)
                (void)reuse.written->Keep(keys[static_cast<std::size_t>(k)], std::move(kept));
        }
        return true;
    };
    if (!ParallelOrdered(toCompress, workers, window, compress, write)) {
        (void)batch.Finish();
        return false;
    }
    if (reusing)
        writeFoundUpTo(count);
    // A failed write shows in the file's flag, as for every other writer.
    (void)batch.Finish();
    return true;
}

// Decodes one record's data into a tile's raw bytes: the number of bytes
// written (a zlib stream may hold fewer than a tile), -1 on failure. A
// failing zlib stream leaves the pixels as they were, unless they are
// scratch, decoded by the worker's decoder in place.
template <class T>
int DecodeBlock(std::uint8_t* pixels, std::uint32_t method, const std::uint8_t* data, std::uint32_t length,
                CDeflateWorker* scratchDecoder = nullptr, std::size_t* consumed = nullptr)
{
    constexpr int kBytes = TileBytes<T>();
    if (method == kMethodZlib) {
        if (scratchDecoder)
            return scratchDecoder->Decompress(data, length, pixels, kBytes, consumed);
        int inflated = 0;
        return ZlibDecompress(data, static_cast<int>(length), pixels, inflated, kBytes) ? inflated : -1;
    }
    const auto* packed = reinterpret_cast<const char*>(data);
    std::size_t size = 0;
    const bool ok = snappy::GetUncompressedLength(packed, length, &size) && size == static_cast<std::size_t>(kBytes) &&
                    snappy::RawUncompress(packed, length, reinterpret_cast<char*>(pixels));
    return ok ? kBytes : -1;
}

bool KnownMethod(std::uint32_t method) { return method == kMethodZlib || method == kMethodSnappy; }

struct TTileRecord {
    int col = 0;
    int row = 0;
    std::uint32_t method = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

// The records of an entry, checked as far as they go; recordsOk false when
// the list stops at a malformed record (the records before it still count).
std::vector<TTileRecord> ParseRecords(const std::uint8_t* data, int length, int tilesAcross, int tilesDown,
                                      bool& recordsOk)
{
    std::vector<TTileRecord> records;
    recordsOk = false;
    const std::uint32_t count = LoadLe32(data);
    if (count == 0) {
        recordsOk = true;
        return records;
    }
    if (length < 8 || LoadLe32(data + 4) != kRecordTileSize)
        return records;
    const std::uint32_t size = static_cast<std::uint32_t>(length);
    std::uint32_t pos = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - pos < kRecordHeaderSize)
            return records;
        const std::uint8_t* header = data + pos;
        TTileRecord record;
        const std::uint32_t col = LoadLe32(header);
        const std::uint32_t row = LoadLe32(header + 4);
        record.method = LoadLe32(header + 8);
        record.length = LoadLe32(header + 12);
        pos += kRecordHeaderSize;
        if (col >= static_cast<std::uint32_t>(tilesAcross) || row >= static_cast<std::uint32_t>(tilesDown) ||
            record.length > size - pos)
            return records;
        record.col = static_cast<int>(col);
        record.row = static_cast<int>(row);
        record.data = data + pos;
        records.push_back(record);
        if (i + 1 == count)
            break;
        // The last record may miss its padding; any other may not.
        const std::uint32_t padded = record.length + ((4 - (record.length & 3)) & 3);
        if (padded > size - pos)
            return records;
        pos += padded;
    }
    recordsOk = true;
    return records;
}

// A read decodes this many records at a time on every core, and the store
// takes them in order while the next batch decodes: handing each record
// from worker to store one by one wakes the threads for every tile, which
// costs a page of tiles more than its waits. Two batches bound the memory
// held in decoded tiles the store has not taken (32 MiB of 32-bit tiles).
constexpr int kRecordsPerBatch = 256;

// Level 1 is made from the tiles as they decode only when every record is
// a whole tile of a known method at a position no other record takes: the
// store then holds exactly the tiles decoded. Otherwise the read says it
// was not made, and level 1 is recomputed from the store as before.
bool PrepareHalfLevel(TKvxHalfLevel* half, const TiledImage32& store, const std::vector<TTileRecord>& records)
{
    if (!half || !half->level)
        return false;
    std::vector<std::uint8_t> incoming(static_cast<std::size_t>(store.tileCount), 0);
    for (const TTileRecord& record : records) {
        std::uint8_t& seen = incoming[static_cast<std::size_t>(record.row) * store.tilesAcross + record.col];
        if (seen || !KnownMethod(record.method))
            return false;
        seen = 1;
    }
    return PrepareHalfLevel32(*half->level, store, incoming);
}

// Records are decoded in parallel, each into a tile of its own made on the
// decoding thread, and the store takes them in record order, so repeated
// positions and failures leave the store as a serial pass would: the tiles
// of the records before a failing one, and the failing one's tile as far as
// its decoder wrote it. A stream shorter than a tile fills its start and
// leaves the rest of the tile as it was. A record of an unknown method
// leaves its tile as it was. Only a zlib stream that fills its whole tile
// and ends exactly where its record does is kept as a reusable record: it
// is then the record itself, with nothing a writer would not write.
template <class T>
bool ReadTiles(TiledImage<T>& store, const std::uint8_t* data, int length, CReadBudget* budget,
               CTileRecordSet* readRecords, const TTileRecordBytes& entry, TKvxHalfLevel* half = nullptr)
{
    if (half)
        half->made = false;
    if (!data || length < 4)
        return false;
    bool recordsOk = false;
    const std::vector<TTileRecord> records = ParseRecords(data, length, store.tilesAcross, store.tilesDown, recordsOk);
    constexpr int kBytes = TileBytes<T>();
    const int count = static_cast<int>(records.size());
    if (budget) {
        const auto known = std::count_if(records.begin(), records.end(),
                                         [](const TTileRecord& r) { return KnownMethod(r.method); });
        if (!budget->Charge(static_cast<std::int64_t>(known) * kBytes))
            return false;
    }
    bool halving = false;
    if constexpr (std::is_same_v<T, CImage32>)
        halving = recordsOk && PrepareHalfLevel(half, store, records);
    // Cleared by the calling thread when a record turns out not to be a
    // whole tile; the quadrants the workers wrote are then recomputed.
    bool halfWhole = halving;
    const int window = std::max(1, std::min(count, kRecordsPerBatch));
    // Room for the batch the store takes and the one decoding meanwhile.
    const int slotCount = count > window ? 2 * window : window;
    std::vector<std::unique_ptr<T>> decoded(static_cast<std::size_t>(slotCount));
    std::vector<CDeflateWorker> inflaters(static_cast<std::size_t>(ParallelThreadCount()));
    // Bytes decoded; 0 for an unknown method, -1 for a failure.
    std::vector<int> lengths(static_cast<std::size_t>(slotCount));
    std::vector<TTileRecordBytes> kept(readRecords ? static_cast<std::size_t>(slotCount) : 0);
    std::vector<TTileRecordKey> keys(kept.size());
    // Whether a whole decoded tile holds a single value, found by the core
    // that decoded it while the tile is still in its cache: the calling
    // thread, which alone takes tiles into the store, then need not read
    // every tile back from another core's cache to compact it.
    struct TUniform {
        bool uniform = false;
        typename TTiledTraits<T>::Pixel value{};
    };
    std::vector<TUniform> uniforms(static_cast<std::size_t>(slotCount));
    const auto slotOf = [slotCount](int k) { return static_cast<std::size_t>(k % slotCount); };
    const auto decode = [&](int worker, int k) {
        const TTileRecord& record = records[static_cast<std::size_t>(k)];
        int& out = lengths[slotOf(k)];
        out = 0;
        if (readRecords)
            kept[slotOf(k)].reset();
        if (!KnownMethod(record.method))
            return;
        std::unique_ptr<T>& tile = decoded[slotOf(k)];
        if (!tile)
            tile = NewTile<T>();
        std::uint8_t* pixels = tile ? TileBlock(*tile) : nullptr;
        std::size_t consumed = 0;
        out = pixels ? DecodeBlock<T>(pixels, record.method, record.data, record.length,
                                      &inflaters[static_cast<std::size_t>(worker)], &consumed)
                     : -1;
        if (out == kBytes) {
            TUniform& u = uniforms[slotOf(k)];
            u.uniform = TTiledTraits<T>::IsUniformGet(*tile, u.value);
        }
        if constexpr (std::is_same_v<T, CImage32>) {
            if (halving && out == kBytes)
                WriteHalfQuadrant32(*half->level, record.col, record.row, *tile);
        }
        if (readRecords && out == kBytes && record.method == kMethodZlib && consumed == record.length) {
            keys[slotOf(k)] = TileRecordKey<T>(pixels, kMethodZlib);
            TTileRecordBytes part = entry.Part(record.data, record.length);
            kept[slotOf(k)] = part ? std::move(part) : CopyRecord(record.data, record.length);
        }
    };
    const auto keep = [&](int k) {
        if (budget && !budget->Poll())
            return false;
        const TTileRecord& record = records[static_cast<std::size_t>(k)];
        const int bytes = lengths[slotOf(k)];
        if (bytes == kBytes) {
            if (readRecords && kept[slotOf(k)])
                (void)readRecords->Keep(keys[slotOf(k)], std::move(kept[slotOf(k)]));
            // A uniform tile becomes its value, as compacting it would
            // make it; the slot keeps the tile for the next record.
            const TUniform& u = uniforms[slotOf(k)];
            if (u.uniform)
                store.SetTileFill(record.col, record.row, u.value);
            else
                (void)store.AdoptTile(record.col, record.row, std::move(decoded[slotOf(k)]));
            return true;
        }
        halfWhole = false;
        // The rest goes through the store's own tile, as in a serial pass; a
        // failure is decoded again straight into it.
        T* tile = store.GetTile(record.col, record.row);
        std::uint8_t* pixels = tile ? TileBlock(*tile) : nullptr;
        if (!pixels)
            return false;
        if (bytes < 0 && DecodeBlock<T>(pixels, record.method, record.data, record.length) < 0)
            return false;
        if (bytes > 0)
            std::memcpy(pixels, decoded[slotOf(k)]->Data(), static_cast<std::size_t>(bytes));
        store.CompactTile(record.col, record.row);
        return true;
    };
    // The store takes records first .. end - 1 in order; false, with the
    // later ones never taken, when one fails.
    const auto keepRange = [&](int first, int end) {
        for (int k = first; k < end; ++k)
            if (!keep(k))
                return false;
        return true;
    };
    // Batch after batch, the calling thread (worker 0) hands the batch
    // before to the store, then decodes beside the others: the cores no
    // longer wait while the store takes a batch, and only the calling
    // thread touches the store and polls the budget.
    bool stored = true;
    int taken = 0;
    for (int first = 0; first < count && stored; first += window) {
        const int n = std::min(window, count - first);
        std::atomic<bool> stopped{false};
        ParallelForIndices(n, ParallelThreadCount(), [&](int worker, int j) {
            if (worker == 0 && taken < first) {
                stored = keepRange(taken, first);
                taken = first;
                stopped.store(!stored, std::memory_order_relaxed);
            }
            if (!stopped.load(std::memory_order_relaxed))
                decode(worker, first + j);
        });
        // The other workers may have taken every job of a short batch.
        if (stored && taken < first) {
            stored = keepRange(taken, first);
            taken = first;
        }
    }
    if (!stored || !keepRange(taken, count))
        return false;
    if (half)
        half->made = halfWhole && recordsOk;
    return recordsOk;
}

template <class T>
bool WriteTileEntry(CFile& pack, const std::string& entryName, const TiledImage<T>& store, bool zlib,
                    const TTileRecordReuse& reuse)
{
    if (!IsValidPacName(entryName))
        return false;
    std::int64_t header = 0;
    WritePacPlaceholder(pack, header);
    const std::int64_t start = pack.position;
    const bool written = WriteTiles(store, pack, zlib, reuse);
    return RewritePacHeader(pack, header, pack.position - start, entryName) && written;
}

} // namespace

bool WriteKvxTiles32(const TiledImage32& store, CFile& file, bool zlib, const TTileRecordReuse& reuse)
{
    return WriteTiles(store, file, zlib, reuse);
}
bool WriteKvxTiles8(const TiledImage8& store, CFile& file, bool zlib, const TTileRecordReuse& reuse)
{
    return WriteTiles(store, file, zlib, reuse);
}
bool WriteKvxTiles1(const TiledImage1& store, CFile& file, bool zlib, const TTileRecordReuse& reuse)
{
    return WriteTiles(store, file, zlib, reuse);
}

bool ReadKvxTiles32(TiledImage32& store, const std::uint8_t* data, int length)
{
    return ReadTiles(store, data, length, nullptr, nullptr, nullptr);
}
bool ReadKvxTiles8(TiledImage8& store, const std::uint8_t* data, int length)
{
    return ReadTiles(store, data, length, nullptr, nullptr, nullptr);
}
bool ReadKvxTiles1(TiledImage1& store, const std::uint8_t* data, int length)
{
    return ReadTiles(store, data, length, nullptr, nullptr, nullptr);
}
bool ReadKvxTiles32(TiledImage32& store, const std::uint8_t* data, int length, CReadBudget* budget,
                    CTileRecordSet* readRecords, const TTileRecordBytes& entry, TKvxHalfLevel* halfLevel)
{
    return ReadTiles(store, data, length, budget, readRecords, entry, halfLevel);
}
bool ReadKvxTiles8(TiledImage8& store, const std::uint8_t* data, int length, CReadBudget* budget,
                   CTileRecordSet* readRecords, const TTileRecordBytes& entry)
{
    return ReadTiles(store, data, length, budget, readRecords, entry);
}
bool ReadKvxTiles1(TiledImage1& store, const std::uint8_t* data, int length, CReadBudget* budget,
                   CTileRecordSet* readRecords, const TTileRecordBytes& entry)
{
    return ReadTiles(store, data, length, budget, readRecords, entry);
}

bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage32& store, bool zlib,
                       const TTileRecordReuse& reuse)
{
    return WriteTileEntry(pack, entryName, store, zlib, reuse);
}
bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage8& store, bool zlib,
                       const TTileRecordReuse& reuse)
{
    return WriteTileEntry(pack, entryName, store, zlib, reuse);
}
bool WriteKvxTileEntry(CFile& pack, const std::string& entryName, const TiledImage1& store, bool zlib,
                       const TTileRecordReuse& reuse)
{
    return WriteTileEntry(pack, entryName, store, zlib, reuse);
}

void CKvxTileEntryQueue::Add(std::int64_t packPosition, const std::string& entryName, const TiledImage32& store,
                             bool zlib, const TTileRecordReuse& reuse)
{
    entries_.push_back(TEntry{packPosition, entryName, &store, nullptr, nullptr, zlib, reuse});
}
void CKvxTileEntryQueue::Add(std::int64_t packPosition, const std::string& entryName, const TiledImage8& store,
                             bool zlib, const TTileRecordReuse& reuse)
{
    entries_.push_back(TEntry{packPosition, entryName, nullptr, &store, nullptr, zlib, reuse});
}
void CKvxTileEntryQueue::Add(std::int64_t packPosition, const std::string& entryName, const TiledImage1& store,
                             bool zlib, const TTileRecordReuse& reuse)
{
    entries_.push_back(TEntry{packPosition, entryName, nullptr, nullptr, &store, zlib, reuse});
}

bool CKvxTileEntryQueue::Write(int index, CFile& file) const
{
    const TEntry& e = entries_[static_cast<std::size_t>(index)];
    if (e.store32)
        return WriteTileEntry(file, e.name, *e.store32, e.zlib, e.reuse);
    if (e.store8)
        return WriteTileEntry(file, e.name, *e.store8, e.zlib, e.reuse);
    return e.store1 && WriteTileEntry(file, e.name, *e.store1, e.zlib, e.reuse);
}

} // namespace vorn
