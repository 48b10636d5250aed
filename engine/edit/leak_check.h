#pragma once
// Gap closing for the bucket fill and the magic wand: a region that does not
// leak through gaps in line art narrower than a chosen gap size.
//
// On 8-bit masks (0 or 255) of the reference's size:
//   B  the boundary: 255 where the reference differs from the seed pixel;
//   S  the allowed area: B closed by a dilation and an erosion, plus the
//      area that closed boundary encloses around the seed, shrunk by one;
//   G  the crevices: what a closing of B by 2 adds to B (narrow notches);
//   P  the region: the seed's area of seed-valued B pixels inside S, cut at
//      crevice pixels, plus the crevices it touches (LeakGuardedFill).
// Five closings exist (variants 1 to 5); the commands use variant 1. With a
// square dilation of radius gap followed by an erosion of gap - 1, variant 1
// holds gaps of up to 2 x gap pixels between line ends.
//
// Offsets of layers are taken exactly (a layer at (130, 0) is read 130
// pixels to the right, not one tile). Every mask lives for one call; the
// variants empty the caller's B when they reach their final fill. Steps are
// timed in slots 23 to 30 of the engine stopwatch. Application thread; the
// dilations, erosions and composite conversions run their own bands.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaLayer;
struct TEditContext;

// --- Boundaries -----------------------------------------------------------
// B takes the store's grid and gets 255 wherever the store differs from its
// pixel at (x, y) (0 outside): ColorDiffers32 with the tolerance, |v - seed|
// > tolerance, unequal bits. An absent source tile whose fill differs
// becomes a 255 fill. False when B cannot be sized or could not make a tile.
bool BuildBoundary32(const TiledImage32& store, TiledImage8& boundary, int x, int y, int tolerance);
bool BuildBoundary8(const TiledImage8& store, TiledImage8& boundary, int x, int y, int tolerance);
bool BuildBoundary1(const TiledImage1& store, TiledImage8& boundary, int x, int y);
// The active raster layer as the canvas sees it (at its offset, material
// overlay drawn over 32-bit pixels), seed in canvas coordinates; B is sized
// to the canvas. Other kinds leave B empty. Returns the stopwatch total of
// slot 24. Both forms throw std::bad_alloc when memory ran out for B or for
// the copy of the layer it is read from.
int BuildLayerBoundaryCanvas(const CMangaLayer& layer, TiledImage8& boundary, int x, int y, int tolerance);
// The layer in its own coordinates (B sized to its store), seed in store
// coordinates; the material overlay placed at minus the layer offset.
int BuildLayerBoundaryLocal(const CMangaLayer& layer, TiledImage8& boundary, int x, int y, int tolerance);
// The layer's store laid onto a w x h canvas image at the layer's exact
// offset; the 32-bit form draws the material overlay over it. False when
// the image or a tile of it cannot be made.
bool CopyLayerToCanvas32(const CMangaLayer& layer, int w, int h, TiledImage32& out);
bool CopyLayerToCanvas8(const CMangaLayer& layer, int w, int h, TiledImage8& out);
bool CopyLayerToCanvas1(const CMangaLayer& layer, int w, int h, TiledImage1& out);
// The composite against its colour at (x, y) over the document background,
// whole canvas, or only the 128-row bands meeting *bands, or only the tiles
// next to a tile of *near with content. std::bad_alloc when memory ran out
// for the boundary or a part of the composite.
void BuildCompositeBoundary(CMangaDocument& document, TiledImage8& boundary, int x, int y, int tolerance,
                            const TRect* bands, const TiledImage8* near);

// --- Building blocks ------------------------------------------------------
// Every tile of x with no tile of content among the 3 x 3 tiles of
// reference around it is dropped to x's default fill.
void PruneByReference(TiledImage8& x, const TiledImage8& reference);
// The final fill; false when the seed lies outside B.
bool LeakGuardedFill(const TiledImage8& boundary, const TiledImage8& crevices, const TiledImage8& allowed,
                     TiledImage8& region, int x, int y, std::uint8_t value, const TRect* clip);
// Moves a seed that lies on the closed boundary to a nearby free pixel of
// the mask; false, seed unchanged, when none is found.
bool RelocateSeed(const TiledImage8& mask, int* x, int* y, int gap);

// The arguments of one gap-closing fill.
struct TLeakFillArgs {
    const TEditContext* context = nullptr;
    int x = 0;
    int y = 0;
    CMangaLayer* layer = nullptr;
    const TRect* clip = nullptr;
    TiledImage8* boundary = nullptr;
    TiledImage8* region = nullptr;
    int gap = 0;
};

// Each false at once for gap <= 0, and false when the final fill finds no
// seed. Variant 3 may move the seed (args.x, args.y); variant 4 paints the
// boundary piece under a seed that lies on the dilated boundary into the
// layer (one unnamed undo step) and gives false.
bool LeakFill1(TLeakFillArgs& args);
bool LeakFill2(TLeakFillArgs& args);
bool LeakFill3(TLeakFillArgs& args);
bool LeakFill4(TLeakFillArgs& args);
bool LeakFill5(TLeakFillArgs& args);
// By number 1..5; false for any other.
bool LeakFillVariant(TLeakFillArgs& args, int variant);
// Stores 2 in *out (when out is not null) and returns true.
bool LeakFillStub(int* out);

// --- Entry points of the commands -------------------------------------------
// The bucket fill against the composite (tolerance and gap from the tool
// settings); on success the region is painted (ApplyBucketRegion). True when
// a region was found.
bool BucketLeakComposite(const TEditContext& context, int x, int y, TBpp32 colour, CMangaLayer* layer,
                         const TRect* clip, int variant);
// The same against the active layer, seed in canvas coordinates.
bool BucketLeakLayer(const TEditContext& context, int x, int y, TBpp32 colour, CMangaLayer* layer,
                     const TRect* clip, int variant);
// The magic wand against the composite: the boundary with tolerance 1 (any
// difference counts), with markSelection the selected pixels added to it;
// the region goes into *out (canvas-sized). Variants 1 to 4.
bool AutoSelectLeakComposite(const TEditContext& context, int x, int y, CMangaLayer* layer, TiledImage8* out,
                             int variant, bool markSelection);
// The magic wand against the layer in its own coordinates; *out is sized to
// the layer's store.
bool AutoSelectLeakLayer(const TEditContext& context, int x, int y, CMangaLayer* layer, const TRect* clip,
                         TiledImage8* out, int variant);

// --- Diagnostics ---------------------------------------------------------------
// The mask painted into the layer in 0xff00ff80 by its kind under the empty
// undo name, then the layer notified.
void DebugPaintRegion(const TEditContext& context, const TiledImage8& mask, CMangaLayer* layer);
// mask1 in 0xff0000ff; with both on a 32-bit layer mask2 in 0xff00ff00 too.
void DebugPaintRegions(const TEditContext& context, const TiledImage8& mask1, const TiledImage8& mask2,
                       CMangaLayer* layer, bool both);

} // namespace vorn
