// The view transform: zoom steps, angle normalising, the level split and the
// document / view / widget maps for every zoom step, angle and mirror.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace view_transform_test {

// Factor from degrees to radians, the unit in which the transform keeps its angle.
constexpr double kDeg = kTwoPi / 360.0;

// A 500 x 400 document in a 320 x 240 view. The document centre (250, 200) and the view centre
// (160, 120) are the fixed numbers behind the expected values below; change a size here and those
// have to follow.
class ViewTransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.SetSize(500, 400);
        view.SetDocument(&doc);
        view.Resize(320, 240);
    }
    // The document is given a pointer to the settings and the view one to the document. Members
    // are destroyed in reverse order, so this order lets each user go before what it points to.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
    CViewTransform& t() { return *view.transform; }
};

// Walks the whole table up and down again, with one extra call at each end to show that the zoom
// stays at 64 or 1/64 there. Exact comparison is right because the zoom is expected to be the
// table's own value.
TEST_F(ViewTransformTest, ZoomInAndOutWalkTheEngineTable)
{
    const std::vector<double>& steps = settings.zoomSteps;
    ASSERT_EQ(steps.size(), 25u);
    t().SetZoom(steps.front());
    for (std::size_t i = 1; i < steps.size(); ++i) {
        t().ZoomIn();
        EXPECT_EQ(t().zoom, steps[i]) << i;
    }
    t().ZoomIn();
    EXPECT_EQ(t().zoom, 64.0);
    // The test of i comes before the decrement, so the body starts at the second highest step and
    // ends at index 0 without the unsigned index wrapping.
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
        t().ZoomOut();
        EXPECT_EQ(t().zoom, steps[i]) << i;
    }
    t().ZoomOut();
    EXPECT_EQ(t().zoom, 1.0 / 64);

    // A table edited in the settings is the one followed.
    settings.zoomSteps = {0.5, 1.0, 3.0};
    // With the default table the step after 1.0 is 1.5, so reaching 3.0 shows that the edited
    // table is read at the time of the call.
    t().SetZoom(1.0);
    t().ZoomIn();
    EXPECT_EQ(t().zoom, 3.0);
}

TEST_F(ViewTransformTest, ZoomBetweenStepsAndClamp)
{
    struct TCase {
        double from;
        double in;
        double out;
    };
    // A zoom between two steps goes to the nearest step on the side asked for: 0.3 lies between
    // 0.25 and 0.3325 and reaches either one, with no step skipped and none computed from the
    // ratio.
    const TCase cases[] = {{0.3, 0.3325, 0.25}, {1.0, 1.5, 0.665}, {48.0, 64.0, 32.0}, {5.0, 6.0, 4.0}};
    for (const TCase& c : cases) {
        t().zoom = c.from;
        t().ZoomIn();
        EXPECT_EQ(t().zoom, c.in) << c.from;
        // The first call moved the zoom, so the start value is set again before the other
        // direction is tried.
        t().zoom = c.from;
        t().ZoomOut();
        EXPECT_EQ(t().zoom, c.out) << c.from;
    }
    t().SetZoom(0.001);
    EXPECT_EQ(t().zoom, 1.0 / 64);
    t().SetZoom(100.0);
    EXPECT_EQ(t().zoom, 64.0);
}

// Angles are kept from 0 up to, but not including, a full turn: -0.5 becomes a turn less 0.5, and
// a full turn becomes exactly 0. One degree is close enough to snap to zero and three degrees are
// not.
TEST_F(ViewTransformTest, AngleIsKeptInOneTurn)
{
    t().SetAngle(-0.5);
    EXPECT_DOUBLE_EQ(t().angle, kTwoPi - 0.5);
    t().SetAngle(kTwoPi);
    EXPECT_EQ(t().angle, 0.0);
    t().SetAngle(1.0 * kDeg);
    EXPECT_TRUE(t().SnapAngleToZero());
    EXPECT_EQ(t().angle, 0.0);
    t().SetAngle(3.0 * kDeg);
    EXPECT_FALSE(t().SnapAngleToZero());
    // The angle is still 3 degrees after the refused snap; adding 359 gives 362, which is kept as
    // 2. The sum carries rounding errors, hence the tolerance.
    t().RotateBy(kTwoPi - 1.0 * kDeg);
    EXPECT_NEAR(t().angle, 2.0 * kDeg, 1e-12);
}

