// The 3D scene inside a vector layer's payload: what is written, what a
// round trip keeps and drops, the defaults of reading, the refusal of damaged
// meshes, and a whole document with a 3D layer saved and opened again.
#include "engine/document/manga_document.h"
#include "engine/document/vector_object_list.h"
#include "engine/file/kvx_container.h"
#include "engine/image/image32.h"
#include "engine/file/native_save_options.h"
#include "engine/file/vector_payload.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "pack_test_files.h"
#include "tests/engine/document/document_fixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace vorn {
namespace scene3d_payload_test {

// Holds a document with two vector layers: scenes are built in layer 0 and read back into layer 1,
// so what was written can be compared with what was read while both exist.
class Scene3DPayloadTest : public PackFileTest {
protected:
    void SetUp() override
    {
        PackFileTest::SetUp();
        test::BuildLayers(doc, {{kLayerVector, 1, -1}, {kLayerVector, 2, -1}}, 800, 600);
    }
    CMangaLayer& Source() { return *doc.GetLayer(0); }
    CMangaLayer& Target() { return *doc.GetLayer(1); }
    // Appends a 3D object to the source layer. BuildDefault puts a stage at index 0 and a box at
    // index 1, so objects that the tests add start at index 2.
    CMangaVectorObject& Add3D()
    {
        CMangaVectorObject* o = Source().objects.AppendNew();
        EXPECT_NE(o, nullptr);
        o->SetDocument(&doc);
        o->Make3D(L"Perspective");
        o->scene->BuildDefault();
        return *o;
    }
    // Source written, then read into an emptied target; the read's result.
    bool RoundTrip(std::string* text = nullptr)
    {
        TiXmlElement written("Layer");
        EXPECT_TRUE(WriteKvxLayerPayload(Source(), &written, nullptr, "p"));
        // Stream printing leaves out indents and line breaks, so tests can search the text for
        // exact runs of attributes and the mutation test can parse it again.
        if (text) {
            TiXmlPrinter printer;
            printer.SetStreamPrinting();
            written.Accept(&printer);
            *text = printer.CStr();
        }
        // Emptied first, so that whatever the target holds afterwards came from this read.
        Target().objects.Clear();
        return ReadKvxLayerPayload(Target(), &written, nullptr, "p", nullptr, nullptr);
    }
    // Reads hand-written XML into the emptied target. The text is wrapped in a Layer element
    // because the reader takes the layer and looks for its objects inside. A parse error fails the
    // test here, so that a typing slip in the XML is not mistaken for a refusal by the reader.
    bool ReadText(const std::string& s)
    {
        TiXmlDocument xml;
        xml.Parse(("<Layer>" + s + "</Layer>").c_str(), nullptr, TIXML_ENCODING_UTF8);
        EXPECT_FALSE(xml.Error()) << s;
        Target().objects.Clear();
        return ReadKvxLayerPayload(Target(), xml.FirstChildElement(), nullptr, "p", nullptr, nullptr);
    }
    // Needs a 3D object at index 0 of the target. Every read empties the target first, so take the
    // reference anew after each one.
    const C3DScene& TargetScene() { return *Target().objects.Get(0)->scene; }

