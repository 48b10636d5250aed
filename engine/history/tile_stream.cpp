#include "engine/history/tile_stream.h"

#include "engine/history/held_tiles.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/memory.h"
#include "engine/support/parallel_indices.h"

#include <snappy.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace vorn {
namespace {

constexpr std::uint32_t kCodeAbsent = 128;
constexpr std::uint32_t kCodeUniform = 255;
constexpr int kEntryHeaderBytes = 12;
// The stream is assembled in segments of 16 MiB per worker, each chunk of
// entries wholly inside one segment: a growing block would be copied by
// realloc again and again, which cost a full-layer record a third of its
// time. The segments are then copied once into the stream's own buffer,
// which grows by 1,024 bytes.
constexpr std::int64_t kSegmentBytes = std::int64_t{16} << 20;
constexpr int kStreamGrowStep = 1024;
// Entries beyond what an int-sized buffer can hold are refused up front
// rather than discovered after gigabytes of writing.
constexpr std::int64_t kMaxEntries = (INT_MAX - 4) / kEntryHeaderBytes;

// What one pixel kind contributes to the format: the tile's byte size and
// the width of a uniform value.
template <class T>
struct TStreamKind {
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    static constexpr int kTileBytes = Traits::kSegmentElements * static_cast<int>(sizeof(Pixel)) * kTileSize;
    static constexpr int kValueBytes = static_cast<int>(sizeof(Pixel));

