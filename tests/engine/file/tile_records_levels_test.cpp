// Tile records of a painted 32-bit store whose tiles take every way through
// the compressor: grainy paint, smooth paint, grain hidden between the rows
// a quick look samples, grain in those rows alone, and a fill. Every record
// must be a zlib stream that plain zlib inflates to the tile and read back
// exactly, and be no longer than the level its paint calls for made it:
// level 8 for grain, level 6 for smooth paint, and the shorter of both for
// grain the quick look missed.
#include "engine/file/tile_records.h"
#include "engine/support/file.h"

#include "pack_test_files.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace vorn {
namespace tile_records_levels_test {

using TileRecordsLevelsTest = PackFileTest;

enum class ETilePaint { kGrainy, kSmooth, kGrainBetweenSampledRows, kGrainInSampledRowsOnly };

struct TTileCase {
    const char* name;
    ETilePaint paint;
    // The libdeflate levels whose shorter stream bounds the record.
    bool level6;
    bool level8;
};

constexpr TTileCase kTileCases[] = {
    {"grainy", ETilePaint::kGrainy, false, true},
    {"smooth", ETilePaint::kSmooth, true, false},
    {"grain between sampled rows", ETilePaint::kGrainBetweenSampledRows, true, true},
    {"grain in sampled rows only", ETilePaint::kGrainInSampledRowsOnly, false, true},
};

// Paper with grain in every pixel (one tone of sixteen, the same jitter in
// every channel), or a smooth ramp in steps of eight pixels.
TBpp32 Pixel(ETilePaint paint, int x, int y, std::mt19937& rng)
{
    const bool sampled = y % 8 == 4;
    const bool grain = paint == ETilePaint::kGrainy ||
                       (paint == ETilePaint::kGrainBetweenSampledRows && !sampled) ||
                       (paint == ETilePaint::kGrainInSampledRowsOnly && sampled);
    if (!grain)
        return static_cast<TBpp32>(0xff000000u | (x / 8 * 16) << 16 | (y / 8 * 16) << 8 | 0x40);
    const auto v = static_cast<TBpp32>(228 + rng() % 16);
    return 0xff000000u | (v + 4) << 16 | v << 8 | (v - 6);
}

using TCompressor = std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)>;

std::size_t DeflatedLength(const TCompressor& compressor, const std::vector<TBpp32>& tile)
{
    std::vector<std::uint8_t> out(2 * 65536);
    return libdeflate_zlib_compress(compressor.get(), tile.data(), 65536, out.data(), out.size());
}

TEST_F(TileRecordsLevelsTest, EveryWayThroughTheCompressorGivesAShortPlainZlibStream)
{
    const int count = static_cast<int>(std::size(kTileCases));
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(128 * (count + 1), 128));
    std::mt19937 rng(17);
    for (int col = 0; col < count; ++col)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                store.SetPixel(col * 128 + x, y, Pixel(kTileCases[col].paint, x, y, rng));
    store.SetTileFill(count, 0, 0xff336699u);

    CFile f;
    ASSERT_TRUE(f.OpenWrite(Path("records")));
    ASSERT_TRUE(WriteKvxTiles32(store, f, true));
    ASSERT_TRUE(f.Close());
    const std::vector<std::uint8_t> data = Bytes("records");
    ASSERT_EQ(U32At(data, 0), static_cast<std::uint32_t>(count + 1));

    const TCompressor level6(libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    const TCompressor level8(libdeflate_alloc_compressor(8), libdeflate_free_compressor);
    ASSERT_TRUE(level6 && level8);
    std::size_t at = 8;
    for (int col = 0; col <= count; ++col) {
        SCOPED_TRACE(col < count ? kTileCases[col].name : "fill");
        ASSERT_LE(at + 16, data.size());
        ASSERT_EQ(U32At(data, at), static_cast<std::uint32_t>(col));
        ASSERT_EQ(U32At(data, at + 8), 0u);
        const std::uint32_t length = U32At(data, at + 12);
        ASSERT_LE(at + 16 + length, data.size());

        std::vector<TBpp32> tile(128 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                tile[static_cast<std::size_t>(y * 128 + x)] = store.GetPixel(col * 128 + x, y);
        std::vector<std::uint8_t> plain(65536);
        uLongf size = static_cast<uLongf>(plain.size());
        ASSERT_EQ(uncompress(plain.data(), &size, data.data() + at + 16, length), Z_OK);
        ASSERT_EQ(size, plain.size());
        EXPECT_EQ(std::memcmp(plain.data(), tile.data(), plain.size()), 0);

        const bool smooth = col == count || kTileCases[col].level6;
        const bool grainy = col < count && kTileCases[col].level8;
        std::size_t bound = SIZE_MAX;
        if (smooth)
            bound = std::min(bound, DeflatedLength(level6, tile));
        if (grainy)
            bound = std::min(bound, DeflatedLength(level8, tile));
        ASSERT_NE(bound, 0u);
        EXPECT_LE(length, bound);
        at = (at + 16 + length + 3) & ~std::size_t{3};
    }

    TiledImage32 back;
    ASSERT_TRUE(back.Resize(store.width, store.height));
    ASSERT_TRUE(ReadKvxTiles32(back, data.data(), static_cast<int>(data.size())));
    int different = 0;
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            different += back.GetPixel(x, y) != store.GetPixel(x, y);
    EXPECT_EQ(different, 0);
    EXPECT_EQ(back.FindTile(count, 0), nullptr);
    EXPECT_EQ(back.TileFill(count, 0), 0xff336699u);
}

} // namespace tile_records_levels_test
} // namespace vorn
