// One layer shown on a card over the view's picture: the largest level
// smaller than the picture, centred on a white card at 240 over the display
// image, colour drawn as colour and 8- and 1-bit ink as black, outlined in
// black (then red for the active layer); the card goes into the clean copy,
// queued whole, and the display image stays as it was.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image_view.h"
#include "engine/document/engine_settings.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/view_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorn {
namespace layer_preview_test {

constexpr TBpp32 kGround = 0xff000000u;
constexpr TBpp32 kCard = 0xfff0f0f0u; // white at 240 over black

// d + (s - d) x a / 255 per channel, the straight-alpha blend onto an
// opaque pixel, without its rounding.
double Over(int d, int s, int a)
{
    return d + (s - d) * a / 255.0;
}

::testing::AssertionResult Near(TBpp32 pixel, double r, double g, double b)
{
    const int pr = static_cast<int>((pixel >> 16) & 0xff);
    const int pg = static_cast<int>((pixel >> 8) & 0xff);
    const int pb = static_cast<int>(pixel & 0xff);
    if (std::abs(pr - r) <= 1.0 && std::abs(pg - g) <= 1.0 && std::abs(pb - b) <= 1.0 && (pixel >> 24) == 0xff)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << pixel << " is not near " << std::dec << r << "," << g << ","
                                         << b;
}

class LayerPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.Reset(500, 700));
        int index = -1;
        ASSERT_NE(doc.AddLayer32(&index, false), nullptr);
        view.SetDocument(&doc);
    }

    void ShowOn(int viewWidth, int viewHeight, int index)
    {
        view.commands->Resize(viewWidth, viewHeight);
        view.displayImage->Fill(kGround);
        view.patches.Clear();
        ShowLayerPreview(view, index);
    }

    // The size of the level the card must show: the first of 0..6 smaller
    // than the picture both ways.
    static void LevelSize(const CMangaLayer& layer, int n, int& outW, int& outH)
    {
        outW = outH = 0;
        if (n == 0) {
            outW = layer.GetWidth();
            outH = layer.GetHeight();
        } else if (layer.kind == kLayer32bpp && layer.levels32.levels[n - 1]) {
            outW = layer.levels32.levels[n - 1]->width;
            outH = layer.levels32.levels[n - 1]->height;
        }
    }

    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

TEST_F(LayerPreviewTest, TheFirstLevelThatFitsIsShownOnACard)
{
    CMangaLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.kind, kLayer32bpp);
    ASSERT_TRUE(layer.store32.FillRect(0, 0, 250, 350, 0xffff0000u));
    layer.RebuildLevels();
    ShowOn(300, 200, 0);

    int level = -1, w = 0, h = 0;
    for (int n = 0; n < 7 && level < 0; ++n) {
        LevelSize(layer, n, w, h);
        if (w < 300 && h < 200)
            level = n;
    }
    ASSERT_EQ(level, 2) << "500 x 700 fits 300 x 200 at a quarter";
    const int x0 = (300 - w) / 2, y0 = (200 - h) / 2;
    const CImage32& card = *view.cleanCopy;
    ASSERT_EQ(card.width, 300);
    EXPECT_EQ(card.GetPixel(x0 - 1, y0 + 5), kGround) << "left of the card";
    EXPECT_EQ(card.GetPixel(x0 + w, y0 + 5), kGround) << "right of the card";
    EXPECT_EQ(card.GetPixel(x0 + 10, y0 + 10), 0xffff0000u) << "the layer's colour";
    EXPECT_EQ(card.GetPixel(x0 + w - 5, y0 + h - 5), kCard) << "the card where the layer is empty";
    // The active layer's outline: black at 192, then red at 192.
    const double grey = Over(0xf0, 0, 192);
    EXPECT_TRUE(Near(card.GetPixel(x0 + w - 1, y0 + h / 2), Over(grey, 255, 192), Over(grey, 0, 192),
                     Over(grey, 0, 192)));
    EXPECT_TRUE(Near(card.GetPixel(x0 + w / 2, y0), Over(grey, 255, 192), Over(grey, 0, 192), Over(grey, 0, 192)));

    EXPECT_EQ(view.displayImage->GetPixel(x0 + 10, y0 + 10), kGround) << "the display image is left alone";
    ASSERT_EQ(view.patches.Count(), 1);
    EXPECT_EQ(view.patches.FirstImage(), view.cleanCopy.get());
    EXPECT_TRUE(view.patches.Bounds().Equals(TRect(0, 0, 300, 200)));
}

TEST_F(LayerPreviewTest, InkLayersAndInactiveLayersAtFullSize)
{
    int index8 = -1, index1 = -1;
    CMangaLayer* grey = doc.AddLayer8(&index8, false, 0);
    CMangaLayer* bits = doc.AddLayer1(&index1, false);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(bits, nullptr);
    ASSERT_TRUE(grey->store8.FillRect(0, 0, 40, 40, 255));
    ASSERT_TRUE(bits->store1.FillRect(0, 0, 40, 40, 1));
    ASSERT_TRUE(doc.GetLayer(0)->store32.FillRect(0, 0, 40, 40, 0xff00ff00u));
    doc.RebuildAllLevels();
    doc.SetActiveLayer(index1);
    struct Case {
        int index;
        TBpp32 ink;
    } const cases[] = {{0, 0xff00ff00u}, {index8, 0xff000000u}, {index1, 0xff000000u}};
    // A picture larger than the document: level 0, the card at (50, 50).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ShowOn(600, 800, c.index);
        const CImage32& card = *view.cleanCopy;
        EXPECT_EQ(card.GetPixel(49, 60), kGround);
        EXPECT_EQ(card.GetPixel(70, 70), c.ink);
        EXPECT_EQ(card.GetPixel(300, 400), kCard);
        const bool active = c.index == doc.ActiveIndex();
        const double grey = Over(0xf0, 0, 192);
        const double red = active ? Over(grey, 255, 192) : grey;
        const double other = active ? Over(grey, 0, 192) : grey;
        EXPECT_TRUE(Near(card.GetPixel(50, 400), red, other, other)) << "left edge";
        EXPECT_TRUE(Near(card.GetPixel(549, 400), red, other, other)) << "right edge";
    }
}

TEST_F(LayerPreviewTest, AnIndexWithoutALayerQueuesNothing)
{
    for (const int index : {-1, 1, 5}) {
        ShowOn(300, 200, index);
        EXPECT_EQ(view.patches.Count(), 0) << index;
        EXPECT_EQ(view.cleanCopy->GetPixel(150, 100), kGround) << "the clean copy still takes the picture";
    }
}

} // namespace layer_preview_test
} // namespace vorn
