/*
 * Replaces the scene and camera of a 3D object that sits alone on a vector layer. CommitSceneEdit
 * drives the other two functions: the lookup turns unsuitable layers away, then the copy is made
 * and the pictures are refreshed.
 */
#include "engine/edit/scene_object_commands.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <memory>

namespace vorn {

CMangaVectorObject* SingleSceneObject(CMangaDocument& document, int layerIndex)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerVector || layer->objects.Count() != 1)
        return nullptr;
    CMangaVectorObject* object = layer->objects.Get(0);
    return object->kind == kVectorScene3D && object->scene ? object : nullptr;
}

void StoreScene(CMangaVectorObject& object, const C3DScene& scene, const C3DView& view)
{
    // CommitSceneEdit gets here only with a scene present, so this serves direct callers.
    if (!object.scene)
        object.scene = std::make_unique<C3DScene>();
    object.scene->CopyFrom(&scene);
    object.view3d.CopyFrom(view);
    // Binds the stored camera to the object's own copy rather than to the scene the caller passed
    // in.
    object.view3d.SetScene(object.scene.get());
    object.scene->DeselectCamera();
}

bool CommitSceneEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, const C3DScene& scene,
                     const C3DView& view)
{
    // Comes before the lookup, so the pointers below are taken from the document as this call
    // leaves it.
    FinishStoppedStep(document, history);
    CMangaVectorObject* object = SingleSceneObject(document, layerIndex);
    if (!object)
        return false;
    CMangaLayer& layer = *document.GetLayer(layerIndex);
    // Must precede StoreScene, or the undo step would hold the new scene instead of the old.
    RecordWholeOrThrow(history, [&] {
        return history.RecordVectorObject(*object, document.LayerCount() > 0 ? document.ActiveIndex() : -1,
                                          layer.objects.CurrentIndex(), kUndoScene3D);
    });
    StoreScene(*object, scene, view);
    object->UpdateIcon();
    (void)object->RenderImage();
    layer.UpdateThumbnail();
    document.MarkModified();
    return true;
}

} // namespace vorn