    CMangaDocument doc{nullptr, nullptr};
};

// Builds one object of each kind, with values that differ from the defaults where a loss or a
// survival is to be shown. The scene then holds seven objects in a fixed order: stage, box, plane,
// roof, stairway, camera, mesh. The checks below rely on these indices.
TEST_F(Scene3DPayloadTest, EveryKindRoundTripsWithItsLosses)
{
    CMangaVectorObject& o = Add3D();
    o.box = TRect(-10, 20, 320, 240);
    o.view3d.culling = true;
    o.view3d.shadowing = false;
    // Eight significant digits, more than the text keeps, so this comes back as 1234.57, while
    // 0.25 below survives exactly.
    o.view3d.distance = 1234.5678;
    o.view3d.rz = 0.25;
    C3DScene& scene = *o.scene;
    // The counters are set by hand and are no tally of the objects: one camera and one roof are
    // added below, yet 3 and 2 are what must be written and read back.
    scene.cameraCount = 3;
    scene.roofCount = 2;
    C3DObject& plane = *scene.AddPlane(0xff010203u);
    // The 4 and 5 are grid divisions; they are expected to be lost, the 50 to be kept.
    plane.SetPlane(50, 60, 4, 5);
    plane.name = L"Grid \u00e9";
    C3DObject& roof = *scene.AddRoof(0xff445566u);
    roof.divlong = 6;
    roof.billboard = true;
    roof.visible = false;
    C3DObject& stairs = *scene.AddStairway(0xff778899u);
    stairs.px = 12.5;
    stairs.rx = -0.5;
    C3DObject& camera = *scene.AddObject();
    // Copies the view, so it must follow the setting of the distance above: the camera's own
    // distance is checked for the same rounding.
    camera.SetCamera(o.view3d);
    camera.camera.defaultCamera = true;
    // Deliberately not the red of a fresh object, to show that a camera's colour does not survive.
    camera.color = 0xff00ffffu;
    C3DVertexList v;
    v.AddVertex(0, 0, 0);
    v.AddVertex(2, 0, 1);
    v.AddVertex(1, 3, 2);
    v.AddVertex(0, 3, 2);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    faces.AddQuad(0, 1, 2, 3);
    C3DObject& mesh = *scene.AddObject();
    // The vertices span 2 in both x and z, and the sizes 20 and 40 given here come back as scales
    // of 10 and 20.
    mesh.SetMesh(v, faces, 20, 30, 40);
    // Selects the plane, which is not the last object, so that a stored selection could be told
    // from the reader's own choice of index 6.
    scene.SelectOnly(2);

    std::string text;
    ASSERT_TRUE(RoundTrip(&text));
    EXPECT_NE(text.find("distance=\"1234.57\""), std::string::npos) << "six significant digits";
    // The plane and stairway counters stay 0 although one of each was added, since the Add calls
    // leave the counters alone.
    EXPECT_NE(text.find("<ObjectCount camera=\"3\" box=\"1\" plane=\"0\" roof=\"2\" stairway=\"0\""),
              std::string::npos);

    ASSERT_EQ(Target().objects.Count(), 1);
    const CMangaVectorObject& back = *Target().objects.Get(0);
    EXPECT_EQ(back.kind, kVectorScene3D);
    EXPECT_EQ(back.name, L"Perspective");
    EXPECT_EQ(back.box.x, -10);
    EXPECT_EQ(back.box.height, 240);
    EXPECT_TRUE(back.view3d.culling);
    EXPECT_FALSE(back.view3d.shadowing);
    EXPECT_DOUBLE_EQ(back.view3d.distance, 1234.57);
    EXPECT_DOUBLE_EQ(back.view3d.rz, 0.25);
    const C3DScene& s = TargetScene();
    EXPECT_EQ(s.cameraCount, 3);
    EXPECT_EQ(s.boxCount, 1);
    EXPECT_EQ(s.roofCount, 2);
    // Asserted rather than expected, because the lines below index up to 6.
    ASSERT_EQ(s.Count(), 7);
    EXPECT_TRUE(s.Get(0)->IsStage());
    EXPECT_EQ(s.Get(0)->divlong, 4);
    EXPECT_EQ(s.Get(1)->name, L"Box1");
    EXPECT_EQ(s.Get(1)->color, 0xff40ff40u);
    const C3DObject& p = *s.Get(2);
    // The accented letter shows that names pass through the XML's encoding unharmed.
    EXPECT_EQ(p.name, L"Grid \u00e9");
    EXPECT_DOUBLE_EQ(p.plane.x, 50);
    EXPECT_EQ(p.plane.divisionsX, 1) << "grid divisions are not stored";
    EXPECT_EQ(p.faces.Count(), 1);
    const C3DObject& r = *s.Get(3);
    EXPECT_EQ(r.type, k3DRoof);
    EXPECT_DOUBLE_EQ(r.roof.m, 0.5);
    EXPECT_EQ(r.divlong, 6);
    EXPECT_TRUE(r.billboard);
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.color, 0xff445566u);
    const C3DObject& st = *s.Get(4);
    EXPECT_EQ(st.stairway.n, 5);
    EXPECT_DOUBLE_EQ(st.px, 12.5);
    EXPECT_DOUBLE_EQ(st.rx, -0.5);
    const C3DObject& c = *s.Get(5);
    EXPECT_EQ(c.type, k3DCamera);
    EXPECT_TRUE(c.camera.defaultCamera);
    EXPECT_DOUBLE_EQ(c.camera.distance, 1234.57);
    EXPECT_EQ(c.color, 0xffff0000u) << "a camera keeps a fresh object's red";
    const C3DObject& m = *s.Get(6);
    EXPECT_EQ(m.type, k3DMesh);
    ASSERT_EQ(m.vertices.Count(), 4);
    ASSERT_EQ(m.faces.Count(), 2);
    // Face 1 is the quad, so this checks both the order of the faces and the fourth corner.
    EXPECT_EQ(m.faces.GetFace(1)->idx[3], 3);
    EXPECT_DOUBLE_EQ(m.mesh.sx, 10);
    EXPECT_DOUBLE_EQ(m.mesh.sz, 20);
    EXPECT_EQ(s.CurrentIndex(), 6) << "the current object is not stored: the last one read";
}

