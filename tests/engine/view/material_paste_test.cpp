// Material paste: loading a picture into the store of its depth, the
// placement the preview and the fill receive, which preview image a layer
// draws into, clipping by the selection, and the one undo step of Apply.
#include "engine/view/material_paste.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/filter/texture_fill.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"

#include "tests/engine/document/document_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace material_paste_test {

// Follows a material picture from loading to the filled layer, in a 300 x 200 document shown at
// zoom 1. The fixture joins document, history and view in one edit context and loads a small
// repeating colour picture. Tests then call Begin to place it and draw the preview, change its
// zoom, shift or rotation, and read the outcome from the parameters, the preview images or, after
// Apply, the layer and the history.
constexpr int kW = 300;
constexpr int kH = 200;

class MaterialPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Index 0 is the 32-bit layer, 1 the 8-bit and 2 the 1-bit one; the tests choose a layer
        // depth by these indices.
        test::BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer8bpp, 2, -1}, {kLayer1bpp, 3, -1}}, kW, kH);
        doc.SetActiveLayer(0);
        view.SetDocument(&doc);
        view.Resize(kW, kH);
        view.transform->SetZoom(1.0);
        context.document = &doc;
        context.history = &history;
        context.view = &view;
        QImage image(4, 4, QImage::Format_ARGB32);
        // Unequal channels keep the picture from counting as grey, so it lands in the 32-bit
        // store. The Apply test reads this colour back as 0xffc81e28.
        image.fill(qRgba(200, 30, 40, 255));
        ASSERT_TRUE(paste.LoadImage(image, L"tone.png", true));
    }
    static int Count(const TiledImage32& s)
    {
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                n += s.GetPixel(x, y) != 0;
        return n;
    }
    // Declared ahead of doc and paste, which are given its address: members are destroyed in
    // reverse order, so settings outlives both.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
    CMangaHistory history;
    TEditContext context;
    CMangaMaterialPaste paste{&settings};
};

TEST_F(MaterialPaste, LoadKeepsEachPictureInTheStoreOfItsDepth)
{
    EXPECT_EQ(paste.bpp, 32);
    EXPECT_TRUE(paste.HasPath(L"tone.png", false));
    EXPECT_TRUE(paste.repeat);
    QImage grey(300, 300, QImage::Format_Grayscale8);
    grey.fill(64);
    ASSERT_TRUE(paste.LoadImage(grey, L"grey", false));
    EXPECT_EQ(paste.bpp, 8);
    EXPECT_FALSE(paste.repeat);
    // The 8-bit store holds darkness, so grey 64 becomes 191.
    EXPECT_EQ(paste.pixels8.GetPixel(10, 10), 255 - 64);
    ASSERT_NE(paste.levels8.levels[0], nullptr);
    EXPECT_EQ(paste.levels8.levels[0]->width, 150);
    QImage mono(16, 8, QImage::Format_Mono);
    mono.fill(1);
    mono.setPixel(3, 3, 0);
    ASSERT_TRUE(paste.LoadImage(mono, L"mono", true));
    EXPECT_EQ(paste.bpp, 1);
    // Unreadable files keep the material held.
    EXPECT_FALSE(paste.Load(L"/nonexistent/material.png", true));
    EXPECT_EQ(paste.bpp, 1);
    EXPECT_TRUE(paste.HasPath(L"mono", true));
    paste.Reset();
    EXPECT_EQ(paste.bpp, 0);
    EXPECT_TRUE(paste.HasPath(L"", true));
}

TEST_F(MaterialPaste, BeginAndDragSetThePlacement)
{
    ASSERT_TRUE(paste.Begin(view, 120.7, 80.2));
    EXPECT_TRUE(view.filterPreview->IsActive());
    TTextureParams p;
    ASSERT_TRUE(paste.PreviewParams(view, false, p));
    EXPECT_EQ(p.centreX, 120);
    EXPECT_EQ(p.centreY, 80);
    EXPECT_EQ(p.offsetX, 0);
    EXPECT_EQ(p.offsetY, 0);
    EXPECT_EQ(p.angle, 0.0);
    EXPECT_EQ(p.zoom, 1.0);
    EXPECT_GT(Count(view.filterPreview->preview32), 1000);

    view.transform->SetZoom(0.5);
    ASSERT_TRUE(paste.SetZoom(view, 2.0, false));
    ASSERT_TRUE(paste.MoveBy(view, 10, -4, true));
    // The shift is in material pixels and runs against the drag: 10 view pixels at view zoom 0.5
    // are 20 document pixels, and at material zoom 2 that is 10, hence -10. The -4 gives 4 the
    // same way.
    EXPECT_DOUBLE_EQ(paste.shiftX, -10.0);
    EXPECT_DOUBLE_EQ(paste.shiftY, 4.0);

    // Beyond the last level a view pixel counts as a document pixel.
    view.transform->zoom = 1.0 / 200.0;
    const double before = paste.shiftX;
    ASSERT_TRUE(paste.MoveBy(view, 10, 0, true));
    // Dividing by the real view zoom would shift by 10 * 200 / 2 = 1000; counted one to one it is
    // 10 / 2 = 5.
    EXPECT_DOUBLE_EQ(paste.shiftX, before - 10.0 / 2.0);
}

