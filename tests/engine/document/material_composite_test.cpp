/*
 * Checks where the document compositor draws a layer's material items: above that layer's own
 * pixels, at document coordinates that ignore the layer's offset, and below later layers. The
 * fixture puts a half-transparent red layer under an opaque green 10 x 10 square moved right by 5,
 * over a white background. Composite renders a fresh image on each call, so a test can compare
 * results from before and after a change to the document.
 */
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"
#include "tests/engine/document/material_states.h"

#include <gtest/gtest.h>

namespace vorn {
namespace material_composite_test {

using test::BuildLayers;
using test::Placement;

class MaterialComposite : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    TCompositeOptions options;

    void SetUp() override
    {
        options.background = 0xffffffffu;
        BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 64, 32);
        doc.GetLayer(0)->store32.Fill(0x80ff0000u);
        ASSERT_TRUE(doc.GetLayer(1)->store32.FillRect(0, 0, 10, 10, 0xff00ff00u));
        doc.GetLayer(1)->ofsx = 5;
    }

    CImage32 Composite(int xOffset)
    {
        CImage32 image(64, 32);
        doc.compositor->CompositeBand(image, options, 0, xOffset);
        return image;
    }
};

TEST_F(MaterialComposite, OverlayGoesOverItsLayerAtItsDocumentPlace)
{
    // With an offset of -3, document x 17..22 lands at image x 14..19; dx turns an image column
    // back into a document column.
    for (int xOffset : {0, -3}) {
        const CImage32 reference = Composite(xOffset);
        CImage32 square(6, 4);
        square.Fill(0xff0000ffu);
        // Centre (20, 10): the square covers x 17..22, y 8..11 whatever the
        // layer's offset.
        doc.GetLayer(1)->materials.AddBitmap(square, Placement(20, 10), true);
        const CImage32 withItem = Composite(xOffset);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int dx = x - xOffset;
                const bool inItem = dx >= 17 && dx < 23 && y >= 8 && y < 12;
                ASSERT_EQ(withItem.GetPixel(x, y), inItem ? 0xff0000ffu : reference.GetPixel(x, y))
                    << xOffset << ": " << x << "," << y;
            }
        }
        // The next pass takes its reference from a document without items, so this one has to go
        // first.
        doc.GetLayer(1)->materials.Clear();
    }
}

TEST_F(MaterialComposite, HiddenLayersHideTheirItemsAndLaterLayersCoverThem)
{
    CImage32 square(4, 4);
    square.Fill(0xff0000ffu);
    doc.GetLayer(0)->materials.AddBitmap(square, Placement(5, 2), true);
    // The item covers x 3..6; layer 1's green square (x 5..14 after its
    // offset) covers it from x 5 on.
    const CImage32 shown = Composite(0);
    EXPECT_EQ(shown.GetPixel(3, 1), 0xff0000ffu);
    EXPECT_EQ(shown.GetPixel(4, 1), 0xff0000ffu);
    EXPECT_EQ(shown.GetPixel(5, 1), 0xff00ff00u);
    doc.GetLayer(0)->visible = 0;
    // Column 3 lies left of the green square, so with layer 0 hidden nothing but the white
    // background is left there.
    EXPECT_EQ(Composite(0).GetPixel(3, 1), 0xffffffffu);
}

}  // namespace material_composite_test
} // namespace vorn
