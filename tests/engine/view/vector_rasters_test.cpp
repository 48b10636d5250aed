// The display rasters of vector layers: their area, scale and origin, the
// pending move, the panel gaps while editing, and what the display shows.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/scene3d/scene3d.h"
#include "engine/view/canvas_view.h"
#include "engine/view/scroll_bars.h"
#include "engine/view/view_transform.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace vector_rasters_test {

constexpr TBpp32 kRed = 0xffff0000u;

class VectorRastersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayerVector, 2, -1}}, 2000, 1600);
        doc.SetResolution(600);
        layer = doc.GetLayer(1);
        rect = layer->objects.AppendNew();
        rect->SetDocument(&doc);
        rect->SetRect(120, 300, 40, 20);
        rect->color = kRed;
        view.SetDocument(&doc);
        view.Resize(400, 300);
        view.CenterOn(140, 310);
    }

    // Raster pixel of a document position.
    TBpp32 RasterAt(double x, double y, double f) const
    {
        return layer->vectorViewImage.ConstGetPixel(static_cast<int>((x - view.vectorOriginX) * f),
                                                    static_cast<int>((y - view.vectorOriginY) * f));
    }

    struct TArea {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
    };

    // The visible area the vector rasters cover, from the view's scroll;
    // `unchanged` is what the view answers (false once it has drawn).
    TArea VisibleArea(bool& unchanged)
    {
        TArea a;
        unchanged = view.GetVisibleArea(a.x0, a.y0, a.x1, a.y1, view.transform->scrollX / view.residual,
                                        view.transform->scrollY / view.residual, true);
        return a;
    }

    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
    CMangaLayer* layer = nullptr;
    CMangaVectorObject* rect = nullptr;
};

TEST_F(VectorRastersTest, ReducedLevelAlignsTheAreaAndHalvesTheRaster)
{
    // Zoom 0.3 serves level 1 (f = 0.5); this scroll makes the visible
    // area start at document x 101 and y 292.
    view.transform->SetZoom(0.3);
    view.transform->SetScroll(67.38, 0.0);
    view.Redraw();
    bool unchanged = true;
    const auto [x0, y0, x1, y1] = VisibleArea(unchanged);
    ASSERT_FALSE(unchanged);
    ASSERT_EQ(x0, 101);
    ASSERT_EQ(y0, 292);
    ASSERT_EQ(x1, 1451);
    ASSERT_EQ(y1, 1310);
    EXPECT_DOUBLE_EQ(view.workScale, 0.5);
    // Widened to multiples of 2: x 100 .. 1452, y 292 .. 1310.
    EXPECT_EQ(view.vectorOriginX, 100);
    EXPECT_EQ(view.vectorOriginY, 292);
    EXPECT_EQ(layer->vectorViewImage.width, 676);
    EXPECT_EQ(layer->vectorViewImage.height, 509);
    // The rectangle (120, 300, 40, 20) lands at raster (10, 4) sized 20 x 10.
    const CImage32& r = layer->vectorViewImage;
    EXPECT_EQ(r.ConstGetPixel(10, 4), kRed);
    EXPECT_EQ(r.ConstGetPixel(29, 13), kRed);
    EXPECT_EQ(r.ConstGetPixel(9, 4), 0u);
    EXPECT_EQ(r.ConstGetPixel(10, 3), 0u);
    EXPECT_EQ(r.ConstGetPixel(30, 13), 0u);
    EXPECT_EQ(r.ConstGetPixel(29, 14), 0u);
}