TEST_F(MaterialPaste, SmoothingWaitsForTheReleaseAndForTheFill)
{
    ASSERT_TRUE(paste.Begin(view, 50, 50));
    TTextureParams p;
    paste.rotation = 0.3;
    ASSERT_TRUE(paste.PreviewParams(view, true, p));
    EXPECT_FALSE(p.bilinear);
    ASSERT_TRUE(paste.PreviewParams(view, false, p));
    EXPECT_TRUE(p.bilinear);
    paste.rotation = 0.0;
    paste.zoom = 1.5;
    ASSERT_TRUE(paste.PreviewParams(view, false, p));
    // Enlarging alone does not smooth the preview, while the fill below does smooth at the same
    // zoom.
    EXPECT_FALSE(p.bilinear);
    int level = -1;
    ASSERT_TRUE(paste.ApplyParams(context, p, level));
    EXPECT_TRUE(p.bilinear);

    // Zoom 0.3: level 1 at zoom 0.6, the whole shift halved.
    paste.zoom = 0.3;
    paste.shiftX = 7.9;
    paste.shiftY = -5.5;
    ASSERT_TRUE(paste.ApplyParams(context, p, level));
    EXPECT_EQ(level, 1);
    EXPECT_DOUBLE_EQ(p.zoom, 0.6);
    // 7.9 is cut to 7 and halved to 3, -5.5 to -5 and then -2; rounding down instead would give
    // -3.
    EXPECT_EQ(p.offsetX, 3);
    EXPECT_EQ(p.offsetY, -2);
}

TEST_F(MaterialPaste, ApplyFillsTheLayerAsOneStepOrNothing)
{
    ASSERT_TRUE(paste.Begin(view, 150, 100));
    paste.Apply(context);
    EXPECT_FALSE(view.filterPreview->IsActive());
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(history.undo[0].name, "Fill (Texture)");
    // (10, 10) lies well away from the centre (150, 100), so the repeat has to colour it. The
    // picture has a single colour, so how its copies line up cannot matter.
    EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(10, 10), 0xffc81e28u);

    // Too small a zoom, or a 1-bit material: nothing.
    paste.zoom = 0.005;
    paste.Apply(context);
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(0);
    ASSERT_TRUE(paste.LoadImage(mono, L"mono", true));
    ASSERT_TRUE(paste.Begin(view, 10, 10));
    paste.Apply(context);
    EXPECT_EQ(history.count, 1);
}

TEST_F(MaterialPaste, OneBitLayersPreviewByZoomAndSelectionsClip)
{
    doc.SetActiveLayer(2);
    ASSERT_TRUE(paste.Begin(view, 100, 100));
    EXPECT_TRUE(view.filterPreview->preview1.HasTiles());
    view.filterPreview->Clear();
    view.transform->SetZoom(0.25);
    ASSERT_TRUE(paste.Begin(view, 100, 100));
    EXPECT_TRUE(view.filterPreview->preview8.HasTiles());

    // With a selection the preview stays inside it.
    doc.SetActiveLayer(0);
    view.transform->SetZoom(1.0);
    doc.CurrentSelectionMask()->mask.FillRect(0, 0, 40, 40, 255);
    // Begin runs again because the mask was filled after the last preview; unclipped, the
    // repeating material would reach (60, 20) too.
    ASSERT_TRUE(paste.Begin(view, 100, 100));
    const TiledImage32& shown = view.filterPreview->preview32;
    EXPECT_NE(shown.GetPixel(20, 20), 0u);
    EXPECT_EQ(shown.GetPixel(60, 20), 0u);
}

}  // namespace material_paste_test
} // namespace vorn
