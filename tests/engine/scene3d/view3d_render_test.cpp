// Drawing a scene as guides: horizon, edges, back-face culling, division
// lines, axis labels, vanishing points, shadows and picking, checked on
// small fixtures at the pixels where the geometry must (or must not) land;
// and the bounds on what one drawing does, checked by counting segments.
#include "engine/blend/blend_kernels.h"
#include "engine/image/image32.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vorn {
namespace view3d_render_test {

constexpr double kPi = 3.14159265358979323846;
constexpr TBpp32 kWhite = 0xffffffffu;
constexpr TBpp32 kRed = 0xffff0000u;
constexpr TBpp32 kBlue = 0xff0000ffu;
const TRect kRect(0, 0, 640, 480);

struct TFixture {
    C3DScene scene;
    C3DView view;
    CImage32 image;
    CImage32 shadow;

    TFixture()
    {
        view.SetScene(&scene);
        EXPECT_TRUE(image.Resize(640, 480));
        EXPECT_TRUE(shadow.Resize(640, 480));
    }
    void Draw()
    {
        image.Fill(kWhite);
        shadow.Fill(kRed);
        view.UpdateEye();
        view.DrawPerspectiveGuides(&image, &shadow, kRect);
    }
    // Where an object-space point of object lands.
    TPointD Screen(const C3DObject& object, const TVector3& p)
    {
        view.SetViewport(kRect);
        TMatrix4 m;
        view.GetObjectMatrix(object, m);
        TMatrix4 v;
        view.GetViewMatrix(v);
        m.SetProduct(m, v);
        TVector3 c;
        m.TransformPoint(p, c);
        TPointD s;
        view.Project(c, s.x, s.y);
        return s;
    }
    // True when some pixel within one of (x, y) has the colour.
    bool Near(const CImage32& img, const TPointD& p, TBpp32 colour) const
    {
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        for (int dy = -1; dy <= 2; ++dy)
            for (int dx = -1; dx <= 2; ++dx)
                if (img.GetPixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    bool NearAny(const TPointD& p) const
    {
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        for (int dy = -1; dy <= 2; ++dy)
            for (int dx = -1; dx <= 2; ++dx)
                if (image.GetPixel(x + dx, y + dy) != kWhite)
                    return true;
        return false;
    }
};

TEST(View3D_Render, HorizonLiesWhereTheCameraPitchPutsIt)
{
    TFixture f;
    f.Draw();
    int drawn = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; x += 7)
            drawn += f.image.GetPixel(x, y) != kWhite ? 1 : 0;
    EXPECT_EQ(drawn, 0) << "at pitch -30 the horizon lies at y = -221.9, above the image";

    f.view.rx = 0;
    f.Draw();
    const TBpp32 line = f.image.GetPixel(100, 240);
    EXPECT_NE(line, kWhite) << "looking level the horizon crosses the centre";
    EXPECT_GT(line & 0xff, 0x80u) << "drawn faintly (opacity 96)";
    EXPECT_EQ(f.image.GetPixel(100, 200), kWhite);

    f.view.rz = kPi / 6;
    f.Draw();
    EXPECT_EQ(f.image.GetPixel(100, 240), kWhite) << "the roll turns the horizon";
    const double yAt100 = 240 + std::tan(-kPi / 6) * (100 - 320);
    EXPECT_NE(f.image.GetPixel(100, static_cast<int>(std::lround(yAt100))), kWhite);
}

TEST(View3D_Render, CullingHidesOnlyTheEdgesOfBackFaces)
{
    TFixture f;
    C3DObject& box = *f.scene.AddBox(0xff00a000u);
    // The bottom edge at +z belongs only to faces turned away from a camera
    // looking down from -z; the top edge at -z to faces turned toward it.
    const TPointD backBottom = f.Screen(box, TVector3(0, 0, 50));
    const TPointD frontTop = f.Screen(box, TVector3(0, 100, -50));
    f.view.culling = false;
    f.Draw();
    EXPECT_TRUE(f.Near(f.image, backBottom, box.color));
    EXPECT_TRUE(f.Near(f.image, frontTop, box.color));
    f.view.culling = true;
    f.Draw();
    EXPECT_FALSE(f.Near(f.image, backBottom, box.color));
    EXPECT_TRUE(f.Near(f.image, frontTop, box.color));
}

TEST(View3D_Render, NearObjectsAreDrawnOverFarOnes)
{
    TFixture f;
    f.view.rx = 0;
    C3DObject& far = *f.scene.AddBox(0xff0000c0u);
    far.pz = 200;
    C3DObject& pole = *f.scene.AddBox(0xffc00000u);
    pole.SetBox(10, 300, 10);
    // The far box comes first in scene order and is current, so only the
    // depth order can put the pole over it.
    f.scene.SelectOnly(0);
    f.Draw();
    // The pixel where the pole's front left edge (camera depth 595) crosses
    // the far box's top front edge (depth 750): both lines cover it.
    const TPointD edge = f.Screen(pole, TVector3(-5, 100.0 * 595 / 750, -5));
    const TPointD top = f.Screen(far, TVector3(-5, 100, -50));
    const int x = static_cast<int>(std::floor(edge.x + 0.5));
    const int y = static_cast<int>(std::floor(top.y + 0.5));
    ASSERT_NEAR(edge.y, top.y, 1e-9);
    EXPECT_EQ(f.image.GetPixel(x, y), pole.color);
    EXPECT_EQ(f.image.GetPixel(x - 20, y), far.color);
}

TEST(View3D_Render, DivisionLinesCutLongAndShortSides)
{
    TFixture f;
    f.view.rx = -kPi / 2.5;
    f.scene.BuildDefault();
    C3DObject& box = *f.scene.Get(1);
    box.visible = false;
    C3DObject& stage = *f.scene.Get(0);
    f.Draw();
    // divlong 4 across the 364 side: lines at x = -91, 0, 91; divshort 3
    // across the 273 side: lines at z = -45.5, 45.5.
    for (double x : {-91.0, 0.0, 91.0})
        EXPECT_TRUE(f.Near(f.image, f.Screen(stage, TVector3(x, 0, 100)), stage.color)) << "line x " << x;
    for (double z : {-45.5, 45.5})
        EXPECT_TRUE(f.Near(f.image, f.Screen(stage, TVector3(150, 0, z)), stage.color)) << "line z " << z;
    EXPECT_FALSE(f.NearAny(f.Screen(stage, TVector3(-45.5, 0, 100)))) << "no line between";
    EXPECT_FALSE(f.NearAny(f.Screen(stage, TVector3(150, 0, 0)))) << "no line between";

    stage.divlong = 25;
    f.Draw();
    TBpp32 darker = stage.color;
    BlendNormalKeepAlpha32(darker, 0xff000000u, 32);
    const double step = 364.0 / 25;
    EXPECT_TRUE(f.Near(f.image, f.Screen(stage, TVector3(-182 + 10 * step, 0, 100)), darker)) << "tenth line";
    EXPECT_TRUE(f.Near(f.image, f.Screen(stage, TVector3(-182 + 20 * step, 0, 100)), darker)) << "twentieth";
    EXPECT_FALSE(f.Near(f.image, f.Screen(stage, TVector3(-182 + 9 * step, 0, 100)), darker));
    EXPECT_TRUE(f.Near(f.image, f.Screen(stage, TVector3(-182 + 9 * step, 0, 100)), stage.color));
}

// Every one of the n - 1 division lines of the face c, as they were drawn
// before their count was held to what the face shows.
void DrawEveryDivisionLine(C3DView& view, CImage32& image, const TVector3 c[4], TBpp32 colour, int n)
{
    TBpp32 tenth = colour;
    BlendNormalKeepAlpha32(tenth, 0xff000000u, 32);
    const auto mix = [](const TVector3& a, const TVector3& b, double t) {
        return TVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    };
    for (int i = 1; i < n; ++i) {
        const double t = (1.0 / n) * i;
        view.DrawSegment(image, mix(c[0], c[1], t), mix(c[3], c[2], t), i % 10 == 0 ? tenth : colour, 1);
    }
}

// The pixels along the more stretched of a face's two stepped edges: its
// projected length times the ratio of its ends' depths, as perspective
// spreads its nearer end most.
double PixelsAlongSteppedEdges(const C3DView& view, const TVector3 c[4])
{
    double most = 0.0;
    for (const auto& e : {std::make_pair(c[0], c[1]), std::make_pair(c[3], c[2])}) {
        TPointD a;
        TPointD b;
        view.Project(e.first, a.x, a.y);
        view.Project(e.second, b.x, b.y);
        const double depths = std::max(e.first.z, e.second.z) / std::min(e.first.z, e.second.z);
        most = std::max(most, std::hypot(b.x - a.x, b.y - a.y) * depths);
    }
    return most;
}

// Faces given in camera space. Lines a quarter of a pixel or more apart
// somewhere are all drawn, to the same pixels as ever; past that, more
// lines only cover again the pixels that fewer cover, so no more are drawn
// than four to each pixel along the edges where perspective spreads them.
TEST(View3D_Render, DivisionLinesStopWherePixelsRunOut)
{
    struct TCase {
        const char* name;
        TVector3 corners[4];
        int n;
        bool crowded;
    } cases[] = {
        {"square on, the panel's most divisions",
         {{-100, -100, 600}, {100, -100, 600}, {100, 100, 600}, {-100, 100, 600}}, 100, false},
        {"ground running to the horizon",
         {{-100, -50, 100}, {-100, -50, 5000}, {100, -50, 5000}, {100, -50, 100}}, 100, false},
        {"far and small", {{-50, 0, 20000}, {50, 0, 20000}, {50, 60, 20000}, {-50, 60, 20000}}, 3, false},
        {"reaching before the near plane",
         {{-100, -50, -300}, {-100, -50, 800}, {100, -50, 800}, {100, -50, -300}}, 200, false},
        {"far and small, a thousand parts",
         {{-50, 0, 20000}, {50, 0, 20000}, {50, 60, 20000}, {-50, 60, 20000}}, 1000, true},
        {"ground to the horizon, a thousand parts",
         {{-100, -50, 2000}, {-100, -50, 5000}, {100, -50, 5000}, {100, -50, 2000}}, 1000, true},
        {"a fan from an edge seen end on, a thousand parts",
         {{0, -50, 600}, {0, -50, 600}, {100, 50, 2400}, {-100, 50, 2400}}, 1000, true},
        {"both stepped edges seen end on, a thousand parts",
         {{0, -50, 600}, {0, -50, 600}, {100, 50, 600}, {100, 50, 600}}, 1000, true},
    };
    C3DView view;
    view.SetViewport(kRect);
    CImage32 drawn;
    CImage32 every;
    ASSERT_TRUE(drawn.Resize(640, 480));
    ASSERT_TRUE(every.Resize(640, 480));
    for (const TCase& c : cases) {
        // The face's own edges, drawn bold as a scene draws them.
        for (CImage32* image : {&drawn, &every}) {
            image->Fill(kWhite);
            for (int k = 0; k < 4; ++k)
                view.DrawSegment(*image, c.corners[k], c.corners[(k + 1) % 4], kBlue, 2);
        }
        view.segmentsDrawn = 0;
        view.DrawDivisionLines(drawn, c.corners[0], c.corners[1], c.corners[3], c.corners[2], kRed, c.n);
        const std::int64_t segments = view.segmentsDrawn;
        DrawEveryDivisionLine(view, every, c.corners, kRed, c.n);
        int differing = 0;
        int coverageDiffers = 0;
        int lined = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                differing += drawn.GetPixel(x, y) != every.GetPixel(x, y) ? 1 : 0;
                coverageDiffers += (drawn.GetPixel(x, y) == kWhite) != (every.GetPixel(x, y) == kWhite) ? 1 : 0;
                lined += every.GetPixel(x, y) != kWhite && every.GetPixel(x, y) != kBlue ? 1 : 0;
            }
        EXPECT_GT(lined, 0) << c.name;
        EXPECT_EQ(coverageDiffers, 0) << c.name << ": the same pixels are covered";
        if (!c.crowded) {
            EXPECT_EQ(differing, 0) << c.name;
            EXPECT_EQ(segments, c.n - 1) << c.name;
        } else {
            EXPECT_LE(segments, 4 * PixelsAlongSteppedEdges(view, c.corners) + 1) << c.name;
        }
    }
}

TEST(View3D_Render, SquareFacesShareOneDivisionCount)
{
    TFixture f;
    f.view.rx = -kPi / 3;
    C3DObject& cube = *f.scene.AddBox(0xff008000u);
    cube.divlong = 4;
    cube.divshort = 2;
    f.Draw();
    // A cube has no longest axis: every square face takes divshort, so one
    // line through the middle each way and none at the quarters.
    EXPECT_TRUE(f.Near(f.image, f.Screen(cube, TVector3(0, 100, 25)), cube.color));
    EXPECT_TRUE(f.Near(f.image, f.Screen(cube, TVector3(25, 100, 0)), cube.color));
    EXPECT_FALSE(f.NearAny(f.Screen(cube, TVector3(-25, 100, 30))));

    cube.SetBox(200, 100, 100);
    f.Draw();
    // The 200 x 100 top is not square: four parts along its long side.
    EXPECT_TRUE(f.Near(f.image, f.Screen(cube, TVector3(-50, 100, 30)), cube.color));
}

// A scene's counts of objects, steps and divisions multiply; one drawing
// stops at its allowance of segments, well past any scene built by hand.
TEST(View3D_Render, OneDrawingStopsAtItsAllowance)
{
    TFixture f;
    f.view.culling = false;
    for (int i = 0; i < k3DMaxObjects; ++i) {
        C3DObject& box = *f.scene.AddBox(0xff00a000u);
        box.px = (i % 32 - 16) * 30.0;
        box.pz = (i / 32) * 30.0;
        box.divlong = 100;
        box.divshort = 100;
    }
    f.Draw();
    EXPECT_LT(f.view.segmentsDrawn, k3DMaxSegments) << "a full scene at the panel's most divisions";

    // Stairways standing round the camera: many of their faces reach before
    // the near plane, where nothing measures how many lines they show.
    f.scene.Clear();
    for (int i = 0; i < 8; ++i) {
        C3DObject& stairs = *f.scene.AddStairway(0xff0000c0u);
        stairs.SetStairway(4000, 1, 2, 1000);
        stairs.px = 0;
        stairs.py = 100;
        stairs.pz = -600;
        stairs.rx = -kPi / 6;
        stairs.divlong = 1000;
        stairs.divshort = 1000;
    }
    f.Draw();
    EXPECT_EQ(f.view.segmentsDrawn, k3DMaxSegments);
    int marked = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4)
            marked += f.image.GetPixel(x, y) != kWhite ? 1 : 0;
    EXPECT_GT(marked, 0) << "what the allowance held is drawn";
}

