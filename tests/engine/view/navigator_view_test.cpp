/*
 * Checks the navigator's miniature of a document and the antialiased line drawing, by reading back
 * pixels and view state without a window. The navigator tests share one rig whose view shows the
 * whole document, so frame, mapping and drag results follow from a single scale. Rendering leaves
 * the miniature in the document's previewScratch, which the timer refresh also rewrites; the
 * refresh test therefore copies it before each further pass. The line tests use images of their
 * own and read opacity from the top byte of a pixel.
 */
#include "engine/view/navigator_view.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/change_notify.h"
#include "engine/image/line_draw_aa.h"
#include "engine/session/headless_engine.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

namespace vorn {
namespace navigator_view_test {

// A 400 x 100 document in a view that shows exactly all of it.
struct TNavigatorRig {
    CHeadlessEngine engine;
    CNavigatorView navigator;

    TNavigatorRig()
    {
        engine.NewDocument32(400, 100);
        engine.view->Resize(400, 100);
        engine.view->transform->SetZoom(1.0);
        engine.view->CenterDocument();
        navigator.Render(engine.view, 128, 128, true, 0, true);
        navigator.Draw(nullptr, engine.view);
    }
};

TEST(NavigatorView, AWideDocumentFillsTheWidthWithItsFrameAround)
{
    TNavigatorRig rig;
    const CImage32& preview = *rig.engine.document->previewScratch;
    // 400 x 100 fitted into 128 x 128 scales by 128 / 400 = 0.32, which gives 128 x 32.
    EXPECT_EQ(preview.width, 128);
    EXPECT_EQ(preview.height, 32);
    const CImage32& image = *rig.navigator.image;
    EXPECT_EQ(image.GetPixel(64, 10), 0xff808080u);  // background above the miniature
    // The miniature is centred vertically: (128 - 32) / 2 = 48, so it covers rows 48 to 79. The
    // frame is two pixels thick, hence red at (1, 49) but no longer at (2, 50).
    EXPECT_EQ(image.GetPixel(0, 48), 0xffff0000u);
    EXPECT_EQ(image.GetPixel(1, 49), 0xffff0000u);
    EXPECT_EQ(image.GetPixel(127, 79), 0xffff0000u);
    EXPECT_NE(image.GetPixel(2, 50), 0xffff0000u);
    EXPECT_TRUE(rig.engine.document->GetDirtyRect().IsNull());
}

TEST(NavigatorView, PixelsMapToDocumentPointsAndDragsSteerTheView)
{
    TNavigatorRig rig;
    double x = 0.0;
    double y = 0.0;
    // x is 64 / 0.32 = 200; y first loses the 48 rows above the miniature: (64 - 48) / 0.32 = 50.
    rig.navigator.NaviToDoc(rig.engine.view, 64, 64, x, y);
    EXPECT_DOUBLE_EQ(x, 200.0);
    EXPECT_DOUBLE_EQ(y, 50.0);
    // Without a view x is still written: it drops from 200 to 0.
    rig.navigator.NaviToDoc(nullptr, 64, 64, x, y);
    EXPECT_EQ(x, 0.0);

    CMangaToolController* target = rig.engine.controller;
    rig.navigator.OnPointerPress(nullptr, target, 64, 50, 2);
    EXPECT_DOUBLE_EQ(rig.engine.view->transform->zoom, 1.0);
    // Button 2 zooms by vertical movement: ten pixels up take the zoom from 1.0 to 0.9.
    rig.navigator.OnPointerMove(nullptr, target, 64, 40, 2);
    EXPECT_NEAR(rig.engine.view->transform->zoom, 0.9, 1e-12);
    rig.navigator.OnPointerRelease(target);
    EXPECT_FALSE(rig.navigator.pressed);

    // A left press centres the view on the point before any movement.
    rig.navigator.OnPointerPress(nullptr, target, 96, 56, 1);
    double cx = 0.0;
    double cy = 0.0;
    rig.engine.view->GetViewCenterInDoc(cx, cy);
    // 96 / 0.32 = 300 and (56 - 48) / 0.32 = 25, with one document pixel of tolerance.
    EXPECT_NEAR(cx, 300.0, 1.0);
    EXPECT_NEAR(cy, 25.0, 1.0);
    rig.navigator.OnPointerRelease(target);
}

// What the navigator's timer refresh makes must be what a forced render
// makes, and only a dirty, unlocked document is refreshed.
TEST(NavigatorView, ADirtyPreviewIsRefreshedLikeAForcedRender)
{
    TNavigatorRig rig;
    CMangaDocument& document = *rig.engine.document;
    // The rig's render has already cleared the dirty rectangle, so there is nothing to do.
    EXPECT_FALSE(RefreshDirtyPreview(*rig.engine.view));

    CMangaLayer& layer = *document.ActiveLayer();
    layer.store32.FillRect(0, 0, 200, 100, 0xff0000ffu);
    NotifyLayerRectChanged(document, layer, TRect(0, 0, 200, 100));
    document.documentLock = 1;
    EXPECT_FALSE(RefreshDirtyPreview(*rig.engine.view));
    // A refused refresh must keep the dirty rectangle, or the change would be lost once the lock
    // is gone.
    EXPECT_FALSE(document.GetDirtyRect().IsNull());
    document.documentLock = 0;

    const CImage32 stale = *document.previewScratch;
    ASSERT_TRUE(RefreshDirtyPreview(*rig.engine.view));
    EXPECT_TRUE(document.GetDirtyRect().IsNull());
    const CImage32 refreshed = *document.previewScratch;
    ASSERT_EQ(refreshed.width, 128);
    ASSERT_EQ(refreshed.height, 32);
    // Preview x 10 is document x 31, inside the filled left half; x 120 is 375, outside it.
    EXPECT_NE(refreshed.GetPixel(10, 16), stale.GetPixel(10, 16));
    EXPECT_EQ(refreshed.GetPixel(120, 16), stale.GetPixel(120, 16));

    CNavigatorView fresh;
    // Renders into the same previewScratch, so refreshed has to be a copy; a reference would
    // compare the image with itself.
    fresh.Render(rig.engine.view, 128, 128, true, 1, true);
    const CImage32& reference = *document.previewScratch;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(refreshed.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
}

TEST(LineDrawAA, ClipsKeepsOpacityAtItsPointAndSplitsCoverage)
{
    CImage32 image(20, 10);
    image.Fill(0);
    // Both ends lie left of and above the image, so the call reports false and draws nothing.
    EXPECT_FALSE(DrawLineAA32(image, -10.0, -5.0, 255, -1.0, -2.0, 255, 0xffffffffu));
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    // Right to left: 255 stays at (15, 2), 0 at (5, 2).
    EXPECT_TRUE(DrawLineAA32(image, 15.0, 2.0, 255, 5.0, 2.0, 0, 0xffffffffu));
    EXPECT_EQ(image.GetPixel(15, 2) >> 24, 255u);
    EXPECT_EQ(image.GetPixel(5, 2) >> 24, 0u);
    EXPECT_LT(image.GetPixel(10, 2) >> 24, 255u);
    // A point: one pixel pair at the start opacity.
    CImage32 dot(5, 5);
    dot.Fill(0);
    EXPECT_TRUE(DrawLineAA32(dot, 2, 2, 2, 2, 0xff00ff00u, 200));
    // The opacity 200 is 0xc8, which becomes the alpha byte in place of the colour's own 0xff.
    EXPECT_EQ(dot.GetPixel(2, 2), 0xc800ff00u);
}

}  // namespace navigator_view_test
} // namespace vorn
