/*
 * Gives the inlined pixel templates ordinary linkable functions, one body per blend mode and alpha
 * form. No arithmetic happens here: each function forwards to the template or inline kernel that
 * does the work.
 */
#include "engine/blend/blend_kernels.h"

namespace vorn {

// The templates take the source by value, so `d` and `s` may refer to the same pixel.
#define VORN_BLEND_PAIR(Name, Mode)                                                                          \
    void Blend##Name##KeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op)                              \
    {                                                                                                        \
        ColourOnlyBlend<blend::Mode>(d, s, op);                                                              \
    }                                                                                                        \
    void Blend##Name##32(TBpp32& d, const TBpp32& s, std::uint8_t op) { FullAlphaBlend<blend::Mode>(d, s, op); }

VORN_BLEND_PAIR(Normal, Normal)
VORN_BLEND_PAIR(Add, Add)
VORN_BLEND_PAIR(Multiply, Multiply)
VORN_BLEND_PAIR(Divide, Divide)
VORN_BLEND_PAIR(Overlay, Overlay)
VORN_BLEND_PAIR(Screen, Screen)
VORN_BLEND_PAIR(Lighten, Lighten)
VORN_BLEND_PAIR(Darken, Darken)
VORN_BLEND_PAIR(Difference, Difference)
VORN_BLEND_PAIR(Exclusion, Exclusion)
VORN_BLEND_PAIR(Dodge, Dodge)
VORN_BLEND_PAIR(Burn, Burn)
VORN_BLEND_PAIR(SoftLight, SoftLight)
VORN_BLEND_PAIR(HardLight, HardLight)
VORN_BLEND_PAIR(Hue, Hue)
VORN_BLEND_PAIR(Saturation, Saturation)
VORN_BLEND_PAIR(Color, Color)
VORN_BLEND_PAIR(Luminosity, Luminosity)

#undef VORN_BLEND_PAIR

void BlendSubtractKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op)
{
    // Written by hand because the macro would also emit a full-alpha twin, and subtract has only
    // the colour-only form.
    ColourOnlyBlend<blend::Subtract>(d, s, op);
}

void BlendInverse32(TBpp32& d, const TBpp32& s, std::uint8_t op)
{
    // The same routine FullAlphaBlend picks for the inverse kind. With an opaque destination, an
    // opaque black source and op 255, a channel of 200 becomes 200 + (255 - 400) = 55.
    FullAlphaInverse(d, s, op);
}

} // namespace vorn