TEST(View3D_Render, CurrentBoxCarriesThreeLabels)
{
    TFixture f;
    CImage32 labels[3];
    const TBpp32 colours[3] = {0xff112233u, 0xff445566u, 0xff778899u};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(labels[i].Resize(4, 4));
        labels[i].Fill(colours[i]);
        labels[i].SetPixel(0, 0, 0xff0000ffu);
    }
    f.view.labelX = &labels[0];
    f.view.labelY = &labels[1];
    f.view.labelZ = &labels[2];
    C3DObject& other = *f.scene.AddBox(0xff00ff00u);
    other.px = -200;
    C3DObject& box = *f.scene.AddBox(0xff00ff00u);
    f.Draw();
    // x: top edge along x at +z; y: vertical edge at (+x, +z); z: top edge
    // along z at +x.
    const TVector3 mids2[3] = {{0, 100, 50}, {50, 50, 50}, {50, 100, 0}};
    for (int axis = 0; axis < 3; ++axis) {
        const TPointD p = f.Screen(box, mids2[axis]);
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        EXPECT_EQ(f.image.GetPixel(x + 2, y + 2), colours[axis]) << "label " << axis;
        EXPECT_NE(f.image.GetPixel(x, y), 0xff0000ffu) << "the key colour is transparent";
        const TPointD q = f.Screen(other, mids2[axis]);
        EXPECT_NE(f.image.GetPixel(static_cast<int>(q.x) + 2, static_cast<int>(q.y) + 2), colours[axis])
            << "no labels on an object that is not current";
    }
}