// A 3D object's vanishing points are found in raster pixels while it is
// drawn; the raster pass hands them back in document pixels.
TEST_F(VectorRastersTest, SceneGuidesComeBackInDocumentPixels)
{
    CMangaVectorObject* scene = layer->objects.AppendNew();
    scene->SetDocument(&doc);
    scene->Make3D(L"3D");
    scene->scene->BuildDefault();
    scene->box = TRect(300, 400, 640, 480);
    scene->view3d.ry = 0.5;
    view.transform->SetZoom(0.3);
    view.transform->SetScroll(67.38, 0.0);
    view.Redraw();
    ASSERT_DOUBLE_EQ(view.workScale, 0.5);

    // The same camera drawn on its own at half size, placed by hand.
    C3DView alone;
    alone.CopyFrom(scene->view3d);
    alone.SetScene(scene->scene.get());
    CImage32 image;
    ASSERT_TRUE(image.Resize(320, 240));
    alone.DrawPerspectiveGuides(&image, nullptr, TRect(0, 0, 320, 240));
    const TPointList& got = scene->view3d.vanishingPoints;
    ASSERT_FALSE(alone.vanishingPoints.Empty());
    ASSERT_EQ(got.Size(), alone.vanishingPoints.Size());
    for (std::size_t i = 0; i < got.Size(); ++i) {
        EXPECT_NEAR(got[i].x, 300 + alone.vanishingPoints[i].x / 0.5, 1e-6) << i;
        EXPECT_NEAR(got[i].y, 400 + alone.vanishingPoints[i].y / 0.5, 1e-6) << i;
    }
    // Redrawing the object's small preview leaves them as they are.
    const TPointList before = got;
    ASSERT_TRUE(scene->RenderImage());
    ASSERT_EQ(got.Size(), before.Size());
    for (std::size_t i = 0; i < got.Size(); ++i)
        EXPECT_EQ(got[i].x, before[i].x) << i;
}

TEST_F(VectorRastersTest, AboveZoomOneTheRasterIsAtDocumentResolution)
{
    view.transform->SetZoom(3.0);
    view.CenterOn(130, 310);
    view.Redraw();
    bool unchanged = true;
    const auto [x0, y0, x1, y1] = VisibleArea(unchanged);
    ASSERT_FALSE(unchanged);
    EXPECT_EQ(view.vectorOriginX, x0);
    EXPECT_EQ(view.vectorOriginY, y0);
    EXPECT_EQ(layer->vectorViewImage.width, x1 - x0);
    EXPECT_EQ(layer->vectorViewImage.height, y1 - y0);
    EXPECT_EQ(RasterAt(120, 300, 1), kRed);
    EXPECT_EQ(RasterAt(159, 319, 1), kRed);
    EXPECT_EQ(RasterAt(119, 300, 1), 0u);
    EXPECT_EQ(RasterAt(160, 300, 1), 0u);
}

TEST_F(VectorRastersTest, HiddenLayerKeepsItsRasterAndHiddenObjectsLeaveOnePixel)
{
    view.Redraw();
    const int w = layer->vectorViewImage.width;
    const int h = layer->vectorViewImage.height;
    ASSERT_GT(w, 1);
    const TBpp32 before = RasterAt(130, 310, 1);
    ASSERT_EQ(before, kRed);

    layer->visible = 0;
    rect->color = 0xff00ff00u;
    view.UpdateVectorLayers(-1);
    EXPECT_EQ(layer->vectorViewImage.width, w);
    EXPECT_EQ(layer->vectorViewImage.height, h);
    EXPECT_EQ(RasterAt(130, 310, 1), before);

    layer->visible = 1;
    rect->visible = false;
    view.UpdateVectorLayers(1);
    EXPECT_EQ(layer->vectorViewImage.width, 1);
    EXPECT_EQ(layer->vectorViewImage.height, 1);
    EXPECT_EQ(layer->vectorViewImage.ConstGetPixel(0, 0), 0u);

    // Other kinds and other indexes are left alone.
    CMangaLayer* raster = doc.GetLayer(0);
    ASSERT_TRUE(raster->vectorViewImage.Resize(3, 3));
    raster->vectorViewImage.Fill(kRed);
    view.UpdateVectorLayers(0);
    rect->visible = true;
    view.UpdateVectorLayers(0);
    EXPECT_EQ(raster->vectorViewImage.width, 3);
    EXPECT_EQ(layer->vectorViewImage.width, 1);
}

