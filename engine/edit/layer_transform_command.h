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
// ended, no undo step); otherwise 0x121 with the floating state ended.
// Application thread.
#include "engine/compose/quad_map.h"
#include "engine/edit/transform_kernels.h"
#include "engine/image/tile_levels.h"

namespace vorn {

class CFreeTransform;
struct TEditContext;

int TransformLayer(const TEditContext& context, CFreeTransform& transform, int interpolation);

// Where floating pixels land: a point p of the transform's geometry
// (document coordinates) lands on ((p.x - originX) scale,
// (p.y - originY) scale + shiftY) of the destination.
struct TFloatPlacement {
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;
    double shiftY = 0.0;
};

// The floating pixels of one depth drawn through the transform's mode into
// dst, exactly as the commit writes them into a layer (the live display
// draws through these too). 1-bit pixels are always sampled nearest.
void DrawFloating(TiledImage32& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloating(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloating(TiledImage1& dst, const CFreeTransform& transform, const TFloatPlacement& at);
// The 32-bit floating pixels of the affine mode drawn straight onto a plain
// image through op, with the bytes DrawFloating into an empty store of the
// image's size and a blit of that store through op would give, without the
// store. False, drawing nothing, for the other modes and for ops whose mode
// changes the destination under clear pixels.
bool DrawFloatingOnto(CImage32& dest, TPaintOp32& op, const CFreeTransform& transform, const TFloatPlacement& at,
                      int interpolation);
// The 1-bit floating pixels drawn from their coverage level (1..7) instead,
// sampled nearest: what a 1-bit layer shows at that reduced level. False,
// drawing nothing, when the level does not exist.
bool DrawFloatingCoverage(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int level);

// The level of a level set for an average scale a: 0 above 0.5, n for
// 2^-(n+1) < a <= 2^-n up to 6, -1 at 1/128 and below; outLevelScale 2^-n
// and outResidual a / 2^-n (both left alone for -1).
int ChooseReducedLevel(double averageScale, double* outLevelScale, double* outResidual);
// Level 1..7 of a level set, null for any other level.
TiledImage32* GetReducedLevel(const TTilePyramid32& levels, int level);
TiledImage8* GetReducedLevel(const TTilePyramid8& levels, int level);

// The transform's corners paired with the corners of a w x h source
// (mirrored left to right when flipped).
void MakeTransformQuad(TMapQuad& out, const CFreeTransform& transform, double w, double h);
// The mesh points, row by row, with source coordinates spread evenly over a
// w x h source.
void MakeTransformMesh(TMeshRows& out, const CFreeTransform& transform, double w, double h);

} // namespace vorn