// Rounding here cuts towards zero: -3.9 becomes -3, where a floor would give -4. At a zoom of
// exactly 1 the fraction is kept.
TEST_F(ViewTransformTest, RoundScrollOnlyBelowZoomOne)
{
    t().zoom = 0.5;
    t().SetScroll(10.7, -3.9);
    t().RoundScroll();
    EXPECT_EQ(t().scrollX, 10.0);
    EXPECT_EQ(t().scrollY, -3.0);
    t().zoom = 1.0;
    t().SetScroll(10.7, -3.9);
    t().RoundScroll();
    EXPECT_EQ(t().scrollX, 10.7);
}

// Up to zoom 1 the work scale equals the factor of the chosen level, and the residual is what is
// left: 0.3 uses level 1 at 0.5 and a residual of 0.6. Above 1 the scale is the next power of two
// that is not smaller than the zoom, so 3 gives 4 and 0.75. The value just above 0.5 pins the
// change from level 0 to level 1.
TEST(DisplayLevelTest, LevelAndWorkScaleForZoom)
{
    struct TCase {
        double zoom;
        int level;
        double factor;
        double workScale;
        double residual;
    };
    const TCase cases[] = {
        {0.500001, 0, 1.0, 1.0, 0.500001}, {0.5, 1, 0.5, 0.5, 1.0},     {0.3, 1, 0.5, 0.5, 0.6},
        {0.25, 2, 0.25, 0.25, 1.0},        {1.0 / 64, 6, 1.0 / 64, 1.0 / 64, 1.0},
        {1.0, 0, 1.0, 1.0, 1.0},           {3.0, 0, 1.0, 4.0, 0.75},    {64.0, 0, 1.0, 64.0, 1.0},
        {100.0, 0, 1.0, 128.0, 100.0 / 128}, {0.005, -1, 1.0, 1.0, 1.0},
    };
    for (const TCase& c : cases) {
        const TDisplayLevel level = TDisplayLevel::FromZoom(c.zoom);
        EXPECT_EQ(level.level, c.level) << c.zoom;
        EXPECT_DOUBLE_EQ(level.factor, c.factor) << c.zoom;
        const TWorkScale ws = WorkScaleFor(c.zoom);
        EXPECT_DOUBLE_EQ(ws.scale, c.workScale) << c.zoom;
        EXPECT_DOUBLE_EQ(ws.residual, c.residual) << c.zoom;
        // Work scale times residual is always the zoom itself.
        if (c.level >= 0) {
            // The row for 0.005 has level -1 and falls back to a scale and residual of 1, whose
            // product is not the zoom, so it is left out.
            EXPECT_NEAR(ws.scale * ws.residual, c.zoom, 1e-12) << c.zoom;
        }
    }
}

