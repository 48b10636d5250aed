// The display's held cells against the plain blits they stand in for: seeded
// random draws of 32-, 8- and 1-bit stores (absent tiles with default and
// other fills, uniform tiles, tiles of random pixels), in every paint mode,
// on and off the cell grid, clipped at every edge, over a ground that the
// plain image holds as pixels. After the flush both images must hold the
// same bytes, also when the flush flattens onto the checkerboard.
#include "engine/image/image32.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image.h"
#include "engine/view/display_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <type_traits>
#include <vector>

namespace vorn {
namespace display_cells_test {

constexpr int kModeCount = 60;
// Modes with rules of their own for clear or uniform sources, swept more
// often: normal over (opaque fills are stored outright), colour-only normal,
// "and", the tint of the uncovered part, the two erases, plain copy, "or".
constexpr int kNotableModes[] = {39, 6, 1, 27, 30, 31, 0, 2};

// Alpha 0, 255 or anything, for pixels and fills alike.
TBpp32 RandomColour(std::mt19937& rng)
{
    const std::uint32_t pick = rng() % 4;
    const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xff;
    return (a << 24) | (rng() & 0xffffff);
}

template <class TTile>
typename TTiledTraits<TTile>::Pixel RandomValue(std::mt19937& rng)
{
    if constexpr (std::is_same_v<TTile, CImage32>)
        return RandomColour(rng);
    else if constexpr (std::is_same_v<TTile, CImage8>)
        return static_cast<TBpp8>(rng() % 3 == 0 ? (rng() % 2) * 255 : rng() & 0xff);
    else
        return static_cast<TBpp1>(rng() & 1);
}

// Every tile position gets one of: the default fill, another fill, a
// uniform tile, a tile uniform but for one pixel, a tile of random pixels.
// Sparse stores keep whole tile rows at the default fill, which the plain
// blits skip where the mode allows.
template <class TTile>
void FillStore(TiledImage<TTile>& store, std::mt19937& rng, int w, int h)
{
    using Traits = TTiledTraits<TTile>;
    ASSERT_TRUE(store.Resize(w, h));
    const std::uint32_t emptyPercent = rng() % 2 == 0 ? 20 : 90;
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            if (rng() % 100 < emptyPercent)
                continue;
            const std::uint32_t kind = 1 + rng() % 4;
            const auto value = RandomValue<TTile>(rng);
            if (kind == 1) {
                store.SetTileFill(col, row, value);
                continue;
            }
            TTile* tile = store.GetTile(col, row);
            ASSERT_NE(tile, nullptr);
            Traits::FillTile(*tile, value);
            if (kind == 3)
                Traits::SetTilePixel(*tile, static_cast<int>(rng() % kTileSize), static_cast<int>(rng() % kTileSize),
                                     RandomValue<TTile>(rng));
            if (kind == 4)
                for (int y = 0; y < kTileSize; ++y)
                    for (int x = 0; x < kTileSize; ++x)
                        Traits::SetTilePixel(*tile, x, y, RandomValue<TTile>(rng));
        }
    }
}

// Both images after the same draws: `held` through the cells, `plain`
// through the plain blits over the ground as pixels.
struct TPair {
    CImage32 held;
    CImage32 plain;
    int originX = 0;
    int originY = 0;
};

// One draw of the store with this mode, on the cell grid (a layer at offset
// 0 is) or anywhere, clipped by the image's edges or not.
template <class TTile>
void Draw(TPair& pair, CDisplayCells& cells, const TiledImage<TTile>& store, int mode, std::mt19937& rng)
{
    TPaintOp32 op;
    op.mode = static_cast<EPaintMode>(mode);
    op.opacity = static_cast<std::uint8_t>(rng() % 3 != 0 ? 255 : rng() & 0xff);
    op.coverageColour = RandomColour(rng);
    op.colour = RandomColour(rng);
    int x = pair.originX + kTileSize * (static_cast<int>(rng() % 5) - 2);
    int y = pair.originY + kTileSize * (static_cast<int>(rng() % 5) - 2);
    if (rng() % 4 == 0) {
        x += static_cast<int>(rng() % 200) - 100;
        y += static_cast<int>(rng() % 200) - 100;
    }
    TPaintOp32 plainOp = op;
    cells.BlitTiled(op, x, y, store);
    if constexpr (std::is_same_v<TTile, CImage32>)
        (void)BlitTiledAll32ToImage32(plainOp, pair.plain, x, y, store);
    else if constexpr (std::is_same_v<TTile, CImage8>)
        (void)BlitTiledAll8ToImage32(plainOp, pair.plain, x, y, store);
    else
        (void)BlitTiledAll1ToImage32(plainOp, pair.plain, x, y, store);
}

