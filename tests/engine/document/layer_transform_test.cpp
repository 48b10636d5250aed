/*
 * Moves, crops, turns and scales single layers and checks the store size, the offset and where the
 * pixels end up. A pixel's place in the document is its place in the store plus the layer's
 * offset, so the tests convert between the two before comparing. Moves and turns keep offsets at
 * multiples of 128 and enlarge the store to hold content that leaves the canvas, while scaling
 * multiplies the offset like any other length.
 */
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace layer_transform_test {

using test::BuildLayers;

// One horizontal or vertical move and the layer expected after it.
struct TOffsetCase {
    TRect content;
    int dx;
    int dy;
    int storeW;
    int ofsx;
    // Left edge of the content inside the store, not in the document.
    int contentX;
};

TEST(LayerTransform, ApplyOffsetFollowsTheTileAlignedOffsetRule)
{
    // In the first row the content moves from x 10 to -40. That is left of the canvas, so the
    // offset becomes -128, the content sits at -40 + 128 = 88 and the store widens from 1000 to
    // 1128. In the second it lands exactly at 0 and needs no offset. In the third it ends at 970 +
    // 100 = 1070, which widens the store on the right alone.
    const TOffsetCase cases[] = {
        {TRect(10, 10, 100, 100), -50, 0, 1128, -128, 88},
        {TRect(10, 10, 100, 100), -10, 0, 1000, 0, 0},
        {TRect(950, 0, 100, 100), 20, 0, 1070, 0, 970},
        {TRect(10, 0, 1200, 100), -50, 0, 1328, -128, 88},
        {TRect(10, 10, 100, 100), 0, 0, 1000, 0, 10},
    };
    for (const TOffsetCase& c : cases) {
        SCOPED_TRACE(c.storeW);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer8bpp, 0}}, 1000, 800);
        CMangaLayer* layer = doc.ActiveLayer();
        // Content wider than the canvas comes from an earlier move.
        if (c.content.x + c.content.width > 1000) {
            // Applies to the rows ending at 1050 and 1210; a store of canvas width could not hold
            // their whole fill.
            ASSERT_TRUE(layer->SetSize(c.content.x + c.content.width, 800));
        }
        ASSERT_TRUE(layer->store8.FillRect(c.content.x, c.content.y, c.content.width, c.content.height, 200));
        layer->ApplyOffset(c.dx, c.dy);
        EXPECT_EQ(layer->store8.width, c.storeW);
        EXPECT_EQ(layer->store8.height, 800);
        EXPECT_EQ(layer->width, c.storeW);
        EXPECT_EQ(layer->ofsx, c.ofsx);
        EXPECT_EQ(layer->ofsy, 0);
        EXPECT_EQ(layer->store8.ContentBounds(), TRect(c.contentX, c.content.y, c.content.width, c.content.height));
        // Uniform tiles became fills and the levels follow the new store.
        EXPECT_EQ(layer->levels8.levels[0]->width, LevelSide(c.storeW, 1));
        // The first level has half the store's resolution, so a point 50 pixels into the content
        // is looked up at half its coordinates: in the first row (88 + 50) / 2 = 69.
        EXPECT_EQ(layer->levels8.levels[0]->GetPixel((c.contentX + 50) / 2, (c.content.y + 50) / 2), 200);
    }
}

TEST(LayerTransform, OffsetOnEmptyLayerResetsToTheCanvasAndMovingBackRestores)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 300, 200);
    CMangaLayer* layer = doc.ActiveLayer();
    // An offset and a size left as if by an earlier move, 300 + 128 = 428, but with no content to
    // justify them.
    ASSERT_TRUE(layer->SetSize(428, 200));
    layer->ofsx = -128;
    layer->ApplyOffset(0, 0);
    EXPECT_EQ(layer->ofsx, 0);
    EXPECT_EQ(layer->store32.width, 300);

    layer->store32.SetPixel(20, 30, 0xff123456u);
    // The pixel goes to -80, -10 in the document. Both are negative, so both offsets become -128
    // and it is stored at 48, 118.
    layer->ApplyOffset(-100, -40);
    EXPECT_EQ(layer->ofsx, -128);
    EXPECT_EQ(layer->ofsy, -128);
    EXPECT_EQ(layer->store32.GetPixel(20 - 100 + 128, 30 - 40 + 128), 0xff123456u);
    layer->ApplyOffset(100, 40);
    EXPECT_EQ(layer->ofsx, 0);
    EXPECT_EQ(layer->ofsy, 0);
    EXPECT_EQ(layer->store32.width, 300);
    EXPECT_EQ(layer->store32.height, 200);
    EXPECT_EQ(layer->store32.GetPixel(20, 30), 0xff123456u);
    // A single pixel of content shows that neither move left a copy behind.
    EXPECT_EQ(layer->store32.ContentBounds(), TRect(20, 30, 1, 1));
}

