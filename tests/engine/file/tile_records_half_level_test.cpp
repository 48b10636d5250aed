// A 32-bit tile-record read that makes level 1 from each tile as it
// decodes: level 1 must read exactly as the reduction of the store the read
// leaves, over stores of more records than one batch, with uniform, absent
// and edge tiles, with tiles the store and level 1 held before the read, and
// through either compression. A read whose records are not each one whole
// tile at a position of its own must say it did not make the level, and a
// damaged one must fail saying so too.
#include "engine/file/tile_records.h"
#include "engine/image/tile_levels.h"
#include "engine/support/file.h"

#include "pack_test_files.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace vorn {
namespace tile_records_half_level_test {

using TileRecordsHalfLevelTest = PackFileTest;

// 2700 x 2000: 22 x 16 = 352 tiles, partial tiles at the right and bottom
// edges, about 260 records. Noise, a smooth ramp, a uniform fill, an
// absent clear tile and a tile of one colour held as a tile, seeded.
void Paint(TiledImage32& store, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            const unsigned kind = rng() % 5;
            if (kind == 0)
                continue;
            if (kind == 1) {
                store.SetTileFill(col, row, 0xff000000u | rng());
                continue;
            }
            CImage32* tile = store.GetTile(col, row);
            ASSERT_NE(tile, nullptr);
            const TBpp32 flat = rng() | 0x01000000u;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    const TBpp32 ramp = 0x80000000u | static_cast<TBpp32>(((x + col) & 0xff) << 16 | y << 8);
                    tile->SetPixel(x, y, kind == 2 ? rng() : kind == 3 ? ramp : flat);
                }
        }
}

std::vector<std::uint8_t> Written(TileRecordsHalfLevelTest& t, const TiledImage32& store, bool zlib)
{
    CFile f;
    EXPECT_TRUE(f.OpenWrite(t.Path("records")));
    EXPECT_TRUE(WriteKvxTiles32(store, f, zlib));
    EXPECT_TRUE(f.Close());
    return t.Bytes("records");
}

// What a level reads at a pixel of its tile grid, beyond its size too: the
// next level is made from those pixels as well.
TBpp32 GridPixel(const TiledImage32& level, int x, int y)
{
    const CImage32* tile = level.FindTile(x / 128, y / 128);
    return tile ? tile->Data()[(y % 128) * 128 + x % 128] : level.TileFill(x / 128, y / 128);
}

// Pixels of the grid where level differs from the reduction of store.
int DifferencesFromReduction(const TiledImage32& level, const TiledImage32& store)
{
    TiledImage32 expected;
    EXPECT_TRUE(expected.Resize(level.width, level.height));
    HalveTiled32(&expected, &store);
    int different = 0;
    for (int y = 0; y < level.tilesDown * 128; ++y)
        for (int x = 0; x < level.tilesAcross * 128; ++x)
            different += GridPixel(level, x, y) != GridPixel(expected, x, y);
    return different;
}