    static std::uint8_t* Bytes(T& tile) { return reinterpret_cast<std::uint8_t*>(tile.Data()); }
    static const std::uint8_t* Bytes(const T& tile) { return reinterpret_cast<const std::uint8_t*>(tile.Data()); }
    // 1-bit values are the pixel's bit; anything else in the byte is not a
    // value the writer produces.
    static bool IsValidValue(Pixel v) { return !std::is_same<T, CImage1>::value || v <= 1; }
};

// ---------------------------------------------------------------------------
// Writing

template <class T>
bool WriteValue(CBitBuffer& out, typename TStreamKind<T>::Pixel v)
{
    std::uint8_t bytes[TStreamKind<T>::kValueBytes];
    for (int i = 0; i < TStreamKind<T>::kValueBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    return out.WriteU32(kCodeUniform) && out.WriteBytes(bytes, TStreamKind<T>::kValueBytes) && out.PadTo4(false);
}

template <class T>
bool WritePixels(CBitBuffer& out, const T& tile, std::int32_t method, char* scratch)
{
    using Kind = TStreamKind<T>;
    if (!out.WriteU32(static_cast<std::uint32_t>(method)))
        return false;
    const std::uint8_t* pixels = Kind::Bytes(tile);
    if (method == kTileStreamRaw)
        return out.WriteU32(Kind::kTileBytes) && out.WriteBytes(pixels, Kind::kTileBytes) && out.PadTo4(false);
    std::size_t length = 0;
    snappy::RawCompress(reinterpret_cast<const char*>(pixels), Kind::kTileBytes, scratch, &length);
    return out.WriteU32(static_cast<std::uint32_t>(length)) && out.WriteBytes(scratch, static_cast<int>(length))
        && out.PadTo4(false);
}

// The entry of the source's tile (col, row), named (col, row) + shift.
template <class T>
bool WriteEntry(CBitBuffer& out, const TiledImage<T>& source, int col, int row, const int shift[2],
                std::int32_t method, char* scratch)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    if (!out.WriteU32(static_cast<std::uint32_t>(col + shift[0]))
        || !out.WriteU32(static_cast<std::uint32_t>(row + shift[1])))
        return false;
    const bool inGrid = source.IsInGrid(col, row);
    if (const T* tile = inGrid ? source.FindTile(col, row) : nullptr) {
        Pixel v{};
        if (Traits::IsUniformGet(*tile, v))
            return WriteValue<T>(out, v);
        return WritePixels(out, *tile, method, scratch);
    }
    const Pixel fill = Traits::ReadFill(inGrid ? source.TileFill(col, row) : source.defaultFill);
    if (fill == Pixel{})
        return out.WriteU32(kCodeAbsent);
    return WriteValue<T>(out, fill);
}

// Entries are written in chunks of this many tiles, each chunk by its own
// job into its own block, the blocks then laid end to end: every entry is a
// multiple of 4 bytes long, so the joined blocks are the bytes one pass
// would write.
constexpr int kChunkTiles = 32;
// Below this many entries one thread writes the stream.
constexpr std::int64_t kSerialEntries = 64;

template <class T>
bool WriteStream(TTileStream& stream, const TiledImage<T>& source, const TRect* r, const int shift[2])
{
    stream.present = false;
    if (!stream.data)
        return false;
    stream.data->Reset();
    if (stream.compression != kTileStreamRaw && stream.compression != kTileStreamSnappy)
        return false;

    TRect area = r ? *r : TRect(0, 0, source.width, source.height);
    area.AlignToGridSquare(kTileSize);
    area.Divide(kTileSize);
    const std::int64_t across = area.width > 0 ? area.width : 0;
    const std::int64_t down = area.height > 0 ? area.height : 0;
    const std::int64_t count = across * down;
    if (count > kMaxEntries)
        return false;

    // Each worker appends the chunks it takes to segments of its own; a
    // chunk is known by its segment and its place there.
    struct TWorker {
        char* tileScratch = nullptr;
        std::vector<std::unique_ptr<CBitBuffer>> segments;
    };
    struct TChunk {
        const CBitBuffer* segment = nullptr;
        int offset = 0;
        int size = 0;
    };
    const int chunks = static_cast<int>((count + kChunkTiles - 1) / kChunkTiles);
    std::vector<TChunk> written(static_cast<std::size_t>(chunks));
    std::atomic<bool> ok{true};
    const std::size_t scratchBytes = snappy::MaxCompressedLength(TStreamKind<T>::kTileBytes);
    const int workers = count < kSerialEntries ? 1 : ParallelThreadCount();
    std::vector<TWorker> state(static_cast<std::size_t>(workers));
    ParallelForIndices(chunks, workers, [&](int worker, int c) {
        TWorker& w = state[static_cast<std::size_t>(worker)];
        if (!ok)
            return;
        if (!w.tileScratch) {
            w.tileScratch = static_cast<char*>(Malloc(static_cast<std::int64_t>(scratchBytes)));
            if (!w.tileScratch) {
                ok = false;
                return;
            }
        }
        const std::int64_t first = std::int64_t{c} * kChunkTiles;
        const std::int64_t last = std::min(count, first + kChunkTiles);
        // The most a chunk can take: each entry's header, its Snappy bound
        // and its padding.
        const std::int64_t worst = (last - first) * (kEntryHeaderBytes + 8 + static_cast<std::int64_t>(scratchBytes));
        if (w.segments.empty()
            || w.segments.back()->capacity - w.segments.back()->bytePos < worst) {
            std::unique_ptr<CBitBuffer> segment(new (std::nothrow) CBitBuffer(kStreamGrowStep));
            if (!segment || !segment->ReserveUncleared(std::max(kSegmentBytes, worst))) {
                ok = false;
                return;
            }
            w.segments.push_back(std::move(segment));
        }
        CBitBuffer& block = *w.segments.back();
        TChunk& chunk = written[static_cast<std::size_t>(c)];
        chunk.segment = &block;
        chunk.offset = block.bytePos;
        bool done = true;
        for (std::int64_t k = first; done && k < last; ++k)
            done = WriteEntry(block, source, static_cast<int>(area.x + k % across),
                              static_cast<int>(area.y + k / across), shift, stream.compression, w.tileScratch);
        chunk.size = block.bytePos - chunk.offset;
        if (!done)
            ok = false;
    });
    for (TWorker& w : state)
        Free(w.tileScratch);
    if (!ok)
        return false;

    // The chunks laid end to end after the count, copied on every core.
    std::int64_t total = 0;
    std::vector<std::int64_t> at(static_cast<std::size_t>(chunks));
    for (int c = 0; c < chunks; ++c) {
        at[static_cast<std::size_t>(c)] = total;
        total += written[static_cast<std::size_t>(c)].size;
    }
    CBitBuffer& out = *stream.data;
    std::uint8_t* bytes =
        total + 4 <= std::numeric_limits<int>::max() ? out.ClaimBytes(static_cast<int>(total + 4)) : nullptr;
    if (!bytes) {
        out.Reset();
        return false;
    }
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(count) >> (8 * i));
    bytes += 4;
    ParallelForIndices(chunks, workers, [&](int, int c) {
        const TChunk& chunk = written[static_cast<std::size_t>(c)];
        std::memcpy(bytes + at[static_cast<std::size_t>(c)], chunk.segment->data + chunk.offset,
                    static_cast<std::size_t>(chunk.size));
    });
    stream.present = true;
    return true;
}

