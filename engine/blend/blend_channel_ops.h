#pragma once
// The blend modes as small per-pixel functions, one struct per mode, shared by
// the colour-only and full-alpha kernels and by the row loops. A separable mode
// gives B(d, s) for one channel pair (bytes in, byte out); the hue, saturation,
// colour and luminosity modes blend whole pixels through the hue-chroma-luma
// model. `kind` tells the kernels where a mode mixes differently from the rule.
#include "engine/blend/blend_math.h"
#include "engine/blend/colour_models.h"
#include "engine/blend/gamma_tables.h"

#include <algorithm>
#include <cstdint>

namespace vorn {
namespace blend {

enum class Kind { General, Normal, Add, Subtract, Multiply, Inverse, Hue };

struct Separable {
    static constexpr bool kSeparable = true;
    static constexpr Kind kind = Kind::General;
};

struct Normal : Separable {
    static constexpr Kind kind = Kind::Normal;
    static constexpr std::uint32_t Channel(std::uint32_t, std::uint32_t s) { return s; }
};
struct Add : Separable {
    static constexpr Kind kind = Kind::Add;
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return std::min(255u, d + s); }
};
struct Subtract : Separable {
    static constexpr Kind kind = Kind::Subtract;
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return d > s ? d - s : 0; }
};
struct Multiply : Separable {
    static constexpr Kind kind = Kind::Multiply;
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return Div255(s * d); }
};
struct Divide : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return std::min(255u, d * 256 / (s + 1));
    }
};
struct Overlay : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return d < 128 ? Div255(2 * s * d) : 255 - Div255((255 - s) * (511 - 2 * d));
    }
};
struct Screen : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return 255 - Div255((255 - s) * (255 - d));
    }
};
struct Lighten : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return std::max(d, s); }
};
struct Darken : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return std::min(d, s); }
};
struct Difference : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return d > s ? d - s : s - d; }
};
struct Exclusion : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s) { return s + d - Div255(2 * s * d); }
};
struct Dodge : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return std::min(255u, d * 256 / (256 - s));
    }
};
struct Burn : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return 255 - std::min(255u, (255 - d) * 256 / (s + 1));
    }
};
struct SoftLight : Separable {
    static std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        if (s < 128)
            return Div255(2 * d * s) + Div255(Div255(d * d * (255 - 2 * s)));
        return Div255((2 * s - 255) * SoftLightSqrtTable()[d]) + Div255(2 * (255 - s) * d);
    }
};
struct HardLight : Separable {
    static constexpr std::uint32_t Channel(std::uint32_t d, std::uint32_t s)
    {
        return s < 128 ? Div255(2 * s * d) : 255 - Div255((510 - 2 * d) * (255 - s));
    }
};
// The colour-only inverse is computed by the row functions themselves; this
// struct only selects the exact-division full-alpha kernel.
struct Inverse : Separable {
    static constexpr Kind kind = Kind::Inverse;
};

// Hue-chroma-luma modes: which of (hue, chroma, luma) come from the source.
template <bool HueFromSource, bool ChromaFromSource, bool LumaFromSource, Kind K = Kind::General>
struct HueChromaLumaMode {
    static constexpr bool kSeparable = false;
    static constexpr Kind kind = K;
    static TBpp32 Pixel(TBpp32 d, TBpp32 s)
    {
        double hd, cd, ld, hs, cs, ls;
        RgbToHueChromaLuma(d, hd, cd, ld);
        RgbToHueChromaLuma(s, hs, cs, ls);
        int r, g, b;
        HueChromaLumaToRgb(HueFromSource ? hs : hd, ChromaFromSource ? cs : cd, LumaFromSource ? ls : ld, r, g, b);
        return PackBgra(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(r),
                        0);
    }
};
using Hue = HueChromaLumaMode<true, false, false, Kind::Hue>;
using Saturation = HueChromaLumaMode<false, true, false>;
using Color = HueChromaLumaMode<true, true, false>;
using Luminosity = HueChromaLumaMode<false, false, true>;

// The blended colour of a pair (alpha byte unspecified).
template <class M>
VORN_PIXEL_INLINE TBpp32 BlendedColour(TBpp32 d, TBpp32 s)
{
    if constexpr (M::kSeparable)
        return PackBgra(M::Channel(ChB(d), ChB(s)), M::Channel(ChG(d), ChG(s)), M::Channel(ChR(d), ChR(s)), 0);
    else
        return M::Pixel(d, s);
}

} // namespace blend
} // namespace vorn