TEST_F(TileRecordsHalfLevelTest, LevelOneMadeDuringTheReadIsTheReductionOfTheStoreRead)
{
    struct TCase {
        const char* name;
        bool zlib;
        // Tiles the store and level 1 hold before the read.
        bool heldBefore;
    };
    const TCase cases[] = {
        {"zlib into an empty store", true, false},
        {"Snappy into an empty store", false, false},
        {"zlib over tiles held before", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiledImage32 source;
        ASSERT_TRUE(source.Resize(2700, 2000));
        Paint(source, 5);
        const std::vector<std::uint8_t> data = Written(*this, source, c.zlib);
        ASSERT_GT(U32At(data, 0), 256u);

        TiledImage32 store;
        TiledImage32 level;
        ASSERT_TRUE(store.Resize(source.width, source.height));
        ASSERT_TRUE(level.Resize(LevelSide(store.width, 1), LevelSide(store.height, 1)));
        if (c.heldBefore) {
            // Positions the records leave out keep these tiles; level 1
            // holds stale tiles everywhere.
            Paint(store, 11);
            Paint(level, 12);
        }
        TKvxHalfLevel half;
        half.level = &level;
        ASSERT_TRUE(ReadKvxTiles32(store, data.data(), static_cast<int>(data.size()), nullptr, nullptr, nullptr,
                                   &half));
        ASSERT_TRUE(half.made);
        EXPECT_EQ(DifferencesFromReduction(level, store), 0);
    }
}

// One record at (col, row), padded to four bytes.
void AppendRecord(std::vector<std::uint8_t>& out, int col, int row, const std::vector<std::uint8_t>& stream)
{
    const std::size_t at = out.size();
    out.resize(at + 16);
    SetU32At(out, at, static_cast<std::uint32_t>(col));
    SetU32At(out, at + 4, static_cast<std::uint32_t>(row));
    SetU32At(out, at + 8, 0);
    SetU32At(out, at + 12, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    out.resize((out.size() + 3) & ~std::size_t{3});
}

// A zlib stream of `bytes` bytes of noise.
std::vector<std::uint8_t> Stream(std::size_t bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> raw(bytes);
    for (std::uint8_t& b : raw)
        b = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(bytes)));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(bytes), 6), Z_OK);
    out.resize(size);
    return out;
}

TEST_F(TileRecordsHalfLevelTest, RecordsThatAreNotEachOneWholeTileLeaveTheLevelUnmade)
{
    struct TCase {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> records;
        bool readOk;
        bool made;
    };
    const TCase cases[] = {
        {"a control: three whole tiles",
         [](std::vector<std::uint8_t>& d) {
             AppendRecord(d, 0, 0, Stream(65536, 1));
             AppendRecord(d, 1, 0, Stream(65536, 2));
             AppendRecord(d, 1, 1, Stream(65536, 3));
         },
         true, true},
        {"a position repeated",
         [](std::vector<std::uint8_t>& d) {
             AppendRecord(d, 0, 0, Stream(65536, 1));
             AppendRecord(d, 1, 0, Stream(65536, 2));
             AppendRecord(d, 0, 0, Stream(65536, 3));
         },
         true, false},
        {"a stream shorter than a tile",
         [](std::vector<std::uint8_t>& d) {
             AppendRecord(d, 0, 0, Stream(65536, 1));
             AppendRecord(d, 1, 0, Stream(1000, 2));
             AppendRecord(d, 1, 1, Stream(65536, 3));
         },
         true, false},
        {"a damaged stream",
         [](std::vector<std::uint8_t>& d) {
             AppendRecord(d, 0, 0, Stream(65536, 1));
             std::vector<std::uint8_t> broken = Stream(65536, 2);
             broken[broken.size() / 2] ^= 0xff;
             broken[broken.size() / 2 + 1] ^= 0x5a;
             AppendRecord(d, 1, 0, broken);
         },
         false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data(8);
        SetU32At(data, 4, 128);
        c.records(data);
        std::uint32_t count = 0;
        for (std::size_t at = 8; at < data.size(); at = (at + 16 + U32At(data, at + 12) + 3) & ~std::size_t{3})
            ++count;
        SetU32At(data, 0, count);

        TiledImage32 store;
        TiledImage32 level;
        ASSERT_TRUE(store.Resize(300, 300));
        ASSERT_TRUE(level.Resize(LevelSide(300, 1), LevelSide(300, 1)));
        TKvxHalfLevel half;
        half.level = &level;
        EXPECT_EQ(ReadKvxTiles32(store, data.data(), static_cast<int>(data.size()), nullptr, nullptr, nullptr, &half),
                  c.readOk);
        EXPECT_EQ(half.made, c.made);
        if (half.made) {
            EXPECT_EQ(DifferencesFromReduction(level, store), 0);
        }
    }
}

} // namespace tile_records_half_level_test
} // namespace vorn