// Three reads in turn: a scene without objects, objects with attributes left out, and a mesh with
// odd faces. All of them succeed, since missing or unknown items are not treated as damage.
TEST_F(Scene3DPayloadTest, EmptySceneAndReadDefaults)
{
    CMangaVectorObject& o = Add3D();
    o.scene->Clear();
    o.view3d.ax = 7;
    std::string text;
    ASSERT_TRUE(RoundTrip(&text));
    // The Objects element is written even when it is empty, and the view beside it is still kept.
    EXPECT_NE(text.find("<Objects />"), std::string::npos);
    EXPECT_EQ(TargetScene().Count(), 0);
    EXPECT_DOUBLE_EQ(Target().objects.Get(0)->view3d.ax, 7);

    // The S element has no position or size and the box has neither colour nor divisions, so each
    // of these shows what the reader falls back on.
    ASSERT_TRUE(ReadText("<S type=\"3d\"><Objects><Object type=\"box\" x=\"10\" y=\"10\" z=\"10\" />"
                         "<Object type=\"camera\" /></Objects></S>"));
    const C3DScene& s = TargetScene();
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Get(0)->divlong, 0) << "an absent divlong reads as 0";
    EXPECT_EQ(s.Get(0)->color, 0xff000000u) << "an absent colour is black";
    EXPECT_EQ(s.CurrentIndex(), 0) << "a camera read last gives way to the first object";
    EXPECT_EQ(Target().objects.Get(0)->box.width, 0);

    // The first face claims four corners but gives three, the second claims seven, and the last
    // object has an unknown type. The first is completed with vertex 0, the second is dropped, and
    // the unknown object stays in the list with type k3DNone.
    ASSERT_TRUE(ReadText("<S type=\"3d\"><Objects><Object type=\"obj\"><Vertices>"
                         "<Vertex x=\"0\" y=\"0\" z=\"0\" /><Vertex x=\"1\" y=\"1\" z=\"1\" /></Vertices>"
                         "<Mesh><Face num=\"4\" idx0=\"1\" idx1=\"0\" idx2=\"1\" /><Face num=\"7\" idx0=\"0\" />"
                         "</Mesh></Object><Object type=\"teapot\" /></Objects></S>"));
    const C3DScene& m = TargetScene();
    ASSERT_EQ(m.Count(), 2);
    ASSERT_EQ(m.Get(0)->faces.Count(), 1) << "a face of 7 corners is dropped";
    EXPECT_EQ(m.Get(0)->faces.GetFace(0)->idx[3], 0) << "a missing fourth corner is vertex 0";
    EXPECT_EQ(m.Get(1)->type, k3DNone);
}