TEST(View3D_Render, GuidesCollectVanishingPointsAndParallels)
{
    TFixture f;
    f.view.rx = 0;
    f.view.ry = 0.5;
    f.scene.AddBox(0xff00ff00u);
    f.Draw();
    EXPECT_FALSE(f.view.vanishingPoints.Empty());
    bool vertical = false;
    for (double a : f.view.parallelAngles)
        vertical = vertical || std::fabs(std::fabs(a) - kPi / 2) < 1e-9;
    EXPECT_TRUE(vertical) << "the vertical edges of a box seen level stay parallel";
    // Receding horizontal edges meet on the horizon.
    bool onHorizon = false;
    for (const TPointD& p : f.view.vanishingPoints)
        onHorizon = onHorizon || std::fabs(p.y - 240) < 1e-6;
    EXPECT_TRUE(onHorizon);

    f.view.collectGuides = false;
    f.scene.objects.list.current = -1;
    f.Draw();
    EXPECT_FALSE(f.view.vanishingPoints.Empty()) << "lists are kept when collection is off";
}

TEST(View3D_Render, ShadowsFallOnTheGroundUnderVisibleObjects)
{
    TFixture f;
    f.scene.BuildDefault();
    C3DObject& box = *f.scene.Get(1);
    box.py = 50;
    f.Draw();
    const TPointD under = f.Screen(box, TVector3(0, -50, 0));
    EXPECT_EQ(f.shadow.GetPixel(static_cast<int>(under.x), static_cast<int>(under.y)), 0xff000000u);
    const TPointD stageCorner = f.Screen(*f.scene.Get(0), TVector3(170, 0, 130));
    EXPECT_EQ(f.shadow.GetPixel(static_cast<int>(stageCorner.x), static_cast<int>(stageCorner.y)), kRed)
        << "the stage casts none";

    f.view.shadowing = false;
    f.Draw();
    EXPECT_EQ(f.shadow.GetPixel(static_cast<int>(under.x), static_cast<int>(under.y)), kRed);

    // A shadow face reaching in front of the near plane is left out whole.
    f.view.shadowing = true;
    f.view.distance = 40;
    f.view.rx = -0.1;
    f.Draw();
    int shaded = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            shaded += f.shadow.GetPixel(x, y) != kRed ? 1 : 0;
    EXPECT_EQ(shaded, 0);
}

