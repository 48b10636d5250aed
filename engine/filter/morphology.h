#pragma once
// Grey-level dilation and erosion of 8-bit tiled images (selection masks,
// coverage, 8-bit layers) and the square passes of 1-bit ones. Dilation gives
// every pixel the maximum of the image over a structuring element centred on
// it, erosion the minimum. Three elements: the square of side 2r + 1 (two
// separable passes), the plus of arm length r, and the disc of radius r whose
// rows are the circle spans (half-width floor(sqrt(r^2 - dy^2))).
//
// Outside the image counts as 0 for dilation and for erosion, so a selection
// touching a canvas edge also shrinks away from that edge; the "Alt" erosion
// lets the outside count as 255 instead (edges do not erode). A radius of 0
// or less leaves the image as it was.
//
// Work follows tiles: a destination tile whose whole window of source tiles
// is one uniform fill becomes that fill without any pixel work; computed
// tiles that come out uniform are compacted back into fills. The 1-bit
// passes read an absent tile as its fill (1 all set) and store set pixels as
// bits.
//
// Threads: the passes and the disc stage cut their work into whole tile rows
// or columns and run them through ParallelFor; each task writes only its own
// destination tiles (made on the calling thread before the tasks start), so
// the result never depends on the order of the tasks. Callers must not touch
// the images meanwhile. A tile that cannot be allocated stays absent with its
// fill and its pixels are dropped.
//
// Progress: the passes only inform the callback (after each batch); the round
// operations report between batches of rows of their disc stage and stop when
// the callback answers 0, leaving the image unchanged and returning false.
// They also leave it unchanged when memory runs out; stoppedOut (may be
// null) then tells the two apart: true only for a stop the callback asked.
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"

namespace vorn {

// --- Separable passes: source into destination (distinct images). The
// destination takes the source's size; its old tiles are dropped. True
// unless the destination cannot be sized or is the source, or a run of tiles
// could not have its work buffers (those tiles keep the fill they were made
// with).
bool DilateTiled8PassH(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress);
bool DilateTiled8PassV(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress);
bool ErodeTiled8PassH(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress);
bool ErodeTiled8PassV(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress);
bool ErodeTiled8AltPassH(const TiledImage8& source, TiledImage8& destination, int radius,
                         TProgressCallback progress);
bool ErodeTiled8AltPassV(const TiledImage8& source, TiledImage8& destination, int radius,
                         TProgressCallback progress);
bool DilateTiled1PassH(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress);
bool DilateTiled1PassV(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress);
bool ErodeTiled1PassH(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress);
bool ErodeTiled1PassV(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress);

// --- In place. The square forms run the horizontal pass into a temporary and
// the vertical pass back; false when memory ran out: the image is unchanged
// when it ran out in the first pass, and partly filtered when it ran out for
// a tile or a work buffer of the second (a caller that must not keep that
// keeps what it needs to put the image back).
bool DilateTiled8(TiledImage8& image, int radius, TProgressCallback progress);
bool ErodeTiled8(TiledImage8& image, int radius, TProgressCallback progress);
bool ErodeTiled8Alt(TiledImage8& image, int radius, TProgressCallback progress);
// The square passes of a 1-bit image in place.
bool DilateTiled1(TiledImage1& image, int radius, TProgressCallback progress);
bool ErodeTiled1(TiledImage1& image, int radius, TProgressCallback progress);
// The plus: the maximum of the horizontal and the vertical pass.
bool DilateTiled8Cross(TiledImage8& image, int radius, TProgressCallback progress);
// The disc. The exact disc value is computed only where the cheaper bounds
// leave it open: between the plus and the square dilation, and for erosion at
// non-zero pixels that the square erosion did not keep at 255. prefilter 2
// takes the square bound from the "Alt" erosion (outside not eroding) and
// lets the outside count as 255 for the disc too; any other value uses the
// plain square erosion.
bool DilateTiled8Round(TiledImage8& image, int radius, TProgressCallback progress, bool* stoppedOut = nullptr);
bool ErodeTiled8Round(TiledImage8& image, int radius, int prefilter, TProgressCallback progress,
                      bool* stoppedOut = nullptr);

} // namespace vorn