// Each case puts a good box before one damaged mesh. The read must report failure and leave the
// mesh out, yet keep the vector object and the box already read.
TEST_F(Scene3DPayloadTest, DamagedMeshesAreRefused)
{
    // Three vertices, so the valid indices are 0 to 2 and the 3 in the first case is the nearest
    // one past the end. In the flat mesh all vertices have y = 0, so it has no height to scale.
    const std::string vertices = "<Vertices><Vertex x=\"0\" y=\"0\" z=\"0\" /><Vertex x=\"1\" y=\"2\" z=\"3\" />"
                                 "<Vertex x=\"2\" y=\"1\" z=\"0\" /></Vertices>";
    struct TCase {
        const char* name;
        std::string object;
    } cases[] = {
        {"index past the list", "<Object type=\"obj\">" + vertices + "<Mesh><Face num=\"3\" idx0=\"0\" idx1=\"1\" "
                                "idx2=\"3\" /></Mesh></Object>"},
        {"negative index", "<Object type=\"obj\">" + vertices + "<Mesh><Face num=\"3\" idx0=\"-1\" idx1=\"1\" "
                           "idx2=\"2\" /></Mesh></Object>"},
        {"huge index", "<Object type=\"obj\">" + vertices + "<Mesh><Face num=\"4\" idx0=\"0\" idx1=\"1\" "
                       "idx2=\"2\" idx3=\"99999999999\" /></Mesh></Object>"},
        {"flat mesh", "<Object type=\"obj\"><Vertices><Vertex x=\"0\" y=\"0\" z=\"0\" /><Vertex x=\"1\" y=\"0\" "
                      "z=\"1\" /><Vertex x=\"2\" y=\"0\" z=\"0\" /></Vertices><Mesh><Face num=\"3\" idx0=\"0\" "
                      "idx1=\"1\" idx2=\"2\" /></Mesh></Object>"},
    };
    for (const TCase& c : cases) {
        EXPECT_FALSE(ReadText("<S type=\"3d\"><Objects><Object type=\"box\" x=\"5\" y=\"5\" z=\"5\" />" + c.object +
                              "</Objects></S>"))
            << c.name;
        // Asserted before the scene is fetched, because TargetScene takes object 0 for granted.
        ASSERT_EQ(Target().objects.Count(), 1) << c.name;
        ASSERT_EQ(TargetScene().Count(), 1) << c.name << ": only the box is kept";
        EXPECT_EQ(TargetScene().Get(0)->type, k3DBox) << c.name;
    }

    // Numbers far out of range are bounded before they reach the scene.
    EXPECT_TRUE(ReadText("<S type=\"3d\"><Camera distance=\"1e308\" angle=\"nan\" /><Objects>"
                         "<Object type=\"stairway\" n=\"2000000000\" x=\"1\" y=\"1\" z=\"1\" divlong=\"99999999\" "
                         "px=\"-1e300\" /></Objects></S>"));
    // Unlike a bad vertex index, a number out of range does not fail the read: it is held to a
    // limit and the object stays.
    const C3DObject& stairs = *TargetScene().Get(0);
    EXPECT_LE(stairs.stairway.n, 1000);
    EXPECT_LE(stairs.divlong, 1000);
    EXPECT_GE(stairs.px, -1e7);
    EXPECT_LE(Target().objects.Get(0)->view3d.distance, 1e7);
}

// The same scene data through a real file: one change on the default box and one in the view must
// both come back from a freshly loaded document.
TEST_F(Scene3DPayloadTest, DocumentWithA3DLayerSurvivesSaveAndOpen)
{
    CMangaVectorObject& o = Add3D();
    o.scene->Get(1)->px = 42;
    o.view3d.ry = 0.75;
    ASSERT_TRUE(SaveKvxDocument(doc, Path("scene.kvx"), TKvxSaveOptions()));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("scene.kvx"), nullptr, info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    // Looks for the layer by its content, the first with exactly one object, rather than relying
    // on its index after loading. The second layer was saved empty and cannot match.
    const CMangaVectorObject* object = nullptr;
    for (int i = 0; i < back.LayerCount() && !object; ++i)
        if (back.GetLayer(i)->objects.Count() == 1)
            object = back.GetLayer(i)->objects.Get(0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->kind, kVectorScene3D);
    ASSERT_EQ(object->scene->Count(), 2);
    EXPECT_DOUBLE_EQ(object->scene->Get(1)->px, 42);
    EXPECT_DOUBLE_EQ(object->view3d.ry, 0.75);
    // The view refers to its scene by pointer, and after loading this must be the scene that the
    // same object owns.
    EXPECT_EQ(object->view3d.scene, object->scene.get());
}

