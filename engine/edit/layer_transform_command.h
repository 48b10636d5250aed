#pragma once
// "Layer Transform": commits the pending free, distort or mesh transform of
// the floating pixels into the active layer (or every visible, unlocked
// member of an active folder) as one undo step.
//
// The lifted pixels are first put back; then the source area is cut out of
// the layer (through the selection when there is one, else the whole source
// rectangle) and the floating pixels drawn transformed: the affine mode by
// the plain transform, the distort mode by the perspective subdivision (or
// the bilinear grid when perspective is off or the corners are not convex),
// the mesh mode by the mesh. Reductions to half size or less sample a
// reduced level, so the residual scale stays in (0.5, 1]. Content carried
// past the store's edges is lost. 1-bit layers are always sampled nearest
// (folder members take the interpolation given). The layer's offset is baked
// into its store afterwards.
//
// Returns 0 when refused (active layer hidden or locked: the floating pixels
// stay) or when the transform changes nothing (pixels put back, floating
// ended, no undo step); otherwise 0x121 with the floating state ended. A
// raster layer that cannot take the whole result (a tile that cannot be
// made) is put back as it was before the transform began, its step taken
// back, the floating state ended, and the call ends with a bad_alloc.
// Application thread.
namespace vorn {

class CFreeTransform;
struct TEditContext;

int TransformLayer(const TEditContext& context, CFreeTransform& transform, int interpolation);

} // namespace vorn