// ---------------------------------------------------------------------------
// Reading

// Bounded cursor over the stream's bytes; every move is checked against the
// bytes that exist.
class CStreamCursor {
public:
    CStreamCursor(const std::uint8_t* bytes, std::int64_t size) : bytes_(bytes), size_(size) {}

    std::int64_t Remaining() const { return size_ - pos_; }
    bool ReadU32(std::uint32_t& out)
    {
        if (Remaining() < 4)
            return false;
        const std::uint8_t* p = bytes_ + pos_;
        out = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
        pos_ += 4;
        return true;
    }
    // The next n bytes, passing them and the padding after them.
    const std::uint8_t* TakePadded(std::int64_t n)
    {
        if (n < 0 || Remaining() < n)
            return nullptr;
        const std::uint8_t* p = bytes_ + pos_;
        pos_ += n;
        pos_ = pos_ + 3 < size_ ? (pos_ + 3) & ~std::int64_t{3} : size_;
        return p;
    }

private:
    const std::uint8_t* bytes_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
};

// One parsed entry; payload points into the stream.
template <class T>
struct TStreamEntry {
    int col = 0;
    int row = 0;
    std::uint32_t code = 0;
    typename TStreamKind<T>::Pixel value{};
    const std::uint8_t* payload = nullptr;
    std::uint32_t length = 0;
};

// Reads and checks one entry: the code is known, a value is one the writer
// produces, a raw tile is exactly a tile, a Snappy block is within the bound
// for a tile and says it expands to exactly a tile.
template <class T>
bool ParseEntry(CStreamCursor& in, TStreamEntry<T>& e)
{
    using Kind = TStreamKind<T>;
    std::uint32_t col = 0, row = 0;
    if (!in.ReadU32(col) || !in.ReadU32(row) || !in.ReadU32(e.code))
        return false;
    e.col = static_cast<int>(col);
    e.row = static_cast<int>(row);
    switch (e.code) {
    case kCodeAbsent:
        return true;
    case kCodeUniform: {
        const std::uint8_t* p = in.TakePadded(Kind::kValueBytes);
        if (!p)
            return false;
        std::uint64_t v = 0;
        for (int i = 0; i < Kind::kValueBytes; ++i)
            v |= std::uint64_t{p[i]} << (8 * i);
        e.value = static_cast<typename Kind::Pixel>(v);
        return Kind::IsValidValue(e.value);
    }
    case kTileStreamRaw:
        if (!in.ReadU32(e.length) || e.length != static_cast<std::uint32_t>(Kind::kTileBytes))
            return false;
        e.payload = in.TakePadded(e.length);
        return e.payload != nullptr;
    case kTileStreamSnappy: {
        if (!in.ReadU32(e.length) || e.length == 0 || e.length > snappy::MaxCompressedLength(Kind::kTileBytes))
            return false;
        e.payload = in.TakePadded(e.length);
        std::size_t expanded = 0;
        return e.payload
            && snappy::GetUncompressedLength(reinterpret_cast<const char*>(e.payload), e.length, &expanded)
            && expanded == static_cast<std::size_t>(Kind::kTileBytes);
    }
    default:
        return false;
    }
}

// Expands a checked pixel entry into a tile of its own; false when the
// block does not decompress.
template <class T>
bool ExpandEntry(const TStreamEntry<T>& e, T& tile)
{
    using Kind = TStreamKind<T>;
    if (e.code == kTileStreamRaw) {
        std::memcpy(Kind::Bytes(tile), e.payload, Kind::kTileBytes);
        return true;
    }
    return snappy::RawUncompress(reinterpret_cast<const char*>(e.payload), e.length,
                                 reinterpret_cast<char*>(Kind::Bytes(tile)));
}