// A mesh whose face names a vertex it does not have is left out on opening,
// and the layer is named among those that could not be read whole.
TEST_F(Scene3DPayloadTest, ADamagedMeshInAFileIsReported)
{
    CMangaVectorObject& o = Add3D();
    // Given a name of its own because the report is checked by layer name.
    Source().name = L"Perspective layer";
    C3DVertexList v;
    v.AddVertex(0, 0, 0);
    v.AddVertex(4, 1, 0);
    v.AddVertex(1, 5, 2);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    o.scene->AddObject()->SetMesh(v, faces, 10, 10, 10);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("mesh.kvx"), TKvxSaveOptions()));
    QFile file(QString::fromStdWString(Path("mesh.kvx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The corner to damage. The mesh has three vertices, so 2 is its last valid index and the 7
    // put in its place names none.
    const QByteArray sound = "idx2=\"2\"";
    const int at = bytes.indexOf(sound);
    ASSERT_GE(at, 0) << "the XML part is stored as text";
    // The replacement has the same length, 8 bytes, so no later byte in the file moves.
    bytes.replace(at, sound.size(), "idx2=\"7\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    // The load as a whole succeeds; the damage shows only in missingLayers.
    ASSERT_TRUE(LoadKvxDocument(back, Path("mesh.kvx"), nullptr, info, nullptr));
    ASSERT_EQ(info.missingLayers.size(), 1u);
    EXPECT_EQ(info.missingLayers[0], L"Perspective layer");
    const CMangaVectorObject* object = nullptr;
    for (int i = 0; i < back.LayerCount() && !object; ++i)
        if (back.GetLayer(i)->objects.Count() == 1)
            object = back.GetLayer(i)->objects.Get(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->scene->Count(), 2) << "the stage and the box stay";
}

// Damaged payloads: a written scene with bytes replaced at random. Whatever
// is read must hold the scene's invariants (every face of a mesh names its
// own vertices, finite scales and positions) and draw without harm.
TEST_F(Scene3DPayloadTest, MutatedPayloadsKeepTheSceneSound)
{
    // The scene holds a stage, box, roof, stairway and mesh, so random edits can fall on the
    // attributes of each kind.
    CMangaVectorObject& o = Add3D();
    o.scene->AddRoof(0xff123456u);
    o.scene->AddStairway(0xff654321u);
    C3DVertexList v;
    v.AddVertex(0, 0, 0);
    v.AddVertex(4, 1, 0);
    v.AddVertex(1, 5, 2);
    v.AddVertex(0, 2, 3);
    C3DFaceList faces;
    faces.AddQuad(0, 1, 2, 3);
    faces.AddTriangle(3, 2, 1);
    o.scene->AddObject()->SetMesh(v, faces, 50, 50, 50);
    std::string text;
    ASSERT_TRUE(RoundTrip(&text));
    // Digits, signs and exponent letters spoil numbers, while quotes, brackets and slashes spoil
    // the structure.
    const char alphabet[] = "0123456789-e.x\"<>/ =abAZ";
    std::uint32_t seed = 12345;
    // A fixed seed makes every run damage the same bytes, so the round named in a failure can be
    // repeated. The shift drops the low bits, which vary least in a generator of this sort.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int readWhole = 0;
    for (int round = 0; round < 300; ++round) {
        // Every round starts from the intact text, so damage does not pile up; each gets 1 to 6
        // edits.
        std::string damaged = text;
        const int edits = 1 + static_cast<int>(next() % 6);
        for (int k = 0; k < edits; ++k)
            damaged[next() % damaged.size()] = alphabet[next() % (sizeof alphabet - 1)];
        TiXmlDocument xml;
        xml.Parse(damaged.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // Text that is no longer XML never reaches the reader and says nothing about it.
        if (xml.Error() || !xml.FirstChildElement())
            continue;
        Target().objects.Clear();
        // The result is only counted, because a refused payload may still leave objects behind,
        // and those have to pass the same checks as a payload read whole.
        readWhole += ReadKvxLayerPayload(Target(), xml.FirstChildElement(), nullptr, "p", nullptr, nullptr) ? 1 : 0;
        for (int i = 0; i < Target().objects.Count(); ++i) {
            CMangaVectorObject& back = *Target().objects.Get(i);
            // An edit can change the type of the object, and only 3D objects are sure to have a
            // scene to inspect.
            if (back.kind != kVectorScene3D)
                continue;
            const C3DScene& scene = *back.scene;
            ASSERT_LE(scene.Count(), k3DMaxObjects);
            for (int k = 0; k < scene.Count(); ++k) {
                const C3DObject& object = *scene.Get(k);
                for (const C3DFace& f : object.faces.faces)
                    ASSERT_TRUE(f.IsValidFor(object.vertices.Count())) << "round " << round;
                ASSERT_TRUE(std::isfinite(object.mesh.sx) && std::isfinite(object.mesh.sy) &&
                            std::isfinite(object.mesh.sz))
                    << "round " << round;
                ASSERT_TRUE(std::isfinite(object.px) && std::isfinite(object.py) && std::isfinite(object.pz));
            }
            // A quarter of the 800 x 600 document, matching the scale of 0.25 below. Drawing
            // follows the checks, so a broken index is reported before it is used.
            CImage32 target;
            ASSERT_TRUE(target.Resize(200, 150));
            TVectorRenderParams params;
            params.scaleX = params.scaleY = 0.25;
            (void)back.Draw(target, params);
        }
    }
    // Guards against a run in which every payload was refused or unparsable and the checks had
    // little to look at.
    EXPECT_GT(readWhole, 0);
}

// Steps and divisions are each held on reading, yet they multiply with the
// objects in the picture drawn of a scene as it is read: that picture
// spends no more than one drawing's allowance, and the scene keeps what the
// file says.
TEST_F(Scene3DPayloadTest, FinelyDividedStairwaysAreDrawnWithinTheAllowance)
{
    // Two stairways at the limit of every count, so that the allowance has to hold for the scene
    // together and not for each object alone.
    std::string objects;
    for (int i = 0; i < 2; ++i)
        objects += R"(<Object type="stairway" x="100" y="100" z="100" n="1000" divlong="1000" divshort="1000"/>)";
    EXPECT_TRUE(ReadText(R"(<S type="3d" x="0" y="0" w="640" h="480" shadowing="true"><Objects>)" + objects +
                         "</Objects></S>"));
    ASSERT_EQ(Target().objects.Count(), 1);
    const CMangaVectorObject& o = *Target().objects.Get(0);
    ASSERT_EQ(o.scene->Count(), 2);
    const C3DObject& stairs = *o.scene->Get(1);
    EXPECT_EQ(stairs.stairway.n, 1000);
    // Two faces for each of the 1000 steps: the geometry is complete, and only the drawing is held
    // back.
    EXPECT_EQ(stairs.faces.Count(), 2000);
    EXPECT_EQ(stairs.divlong, 1000);
    EXPECT_EQ(stairs.divshort, 1000);
    // No drawing is asked for in this test, so any segments counted here were drawn by the read
    // itself.
    EXPECT_GT(o.view3d.segmentsDrawn, 0) << "its picture was drawn";
    EXPECT_LE(o.view3d.segmentsDrawn, k3DMaxSegments);
}

// A stairway of a thousand steps keeps thousands of vertices from a few
// dozen bytes. Read without a document's budget, a layer of 800 x 600 pays
// for its stairways from its own pixel bytes: of sixteen, only what those
// cover are built, the read says so, and what follows is still read.
TEST_F(Scene3DPayloadTest, StairwaysAreBuiltOnlyAsFarAsTheReadsBudgetPays)
{
    std::string objects;
    for (int i = 0; i < 16; ++i)
        objects += R"(<Object type="stairway" x="100" y="100" z="100" n="1000"/>)";
    objects += R"(<Object type="box" x="10" y="20" z="30"/>)";
    // False because some stairways were left out, although the XML is sound.
    EXPECT_FALSE(ReadText(R"(<S type="3d" x="0" y="0" w="640" h="480"><Objects>)" + objects + "</Objects></S>"));
    ASSERT_EQ(Target().objects.Count(), 1);
    const C3DScene& scene = *Target().objects.Get(0)->scene;
    ASSERT_GE(scene.Count(), 2);
    // The count includes the box, so at most 8 stairways were built.
    EXPECT_LT(scene.Count(), 10) << "far fewer than the sixteen asked for";
    // Stops before the last object, the box. Each stairway that was built has all its steps: one
    // that cannot be paid for is left out, not shortened.
    for (int i = 0; i + 1 < scene.Count(); ++i)
        EXPECT_EQ(scene.Get(i)->stairway.n, 1000);
    EXPECT_EQ(scene.Get(scene.Count() - 1)->type, k3DBox) << "the box after them is read";
}

// A copy must have a scene of its own, and its view must point to that scene and not to the
// source's.
TEST_F(Scene3DPayloadTest, CopiesOwnTheirScene)
{
    CMangaVectorObject& o = Add3D();
    CMangaVectorObject copy;
    ASSERT_TRUE(copy.Assign(o, &doc));
    ASSERT_NE(copy.scene, nullptr);
    EXPECT_NE(copy.scene.get(), o.scene.get());
    EXPECT_EQ(copy.view3d.scene, copy.scene.get());
    // Changed only after the copy was made: with a shared scene, the copy's box would move as
    // well.
    o.scene->Get(1)->px = 99;
    EXPECT_EQ(copy.scene->Get(1)->px, 0.0);
}

} // namespace scene3d_payload_test
} // namespace vorn