// Every zoom step, four angles, both mirrors: document -> view -> document
// and document -> widget -> document return the point, the document centre
// lands at the view centre plus the turned scroll, and one document pixel
// spans zoom view pixels in the turned direction.
TEST_F(ViewTransformTest, CoordinateRoundTripsForEveryStepAngleAndMirror)
{
    const double angles[] = {0.0, 30.0 * kDeg, 90.0 * kDeg, 200.0 * kDeg};
    const double mirrors[] = {1.0, -1.0};
    // Besides the origin and the centre there is a fractional point and one outside the document,
    // since the maps have to work beyond its edges too.
    const double points[][2] = {{0, 0}, {250, 200}, {499.5, 13.25}, {-40, 620}};
    // The view scale is set through a free function and outlives this test, so the old value is
    // kept and put back at the end.
    const double savedScale = ViewScale();
    SetViewScale(1.5);
    for (double zoom : settings.zoomSteps) {
        for (double a : angles) {
            for (double m : mirrors) {
                t().SetZoom(zoom);
                t().SetAngle(a);
                t().mirrorX = m;
                t().SetScroll(13.5, -7.0);
                SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " angle " << a << " mirror " << m);
                // An error in view pixels grows by 1 / zoom on the way back to the document. The
                // tolerance is 1e-6 from zoom 1 upwards and grows to 6.4e-5 at 1/64.
                const double tol = 1e-9 * std::max(1.0, 1.0 / zoom) * 1000;
                for (const auto& p : points) {
                    double vx = 0, vy = 0, dx = 0, dy = 0;
                    view.DocToView(p[0], p[1], vx, vy);
                    view.ViewToDoc(vx, vy, dx, dy);
                    EXPECT_NEAR(dx, p[0], tol);
                    EXPECT_NEAR(dy, p[1], tol);
                    double wx = 0, wy = 0;
                    view.DocToWidget(p[0], p[1], wx, wy);
                    // One widget unit is 1.5 view pixels here. The tolerance follows the size of
                    // the coordinate, which reaches tens of thousands at zoom 64.
                    EXPECT_NEAR(wx * 1.5, vx, 1e-9 * std::max(1.0, std::fabs(vx)));
                    view.WidgetToDoc(wx, wy, dx, dy);
                    EXPECT_NEAR(dx, p[0], tol);
                    EXPECT_NEAR(dy, p[1], tol);
                }
                double cx = 0, cy = 0;
                view.DocToView(250, 200, cx, cy);
                const double c = std::cos(a), s = std::sin(a);
                // The scroll is turned with the picture, and the mirror flips its horizontal part
                // alone. At angle 0 the centre lands at (173.5, 113), or at (146.5, 113) when
                // mirrored.
                EXPECT_NEAR(cx, 160 + m * (13.5 * c + -7.0 * s), 1e-9);
                EXPECT_NEAR(cy, 120 + (-13.5 * s + -7.0 * c), 1e-9);
                double ex = 0, ey = 0;
                view.DocToView(251, 200, ex, ey);
                // View y grows downwards, so the minus sign means that a positive angle turns the
                // picture counterclockwise: at 90 degrees and zoom 2, one document pixel to the
                // right is two view pixels up.
                EXPECT_NEAR(ex - cx, m * zoom * c, 1e-9 * zoom);
                EXPECT_NEAR(ey - cy, -zoom * s, 1e-9 * zoom);
            }
        }
    }
    SetViewScale(savedScale);
}

// The point 10 pixels left of the document centre shows 10 pixels right of the view centre, at
// 170, while the centre itself stays at 160.
TEST_F(ViewTransformTest, MirrorKeepsTheCentreAndSwapsSides)
{
    double cx = 0, cy = 0, lx = 0, ly = 0;
    t().mirrorX = -1.0;
    view.DocToView(250, 200, cx, cy);
    EXPECT_DOUBLE_EQ(cx, 160.0);
    view.DocToView(240, 200, lx, ly);
    EXPECT_DOUBLE_EQ(lx, 170.0);
}

TEST_F(ViewTransformTest, PlaceDocPointAtPutsThePointUnderThePixel)
{
    const double angles[] = {0.0, 45.0 * kDeg, 300.0 * kDeg};
    for (double a : angles) {
        for (double m : {1.0, -1.0}) {
            t().SetZoom(2.0);
            t().SetAngle(a);
            t().mirrorX = m;
            // Zoom, angle and mirror are set first because the placement has to hold under all
            // three; changing one of them afterwards would move the point away from the pixel
            // again.
            view.PlaceDocPointAt(123.0, 77.0, 40, 200);
            double vx = 0, vy = 0;
            view.DocToView(123.0, 77.0, vx, vy);
            EXPECT_NEAR(vx, 40.0, 1e-9) << a << " " << m;
            EXPECT_NEAR(vy, 200.0, 1e-9) << a << " " << m;
        }
    }
    // Runs with the state the loop left behind, zoom 2, 300 degrees and mirrored, so centring is
    // checked on a turned view as well.
    view.CenterOn(100.0, 50.0);
    double x = 0, y = 0;
    view.GetViewCenterInDoc(x, y);
    EXPECT_NEAR(x, 100.0, 1e-9);
    EXPECT_NEAR(y, 50.0, 1e-9);
}

