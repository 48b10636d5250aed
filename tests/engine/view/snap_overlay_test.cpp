// What the snap overlay draws over the picture: the drawing guides only for
// the pens, the curve guide's polyline, the comic page's frames and crop
// marks, and the same pixels whether an area is redrawn alone or the whole
// view is.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/material_item.h"
#include "engine/document/material_list.h"
#include "engine/support/units.h"
#include "engine/view/snap_overlay.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace vorn::test {
namespace snap_overlay_test {

class SnapOverlayTest : public EditorTest {
protected:
    TSnapSettings& Snap() { return *GetEngineContext()->snap; }

    void SetUp() override
    {
        EditorTest::SetUp();
        GetEngineContext()->settings->showGrid = false;
        Snap().fourPointCount = 0;
        Snap().centreX = 80;
        Snap().centreY = 64;
    }

    void TearDown() override
    {
        Snap().snapKind = 0;
        Snap().editing = false;
        GetCurrentTool()->Clear();
        EditorTest::TearDown();
    }

    // Display pixels whose red clearly outweighs green: the guides' red.
    int RedPixels()
    {
        const CImage32& display = *View().displayImage;
        int n = 0;
        for (int y = 0; y < display.height; ++y)
            for (int x = 0; x < display.width; ++x) {
                const TBpp32 c = display.ConstGetPixel(x, y);
                n += ((c >> 16) & 0xff) > ((c >> 8) & 0xff) + 40 ? 1 : 0;
            }
        return n;
    }

    static int Differing(const CImage32& a, const CImage32& b)
    {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += a.ConstGetPixel(x, y) != b.ConstGetPixel(x, y) ? 1 : 0;
        return n;
    }
};

TEST_F(SnapOverlayTest, GuidesShowForPensOnlyAndPartialRedrawsMatchWholeOnes)
{
    Snap().fourPointCount = 4;
    Snap().fourPoints[0] = {10, 10};
    Snap().fourPoints[1] = {60, 40};
    Snap().fourPoints[2] = {10, 120};
    Snap().fourPoints[3] = {60, 90};
    for (int kind : {kSnapParallel, kSnapCrisscross, kSnapFour, kSnapRadial, kSnapCircle}) {
        SCOPED_TRACE(kind);
        Snap().snapKind = kind;
        GetCurrentTool()->Clear();
        View().Redraw();
        EXPECT_GT(RedPixels(), 50);
        // Small areas redrawn one after another give what a whole render
        // gives: no line doubled, moved or cut at their edges.
        const CImage32 whole(*View().displayImage);
        for (int y = 0; y < kEditorDocH; y += 37)
            for (int x = 0; x < kEditorDocW; x += 45) {
                TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
                View().RedrawRect(x, y, 45, 37, options);
            }
        EXPECT_EQ(Differing(whole, *View().displayImage), 0);

        GetCurrentTool()->SelectSelectRect();
        View().Redraw();
        EXPECT_EQ(RedPixels(), 0) << "a selection tool shows no drawing guide";
    }
}

// The render draws the grid in bands of rows on its workers: any cut of the
// rows must give the bytes of one draw, also where a pixel-grid line's white
// partner row falls just past a band's end.
TEST_F(SnapOverlayTest, GridDrawnInBandsOfRowsEqualsOneDraw)
{
    CEngineSettings& settings = *GetEngineContext()->settings;
    struct TCase {
        const char* name;
        double zoom;
        double workScale;
        int unit;  // 0 pixels, 1 centimetres
        int sub;
    };
    const TCase cases[] = {
        {"pixel grid", 8.0, 8.0, 1, 1},
        {"pixel units, subdivided", 1.0, 1.0, 0, 4},
        {"centimetres, tenths shown", 2.0, 2.0, 1, 1},
        {"centimetres, reduced", 0.5, 0.5, 1, 1},
    };
    const bool savedShow = settings.showGrid;
    const int savedUnit = settings.gridUnit;
    const int savedSub = settings.gridSub;
    const int savedPixelX = settings.gridPixelX;
    const int savedPixelY = settings.gridPixelY;
    settings.showGrid = true;
    settings.showPixelGrid = true;
    settings.gridPixelX = 10;
    settings.gridPixelY = 7;
    std::mt19937 rng(31);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings.gridUnit = c.unit;
        settings.gridSub = c.sub;
        View().transform->SetZoom(c.zoom);
        View().workScale = c.workScale;
        View().backdropOriginX = 3.25;
        View().backdropOriginY = -5.5;
        CImage32 base;
        ASSERT_TRUE(base.Resize(301, 257));
        for (int y = 0; y < base.height; ++y)
            for (int x = 0; x < base.width; ++x)
                base.SetPixelFast(x, y, static_cast<TBpp32>(rng()) | 0xff000000u);
        const TRect area(5, 2, 290, 250);
        CImage32 whole;
        ASSERT_TRUE(whole.Assign(base));
        View().snapOverlay->DrawGridRows(whole, area, 0, whole.height);
        EXPECT_GT(Differing(whole, base), 500) << "the grid draws lines";
        for (const int rows : {1, 3, 7, 64}) {
            CImage32 banded;
            ASSERT_TRUE(banded.Assign(base));
            for (int top = 0; top < banded.height; top += rows)
                View().snapOverlay->DrawGridRows(banded, area, top, top + rows);
            EXPECT_EQ(Differing(whole, banded), 0) << "bands of " << rows << " rows";
        }
    }
    settings.showGrid = savedShow;
    settings.gridUnit = savedUnit;
    settings.gridSub = savedSub;
    settings.gridPixelX = savedPixelX;
    settings.gridPixelY = savedPixelY;
}