// Applies one checked entry; false when its tile cannot be allocated or its
// block does not decompress.
template <class T>
bool ApplyEntry(TiledImage<T>& target, const TStreamEntry<T>& e)
{
    if (!target.IsInGrid(e.col, e.row))
        return true;
    if (e.code == kCodeAbsent) {
        target.ClearTile(e.col, e.row);
        return true;
    }
    if (e.code == kCodeUniform) {
        target.SetTileFill(e.col, e.row, e.value);
        return true;
    }
    T* tile = target.GetTile(e.col, e.row);
    if (!tile)
        return false;
    if (ExpandEntry(e, *tile))
        return true;
    target.ClearTile(e.col, e.row);
    return false;
}

// The cursor over a stream's entries, past their count; none when the
// stream holds no buffer or a count its bytes cannot hold. The buffer's
// position after writing is the written length: bytes past it (the rest of
// the capacity) are never entries.
std::optional<CStreamCursor> EntriesOf(const TTileStream& stream, std::uint32_t& count)
{
    if (!stream.present || !stream.data || !stream.data->data)
        return std::nullopt;
    const CBitBuffer& buffer = *stream.data;
    const std::int64_t written = std::int64_t{buffer.bytePos} + (buffer.bitPos != 0 ? 1 : 0);
    CStreamCursor in(buffer.data, std::min<std::int64_t>(written, buffer.capacity));
    if (!in.ReadU32(count) || count > in.Remaining() / kEntryHeaderBytes)
        return std::nullopt;
    return in;
}

template <class T>
bool RestoreStream(const TTileStream& stream, TiledImage<T>& target)
{
    std::uint32_t count = 0;
    std::optional<CStreamCursor> cursor = EntriesOf(stream, count);
    if (!cursor)
        return false;
    CStreamCursor& in = *cursor;
    // The whole stream is checked before the first tile changes, so a
    // malformed one leaves the target as it was.
    std::vector<TStreamEntry<T>> entries(count);
    for (TStreamEntry<T>& entry : entries)
        if (!ParseEntry(in, entry))
            return false;

    // The pixel entries are expanded on every core: into the tile the target
    // holds, or into a new tile made by the entry's job and put in place in
    // stream order. Before any tile changes, every Snappy block is checked
    // and every new tile made, so the first entry whose block does not
    // decompress or whose tile cannot be had is known: the entries before it
    // are applied as one pass would apply them, and from it on the entries
    // are applied one by one in order, stopping at the failure.
    std::vector<int> pixelEntries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TStreamEntry<T>& e = entries[i];
        if ((e.code == kTileStreamRaw || e.code == kTileStreamSnappy) && target.IsInGrid(e.col, e.row))
            pixelEntries.push_back(static_cast<int>(i));
    }
    const int expandCount = static_cast<int>(pixelEntries.size());
    const int workers = expandCount < kSerialEntries ? 1 : ParallelThreadCount();
    std::vector<std::unique_ptr<T>> fresh(count);
    std::vector<char> ready(count, 0);
    ParallelForIndices(expandCount, workers, [&](int, int k) {
        const auto i = static_cast<std::size_t>(pixelEntries[static_cast<std::size_t>(k)]);
        const TStreamEntry<T>& e = entries[i];
        if (e.code == kTileStreamSnappy
            && !snappy::IsValidCompressedBuffer(reinterpret_cast<const char*>(e.payload), e.length))
            return;
        if (!target.FindTile(e.col, e.row)) {
            std::unique_ptr<T> tile(new (std::nothrow) T());
            if (!tile || !tile->Resize(kTileSize, kTileSize))
                return;
            fresh[i] = std::move(tile);
        }
        ready[i] = 1;
    });
    std::uint32_t stop = count;
    for (const int i : pixelEntries)
        if (!ready[static_cast<std::size_t>(i)]) {
            stop = static_cast<std::uint32_t>(i);
            break;
        }
    ParallelForIndices(expandCount, workers, [&](int, int k) {
        const auto i = static_cast<std::size_t>(pixelEntries[static_cast<std::size_t>(k)]);
        if (i >= stop)
            return;
        const TStreamEntry<T>& e = entries[i];
        T* tile = fresh[i] ? fresh[i].get() : target.tiles[e.row * target.tilesAcross + e.col];
        ready[i] = ExpandEntry(e, *tile) ? 1 : 0;
    });
    for (std::uint32_t i = 0; i < count; ++i) {
        const TStreamEntry<T>& e = entries[i];
        const bool pixels = (e.code == kTileStreamRaw || e.code == kTileStreamSnappy) && target.IsInGrid(e.col, e.row);
        if (i >= stop || !pixels) {
            if (!ApplyEntry(target, e))
                return false;
            continue;
        }
        if (!ready[i]) {
            target.ClearTile(e.col, e.row);
            return false;
        }
        if (fresh[i])
            (void)target.AdoptTile(e.col, e.row, std::move(fresh[i]));
    }
    return true;
}

