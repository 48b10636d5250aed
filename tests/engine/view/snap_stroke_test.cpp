// Freehand strokes bent onto the drawing guides, driven through the editor
// like the canvas window drives it: where the ink lands, that the committed
// layer is what the stroke showed while drawn, and one undo step.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/vector_object.h"
#include "engine/support/numeric.h"

#include <cmath>
#include <functional>
#include <vector>

namespace vorn::test {
namespace snap_stroke_test {

// Distance of a document point from the guide line or circle.
using GuideDistance = std::function<double(double x, double y)>;

double LineDistance(double x, double y, double px, double py, double angle)
{
    return std::fabs(-(x - px) * std::sin(angle) + (y - py) * std::cos(angle));
}

struct GuideCase {
    const char* what;
    int kind;
    std::function<void(TSnapSettings&)> setUp;
    std::vector<TPointD> drag;
    GuideDistance distance;
    // Settings the stroke must leave behind (-1 for none checked).
    int vertical;
    int perpendicular;
};

class SnapStrokeTest : public EditorTest {
protected:
    TSnapSettings& Snap() { return *GetEngineContext()->snap; }

    void SetUp() override
    {
        EditorTest::SetUp();
        TSnapSettings& snap = Snap();
        snap.parallelAngle = kPi / 4.0;
        snap.parallelPerpendicular = 0;
        snap.crisscrossVertical = 0;
        snap.centreX = snap.centreY = 10;
        snap.curveViewPolyline.Clear();
        snap.curveIndex = -1;
        snap.curveUsable = true;
        snap.curveChangeMs = -100000;
        snap.chosen3D = -1;
    }

    void TearDown() override
    {
        Snap().snapKind = 0;
        EditorTest::TearDown();
    }

