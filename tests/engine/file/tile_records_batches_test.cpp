// Tile records compressed and decoded on several threads, over stores of
// more records than one batch: the bytes must be those of a single-threaded
// save, and a read must leave the store exactly as a record-by-record pass
// does, with repeated positions (the later record wins) and with a damaged
// record (the records before it stored, nothing after it).
#include "engine/file/tile_records.h"
#include "engine/support/file.h"
#include "engine/support/parallel.h"
#include "engine/support/zlib_block.h"

#include "pack_test_files.h"
#include "tests/support/multithreading_switch.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace vorn {
namespace tile_records_batches_test {

using TileRecordsBatchesTest = PackFileTest;

// 2600 x 1300 8-bit: 21 x 11 = 231 tiles, about 170 records. Noise tiles, uniform fills and
// absent clear tiles in a seeded pattern.
void MakeStore(TiledImage8& store, unsigned seed, int width = 2600, int height = 1300)
{
    ASSERT_TRUE(store.Resize(width, height));
    std::mt19937 rng(seed);
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            const unsigned kind = rng() % 4;
            if (kind == 0)
                continue;
            if (kind == 1) {
                store.SetTileFill(col, row, static_cast<TBpp8>(1 + rng() % 255));
                continue;
            }
            CImage8* tile = store.GetTile(col, row);
            ASSERT_NE(tile, nullptr);
            // Smooth ramps compress; noise does not: both sizes of record.
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    tile->SetPixel(x, y, static_cast<TBpp8>(kind == 2 ? (x + y + col) & 0xff : rng()));
        }
}

std::vector<std::uint8_t> Written(TileRecordsBatchesTest& t, const TiledImage8& store, bool zlib, const char* name)
{
    CFile f;
    EXPECT_TRUE(f.OpenWrite(t.Path(name)));
    EXPECT_TRUE(WriteKvxTiles8(store, f, zlib));
    EXPECT_TRUE(f.Close());
    return t.Bytes(name);
}

// Byte offsets of the records of an entry.
std::vector<std::size_t> RecordOffsets(const std::vector<std::uint8_t>& data)
{
    std::vector<std::size_t> at;
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < U32At(data, 0); ++i) {
        at.push_back(pos);
        pos += 16 + U32At(data, pos + 12);
        pos = (pos + 3) & ~std::size_t{3};
    }
    return at;
}

