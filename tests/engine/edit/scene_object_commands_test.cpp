// The 3D tool window's OK on a layer: one undo step "Vector(3D)" that
// gives the old scene back, and no step for a layer without a single 3D
// object.
#include "engine/edit/scene_object_commands.h"

#include "engine/document/document_fixture.h"
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/document/vector_object_list.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace scene_object_commands_test {

// A 32-bit layer under a vector layer holding one 3D object with the
// default scene; the vector layer is active.
class SceneObjectCommandsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayerVector, 2, -1}}, 200, 150);
        doc.SetActiveLayer(1);
        object = doc.GetLayer(1)->objects.AppendNew();
        object->SetDocument(&doc);
        object->Make3D(L"3D");
        object->scene->BuildDefault();
        object->box = TRect(20, 15, 160, 120);
    }

    CMangaDocument doc{nullptr, nullptr};
    CMangaHistory history;
    CMangaVectorObject* object = nullptr;
};

TEST_F(SceneObjectCommandsTest, TheEditedSceneIsOneStepThatUndoTakesBack)
{
    const int objects = object->scene->Count();
    C3DScene edited;
    edited.CopyFrom(object->scene.get());
    edited.Get(1)->px = 42.0;
    C3DView camera;
    camera.CopyFrom(object->view3d);
    doc.modified = 0;

    ASSERT_TRUE(CommitSceneEdit(doc, history, 1, edited, camera));
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, kUndoScene3D);
    EXPECT_EQ(object->scene->Get(1)->px, 42.0);
    EXPECT_NE(object->scene.get(), &edited) << "the object keeps its own copy";
    EXPECT_EQ(doc.modified, 1);

    int kind = 0;
    bool complete = false;
    ASSERT_NE(UndoRedoStep(0, nullptr, &doc, nullptr, &history, &kind, &complete), 0);
    CMangaVectorObject* restored = doc.GetLayer(1)->objects.Get(0);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->scene, nullptr);
    EXPECT_EQ(restored->scene->Count(), objects);
    EXPECT_EQ(restored->scene->Get(1)->px, 0.0);
}

TEST_F(SceneObjectCommandsTest, OnlyALayerOfOneSceneObjectTakesTheEdit)
{
    C3DScene scene;
    C3DView camera;
    EXPECT_EQ(SingleSceneObject(doc, 1), object);
    EXPECT_EQ(SingleSceneObject(doc, 0), nullptr) << "a raster layer";
    EXPECT_EQ(SingleSceneObject(doc, 5), nullptr) << "no layer";
    EXPECT_FALSE(CommitSceneEdit(doc, history, 0, scene, camera));
    doc.GetLayer(1)->objects.AppendNew()->SetDocument(&doc);
    EXPECT_EQ(SingleSceneObject(doc, 1), nullptr) << "two objects";
    EXPECT_FALSE(CommitSceneEdit(doc, history, 1, scene, camera));
    EXPECT_EQ(history.count, 0);
}

} // namespace scene_object_commands_test
} // namespace vorn::test