TEST_F(VectorRastersTest, ObjectsFollowThePendingMoveWhenItAppliesToThem)
{
    CMangaVectorObject* other = layer->objects.AppendNew();
    other->SetDocument(&doc);
    other->SetRect(300, 300, 10, 10);
    other->color = 0xff0000ffu;
    layer->objects.SelectOnly(0);
    layer->SetMoveOffset(10.4, -3.6);
    view.Redraw();
    // The selected rectangle moves by (10, -4); the other one stays.
    EXPECT_EQ(RasterAt(130, 296, 1), kRed);
    EXPECT_EQ(RasterAt(169, 315, 1), kRed);
    EXPECT_EQ(RasterAt(129, 296, 1), 0u);
    EXPECT_EQ(RasterAt(130, 316, 1), 0u);
    EXPECT_EQ(RasterAt(300, 300, 1), 0xff0000ffu);

    // Objects of a layer in the active layer's group move too.
    layer->objects.SelectOnly(1);
    layer->group = 4;
    doc.GetLayer(0)->group = 4;
    doc.SetActiveLayer(0);
    view.UpdateVectorLayers(-1);
    EXPECT_EQ(RasterAt(310, 296, 1), 0xff0000ffu);
    EXPECT_EQ(RasterAt(130, 296, 1), kRed);
    layer->group = -1;
    view.UpdateVectorLayers(-1);
    // Now only the selected object follows.
    EXPECT_EQ(RasterAt(120, 300, 1), kRed);
    EXPECT_EQ(RasterAt(310, 296, 1), 0xff0000ffu);
}

TEST_F(VectorRastersTest, PanelGapsWhileEditingTheSelectedFrame)
{
    TPointList corners;
    corners.Push(300, 300);
    corners.Push(400, 300);
    corners.Push(400, 400);
    corners.Push(300, 400);
    CMangaVectorObject* frame = layer->objects.AppendNew();
    frame->SetDocument(&doc);
    frame->SetFrame(corners, 2);
    view.Resize(600, 800);
    view.CenterOn(350, 350);
    view.vectorEditActive = 1;
    view.Redraw();
    // 2 and 6 mm at 600 dpi: 48 and 142 pixels, so the gap area is
    // (252, 158) .. (447, 541).
    EXPECT_EQ(RasterAt(252, 158, 1), 0x30ff0000u);
    EXPECT_EQ(RasterAt(447, 541, 1), 0x30ff0000u);
    EXPECT_EQ(RasterAt(251, 158, 1), 0u);
    EXPECT_EQ(RasterAt(252, 157, 1), 0u);
    EXPECT_EQ(RasterAt(448, 541, 1), 0u);
    EXPECT_EQ(RasterAt(447, 542, 1), 0u);

    // In pixels the values are taken as they are.
    settings.frameGapUnit = 1;
    view.UpdateVectorLayers(-1);
    EXPECT_EQ(RasterAt(298, 294, 1), 0x30ff0000u);
    EXPECT_EQ(RasterAt(297, 294, 1), 0u);

    // Not editing, or not the selected object: no gaps.
    layer->objects.SelectOnly(0);
    view.UpdateVectorLayers(-1);
    EXPECT_EQ(RasterAt(298, 294, 1), 0u);
    layer->objects.SelectOnly(1);
    view.vectorEditActive = 0;
    view.UpdateVectorLayers(-1);
    EXPECT_EQ(RasterAt(298, 294, 1), 0u);
}

TEST_F(VectorRastersTest, TheDisplayShowsTheRaster)
{
    view.Redraw();
    double vx = 0;
    double vy = 0;
    view.DocToView(130.5, 305.5, vx, vy);
    EXPECT_EQ(view.displayImage->ConstGetPixel(static_cast<int>(vx), static_cast<int>(vy)), kRed);
    view.DocToView(110.5, 305.5, vx, vy);
    EXPECT_NE(view.displayImage->ConstGetPixel(static_cast<int>(vx), static_cast<int>(vy)), kRed);
}

class TSlider : public IViewSlider {
public:
    int Maximum() const override { return maximum; }
    int Value() const override { return value; }
    void SetRange(int, int hi) override { maximum = hi; }
    void SetPageStep(int) override {}
    void SetValue(int v) override { value = v; }
    int maximum = 0;
    int value = 0;
};

TEST_F(VectorRastersTest, ScrollingRedrawsTheRasters)
{
    TSlider h;
    TSlider v;
    view.SetScrollBars(&h, &v);
    rect->SetRect(420, 300, 40, 20);
    view.CenterOn(400, 310);
    view.Redraw();
    view.UpdateScrollBars();
    const int originX = view.vectorOriginX;
    h.value += 100;
    view.OnScrollBarMoved();
    EXPECT_EQ(view.vectorOriginX, originX + 100);
    EXPECT_EQ(RasterAt(430, 310, 1), kRed);
}

}  // namespace vector_rasters_test
} // namespace vorn
