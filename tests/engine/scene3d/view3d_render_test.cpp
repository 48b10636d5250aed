// Drawing a scene as guides: horizon, edges, back-face culling, division
// lines, axis labels, vanishing points, shadows and picking, checked on
// small fixtures at the pixels where the geometry must (or must not) land.
#include "engine/blend/blend_kernels.h"
#include "engine/image/image32.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace view3d_render_test {

constexpr double kPi = 3.14159265358979323846;
constexpr TBpp32 kWhite = 0xffffffffu;
constexpr TBpp32 kRed = 0xffff0000u;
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