TEST(LayerTransform, AMoveBeyondAnyStoreLeavesTheLayerAlone)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}}, 100, 100);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store8.SetPixel(5, 5, 9);
    // The distance fits in an int, but adding the layer's 100 pixels to it would not. The layer
    // must come through with its size, pixel and offset unchanged.
    layer->ApplyOffset(2147483600, -2147483600);
    EXPECT_EQ(layer->store8.width, 100);
    EXPECT_EQ(layer->store8.GetPixel(5, 5), 9);
    EXPECT_EQ(layer->ofsx, 0);
}

TEST(LayerTransform, TextLayerOnlyMovesItsTextOffset)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerText, 0}}, 100, 100);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->ApplyOffset(7, -3);
    EXPECT_EQ(layer->tofsx, 7);
    EXPECT_EQ(layer->tofsy, -3);
    // Cropping shifts the origin to 2, 2, so the text offset drops by that much: 7 to 5 and -3 to
    // -5.
    layer->CropToRect(TRect(2, 2, 50, 50), true);
    EXPECT_EQ(layer->tofsx, 5);
    EXPECT_EQ(layer->tofsy, -5);
}

TEST(LayerTransform, NormalizeLeavesACanvasLayerAlone)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}}, 100, 100);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store8.SetPixel(99, 99, 5);
    // Comparing tile addresses shows that the store was not rebuilt; equal pixels alone would not.
    const TiledImage8::Tile* tile = layer->store8.FindTile(0, 0);
    layer->NormalizeToCanvas(100, 100);
    EXPECT_EQ(layer->store8.FindTile(0, 0), tile);
    layer->NormalizeToCanvas(120, 100);
    EXPECT_EQ(layer->store8.GetPixel(99, 99), 5);
}

TEST(LayerTransform, CropCutsTheStoreOrMovesTheContent)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}}, 300, 200);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store8.SetPixel(150, 100, 9);
    // The cropped area starts at 100, 50, so the pixel at 150, 100 comes to 50, 50.
    layer->CropToRect(TRect(100, 50, 80, 60), true);
    EXPECT_EQ(layer->store8.width, 80);
    EXPECT_EQ(layer->store8.height, 60);
    EXPECT_EQ(layer->store8.GetPixel(50, 50), 9);
    EXPECT_TRUE(layer->IsModified());

    // A fresh document, since the first one is already cropped. With false the pixel reaches the
    // same place by being moved, and the offset stays 0.
    CMangaDocument other(nullptr, nullptr);
    BuildLayers(other, {{kLayer8bpp, 0}}, 300, 200);
    CMangaLayer* moved = other.ActiveLayer();
    moved->store8.SetPixel(150, 100, 9);
    moved->CropToRect(TRect(100, 50, 80, 60), false);
    EXPECT_EQ(moved->store8.GetPixel(50, 50), 9);
    EXPECT_EQ(moved->ofsx, 0);
}

TEST(LayerTransform, QuarterTurnKeepsEveryPixelAndTheCentre)
{
    constexpr double kPi = 3.14159265358979323846;
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 300, 200);
    CMangaLayer* layer = doc.ActiveLayer();
    // A full-size frame, so that nothing of the turned store may be missing.
    ASSERT_TRUE(layer->store32.FillRect(0, 0, 300, 200, 0xff0000ffu));
    // Leaves a border one pixel wide, so losing a single edge row or column in the turn would
    // shrink the bounds.
    ASSERT_TRUE(layer->store32.FillRect(1, 1, 298, 198, 0));
    // Interpolation is asked for, but a quarter turn maps pixels one to one, which is why the
    // colour can be compared exactly. The turned content is 300 high on a canvas of 200, so it
    // reaches about 50 pixels past the top and bottom.
    ASSERT_TRUE(layer->Rotate(kPi / 2, true, nullptr));
    const TRect bounds = layer->store32.ContentBounds();
    EXPECT_EQ(bounds.width, 200);
    EXPECT_EQ(bounds.height, 300);
    // The centre of the content stays at the centre of the canvas, in
    // document pixels, give or take the rounding of the half sizes.
    const double centreX = layer->ofsx + bounds.x + bounds.width / 2.0;
    const double centreY = layer->ofsy + bounds.y + bounds.height / 2.0;
    EXPECT_NEAR(centreX, 150.0, 2.0);
    EXPECT_NEAR(centreY, 100.0, 2.0);
    // Holds for negative offsets too, as -128 % 128 is 0.
    EXPECT_EQ(layer->ofsx % 128, 0);
    EXPECT_EQ(layer->ofsy % 128, 0);
    // No interpolation: the frame stays one exact colour.
    for (int x = bounds.x; x < bounds.x + bounds.width; ++x)
        ASSERT_EQ(layer->store32.GetPixel(x, bounds.y), 0xff0000ffu) << x;
    // Just inside the border, where the turned content must still be empty.
    EXPECT_EQ(layer->store32.GetPixel(bounds.x + 5, bounds.y + 5), 0u);
}

