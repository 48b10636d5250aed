/*
 * These tests write tiled stores of 32, 8 and 1 bit per pixel as tile records, check the bytes,
 * and read them back. A record stream starts with a count and the tile size 128, followed by
 * records of column, row, method and length, then the compressed tile padded to four bytes. TKind
 * lets one set of templates serve the three depths: MakeStore paints a store, RoundTrip takes it
 * through a pack file, and ExpectSameStore compares the result. The fixture further down makes a
 * two-record stream that its tests damage, reorder or shorten, one change at a time.
 */
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/tile_records.h"
#include "engine/support/file.h"

#include "pack_test_files.h"

#include <snappy.h>
#include <zlib.h>

#include <random>
#include <string>

namespace vorn {
namespace tile_records_test {

using TileRecordsTest = PackFileTest;

// One store kind with its writer and reader.
template <class T>
struct TKind;
template <>
struct TKind<CImage32> {
    // A decoded tile is 128 x 128 x 4 = 65536 bytes. RoundTrip holds each stream to this size.
    static constexpr int kBytes = 65536;
    static std::uint32_t Value(std::mt19937& rng) { return rng(); }
    static constexpr std::uint32_t kFill = 0xFF000000u;
    static bool Read(TiledImage32& s, const std::uint8_t* d, int n) { return ReadKvxTiles32(s, d, n); }
    static bool Write(const TiledImage32& s, CFile& f, bool zlib) { return WriteKvxTiles32(s, f, zlib); }
};
template <>
struct TKind<CImage8> {
    // One byte a pixel: 128 x 128 = 16384.
    static constexpr int kBytes = 16384;
    static std::uint8_t Value(std::mt19937& rng) { return static_cast<std::uint8_t>(rng()); }
    static constexpr std::uint8_t kFill = 0xC0;
    static bool Read(TiledImage8& s, const std::uint8_t* d, int n) { return ReadKvxTiles8(s, d, n); }
    static bool Write(const TiledImage8& s, CFile& f, bool zlib) { return WriteKvxTiles8(s, f, zlib); }
};
template <>
struct TKind<CImage1> {
    // Eight pixels share a byte: 128 x 128 / 8 = 2048.
    static constexpr int kBytes = 2048;
    static std::uint8_t Value(std::mt19937& rng) { return static_cast<std::uint8_t>(rng() & 1); }
    static constexpr std::uint8_t kFill = 1;
    static bool Read(TiledImage1& s, const std::uint8_t* d, int n) { return ReadKvxTiles1(s, d, n); }
    static bool Write(const TiledImage1& s, CFile& f, bool zlib) { return WriteKvxTiles1(s, f, zlib); }
};

// 300 x 200 (3 x 2 tiles): a noisy tile, a partly drawn edge tile, a
// uniform drawn tile (compacts to a fill), an absent tile of a non-zero fill
// and two absent tiles of fill 0.
template <class T>
void MakeStore(TiledImage<T>& s, unsigned seed)
{
    // A fixed seed gives the same noise on every run, so a failure repeats.
    std::mt19937 rng(seed);
    ASSERT_TRUE(s.Resize(300, 200));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            s.SetPixel(x, y, TKind<T>::Value(rng));
    // Tile (2, 1) begins at x 256, y 128, and the image ends at 300 x 200. Painting every third
    // row from 140 leaves blank pixels among the drawn ones, so this tile cannot compact to a
    // fill.
    for (int y = 140; y < 200; y += 3)
        for (int x = 260; x < 300; ++x)
            s.SetPixel(x, y, TKind<T>::Value(rng));
    T* uniform = s.GetTile(1, 0);
    ASSERT_NE(uniform, nullptr);
    TTiledTraits<T>::FillTile(*uniform, TKind<T>::kFill);
    s.SetTileFill(0, 1, TKind<T>::kFill);
    // Without this the uniform tile would still be held as pixels here, while the store read back
    // holds it as a fill, and ExpectSameStore would fail on tile presence.
    s.CompactAll();
}

// Compares how each tile is held as well as its pixels: a uniform tile that came back as a drawn
// tile would look the same pixel by pixel but fail here.
template <class T>
void ExpectSameStore(const TiledImage<T>& a, const TiledImage<T>& b)
{
    ASSERT_EQ(a.tilesAcross, b.tilesAcross);
    ASSERT_EQ(a.tilesDown, b.tilesDown);
    for (int row = 0; row < a.tilesDown; ++row)
        for (int col = 0; col < a.tilesAcross; ++col) {
            EXPECT_EQ(a.FindTile(col, row) != nullptr, b.FindTile(col, row) != nullptr) << col << "," << row;
            if (!a.FindTile(col, row)) {
                EXPECT_EQ(a.TileFill(col, row), b.TileFill(col, row)) << col << "," << row;
            }
        }
    // Mismatches are counted and checked once, so a bad read gives one failure rather than up to
    // 60000.
    int differences = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differences += a.GetPixel(x, y) != b.GetPixel(x, y);
    EXPECT_EQ(differences, 0);
}

template <class T>
void RoundTrip(const std::wstring& path, bool zlib)
{
    TiledImage<T> source;
    MakeStore(source, 11);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(path));
        // Entries on both sides of the tile entry show that writing it leaves its neighbours in
        // the pack reachable.
        ASSERT_TRUE(WritePacEntry(f, "x", 1, "before", kPacRaw));
        ASSERT_TRUE(WriteKvxTileEntry(f, "layer2img", source, zlib));
        ASSERT_TRUE(WritePacEntry(f, "y", 1, "after", kPacRaw));
        ASSERT_TRUE(FinishPack(f));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(path));
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(reader.ReadEntry("layer2img", header, data));
    // The pack entry itself is raw, since the compression is inside each record. This is checked
    // before the next lookup, which is handed the same header.
    EXPECT_EQ(header.compression, kPacRaw);
    EXPECT_TRUE(reader.FindEntry("after", header));