// Tile by tile: presence, fill and pixels.
int DifferentTiles(const TiledImage8& a, const TiledImage8& b)
{
    int different = 0;
    for (int row = 0; row < a.tilesDown; ++row)
        for (int col = 0; col < a.tilesAcross; ++col) {
            const CImage8* ta = a.FindTile(col, row);
            const CImage8* tb = b.FindTile(col, row);
            bool same = (ta != nullptr) == (tb != nullptr);
            if (same && !ta)
                same = a.TileFill(col, row) == b.TileFill(col, row);
            for (int y = 0; same && ta && y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    same = same && ta->GetPixel(x, y) == tb->GetPixel(x, y);
            different += same ? 0 : 1;
        }
    return different;
}

using test::TMultithreading;

TEST_F(TileRecordsBatchesTest, ThreadedSaveWritesTheSerialBytesAndReadsBack)
{
    TiledImage8 store;
    MakeStore(store, 5);
    for (const bool zlib : {true, false}) {
        std::vector<std::uint8_t> serial;
        {
            const TMultithreading off(false);
            serial = Written(*this, store, zlib, "serial");
        }
        const TMultithreading on(true);
        const std::vector<std::uint8_t> threaded = Written(*this, store, zlib, "threaded");
        ASSERT_GT(U32At(serial, 0), 128u) << "more records than one batch";
        EXPECT_EQ(threaded, serial) << (zlib ? "zlib" : "snappy");

        TiledImage8 copy;
        ASSERT_TRUE(copy.Resize(store.width, store.height));
        ASSERT_TRUE(ReadKvxTiles8(copy, threaded.data(), static_cast<int>(threaded.size())));
        EXPECT_EQ(DifferentTiles(store, copy), 0);
    }
}

// The records written into a stream that has no file under it (a pack in
// memory), which takes them through the stream's own writes.
std::vector<std::uint8_t> WrittenToMemory(const TiledImage8& store, bool zlib)
{
    char* bytes = nullptr;
    std::size_t size = 0;
    CFile f;
    f.file = ::open_memstream(&bytes, &size);
    EXPECT_NE(f.file, nullptr);
    if (!f.file)
        return {};
    f.writeFailed = false;
    EXPECT_TRUE(WriteKvxTiles8(store, f, zlib));
    EXPECT_FALSE(f.writeFailed);
    EXPECT_EQ(std::fflush(f.file), 0);
    std::vector<std::uint8_t> out(bytes, bytes + size);
    EXPECT_EQ(static_cast<std::int64_t>(size), f.position);
    std::fclose(f.file);
    f.file = nullptr;
    std::free(bytes);
    return out;
}

// Records reach a file in gathered writes from the record sets' blocks, or
// one by one when nothing keeps their bytes: whichever way, and into a
// stream with no file under it, the bytes are those of a serial save.
TEST_F(TileRecordsBatchesTest, EveryWayOfWritingRecordsGivesTheSameBytes)
{
    TiledImage8 store;
    // 38 x 19 tiles, about 540 records: more than one gathered write of
    // kept records, and fresh records written one by one between them.
    MakeStore(store, 9, 4800, 2400);
    for (const bool zlib : {true, false}) {
        SCOPED_TRACE(zlib ? "zlib" : "snappy");
        std::vector<std::uint8_t> serial;
        {
            const TMultithreading off(false);
            serial = Written(*this, store, zlib, "serial");
        }
        ASSERT_GT(U32At(serial, 0), 512u);
        CTileRecordSet known;
        CTileRecordSet written;
        struct TWay {
            const char* what;
            std::function<std::vector<std::uint8_t>()> write;
        };
        const TWay ways[] = {
            {"into a stream without a file", [&] { return WrittenToMemory(store, zlib); }},
            {"keeping every record written",
             [&] {
                 CFile f;
                 EXPECT_TRUE(f.OpenWrite(Path("kept")));
                 EXPECT_TRUE(WriteKvxTiles8(store, f, zlib, TTileRecordReuse{nullptr, &written}));
                 EXPECT_TRUE(f.Close());
                 return Bytes("kept");
             }},
            {"from the records kept",
             [&] {
                 known.TakeFrom(written);
                 CFile f;
                 EXPECT_TRUE(f.OpenWrite(Path("reused")));
                 EXPECT_TRUE(WriteKvxTiles8(store, f, zlib, TTileRecordReuse{&known, nullptr}));
                 EXPECT_TRUE(f.Close());
                 return Bytes("reused");
             }},
        };
        for (const TWay& way : ways) {
            SCOPED_TRACE(way.what);
            EXPECT_EQ(way.write(), serial);
        }
        if (zlib) {
            EXPECT_GT(known.Count(), 0) << "the reuse case had records to reuse";
        }
    }
}

TEST_F(TileRecordsBatchesTest, RepeatedPositionsKeepTheLaterRecord)
{
    // Two stores' records in one entry: where both have a record the second
    // must win, also when both fall in one batch.
    TiledImage8 first, second;
    // About 540 records each: both stores' records span batches, taken by
    // the store while later ones decode.
    MakeStore(first, 7, 4800, 2400);
    MakeStore(second, 8, 4800, 2400);
    const TMultithreading on(true);
    const std::vector<std::uint8_t> a = Written(*this, first, true, "a");
    const std::vector<std::uint8_t> b = Written(*this, second, false, "b");
    std::vector<std::uint8_t> both(a.begin(), a.begin() + 8);
    SetU32At(both, 0, U32At(a, 0) + U32At(b, 0));
    both.insert(both.end(), a.begin() + 8, a.end());
    both.insert(both.end(), b.begin() + 8, b.end());

    TiledImage8 got, want;
    ASSERT_TRUE(got.Resize(first.width, first.height));
    ASSERT_TRUE(want.Resize(first.width, first.height));
    ASSERT_TRUE(ReadKvxTiles8(got, both.data(), static_cast<int>(both.size())));
    ASSERT_TRUE(ReadKvxTiles8(want, a.data(), static_cast<int>(a.size())));
    ASSERT_TRUE(ReadKvxTiles8(want, b.data(), static_cast<int>(b.size())));
    EXPECT_EQ(DifferentTiles(got, want), 0);
}

TEST_F(TileRecordsBatchesTest, DamagedRecordStopsTheReadWhereASerialReadStops)
{
    TiledImage8 store;
    // About 540 records: three batches, each taken by the store while the
    // next one decodes.
    MakeStore(store, 9, 4800, 2400);
    const TMultithreading on(true);
    const std::vector<std::uint8_t> good = Written(*this, store, true, "good");
    const std::vector<std::size_t> offsets = RecordOffsets(good);
    // In the first batch, at the end of it, at the start of the second, in
    // the middle of it, and in the last.
    for (const std::size_t damaged : {std::size_t{5}, std::size_t{128}, std::size_t{150}, std::size_t{255},
                                      std::size_t{256}, std::size_t{300}, std::size_t{520}}) {
        ASSERT_LT(damaged, offsets.size());
        std::vector<std::uint8_t> data = good;
        data[offsets[damaged] + 16] ^= 0xffu; // the zlib header
        TiledImage8 got, want;
        ASSERT_TRUE(got.Resize(store.width, store.height));
        ASSERT_TRUE(want.Resize(store.width, store.height));
        EXPECT_FALSE(ReadKvxTiles8(got, data.data(), static_cast<int>(data.size())));
        // The records before the damaged one, then its tile as created.
        std::vector<std::uint8_t> before(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(offsets[damaged]));
        SetU32At(before, 0, static_cast<std::uint32_t>(damaged));
        ASSERT_TRUE(ReadKvxTiles8(want, before.data(), static_cast<int>(before.size())));
        const int col = static_cast<int>(U32At(good, offsets[damaged]));
        const int row = static_cast<int>(U32At(good, offsets[damaged] + 4));
        ASSERT_NE(want.GetTile(col, row), nullptr);
        EXPECT_EQ(DifferentTiles(got, want), 0) << "damaged record " << damaged;
    }
}

TEST_F(TileRecordsBatchesTest, ShortStreamFillsOnlyTheStartOfItsTile)
{
    // A zlib stream that inflates to less than a tile, far into a store of
    // many records: the rest of its tile keeps what the tile held, read on
    // every core as in a record-by-record read, never bytes of another tile.
    TiledImage8 store;
    MakeStore(store, 11, 4800, 2400);
    const std::vector<std::uint8_t> good = [&] {
        const TMultithreading on(true);
        return Written(*this, store, true, "good");
    }();
    const std::vector<std::size_t> offsets = RecordOffsets(good);
    const std::size_t shortRecord = 300;
    ASSERT_LT(shortRecord + 1, offsets.size());
    std::vector<std::uint8_t> half(8192, 0x55);
    std::vector<std::uint8_t> packed(1024);
    int packedLength = 0;
    ASSERT_TRUE(ZlibCompress(half.data(), static_cast<int>(half.size()), packed.data(), packedLength,
                             static_cast<int>(packed.size())));
    std::vector<std::uint8_t> data(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(offsets[shortRecord]) + 16);
    SetU32At(data, offsets[shortRecord] + 8, 0);
    SetU32At(data, offsets[shortRecord] + 12, static_cast<std::uint32_t>(packedLength));
    data.insert(data.end(), packed.begin(), packed.begin() + packedLength);
    data.resize((data.size() + 3) & ~std::size_t{3}, 0);
    data.insert(data.end(), good.begin() + static_cast<std::ptrdiff_t>(offsets[shortRecord + 1]), good.end());

    TiledImage8 threaded, serial;
    ASSERT_TRUE(threaded.Resize(store.width, store.height));
    ASSERT_TRUE(serial.Resize(store.width, store.height));
    {
        const TMultithreading on(true);
        ASSERT_TRUE(ReadKvxTiles8(threaded, data.data(), static_cast<int>(data.size())));
    }
    {
        const TMultithreading off(false);
        ASSERT_TRUE(ReadKvxTiles8(serial, data.data(), static_cast<int>(data.size())));
    }
    EXPECT_EQ(DifferentTiles(threaded, serial), 0);
    const int col = static_cast<int>(U32At(good, offsets[shortRecord]));
    const int row = static_cast<int>(U32At(good, offsets[shortRecord] + 4));
    const CImage8* tile = threaded.FindTile(col, row);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetPixel(127, 63), 0x55);
    EXPECT_EQ(tile->GetPixel(0, 64), 0) << "past the stream: the tile's fill";
    EXPECT_EQ(tile->GetPixel(127, 127), 0);
}

} // namespace tile_records_batches_test
} // namespace vorn