TEST(LayerTransform, AnyTurnKeepsTheContentCentred)
{
    struct Case {
        double angle;
        bool interpolate;
    };
    for (const Case c : {Case{0.3, true}, Case{-1.1, false}, Case{3.14159265358979323846, true}}) {
        SCOPED_TRACE(c.angle);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer8bpp, 0}}, 300, 200);
        CMangaLayer* layer = doc.ActiveLayer();
        // The rectangle is centred at 150, 100, the middle of the canvas, so a turn about the
        // centre must leave that point in place whatever the angle.
        ASSERT_TRUE(layer->store8.FillRect(100, 60, 100, 80, 255));
        ASSERT_TRUE(layer->Rotate(c.angle, c.interpolate, nullptr));
        const TRect bounds = layer->store8.ContentBounds();
        EXPECT_NEAR(layer->ofsx + bounds.x + bounds.width / 2.0, 150.0, 2.5);
        EXPECT_NEAR(layer->ofsy + bounds.y + bounds.height / 2.0, 100.0, 2.5);
        // The store may grow to fit the turned content but never falls below the canvas size.
        EXPECT_GE(layer->store8.width, 300);
        EXPECT_GE(layer->store8.height, 200);
        EXPECT_EQ(layer->store8.GetPixel(150 - layer->ofsx, 100 - layer->ofsy), 255);
    }
}

TEST(LayerTransform, VectorLayerIsNotRotated)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerVector, 0}}, 100, 80);
    CMangaLayer* layer = doc.ActiveLayer();
    // Returns true although nothing is turned, so the result doesn't tell whether a layer changed.
    EXPECT_TRUE(layer->Rotate(0.5, true, nullptr));
    EXPECT_EQ(layer->width, 100);
    EXPECT_EQ(layer->height, 80);
    EXPECT_EQ(layer->ofsx, 0);
}

}  // namespace layer_transform_test
} // namespace vorn

namespace vorn {
namespace layer_transform_test {

TEST(LayerTransform, ScaleRoundsHalvesAwayAndKeepsTheContentInPlace)
{
    CMangaDocument doc(nullptr, nullptr);
    // The odd side makes the rounding visible: 101 * 0.5 = 50.5 becomes 51.
    BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer1bpp, 1}, {kLayer32bpp, 2}}, 101, 101);
    for (int i = 0; i < 3; ++i) {
        CMangaLayer* layer = doc.GetLayer(i);
        SCOPED_TRACE(i);
        // The three stores are filled whatever the layer's kind, so one loop body serves the three
        // depths.
        ASSERT_TRUE(layer->store8.FillRect(40, 40, 20, 20, 255));
        ASSERT_TRUE(layer->store1.FillRect(40, 40, 20, 20, 1));
        ASSERT_TRUE(layer->store32.FillRect(40, 40, 20, 20, 0xff000000u));
        layer->ofsx = -128;
        layer->Scale(0.5, 0.5, true, nullptr);
        EXPECT_EQ(layer->GetWidth(), 51);
        EXPECT_EQ(layer->GetHeight(), 51);
        EXPECT_EQ(layer->width, 51);
        // Scaling takes the offset off the multiples of 128 that moves keep to.
        EXPECT_EQ(layer->ofsx, -64);
        EXPECT_TRUE(layer->IsModified());
        const TRect bounds = layer->GetContentBounds();
        // The square from 40 to 60 shrinks to 20 to 30, with a pixel of tolerance for blended
        // edges.
        EXPECT_NEAR(bounds.x, 20, 1);
        EXPECT_NEAR(bounds.width, 10, 1);
    }

    // Without resizing, a reduction stays in a store of the old size.
    CMangaLayer* kept = doc.GetLayer(0);
    // The loop left this layer 51 wide, so it is brought back to the old size first.
    ASSERT_TRUE(kept->SetSize(101, 101));
    ASSERT_TRUE(kept->store8.FillRect(0, 0, 101, 101, 200));
    kept->Scale(0.5, 0.5, false, nullptr);
    EXPECT_EQ(kept->store8.width, 101);
    EXPECT_NEAR(kept->store8.GetPixel(25, 25), 200, 1);
    // The reduced content ends near 50.5, so pixel 50 is still at least partly covered, while 60
    // lies in the part left empty.
    EXPECT_GT(kept->store8.GetPixel(50, 50), 0);
    EXPECT_EQ(kept->store8.GetPixel(60, 60), 0);
}

}  // namespace layer_transform_test
} // namespace vorn
