// Blits between tiled stores whose rectangles sit at the same column inside
// a tile go tile segment by tile segment, straight between the tiles, and
// large ones on the calling thread share their tile rows out over the
// cores. Against the row walk through the row buffers, on seeded random
// stores (present tiles, absent tiles of the default fill, absent tiles
// held as a uniform fill), rectangles cut by both stores' edges and y
// offsets off the tile grid: the same pixels, and the same tiles made (an
// absent destination tile only where a row of its segment came out other
// than its fill).
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vorn {
namespace tiled_aligned_blit_test {

template <class TPixel>
TPixel RandomPixel(std::mt19937& rng)
{
    const std::uint64_t bits = (std::uint64_t{rng()} << 32) | rng();
    if constexpr (sizeof(TPixel) == 4) {
        // Clear, opaque and translucent alphas in turn.
        const std::uint32_t cls = rng() % 4;
        const std::uint32_t alpha = cls == 0 ? 0u : cls == 1 ? 255u : rng() & 0xffu;
        return static_cast<TPixel>((bits & 0xffffffu) | (alpha << 24));
    }
    if constexpr (sizeof(TPixel) == 2) {
        // Coverage: zero, full and any in between.
        const std::uint32_t cls = rng() % 4;
        return static_cast<TPixel>(cls == 0 ? 0u : cls == 1 ? 0xffffu : bits & 0xffffu);
    }
    return static_cast<TPixel>(rng() % 3 == 0 ? TPixel{} : static_cast<TPixel>(bits));
}

// Each tile position at random: absent with the default fill (the most),
// absent with a uniform fill, or present with random pixels.
template <class TTile>
void MakeStore(TiledImage<TTile>& store, int w, int h, std::mt19937& rng)
{
    using Pixel = typename TiledImage<TTile>::Pixel;
    ASSERT_TRUE(store.Resize(w, h));
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            const unsigned kind = rng() % 5;
            if (kind == 1) {
                store.SetTileFill(col, row, RandomPixel<Pixel>(rng));
            } else if (kind >= 3) {
                TTile* tile = store.GetTile(col, row);
                ASSERT_NE(tile, nullptr);
                Pixel* p = TTiledTraits<TTile>::TileRow(*tile, 0);
                for (int i = 0; i < kTileSize * kTileSize; ++i)
                    p[i] = RandomPixel<Pixel>(rng);
            }
        }
    }
}

template <class TTile>
void ExpectSameStores(const TiledImage<TTile>& got, const TiledImage<TTile>& want, const std::string& what)
{
    for (int i = 0; i < want.tileCount; ++i)
        ASSERT_EQ(got.tiles[i] != nullptr, want.tiles[i] != nullptr) << what << ", tile " << i;
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            wrong += got.GetPixel(x, y) != want.GetPixel(x, y);
    EXPECT_EQ(wrong, 0) << what;
}

// Blits the same rectangles both ways into two copies of one destination;
// `slot` -1 lets the large ones take the cores.
template <class TDstTile, class TSrcTile, class TOp, class TRowFn>
void Compare(const char* what, unsigned seed, const TOp& op, TRowFn rowFn)
{
    std::mt19937 rng(seed);
    TiledImage<TSrcTile> src;
    TiledImage<TDstTile> start, aligned, buffered;
    MakeStore(src, 650, 540, rng);
    MakeStore(start, 700, 620, rng);
    ASSERT_TRUE(aligned.Assign(start));
    ASSERT_TRUE(buffered.Assign(start));
    for (int k = 0; k < 14; ++k) {
        TOp o = op;
        o.workerSlot = k % 3 == 2 ? 0 : -1;
        // Whole-store rectangles (over the pool), then smaller ones; the
        // source column decides the destination's up to whole tiles.
        const bool large = k < 4;
        const int w = large ? 700 : 1 + static_cast<int>(rng() % 400);
        const int h = large ? 620 : 1 + static_cast<int>(rng() % 400);
        const int sx = static_cast<int>(rng() % 700) - 100;
        const int sy = static_cast<int>(rng() % 600) - 100;
        const int dx = (sx & (kTileSize - 1)) + kTileSize * (static_cast<int>(rng() % 7) - 2);
        const int dy = static_cast<int>(rng() % 700) - 120;
        ASSERT_EQ(((sx ^ dx) & (kTileSize - 1)), 0);
        const bool drawn = BlitRows<EChangedRect::kKeep>(o, aligned, dx, dy, src, sx, sy, w, h, rowFn);
        TBlitRect r{sx, sy, w, h, dx, dy};
        const bool clipped = ClipBlit(TSize{src.width, src.height}, TSize{buffered.width, buffered.height}, r);
        ASSERT_EQ(drawn, clipped) << what << " blit " << k;
        if (clipped) {
            const TBlitRowAccess<TiledImage<TSrcTile>> in(src, o.workerSlot);
            const TBlitRowAccess<TiledImage<TDstTile>> out(buffered, o.workerSlot);
            BlitRowsBuffered<EChangedRect::kKeep>(o, buffered, src, r, SkipsEmptySource(o.mode), in, out, rowFn);
        }
        ExpectSameStores(aligned, buffered, std::string(what) + ", blit " + std::to_string(k));
    }
}

TEST(TiledAlignedBlit, EveryPairOfStoresGivesTheRowWalksBytesAndTiles)
{
    struct TCase32 {
        EPaintMode mode;
        int opacity;
    };
    // Copy (every source row, empty or not), normal over, colour-only,
    // erase and multiply, at full and partial opacity.
    const TCase32 modes32[] = {{EPaintMode::kCopy, 255},        {EPaintMode::kNormal, 255},
                               {EPaintMode::kNormal, 77},       {EPaintMode::kColourNormal, 200},
                               {EPaintMode::kErase, 255},       {static_cast<EPaintMode>(40), 180}};
    unsigned seed = 1;
    for (const TCase32& c : modes32) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TPaintOp32 op;
        op.mode = c.mode;
        op.opacity = static_cast<std::uint8_t>(c.opacity);
        op.coverageColour = 0xc0aa5511u;
        const auto row32 = [&op](const TBpp32* s, int sx, TBpp32* d, int dx, int n) {
            BlendRow32To32(op, s, sx, d, dx, n);
        };
        Compare<CImage32, CImage32>("32 into 32", seed++, op, row32);
        const auto row16 = [&op](const TBpp16* s, int sx, TBpp32* d, int dx, int n) {
            BlendRow16To32(op, s, sx, d, dx, n);
        };
        Compare<CImage32, CImage16>("16 into 32", seed++, op, row16);
        const auto row8 = [&op](const TBpp8* s, int sx, TBpp32* d, int dx, int n) {
            BlendRow8To32(op, s, sx, d, dx, n);
        };
        Compare<CImage32, CImage8>("8 into 32", seed++, op, row8);
        const auto row64 = [&op](const TBpp64* s, int sx, TBpp32* d, int dx, int n) {
            BlendRow64To32(op, s, sx, d, dx, n);
        };
        Compare<CImage32, CImage64>("64 into 32", seed++, op, row64);
    }
    for (const EPaintMode mode : {EPaintMode::kCopy, static_cast<EPaintMode>(6), static_cast<EPaintMode>(4)}) {
        TPaintOp8 op;
        op.mode = mode;
        op.opacity = 150;
        const auto row8 = [&op](const TBpp8* s, int sx, TBpp8* d, int dx, int n) { BlendRow8To8(op, s, sx, d, dx, n); };
        Compare<CImage8, CImage8>("8 into 8", seed++, op, row8);
    }
}

} // namespace tiled_aligned_blit_test
} // namespace vorn
