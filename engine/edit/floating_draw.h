#pragma once
// The floating pixels of a free, distort or mesh transform drawn through
// its geometry: the "Layer Transform" command writes them into the layer
// with these routines, and the live display draws them the same way, so
// what floats on screen is what the layer receives.
//
// The floating stores may hold the image at an offset (CFreeTransform's
// storeX, storeY), which shifts the sampled positions by whole pixels,
// exactly; their levels are the image's own.
#include "engine/compose/quad_map.h"
#include "engine/edit/transform_kernels.h"
#include "engine/image/tile_levels.h"

namespace vorn {

class CFreeTransform;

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
// dst: a layer's store (the commit) or a scratch store (the display). 1-bit
// pixels are always sampled nearest.
void DrawFloating(TiledImage32& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloating(TiledImage8& dst, const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloating(TiledImage1& dst, const CFreeTransform& transform, const TFloatPlacement& at);
// A store of the transform's rectangle (a folder member's cut-out piece,
// offsets 0) with its levels (null for 1-bit) drawn the same way.
void DrawFloatingPiece(TiledImage32& dst, const TiledImage32& piece, const TTilePyramid32* levels,
                 const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloatingPiece(TiledImage8& dst, const TiledImage8& piece, const TTilePyramid8* levels,
                 const CFreeTransform& transform, const TFloatPlacement& at, int interpolation);
void DrawFloatingPiece(TiledImage1& dst, const TiledImage1& piece, const CFreeTransform& transform,
                 const TFloatPlacement& at, int interpolation);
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