TEST(View3D_Pick, NearestFaceElseTheStage)
{
    TFixture f;
    f.scene.BuildDefault();
    C3DObject& box = *f.scene.Get(1);
    C3DObject& front = *f.scene.AddBox(0xff0000ffu);
    front.SetBox(40, 40, 40);
    front.pz = -150;
    const TPointD top = f.Screen(box, TVector3(0, 100, 0));
    const TPointD frontCentre = f.Screen(front, TVector3(0, 20, -20));
    struct TCase {
        const char* name;
        TPointD at;
        int want;
    } cases[] = {
        {"the box's top", top, 1},
        {"the front box, nearer than the stage and the box", frontCentre, 2},
        {"empty ground", {5, 470}, 0},
        {"the sky", {320, 5}, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(f.view.PickObject(kRect, c.at.x, c.at.y), c.want) << c.name;
    box.visible = false;
    EXPECT_EQ(f.view.PickObject(kRect, top.x, top.y), 0) << "a hidden object is not picked";

    C3DScene bare;
    bare.AddBox(0xff000000u);
    f.view.SetScene(&bare);
    EXPECT_EQ(f.view.PickObject(kRect, 5, 5), -1) << "no stage, nothing hit";
}

TEST(View3D_Render, DamagedMeshFacesAreSkipped)
{
    TFixture f;
    f.view.rx = 0;
    C3DObject& mesh = *f.scene.AddObject();
    C3DVertexList v;
    v.AddVertex(-50, 0, 0);
    v.AddVertex(50, 0, 0);
    v.AddVertex(0, 80, 0);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 99);
    faces.AddTriangle(0, 1, 2);
    faces.AddQuad(-3, 0, 1, 2);
    mesh.SetMesh(v, faces, 100, 80, 1);
    mesh.color = 0xff0000ffu;
    f.Draw();
    EXPECT_TRUE(f.Near(f.image, f.Screen(mesh, TVector3(0, 0, 0)), mesh.color)) << "the sound face is drawn";
    EXPECT_TRUE(f.Near(f.image, f.Screen(mesh, TVector3(-25, 40, 0)), mesh.color));
    const TPointD inside = f.Screen(mesh, TVector3(0, 30, 0));
    EXPECT_EQ(f.view.PickObject(kRect, inside.x, inside.y), 0) << "and picked";
    mesh.PlaceOnGround(0);
    EXPECT_DOUBLE_EQ(mesh.py, 0.0) << "grounded by its sound face only";
}

} // namespace view3d_render_test
} // namespace vorn