    // Records of (0,0), (2,0), (0,1) and (2,1) in row-major order: the
    // uniform tile (1,0) became a fill and is written as a full record too.
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ(U32At(data, 0), 4u);
    EXPECT_EQ(U32At(data, 4), 128u);
    // Pairs of column and row. Tiles (2, 0) and (1, 1) are absent with fill 0, so they get no
    // record and the count is 4, not 6.
    const std::uint32_t expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 1}};
    std::size_t at = 8;
    for (const auto& cell : expected) {
        ASSERT_LE(at + 16, data.size());
        EXPECT_EQ(U32At(data, at), cell[0]);
        EXPECT_EQ(U32At(data, at + 4), cell[1]);
        // Method 0 marks a zlib stream, 1 a Snappy block.
        EXPECT_EQ(U32At(data, at + 8), zlib ? 0u : 1u);
        const std::uint32_t length = U32At(data, at + 12);
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(TKind<T>::kBytes));
        if (zlib) {
            // uncompress takes the room available in size and leaves the length produced there. A
            // stream longer than a tile fails the call, a shorter one fails the size check.
            uLongf size = static_cast<uLongf>(tile.size());
            EXPECT_EQ(uncompress(tile.data(), &size, data.data() + at + 16, length), Z_OK);
            EXPECT_EQ(size, tile.size());
        } else {
            // Only the length stored at the front of the block is looked at here; the pixels are
            // checked by the read at the end.
            std::size_t size = 0;
            EXPECT_TRUE(snappy::GetUncompressedLength(reinterpret_cast<const char*>(data.data() + at + 16), length,
                                                      &size));
            EXPECT_EQ(size, tile.size());
        }
        at += 16 + length;
        // Padding must be zero bytes. A first stream of 5 bytes ends at 8 + 16 + 5 = 29, so bytes
        // 29 to 31 are padding and the next record starts at 32.
        while (at % 4 != 0)
            EXPECT_EQ(data[at++], 0);
    }
    EXPECT_EQ(at, data.size());

    TiledImage<T> copy;
    ASSERT_TRUE(copy.Resize(300, 200));
    ASSERT_TRUE(TKind<T>::Read(copy, data.data(), static_cast<int>(data.size())));
    ExpectSameStore(source, copy);
}

TEST_F(TileRecordsTest, EveryDepthRoundTripsWithZlibAndSnappy)
{
    for (bool zlib : {true, false}) {
        SCOPED_TRACE(zlib ? "zlib" : "snappy");
        RoundTrip<CImage32>(Path("t32.pac"), zlib);
        RoundTrip<CImage8>(Path("t8.pac"), zlib);
        RoundTrip<CImage1>(Path("t1.pac"), zlib);
    }
}

// The records of a store, in memory.
template <class T>
std::vector<std::uint8_t> Records(TileRecordsTest& test, const TiledImage<T>& store, bool zlib)
{
    // The writers take a file, so the bytes go through one on disk. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const std::wstring path = test.Path("records.bin");
    {
        CFile f;
        EXPECT_TRUE(f.OpenWrite(path));
        EXPECT_TRUE(TKind<T>::Write(store, f, zlib));
        EXPECT_TRUE(f.Close());
    }
    return test.Bytes("records.bin");
}

