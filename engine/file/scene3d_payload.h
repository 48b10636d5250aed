#pragma once
// The 3D scene of a 3D vector object inside its "S" element of a vector
// layer payload: the view flags and the object's box as attributes, then the
// children "ObjectCount" (name counters), "Camera" (the object's own camera)
// and "Objects" (one "Object" per scene object, in scene order; a loaded
// mesh carries its "Vertices" and "Mesh" children).
//
// Numbers are written in the general form (six significant digits). The
// reader bounds every number before it reaches the scene, and refuses a mesh
// whose faces name vertices outside its list, whose faces are not triangles
// or quads, or whose vertices are flat along an axis: such an object is left
// out of the scene. A stairway is built from a few dozen bytes into
// thousands of vertices, so what it builds is paid from the read's budget
// like inflated bytes; one the budget cannot pay for is left out too.
// Application thread only.
class TiXmlElement;

namespace vorn {

class CMangaVectorObject;
class CReadBudget;

// Writes "type" "3d" and the scene after the common attributes.
void WriteKvxScene3D(TiXmlElement* e, const CMangaVectorObject& o);
// Makes o a 3D object named by its name and rebuilds the scene. False when a
// damaged mesh or a stairway past the budget was left out (everything else
// is read).
[[nodiscard]] bool ReadKvxScene3D(CMangaVectorObject& o, const TiXmlElement* e, CReadBudget& budget);

} // namespace vorn