TEST_F(SnapOverlayTest, ScriptBrushBasePointIsSetByCtrlClickAndMarked)
{
    ToolSettings().brushDefault.SetType(kBrushProgram);
    ToolSettings().brushDefault.useBase = true;
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseButtonPress, 60, 50);
    Mouse(QEvent::MouseButtonRelease, 60, 50);
    Release(Qt::Key_Control);
    EXPECT_EQ(Snap().basePointX, 60);
    EXPECT_EQ(Snap().basePointY, 50);
    EXPECT_EQ(CountPaintedPixels(), 0);
    View().Redraw();
    // The red square of the marker at the base point, the cross through it.
    const TBpp32 centre = View().displayImage->ConstGetPixel(60, 50);
    EXPECT_GT((centre >> 16) & 0xff, ((centre >> 8) & 0xff) + 40);
    EXPECT_GT(RedPixels(), 60);

    // Another brush: no marker.
    ToolSettings().brushDefault.SetType(kBrushPen);
    ToolSettings().brushDefault.useBase = false;
    Mouse(QEvent::MouseButtonPress, 150, 120);
    Mouse(QEvent::MouseButtonRelease, 150, 120);
    Editor().Undo();
    View().Redraw();
    EXPECT_EQ(RedPixels(), 0);
}

TEST_F(SnapOverlayTest, MaterialFramesShowWithThePathToolAndTheirBarOnTop)
{
    AddBoxFrame(30, 20, 110, 70);
    ASSERT_TRUE(Layer().materials.HasItems());
    View().snapOverlay->buttonBarRect = TRect();
    View().Redraw();
    EXPECT_TRUE(View().snapOverlay->buttonBarRect.IsNull()) << "only the path tool shows materials";

    GetCurrentTool()->SelectPath();
    View().Redraw();
    const TRect bar = View().snapOverlay->buttonBarRect;
    // Centred under the frame's centre, below its lowest point.
    EXPECT_EQ(bar.width, 150);
    EXPECT_EQ(bar.x, 70 - 75);
    EXPECT_EQ(bar.y, 70 + 5);
    const CImage32& display = *View().displayImage;
    EXPECT_EQ(display.ConstGetPixel(bar.x + 10, bar.y + 10), 0xffffffffu) << "the bar is white where no icon lies";
    // A handle at the top-left corner: black rim, white inside.
    EXPECT_EQ(display.ConstGetPixel(30 - 3, 20 - 3) & 0xffffff, 0u);
    EXPECT_EQ(display.ConstGetPixel(30, 20), 0xffffffffu);

    // A small area redrawn again and again leaves the frame outside it as
    // it was.
    const CImage32 whole(display);
    for (int i = 0; i < 6; ++i) {
        TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
        View().RedrawRect(60, 40, 10, 10, options);
    }
    EXPECT_EQ(Differing(whole, *View().displayImage), 0);
}

// The bar dims what the current item cannot do: rotation (0) is for
// bitmaps, the border properties (4) for frames, raising (1) and lowering
// (2) need an item above or below; deleting (3) always applies.
TEST_F(SnapOverlayTest, MaterialBarDimsTheButtonsThatDoNotApplyToTheCurrentItem)
{
    enum Kind { kBitmap, kRect, kPoly };
    struct Case {
        const char* name;
        std::vector<Kind> items; // the last one added is current
        bool dimmed[kSnapOverlayIcons];
    };
    const Case cases[] = {
        {"lone bitmap", {kBitmap}, {false, true, true, false, true}},
        {"rectangle over a bitmap", {kBitmap, kRect}, {true, true, false, false, false}},
        {"bitmap over a polygon", {kPoly, kBitmap}, {false, true, false, false, true}},
        {"lone polygon", {kPoly}, {true, true, true, false, false}},
    };
    GetCurrentTool()->SelectPath();
    for (const Case& c : cases) {
        Layer().materials.Clear();
        for (const Kind kind : c.items) {
            TMaterialState state;
            if (kind == kBitmap) {
                CImage32 pixels(40, 30);
                ASSERT_TRUE(pixels.FillRect(0, 0, 40, 30, 0xff3060a0u));
                state.x = 80;
                state.y = 40;
                // Set on a bitmap, the carried flag must not change the bar.
                state.spareFlag = true;
                Layer().materials.AddBitmap(pixels, state, true);
            } else if (kind == kRect) {
                state.x0 = 50;
                state.y0 = 20;
                state.x1 = 110;
                state.y1 = 60;
                Layer().materials.AddFrame(state, true, true);
            } else {
                for (const auto& [x, y] : {std::pair{50.0, 20.0}, {110.0, 20.0}, {80.0, 60.0}})
                    state.points.Push(x, y);
                Layer().materials.AddFrame(state, false, true);
            }
        }
        // Black icons: at full opacity they stay black on the white bar, dimmed
        // they turn a light grey.
        for (CImage32& icon : View().snapOverlay->buttonIcons) {
            ASSERT_TRUE(icon.Resize(30, 30));
            ASSERT_TRUE(icon.FillRect(0, 0, 30, 30, 0xff000000u));
        }
        View().Redraw();
        const TRect bar = View().snapOverlay->buttonBarRect;
        ASSERT_EQ(bar.width, 150) << c.name;
        ASSERT_TRUE(bar.x >= 0 && bar.x + bar.width <= View().displayImage->width) << c.name << ": the bar is in view";
        for (int i = 0; i < kSnapOverlayIcons; ++i) {
            const TBpp32 centre = View().displayImage->ConstGetPixel(bar.x + 30 * i + 15, bar.y + 15);
            const int green = static_cast<int>((centre >> 8) & 0xff);
            if (c.dimmed[i])
                EXPECT_GT(green, 150) << c.name << ": button " << i << " should be dimmed";
            else
                EXPECT_LT(green, 20) << c.name << ": button " << i << " should be shown in full";
        }
    }
}

