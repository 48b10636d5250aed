#pragma once
// Filters that change only how opaque a layer's pixels are, and the two that
// move artwork between "over white" and "transparent":
// - posterize raises every non-zero opacity to the next step of a width
//   given as a fraction of full opacity (a soft edge becomes a few levels);
// - uniform gives every not fully transparent pixel one opacity;
// - low cut erases pixels below a threshold (the whole pixel, colour too);
// - mask multiplies opacity by the selection value (0 erases the pixel);
// - opaque lays a 32-bit image over white;
// - transparent turns white into transparency, the inverse of opaque.
//
// All run through the masked pixel walk (pixel_walk_kernels.h). Except for
// the mask filters, any non-zero mask value selects a pixel fully. Opacity
// integers use only their low 8 bits, as a dialog's byte would. Nothing is
// recorded for undo and nothing is reported.
#include "engine/filter/filter_context.h"

#include <cstdint>

namespace vorn {

void OpacityPosterize32(const TFilterContext& context, TiledImage32& target, double level);
void OpacityPosterize8(const TFilterContext& context, TiledImage8& target, double level);
void OpacityUniform32(const TFilterContext& context, TiledImage32& target, int opacity);
void OpacityUniform8(const TFilterContext& context, TiledImage8& target, int opacity);
void OpacityLowCut32(const TFilterContext& context, TiledImage32& target, int threshold);
void OpacityLowCut8(const TFilterContext& context, TiledImage8& target, int threshold);

// Without a mask in the context nothing changes. The whole target under the
// mask's bounds is visited (the work rectangle still limits it; filter
// programs pass a context without one), and uniform tiles are folded into
// fills afterwards.
void MaskOpacity32(const TFilterContext& context, TiledImage32& target);
void MaskOpacity8(const TFilterContext& context, TiledImage8& target);
void MakeOpaque32(const TFilterContext& context, TiledImage32& target);
void MakeTransparent32(const TFilterContext& context, TiledImage32& target);

// floor(a * b / 255) for bytes, exactly.
inline std::uint8_t MulByte(int a, int b)
{
    const int t = a * b + 1;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// The per-pixel rules, also used by callers that hold single pixels.
TBpp32 OpaquePixel32(TBpp32 p);
TBpp32 TransparentPixel32(TBpp32 p);

} // namespace vorn