TEST_F(TileRecordsTest, EmptyAndFillOnlyStores)
{
    TiledImage32 empty;
    ASSERT_TRUE(empty.Resize(300, 200));
    const std::vector<std::uint8_t> none = Records(*this, empty, true);
    // With no records the output is the zero count alone, without the tile size word. The read
    // below must accept those four bytes and leave the target's fill as it was.
    EXPECT_EQ(none, std::vector<std::uint8_t>(4, 0));
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    target.SetTileFill(1, 1, 0x12345678u);
    ASSERT_TRUE(ReadKvxTiles32(target, none.data(), 4));
    EXPECT_EQ(target.TileFill(1, 1), 0x12345678u);

    TiledImage32 filled;
    ASSERT_TRUE(filled.Resize(300, 200));
    filled.Fill(0xFF000000u);
    ASSERT_FALSE(filled.HasTiles());
    const std::vector<std::uint8_t> all = Records(*this, filled, false);
    // All 3 x 2 tiles are absent, but their fill is not 0, so each is written as a full record.
    // Reading must turn them back into fills without leaving drawn tiles.
    EXPECT_EQ(U32At(all, 0), 6u);
    TiledImage32 back;
    ASSERT_TRUE(back.Resize(300, 200));
    ASSERT_TRUE(ReadKvxTiles32(back, all.data(), static_cast<int>(all.size())));
    EXPECT_FALSE(back.HasTiles());
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(back.TileFill(col, row), 0xFF000000u);
}

// A 32-bit store with one drawn tile at (1, 1) of a 2 x 2 grid, and its
// records split apart for the malformed variants.
class TileRecordsReadTest : public TileRecordsTest {
protected:
    void SetUp() override
    {
        TileRecordsTest::SetUp();
        ASSERT_TRUE(store_.Resize(256, 256));
        // Adding y from 128 to 255 changes only the low byte, 0xFF00FF80 to 0xFF00FFFF, so every
        // row has its own colour and a shifted row would show.
        for (int y = 128; y < 256; ++y)
            store_.SetPixel(130, y, 0xFF00FF00u + static_cast<std::uint32_t>(y));
        // One more pixel, so the drawn tile's stream is not a multiple of 4
        // bytes long and its record carries padding.
        store_.SetPixel(131, 228, 0xFF0000FFu);
        store_.SetTileFill(0, 0, 0x80808080u);
    }

    bool ReadFresh(const std::vector<std::uint8_t>& data, TiledImage32& outStore)
    {
        // The target needs the same 2 x 2 grid as the source, because a record's column and row
        // are judged against the target's tiles.
        EXPECT_TRUE(outStore.Resize(256, 256));
        return ReadKvxTiles32(outStore, data.data(), static_cast<int>(data.size()));
    }

    TiledImage32 store_;
};

TEST_F(TileRecordsReadTest, MalformedRecordsFail)
{
    const std::vector<std::uint8_t> good = Records(*this, store_, true);
    // Record 0 is the fill tile (0, 0), record 1 the drawn tile (1, 1).
    const std::size_t second = 8 + 16 + ((U32At(good, 8 + 12) + 3) & ~3u);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case overwrites one 32-bit word of a good stream. The large values aim at integer
    // slips: 2^31 is negative as a signed column, and a length of 2^32 - 16 plus the 16-byte
    // record header wraps to 0 in 32 bits.
    const Case cases[] = {
        {"tile size 64", 4, 64},
        {"column equal to tiles across", second, 2},
        {"row equal to tiles down", second + 4, 2},
        {"column of 2^31", second, 0x80000000u},
        {"row of 2^32 - 1", second + 4, 0xFFFFFFFFu},
        {"length one past the end", second + 12, static_cast<std::uint32_t>(good.size() - second - 16 + 1)},
        {"length of 2^32 - 16", second + 12, 0xFFFFFFF0u},
        {"length of the first record past its data", 8 + 12, 0x7FFFFFFFu},
        {"count beyond the records", 0, 3},
        {"count of 2^32 - 1", 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        SetU32At(bad, c.at, c.value);
        TiledImage32 back;
        EXPECT_FALSE(ReadFresh(bad, back)) << c.what;
    }
    TiledImage32 back;
    // All three cuts end inside the 8-byte header, whose count is not zero; four bytes are enough
    // only when the count is 0.
    for (std::size_t n : {0u, 3u, 7u}) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(ReadFresh(cut, back)) << n << " bytes";
    }
    // A corrupt zlib tile fails; the tile read before it stays in the store.
    std::vector<std::uint8_t> bad = good;
    // The first two bytes of a zlib stream are its header, so the damage falls in the deflate data
    // behind it.
    bad[second + 16 + 2] ^= 0xFF;
    bad[second + 16 + 3] ^= 0xFF;
    EXPECT_FALSE(ReadFresh(bad, back));
    EXPECT_EQ(back.TileFill(0, 0), 0x80808080u);
}