TEST_F(SnapOverlayTest, ParallelLinesOfTheFourPointGuideStartItAgain)
{
    Snap().snapKind = kSnapFour;
    Snap().fourPointCount = 4;
    Snap().fourPoints[0] = {10, 10};
    Snap().fourPoints[1] = {60, 40};
    Snap().fourPoints[2] = {10, 60};
    Snap().fourPoints[3] = {60, 90};
    View().Redraw();
    EXPECT_EQ(Snap().fourPointCount, 0);
    EXPECT_EQ(Snap().vanishX, 0);
    EXPECT_EQ(Snap().vanishY, 0);
}

TEST_F(SnapOverlayTest, CurveOfOnePointWhileEditingHasNoPolyline)
{
    Snap().snapKind = kSnapCurve;
    Snap().editing = true;
    Snap().curvePoints.Push(40, 40);
    Snap().curveViewPolyline.Push(1, 1);
    Snap().hoverX = 100;
    Snap().hoverY = 90;
    View().Redraw();
    EXPECT_TRUE(Snap().curveViewPolyline.Empty());
    EXPECT_GT(RedPixels(), 20) << "the point, the hover mark and the cross";

    Snap().curvePoints.Push(120, 40);
    View().Redraw();
    EXPECT_GE(Snap().curveViewPolyline.Size(), 3u) << "two points and the hover point";
}

TEST_F(SnapOverlayTest, ComicPageFramesAndCropMarksAroundTheViewCentre)
{
    TComicGuide& g = Document().comicGuide;
    g.visible = true;
    g.spread = false;
    g.nuritashi = 0.05;
    g.outerWidth = 0.4;
    g.outerHeight = 0.3;
    g.innerWidth = 0.2;
    g.innerHeight = 0.15;
    View().Redraw();
    double cx = 0.0;
    double cy = 0.0;
    View().DocToView(kEditorDocW / 2, kEditorDocH / 2, cx, cy);
    const double dpi = Document().dpi;
    const CImage32& display = *View().displayImage;
    auto cyan = [&](int x, int y) {
        const TBpp32 c = display.ConstGetPixel(x, y);
        return ((c >> 16) & 0xff) + 60 < ((c >> 8) & 0xff) && ((c >> 16) & 0xff) + 60 < (c & 0xff);
    };
    // The top edges of the finished and the inner frame, at the centre.
    for (double heightCm : {0.3, 0.4, 0.15}) {
        const int y = static_cast<int>(std::ceil(cy - CmToPixelF(heightCm, static_cast<int>(dpi)) / 2.0));
        EXPECT_TRUE(cyan(static_cast<int>(cx) + 3, y)) << heightCm;
    }
    // The top-left crop mark: two pixels wide, black, above the bleed corner.
    const double bleedX = std::ceil(cx - CmToPixelF(0.5, static_cast<int>(dpi)) / 2.0);
    const double bleedY = std::ceil(cy - CmToPixelF(0.4, static_cast<int>(dpi)) / 2.0);
    EXPECT_EQ(display.ConstGetPixel(static_cast<int>(bleedX), static_cast<int>(bleedY) - 5) & 0xffffff, 0u);
    EXPECT_EQ(display.ConstGetPixel(static_cast<int>(bleedX) + 1, static_cast<int>(bleedY) - 5) & 0xffffff, 0u);

    // A redraw of a small area leaves the frames outside it as they were.
    const CImage32 whole(*View().displayImage);
    for (int i = 0; i < 5; ++i) {
        TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
        View().RedrawRect(70, 60, 20, 10, options);
    }
    EXPECT_EQ(Differing(whole, *View().displayImage), 0);
    g.visible = false;
}

} // namespace snap_overlay_test
} // namespace vorn::test
