/*
 * Checks that a work buffer uses memory only for tiles that were drawn, and that its groups of
 * planes are sized and cleared apart from each other. Pixels are set in chosen planes, one group
 * is resized or cleared, and the memory count or the planes show what was kept.
 */
#include "engine/image/tiled_work_buffer.h"

#include <gtest/gtest.h>

namespace vorn {
namespace tiled_work_buffer_test {

TEST(TiledWorkBuffer, MemoryFollowsDrawnTiles)
{
    TTiledWorkBuffer buffer;
    EXPECT_EQ(buffer.MemoryUse(), 0);
    ASSERT_TRUE(buffer.Resize(300, 200));
    ASSERT_TRUE(buffer.ResizeColorPlanes(300, 200));
    EXPECT_EQ(buffer.MemoryUse(), 0);
    buffer.plane64.SetPixel(5, 5, 1);
    buffer.plane8D.SetPixel(5, 5, 1);
    // A tile has 128 * 128 = 16384 pixels, so it takes 131072 bytes at 64 bits and 16384 at 8
    // bits.
    EXPECT_EQ(buffer.MemoryUse(), 131072 + 16384);
    buffer.ClearScratchPlanes();
    EXPECT_EQ(buffer.MemoryUse(), 16384);
    buffer.ClearColorPlanes();
    EXPECT_EQ(buffer.MemoryUse(), 0);
    // One tile of each kind: 8, 16, 32, 64, 8, 8, 32, 8 bits.
    buffer.plane8A.SetPixel(0, 0, 1);
    buffer.plane16.SetPixel(0, 0, 1);
    buffer.plane32A.SetPixel(0, 0, 1);
    buffer.plane64.SetPixel(0, 0, 1);
    buffer.plane8B.SetPixel(0, 0, 1);
    buffer.plane8C.SetPixel(0, 0, 1);
    buffer.plane32B.SetPixel(0, 0, 1);
    buffer.plane8D.SetPixel(0, 0, 1);
    EXPECT_EQ(buffer.MemoryUse(), 4 * 16384 + 32768 + 2 * 65536 + 131072);
    // The mask planes alone.
    buffer.ClearMaskPlanes();
    // Two of the four 8-bit tiles are gone; those of plane8A and plane8D remain.
    EXPECT_EQ(buffer.MemoryUse(), 2 * 16384 + 32768 + 2 * 65536 + 131072);
    EXPECT_EQ(buffer.plane8B.FindTile(0, 0), nullptr);
    EXPECT_EQ(buffer.plane8C.FindTile(0, 0), nullptr);
}

TEST(TiledWorkBuffer, ResizeTouchesOnlyTheScratchPlanes)
{
    TTiledWorkBuffer buffer;
    ASSERT_TRUE(buffer.ResizeColorPlanes(50, 60));
    buffer.plane32B.SetPixel(1, 1, 0xff0000ffu);
    ASSERT_TRUE(buffer.Resize(300, 200));
    for (const auto* plane : {&buffer.plane8A, &buffer.plane8B, &buffer.plane8C}) {
        // 300 pixels need three tiles of 128 and 200 need two, hence the 6 positions below.
        EXPECT_EQ(plane->tilesAcross, 3);
        EXPECT_EQ(plane->tilesDown, 2);
    }
    EXPECT_EQ(buffer.plane16.tilesAcross * buffer.plane16.tilesDown, 6);
    EXPECT_EQ(buffer.plane32A.tilesAcross * buffer.plane32A.tilesDown, 6);
    EXPECT_EQ(buffer.plane64.tilesAcross * buffer.plane64.tilesDown, 6);
    EXPECT_EQ(buffer.plane32B.width, 50);
    EXPECT_EQ(buffer.plane32B.GetPixel(1, 1), 0xff0000ffu);
    // The same size again only empties, fills included.
    buffer.plane8A.SetPixel(10, 10, 9);
    buffer.plane16.SetTileFill(1, 1, 7);
    ASSERT_TRUE(buffer.Resize(300, 200));
    EXPECT_EQ(buffer.plane8A.width, 300);
    EXPECT_FALSE(buffer.plane8A.HasTiles());
    // (200, 199) lies in tile (1, 1), so it would read 7 if the fill had survived.
    EXPECT_EQ(buffer.plane16.GetPixel(200, 200 - 1), 0);
    EXPECT_EQ(buffer.plane32B.GetPixel(1, 1), 0xff0000ffu);
}

}  // namespace tiled_work_buffer_test
} // namespace vorn
