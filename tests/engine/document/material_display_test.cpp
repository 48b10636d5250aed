// The view's compositor draws each layer's material overlay at the level of
// the display, as the document's compositor does at full size.
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace material_display_test {

constexpr int kW = 96;
constexpr int kH = 64;

class MaterialDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, kW, kH);
        doc.GetLayer(0)->store32.Fill(0xff808080u);
        ASSERT_TRUE(doc.GetLayer(1)->store32.FillRect(40, 0, 20, 64, 0xff00ff00u));
        doc.GetLayer(1)->RebuildLevels();
        doc.GetLayer(0)->RebuildLevels();
        CImage32 square(16, 16);
        square.Fill(0xff0000ffu);
        TMaterialState placed;
        placed.x = 40;
        placed.y = 24;
        // Under layer 1's green band from x 40 on.
        doc.GetLayer(0)->materials.AddBitmap(square, placed, true);
        view.SetDocument(&doc);
        view.Resize(kW, kH);
    }
    CImage32 Compose(unsigned level, double scale)
    {
        CImage32 image(static_cast<int>(kW * scale), static_cast<int>(kH * scale));
        image.Fill(0);
        view.compositor->Compose(image, TRect(0, 0, 0, 0), level, scale, false, -1, 0);
        return image;
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

TEST_F(MaterialDisplay, FullSizeMatchesTheDocumentCompositor)
{
    CImage32 reference(kW, kH);
    TCompositeOptions options;
    options.background = 0;
    doc.compositor->CompositeBand(reference, options, 0, 0);
    ASSERT_EQ(reference.GetPixel(33, 20), 0xff0000ffu);
    ASSERT_EQ(reference.GetPixel(45, 20), 0xff00ff00u);
    const CImage32 shown = Compose(0, 1.0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(shown.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
}

TEST_F(MaterialDisplay, ReducedLevelsShowTheReducedOverlay)
{
    // The square covers x 32..47, y 16..31: at half size x 16..23, y 8..15.
    const CImage32 half = Compose(1, 0.5);
    EXPECT_EQ(half.GetPixel(17, 9), 0xff0000ffu);
    EXPECT_EQ(half.GetPixel(19, 15), 0xff0000ffu);
    EXPECT_EQ(half.GetPixel(21, 9), 0xff00ff00u);
    EXPECT_EQ(half.GetPixel(17, 17), 0xff808080u);
    // A hidden layer's items hide with it.
    doc.GetLayer(0)->visible = 0;
    const CImage32 hidden = Compose(1, 0.5);
    doc.GetLayer(0)->materials.Clear();
    EXPECT_TRUE(Compose(1, 0.5).Equals(hidden));
}

}  // namespace material_display_test
} // namespace vorn
