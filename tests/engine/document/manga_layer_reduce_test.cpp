/*
 * Checks the step that turns a layer into a smaller pixel format when nothing is lost by it: from
 * colour to coverage with one layer colour, and from coverage to bits. The tests write pixels and
 * whole-tile fills into a store, run the reduction, then compare kind, colour and pixels. A
 * refusal must leave the layer as it was.
 */
#include "engine/document/manga_layer.h"

#include <gtest/gtest.h>

namespace vorn {
namespace manga_layer_reduce_test {

TEST(LayerReduce, SingleColour32)
{
    // Opaque pixels of one colour fit in bits, a partial alpha needs 8 bits, and two visible
    // colours prevent reduction. In the last row nothing is visible, so the colour hidden under
    // zero alpha is ignored and the layer keeps black.
    const struct {
        TBpp32 a;
        TBpp32 b;
        bool reduced;
        std::uint32_t kind;
        TBpp32 colour;
    } cases[] = {
        {0xffff0000u, 0xffff0000u, true, kLayer1bpp, 0xffff0000u},
        {0xffff0000u, 0x80ff0000u, true, kLayer8bpp, 0xffff0000u},
        {0xffff0000u, 0xff00ff00u, false, kLayer32bpp, 0xff000000u},
        {0xff00ff00u, 0x0000ff00u, true, kLayer1bpp, 0xff00ff00u},
        {0x00000000u, 0x00123456u, true, kLayer1bpp, 0xff000000u},
    };
    for (const auto& c : cases) {
        CMangaLayer layer;
        ASSERT_TRUE(layer.SetSize(300, 200));
        layer.store32.SetPixel(10, 10, c.a);
        layer.store32.SetPixel(299, 199, c.b);
        // A whole tile as a fill value of the first colour.
        layer.store32.SetTileFill(1, 0, c.a);
        EXPECT_EQ(layer.ReduceDepthIfLossless(), c.reduced) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(layer.kind, c.kind);
        EXPECT_EQ(layer.color, c.colour);
        // After a refusal the 32-bit store is still the layer's content, so the checks on the
        // smaller stores do not apply.
        if (!c.reduced) {
            EXPECT_EQ(layer.store32.GetPixel(299, 199), c.b);
            continue;
        }
        EXPECT_FALSE(layer.store32.HasTiles());
        if (c.kind == kLayer1bpp) {
            EXPECT_EQ(layer.store1.width, 300);
            EXPECT_EQ(layer.store1.GetPixel(10, 10), (c.a >> 24) == 255 ? 1 : 0);
            // This point is covered only by the tile fill, so it shows that tiles held as a single
            // value are converted too.
            EXPECT_EQ(layer.store1.GetPixel(200, 50), (c.a >> 24) == 255 ? 1 : 0);
            EXPECT_EQ(layer.store1.GetPixel(299, 199), (c.b >> 24) == 255 ? 1 : 0);
            EXPECT_EQ(layer.store1.GetPixel(11, 10), 0);
        } else {
            EXPECT_EQ(layer.store8.GetPixel(10, 10), c.a >> 24);
            EXPECT_EQ(layer.store8.GetPixel(200, 50), c.a >> 24);
            EXPECT_EQ(layer.store8.GetPixel(299, 199), c.b >> 24);
            EXPECT_EQ(layer.store8.GetPixel(11, 10), 0);
            // The pixel with alpha 0x80 is counted once, so the histogram was rebuilt from the new
            // 8-bit store.
            EXPECT_EQ(layer.histograms[0][0x80], 1);
        }
    }
}

TEST(LayerReduce, EightBitToBits)
{
    CMangaLayer layer;
    layer.kind = kLayer8bpp;
    layer.color = 0xff0000ffu;
    ASSERT_TRUE(layer.SetSize(200, 140));
    layer.store8.SetPixel(5, 5, 255);
    layer.store8.SetTileFill(1, 1, 255);
    // One value strictly between 0 and 255 is enough to refuse, since a bit cannot hold it.
    // Setting it to 0 further down makes the reduction possible.
    layer.store8.SetPixel(6, 5, 200);
    EXPECT_FALSE(layer.ReduceDepthIfLossless());
    EXPECT_EQ(layer.kind, kLayer8bpp);
    EXPECT_EQ(layer.store8.GetPixel(6, 5), 200);

    layer.store8.SetPixel(6, 5, 0);
    EXPECT_TRUE(layer.ReduceDepthIfLossless());
    EXPECT_EQ(layer.kind, kLayer1bpp);
    EXPECT_EQ(layer.color, 0xff0000ffu);
    EXPECT_EQ(layer.store1.GetPixel(5, 5), 1);
    EXPECT_EQ(layer.store1.GetPixel(6, 5), 0);
    // The last pixel lies in the filled tile (1, 1), which is cut off by the layer's edge.
    EXPECT_EQ(layer.store1.GetPixel(199, 139), 1);
    EXPECT_FALSE(layer.store8.HasTiles());
    // Bits are the smallest format, so a second call has nothing to do and returns false.
    EXPECT_FALSE(layer.ReduceDepthIfLossless());

    layer.kind = kLayerFolder;
    EXPECT_FALSE(layer.ReduceDepthIfLossless());
}

}  // namespace manga_layer_reduce_test
} // namespace vorn
