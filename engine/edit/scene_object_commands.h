#pragma once
// What the 3D tool window's OK does to the vector layer whose single object
// is a 3D scene: one undo step, "Vector(3D)", then the edited scene and
// camera copied into the object and everything drawn from them redrawn.
// Application thread.
namespace vorn {

class C3DScene;
class C3DView;
class CMangaDocument;
class CMangaHistory;
class CMangaVectorObject;

inline constexpr char kUndoScene3D[] = "Vector(3D)";

// The layer's object when the layer is a vector layer holding exactly one
// object, a 3D object with a scene; null otherwise.
CMangaVectorObject* SingleSceneObject(CMangaDocument& document, int layerIndex);
// Copies of the scene and camera in the object (a scene made when it has
// none), the camera bound to the copied scene and deselected in it.
void StoreScene(CMangaVectorObject& object, const C3DScene& scene, const C3DView& view);
// The object recorded (under the active layer and the layer's current
// object, as the record of a vector object is kept), the scene stored, the
// object's icon and image and the layer's thumbnail redrawn, the document
// marked modified. False, with nothing recorded, without a single 3D object.
bool CommitSceneEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, const C3DScene& scene,
                     const C3DView& view);

} // namespace vorn