    // Press, the moves, and (unless told not to) the release at the last one.
    void Drag(const std::vector<TPointD>& points, bool release = true)
    {
        Mouse(QEvent::MouseButtonPress, points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            Mouse(QEvent::MouseMove, points[i].x, points[i].y);
        if (release)
            Mouse(QEvent::MouseButtonRelease, points.back().x, points.back().y);
    }

    static int DifferingPixels(const CImage32& a, const CImage32& b)
    {
        if (a.width != b.width || a.height != b.height)
            return -1;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += a.ConstGetPixel(x, y) != b.ConstGetPixel(x, y) ? 1 : 0;
        return n;
    }

    // The painted pixel farthest from the guide, and how many were painted.
    double FarthestInk(const GuideDistance& distance, int& painted)
    {
        double worst = 0.0;
        painted = 0;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                if ((Layer().store32.GetPixel(x, y) >> 24) != 0) {
                    ++painted;
                    worst = std::max(worst, distance(x + 0.5, y + 0.5));
                }
        return worst;
    }
};

// Brush of size 9: ink lies within its radius (and a pixel of coverage) of
// the guide.
constexpr double kInkReach = 4.5 + 1.5;

std::vector<GuideCase> GuideCases()
{
    return {
        {"crisscross, mostly across: horizontal", kSnapCrisscross, [](TSnapSettings&) {},
         {{20, 30}, {40, 33}, {60, 37}, {90, 41}, {120, 45}, {140, 40}},
         [](double, double y) { return std::fabs(y - 30); }, 0, -1},
        {"crisscross, equal dx and dy: vertical", kSnapCrisscross, [](TSnapSettings&) {},
         {{40, 20}, {50, 30}, {60, 40}, {70, 50}, {75, 80}, {70, 110}},
         [](double x, double) { return std::fabs(x - 40); }, 1, -1},
        {"parallel along the angle", kSnapParallel, [](TSnapSettings&) {},
         {{20, 20}, {35, 30}, {50, 50}, {80, 75}, {110, 112}},
         [](double x, double y) { return LineDistance(x, y, 20, 20, kPi / 4.0); }, -1, 0},
        {"parallel straight up stays on the angle", kSnapParallel, [](TSnapSettings&) {},
         {{80, 120}, {80, 100}, {82, 80}, {80, 60}, {81, 40}},
         [](double x, double y) { return LineDistance(x, y, 80, 120, kPi / 4.0); }, -1, 0},
        {"parallel across the angle", kSnapParallel, [](TSnapSettings&) {},
         {{20, 110}, {35, 95}, {50, 82}, {80, 50}, {110, 22}},
         [](double x, double y) { return LineDistance(x, y, 20, 110, -kPi / 4.0); }, -1, 1},
        {"radial from the centre through the press", kSnapRadial,
         [](TSnapSettings& s) {
             s.centreX = 10;
             s.centreY = 10;
         },
         {{40, 30}, {70, 40}, {90, 70}, {120, 80}, {140, 110}},
         [](double x, double y) { return LineDistance(x, y, 10, 10, std::atan2(20.0, 30.0)); }, -1, -1},
        {"vanishing point", kSnapFour,
         [](TSnapSettings& s) {
             s.vanishX = 0;
             s.vanishY = 64;
         },
         {{40, 50}, {70, 60}, {100, 30}, {140, 40}},
         [](double x, double y) { return LineDistance(x, y, 0, 64, std::atan2(-14.0, 40.0)); }, -1, -1},
        {"circle through the press", kSnapCircle,
         [](TSnapSettings& s) {
             s.centreX = 80;
             s.centreY = 64;
         },
         {{120, 64}, {116, 78}, {110, 90}, {98, 100}, {80, 110}, {65, 104}, {50, 95}, {42, 80}, {35, 64}},
         [](double x, double y) { return std::fabs(std::hypot(x - 80, y - 64) - 40.0); }, -1, -1},
    };
}

TEST_F(SnapStrokeTest, InkLandsOnTheGuideAndCommitsAsDrawn)
{
    for (const GuideCase& c : GuideCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Editor().NewDocument32(kEditorDocW, kEditorDocH, 600), 600);
        Snap().snapKind = c.kind;
        c.setUp(Snap());
        View().Redraw();
        Drag(c.drag);
        EXPECT_EQ(History().count, 1);
        // What the window shows after the stroke is what a fresh render of
        // the committed layer shows: nothing of the unbent start is left.
        const CImage32 shown(*View().displayImage);
        View().Redraw();
        EXPECT_EQ(DifferingPixels(shown, *View().displayImage), 0);
        int painted = 0;
        EXPECT_LE(FarthestInk(c.distance, painted), kInkReach);
        EXPECT_GT(painted, 150) << "too little of the stroke was drawn";
        if (c.vertical >= 0) {
            EXPECT_EQ(Snap().crisscrossVertical, c.vertical);
        }
        if (c.perpendicular >= 0) {
            EXPECT_EQ(Snap().parallelPerpendicular, c.perpendicular);
        }
        Editor().Undo();
        EXPECT_EQ(CountPaintedPixels(), 0);
    }
}

TEST_F(SnapStrokeTest, WithoutAGuideTheStrokeWandersFreely)
{
    // The control for the table above: the same wobbly drag leaves the line.
    Snap().snapKind = 0;
    Drag({{20, 30}, {40, 33}, {60, 37}, {90, 41}, {120, 45}, {140, 40}});
    int painted = 0;
    EXPECT_GT(FarthestInk([](double, double y) { return std::fabs(y - 30); }, painted), kInkReach + 5);
}

TEST_F(SnapStrokeTest, ShortStrokeIsBentWhenThePenLifts)
{
    Snap().snapKind = kSnapCrisscross;
    // 12 view pixels: never far enough to choose during the drag.
    Drag({{50, 60}, {53, 63}, {56, 65}, {59, 67}});
    EXPECT_TRUE(Tools().strokeTool->strokePending == false);
    EXPECT_EQ(Snap().crisscrossVertical, 0);
    int painted = 0;
    EXPECT_LE(FarthestInk([](double, double y) { return std::fabs(y - 60); }, painted), kInkReach);
    EXPECT_GT(painted, 0);
}

TEST_F(SnapStrokeTest, SoftBrushLosesTheStartDrawnBeforeTheGuideWasChosen)
{
    ToolSettings().brushDefault.SetType(kBrushAir);
    ASSERT_TRUE(ToolSettings().brushDefault.IsSoftForStroke());
    Snap().snapKind = kSnapCrisscross;
    // The start dips below the line in small steps, drawn before the guide
    // is chosen at (38, 60) (the direction so far, to (34, 64), is mostly
    // across). An airbrush cannot draw its start again the same way: what
    // it drew is removed, and only ink along the guide is left.
    Drag({{20, 60}, {22, 63}, {24, 66}, {26, 69}, {28, 70}, {30, 68}, {34, 64}, {38, 60}, {60, 66}, {80, 69},
          {100, 70}, {120, 72}});
    int painted = 0;
    EXPECT_LE(FarthestInk([](double, double y) { return std::fabs(y - 60); }, painted), kInkReach);
    EXPECT_GT(painted, 0);
    EXPECT_EQ(History().count, 1);
}

TEST_F(SnapStrokeTest, CurveGuideHoldsTheStrokeAndStepsAtMostEightPoints)
{
    // A closed curve of 40 points on a circle; its drawing gives the
    // smoothed polyline in view pixels that strokes follow.
    TSnapSettings& snap = Snap();
    snap.snapKind = kSnapCurve;
    snap.curveClosed = true;
    constexpr int kPoints = 40;
    for (int i = 0; i < kPoints; ++i) {
        const double a = i * 2.0 * kPi / kPoints;
        snap.curvePoints.Push(80 + 50 * std::cos(a), 64 + 50 * std::sin(a));
    }
    View().Redraw();
    const int count = static_cast<int>(snap.curveViewPolyline.Size());
    ASSERT_GT(count, kPoints);
    // Start near the last point and move toward the first: the stroke must
    // pass over the end of the list to its start.
    Drag({{80 + 50 * std::cos(-0.2), 64 + 50 * std::sin(-0.2)}, {126, 58}, {129, 62}, {131, 66}, {129, 72}});
    int painted = 0;
    EXPECT_LE(FarthestInk([](double x, double y) { return std::fabs(std::hypot(x - 80, y - 64) - 50); }, painted),
              kInkReach);
    EXPECT_GT(painted, 20);
    EXPECT_EQ(History().count, 1);

    // A jump across the circle moves the stroke at most 8 points on.
    snap.curveIndex = 0;
    TStrokeSample sample;
    sample.Set(30, 64, 1.0, 0.0, 0);
    Tools().shapeTools->pointerDown = 1;
    Tools().strokeTool->AddSample(sample, true);
    Tools().shapeTools->pointerDown = 0;
    const int step = std::min(snap.curveIndex, count - snap.curveIndex);
    EXPECT_GT(step, 0);
    EXPECT_LE(step, 8);
    Tools().strokeTool->CancelStroke();
}

TEST_F(SnapStrokeTest, ThreeDGuideWithoutObjectsDrawsUnsnapped)
{
    Snap().snapKind = kSnap3D;
    Drag({{20, 30}, {40, 33}, {60, 37}, {90, 41}, {120, 45}, {140, 40}});
    EXPECT_EQ(Snap().chosen3D, -1);
    int painted = 0;
    EXPECT_GT(FarthestInk([](double, double y) { return std::fabs(y - 30); }, painted), kInkReach + 5);
}

TEST_F(SnapStrokeTest, ThreeDGuideFollowsTheDirectionNearestTheStroke)
{
    CMangaVectorObject* object = AddSceneObject(TRect(0, 0, kEditorDocW, kEditorDocH));
    ASSERT_NE(object, nullptr);
    object->view3d.vanishingPoints.Clear();
    object->view3d.vanishingPoints.Push(-400, 300);
    object->view3d.parallelAngles = {kPi / 2.0, 0.1};
    for (int i = 0; i < Document().LayerCount(); ++i)
        if (Document().GetLayer(i)->kind == kLayer32bpp)
            Document().SetActiveLayer(i);
    Snap().snapKind = kSnap3D;
    // Mostly across: the 0.1 rad direction wins over the vertical and the
    // far vanishing point.
    Drag({{20, 30}, {40, 33}, {60, 37}, {90, 41}, {120, 45}, {140, 40}});
    EXPECT_EQ(Snap().chosen3D, 0);
    EXPECT_EQ(Snap().chosen3DDirection, 1);
    EXPECT_EQ(Snap().chosen3DVanishingPoint, -1);
    int painted = 0;
    EXPECT_LE(FarthestInk([](double x, double y) { return LineDistance(x, y, 20, 30, 0.1); }, painted), kInkReach);
    EXPECT_GT(painted, 100);
}

TEST(SnapStroke_OrientAngleAway, TurnsOnlyWhenPointingTheSameWay)
{
    struct Case {
        double dx, dy, angle, expectAngle;
    };
    for (const Case& c : {Case{3, 4, 0.0, kPi}, Case{-3, 4, 0.0, 0.0}, Case{0, 0, 1.0, 1.0},
                          Case{0, 5, kPi / 2, 3 * kPi / 2}, Case{1, -1, kPi / 2, kPi / 2}}) {
        double dx = c.dx;
        double dy = c.dy;
        double angle = c.angle;
        OrientAngleAway(dx, dy, angle);
        EXPECT_NEAR(angle, c.expectAngle, 1e-12) << c.dx << "," << c.dy;
        const double length = std::hypot(c.dx, c.dy);
        if (length != 0.0) {
            EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-12);
        }
    }
}

} // namespace snap_stroke_test
} // namespace vorn::test