// Rounds of every mode with stores of one kind; returns how many cells were
// still held at the ends of the rounds.
template <class TTile>
int SweepModes(std::mt19937& rng)
{
    std::vector<int> modes;
    for (int mode = 0; mode < kModeCount; ++mode)
        modes.push_back(mode);
    for (int k = 0; k < 6; ++k)
        modes.insert(modes.end(), std::begin(kNotableModes), std::end(kNotableModes));
    int heldAtEnd = 0;
    for (const int mode : modes) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " round " << round);
            TiledImage<TTile> store;
            FillStore(store, rng, 1 + static_cast<int>(rng() % 400), 1 + static_cast<int>(rng() % 300));
            if constexpr (std::is_same_v<TTile, CImage32>) {
                // Rows of a store whose absent tiles read as a colour are
                // still skipped where the mode skips empty rows.
                if (rng() % 2 == 0)
                    store.defaultFill = RandomColour(rng);
            }
            TPair pair;
            const int w = 1 + static_cast<int>(rng() % 330);
            const int h = 1 + static_cast<int>(rng() % 270);
            EXPECT_TRUE(pair.held.Resize(w, h));
            EXPECT_TRUE(pair.plain.Resize(w, h));
            pair.originX = static_cast<int>(rng() % 600) - 300;
            pair.originY = static_cast<int>(rng() % 600) - 300;
            pair.held.Fill(0x5a5a5a5au);  // never seen: every cell is cleared
            CDisplayCells cells(pair.held, pair.originX, pair.originY);
            const TBpp32 ground = RandomColour(rng);
            cells.Clear(ground);
            pair.plain.Fill(ground);
            for (int k = 0; k < 3; ++k) {
                Draw(pair, cells, store, mode, rng);
                if (rng() % 6 == 0)
                    cells.Flush();
            }
            heldAtEnd += cells.HeldCount();
            if (rng() % 2 == 0) {
                cells.Flush();
            } else {
                const int period = static_cast<int>(rng() % 20);  // 0 flattens nothing
                const int ox = static_cast<int>(rng() % 100) - 50;
                const int oy = static_cast<int>(rng() % 100) - 50;
                cells.FlushOnChecker(0xfff8f8f8u, 0xffe8e8e8u, period, ox, oy);
                (void)pair.plain.FlattenOnCheckerOffset(0xfff8f8f8u, 0xffe8e8e8u, period, ox, oy);
            }
            EXPECT_EQ(cells.HeldCount(), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (pair.held.ConstGetPixel(x, y) != pair.plain.ConstGetPixel(x, y)) {
                        ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << pair.held.ConstGetPixel(x, y)
                                      << " instead of " << pair.plain.ConstGetPixel(x, y);
                        return heldAtEnd;
                    }
        }
    }
    return heldAtEnd;
}

TEST(DisplayCells, DrawsGiveThePlainBlitsBytes)
{
    std::mt19937 rng(4242);
    // Each sweep must have kept cells as one colour through its draws, or it
    // tested the plain path only.
    EXPECT_GT(SweepModes<CImage32>(rng), 100);
    EXPECT_GT(SweepModes<CImage8>(rng), 100);
    EXPECT_GT(SweepModes<CImage1>(rng), 100);
}

// A cell under a uniform draw that covers only part of it, and a store that
// reaches past the image, turn into pixels exactly where they must.
TEST(DisplayCells, PartialCoverKeepsTheRestOfTheCell)
{
    CImage32 image(300, 200);
    CDisplayCells cells(image, 0, 0);
    cells.Clear(0xff102030u);
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(200, 140));  // ends inside the second cell column and row
    store.SetTileFill(0, 0, 0xff0000ffu);
    store.SetTileFill(1, 0, 0x80ff0000u);
    store.SetTileFill(1, 1, 0xff00ff00u);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    cells.BlitTiled(op, 0, 0, store);
    // Cells under the store's short tiles have become pixels; the first
    // cell holds the blended colour, and the one under the default fill
    // was never touched.
    EXPECT_EQ(cells.HeldCount(), 6 - 2);
    cells.Flush();
    EXPECT_EQ(image.ConstGetPixel(127, 127), 0xff0000ffu);
    EXPECT_EQ(image.ConstGetPixel(199, 139), 0xff00ff00u);
    EXPECT_EQ(image.ConstGetPixel(200, 139), 0xff102030u);
    EXPECT_EQ(image.ConstGetPixel(150, 140), 0xff102030u);
    EXPECT_NE(image.ConstGetPixel(150, 100), 0xff102030u);
    EXPECT_EQ(image.ConstGetPixel(50, 135), 0xff102030u);
}

// The plain blits skip every row for a worker slot without a row buffer;
// the cells must draw nothing either.
TEST(DisplayCells, SlotWithoutRowBufferDrawsNothing)
{
    CImage32 image(128, 128);
    CDisplayCells cells(image, 0, 0);
    cells.Clear(0xff102030u);
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(128, 128));
    store.SetTileFill(0, 0, 0xff0000ffu);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    op.workerSlot = TiledImage32::kWorkerRowBufferCount;
    cells.BlitTiled(op, 0, 0, store);
    cells.Flush();
    EXPECT_TRUE(image.IsUniform(0xff102030u));
}

}  // namespace display_cells_test
} // namespace vorn