template <class T>
bool StreamMatches(const TTileStream& stream, const TiledImage<T>& target)
{
    std::uint32_t count = 0;
    std::optional<CStreamCursor> cursor = EntriesOf(stream, count);
    if (!cursor)
        return false;
    CStreamCursor& in = *cursor;
    std::unique_ptr<T> scratch;
    for (std::uint32_t i = 0; i < count; ++i) {
        TStreamEntry<T> e;
        if (!ParseEntry(in, e))
            return false;
        if (!target.IsInGrid(e.col, e.row))
            continue;
        const T* tile = nullptr;
        if (e.code == kTileStreamRaw || e.code == kTileStreamSnappy) {
            if (!scratch) {
                scratch.reset(new (std::nothrow) T());
                if (!scratch || !scratch->Resize(kTileSize, kTileSize))
                    return false;
            }
            if (!ExpandEntry(e, *scratch))
                return false;
            tile = scratch.get();
        }
        // An absent entry restores as the target's default fill.
        if (!TileReadsAs(target, e.col, e.row, tile, e.code == kCodeUniform ? e.value : target.defaultFill))
            return false;
    }
    return true;
}

template <class T>
bool StreamIntact(const TTileStream& stream)
{
    std::uint32_t count = 0;
    std::optional<CStreamCursor> cursor = EntriesOf(stream, count);
    if (!cursor)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        TStreamEntry<T> e;
        if (!ParseEntry(*cursor, e))
            return false;
        if (e.code == kTileStreamSnappy
            && !snappy::IsValidCompressedBuffer(reinterpret_cast<const char*>(e.payload), e.length))
            return false;
    }
    return true;
}

} // namespace

TTileStream::TTileStream(std::int32_t compression_)
    : compression(compression_), data(new (std::nothrow) CBitBuffer(kStreamGrowStep))
{
}

TTileStream::~TTileStream()
{
    delete data;
}

bool TTileStream::Write32(const TiledImage32& source, const TRect* r, int shiftCol, int shiftRow)
{
    const int shift[2] = {shiftCol, shiftRow};
    return WriteStream(*this, source, r, shift);
}

bool TTileStream::Write8(const TiledImage8& source, const TRect* r, int shiftCol, int shiftRow)
{
    const int shift[2] = {shiftCol, shiftRow};
    return WriteStream(*this, source, r, shift);
}

bool TTileStream::Write1(const TiledImage1& source, const TRect* r, int shiftCol, int shiftRow)
{
    const int shift[2] = {shiftCol, shiftRow};
    return WriteStream(*this, source, r, shift);
}

bool TTileStream::Restore32(TiledImage32& target) const
{
    return RestoreStream(*this, target);
}

bool TTileStream::Restore8(TiledImage8& target) const
{
    return RestoreStream(*this, target);
}

bool TTileStream::Restore1(TiledImage1& target) const
{
    return RestoreStream(*this, target);
}

bool TTileStream::Intact32() const
{
    return StreamIntact<CImage32>(*this);
}

bool TTileStream::Intact8() const
{
    return StreamIntact<CImage8>(*this);
}

bool TTileStream::Intact1() const
{
    return StreamIntact<CImage1>(*this);
}

bool TTileStream::Matches32(const TiledImage32& target) const
{
    return StreamMatches(*this, target);
}

bool TTileStream::Matches8(const TiledImage8& target) const
{
    return StreamMatches(*this, target);
}

bool TTileStream::Matches1(const TiledImage1& target) const
{
    return StreamMatches(*this, target);
}

std::int64_t TTileStream::Capacity() const
{
    return data ? data->capacity : 0;
}

} // namespace vorn
