#pragma once
// The small drawing helpers of the list panels: everything the layer list,
// the navigator, the palettes and the gradient views draw into their own
// 32-bit images besides plain fills. Colours are 0xAARRGGBB with straight
// alpha, opacities 0..255. No state, no allocation (except the gradient
// table when the caller hands none), calling thread only.
//
// The area-average sampler (AreaAverageSample32), the one-pixel outline
// (DrawRectOutline32) and the anti-aliased line with its opacity ramp
// (DrawLineAA32) serve the engine's scalers, overlays and navigator too and
// live with them; they are reachable through this header.
#include "engine/blend/gradient_line.h"
#include "engine/blend/paint_op.h"
#include "engine/image/line_draw.h"
#include "engine/image/line_draw_aa.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"
#include "engine/view/brush_cursor.h"

#include <cstdint>

namespace vorn {

class CImage8;
class CImage32;

// A filled disc with super-sampled edges (samples per pixel and axis; sample
// steps below 1 count as 1). blendNormal paints over; otherwise only colour
// is blended, where the target is not transparent. False when the disc's box
// misses the image, or the centre or radius is not a finite number (a
// negative radius draws nothing either).
bool FillDiscOp32(CImage32& image, const TDiscStyle& style, double cx, double cy, double radius);

// Paints every pixel of the rectangle (x, y, width, height) of the image
// from a 65536-entry colour table along the gradient line: linear (kind 0)
// or radial around the start point (kind 1); any other kind paints entry 0.
// Position 0 is the start point, 65535 the end point; beyond them the mode
// clamps (0), repeats (1) or mirrors (2) the table (another mode clamps).
// The line's points count truncated to whole pixels and are evaluated at
// (px + offsetX, py + offsetY). With a mask (same coordinates as the
// image) only pixels whose mask value is not 0 are painted; the mask gates,
// it does not weigh. keepAlpha blends colour only.
//
// *table is read once: when it is null, a zeroed (transparent) table of
// 65536 entries is allocated with vorn::Malloc and stored there; the caller
// owns it and releases it with vorn::Free, as TGradientTable does with its
// entries (so &table.entries may be passed). Callers build the table first
// (TGradient::BuildTable); a missing one draws nothing visible. False, drawing nothing, when the truncated end points
// coincide, a point is not a finite number of at most 2^30 in magnitude,
// table is null or the allocation fails.
bool FillGradientTable32(CImage32& image, const TiledImage8* mask, const TRect& rect, int offsetX, int offsetY,
                         const TGradientLine& line, TBpp32** table);

// The table index of a point for the line and its mode, by the rule of
// FillGradientTable32 (the line must have a non-zero length after
// truncation; kinds other than 0 and 1 give 0).
int GradientTableIndex(const TGradientLine& line, double px, double py);

// Rescales an icon to width x height (a side of 0 or less: the UI scale
// times the current size). Enlarging by 2 or more in some direction samples
// the nearest pixel, anything else averages areas (AreaAverageSample32).
// The same size changes nothing. False, with the image as it was, when the
// copy or the new size cannot be allocated.
bool RescaleIcon32(CImage32& image, int width, int height);

// The 8-bit source laid over the target at (x, y) as coverage of the
// operation's coverage colour (black for 0), row by row through
// BlendRow8To32. False when the source misses the target.
bool BlitImage8To32(const TPaintOp32& op, CImage32& target, int x, int y, const CImage8& source);

} // namespace vorn