TEST_F(ViewTransformTest, VisibleDocRect)
{
    view.Resize(800, 600);
    EXPECT_EQ(GetVisibleDocRect(view), TRect(0, 0, 500, 400));
    // Scrolled so that document x = 100 is at the view's left edge: the
    // width is limited to the document's, not to what lies right of 100.
    t().SetScroll(-(100 - (250 - 400)), 0);
    // Without scroll the left edge of this 800 pixel wide view shows document x = 250 - 400 =
    // -150. A scroll of -250 brings 100 there.
    const TRect r = GetVisibleDocRect(view);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.width, 500);
    view.Resize(100, 100);
    t().SetScroll(0, 0);
    t().SetAngle(45.0 * kDeg);
    const TRect turned = GetVisibleDocRect(view);
    // A 100 x 100 square turned 45 degrees is 141.42 wide about the same
    // centre (250, 200): 250 - 70.71, truncated.
    EXPECT_EQ(turned.width, 141);
    EXPECT_EQ(turned.x, 179);
    EXPECT_EQ(turned.y, 129);
}

TEST_F(ViewTransformTest, DocRectToViewRectCoversTheRectangle)
{
    t().SetZoom(2.0);
    t().SetAngle(30.0 * kDeg);
    // With a turned view the result is a square: the longer side 20 times the zoom and the root of
    // two, plus 2, which is 58.57 and is cut to 58. Its size does not depend on the angle, so it
    // has room for the rectangle in any direction.
    const TRect r = view.DocRectToViewRect(100, 100, 10, 20, true, 2.0);
    EXPECT_EQ(r.width, static_cast<int>(2.0 * 20 * 1.4142135623730951 + 2));
    EXPECT_EQ(r.width, r.height);
    for (int cx : {100, 110}) {
        for (int cy : {100, 120}) {
            double vx = 0, vy = 0;
            view.DocToView(cx, cy, vx, vy);
            EXPECT_TRUE(r.Contains(static_cast<int>(vx), static_cast<int>(vy))) << cx << "," << cy;
        }
    }
    t().SetAngle(0.0);
    // The unturned rectangle is checked by inequalities, so it may carry a margin. It has to cover
    // at least 10 x 20 document pixels at zoom 2, which is 20 x 40 in the view.
    const TRect flat = view.DocRectToViewRect(100, 100, 10, 20, false, 2.0);
    double vx = 0, vy = 0;
    view.DocToView(100, 100, vx, vy);
    EXPECT_LE(flat.x, vx);
    EXPECT_LE(flat.y, vy);
    EXPECT_GE(flat.x + flat.width, vx + 20);
    EXPECT_GE(flat.y + flat.height, vy + 40);
}

// The point is turned about (10, 5) to the nearest multiple of 45 degrees and keeps its distance
// of 20. 47 is two degrees off and snaps, 51 is six off and stays. 130 is five degrees from 135
// and also stays, so the limit itself does not snap.
TEST(SnapDirectionTest, SnapsWithinFiveDegrees)
{
    struct TCase {
        double deg;
        double expectDeg;
    };
    const TCase cases[] = {{47, 45}, {51, 51}, {-3, 0}, {182, 180}, {-92, -90}, {130, 130}};
    for (const TCase& c : cases) {
        double px = 10 + 20 * std::cos(c.deg * kDeg);
        double py = 5 + 20 * std::sin(c.deg * kDeg);
        SnapDirection45(10, 5, px, py);
        EXPECT_NEAR(px, 10 + 20 * std::cos(c.expectDeg * kDeg), 1e-9) << c.deg;
        EXPECT_NEAR(py, 5 + 20 * std::sin(c.expectDeg * kDeg), 1e-9) << c.deg;
    }
}

}  // namespace view_transform_test
} // namespace vorn