TEST_F(TileRecordsReadTest, SnappyLengthMustBeTheTileSize)
{
    std::vector<std::uint8_t> good = Records(*this, store_, false);
    // Start of the second record: stream header, record header, then the first stream rounded up
    // to four. A length of 91 gives 8 + 16 + 92 = 116.
    const std::size_t second = 8 + 16 + ((U32At(good, 8 + 12) + 3) & ~3u);
    TiledImage32 back;
    ASSERT_TRUE(ReadFresh(good, back));
    ExpectSameStore(store_, back);

    // A block that really is 65,535 bytes long.
    std::string small;
    const std::string raw(65535, 'a');
    snappy::Compress(raw.data(), raw.size(), &small);
    // Keeps everything up to the end of the second record's header, so only its length and block
    // are replaced.
    std::vector<std::uint8_t> bad(good.begin(), good.begin() + static_cast<long>(second + 16));
    SetU32At(bad, second + 12, static_cast<std::uint32_t>(small.size()));
    bad.insert(bad.end(), small.begin(), small.end());
    EXPECT_FALSE(ReadFresh(bad, back));
    // Its length prefix altered to claim 65,536: the block no longer decodes.
    bad[second + 16] = 0x80;
    // The prefix holds seven bits a byte, lowest first: 0 + 0 + 4 x 16384 = 65536. The true length
    // 65535 also takes three bytes, so the rest of the block stays in place.
    bad[second + 17] = 0x80;
    bad[second + 18] = 0x04;
    EXPECT_FALSE(ReadFresh(bad, back));
}

TEST_F(TileRecordsReadTest, AnyOrderMissingFinalPaddingAndUnknownMethods)
{
    const std::vector<std::uint8_t> good = Records(*this, store_, true);
    const std::size_t second = 8 + 16 + ((U32At(good, 8 + 12) + 3) & ~3u);
    const std::size_t secondLength = U32At(good, second + 12);
    ASSERT_NE(secondLength % 4, 0u) << "fixture needs a padded final record";

    // Records swapped.
    std::vector<std::uint8_t> swapped(good.begin(), good.begin() + 8);
    // The second record moves together with its padding, so the one placed after it still starts
    // on a multiple of four.
    swapped.insert(swapped.end(), good.begin() + static_cast<long>(second), good.end());
    swapped.insert(swapped.end(), good.begin() + 8, good.begin() + static_cast<long>(second));
    TiledImage32 back;
    ASSERT_TRUE(ReadFresh(swapped, back));
    ExpectSameStore(store_, back);

    std::vector<std::uint8_t> unpadded(good.begin(), good.begin() + static_cast<long>(second + 16 + secondLength));
    ASSERT_TRUE(ReadFresh(unpadded, back));
    ExpectSameStore(store_, back);
    // The padding is already gone, so this takes the last byte of the stream itself and the stored
    // length now runs past the data.
    unpadded.pop_back();
    EXPECT_FALSE(ReadFresh(unpadded, back));

    // Method 7: the tile keeps what it was (its fill) and reading goes on.
    std::vector<std::uint8_t> unknown = good;
    // Offset 8 + 8 is the method word of the first record, after the stream header and that
    // record's column and row.
    SetU32At(unknown, 8 + 8, 7);
    TiledImage32 other;
    ASSERT_TRUE(other.Resize(256, 256));
    // This differs from the fill 0x80808080 in the record, so decoding the record after all would
    // show.
    other.SetTileFill(0, 0, 0x11223344u);
    ASSERT_TRUE(ReadKvxTiles32(other, unknown.data(), static_cast<int>(unknown.size())));
    EXPECT_EQ(other.FindTile(0, 0), nullptr);
    EXPECT_EQ(other.TileFill(0, 0), 0x11223344u);
    // This pixel lies in tile (1, 1), so it matches only if the record after the skipped one was
    // read.
    EXPECT_EQ(other.GetPixel(130, 200), store_.GetPixel(130, 200));
}

}  // namespace tile_records_test
} // namespace vorn
