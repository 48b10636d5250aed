#pragma once
// Pixel blend kernels on 32-bit straight-alpha pixels (TBpp32, B G R A). Each
// combines a source pixel into a destination pixel in place with an opacity
// 0..255. Two forms per blend mode:
//   colour-only (…KeepAlpha32): B, G, R move toward the blended colour by
//     w = Div255(sA * op); the destination alpha never changes;
//   full-alpha (…32): the result alpha is the union of both alphas and the
//     blended colour applies in proportion to the destination's presence.
// The templates are inlined into the row loops; the named functions wrap them
// for single-pixel callers.
#include "engine/blend/blend_channel_ops.h"
#include "engine/blend/paint_op.h"

#include <cstdint>

namespace vorn {

template <class M>
VORN_PIXEL_INLINE void ColourOnlyBlend(TBpp32& d, TBpp32 s, std::uint32_t op)
{
    const std::uint32_t w = Div255(ChA(s) * op);
    if (w == 0)
        return;
    if constexpr (M::kind == blend::Kind::Add || M::kind == blend::Kind::Subtract) {
        // These two scale the source instead of mixing.
        d = PackBgra(M::Channel(ChB(d), Div255(ChB(s) * w)), M::Channel(ChG(d), Div255(ChG(s) * w)),
                     M::Channel(ChR(d), Div255(ChR(s) * w)), ChA(d));
        return;
    }
    if constexpr (M::kind == blend::Kind::Multiply) {
        if ((s & 0x00ffffffu) == 0x00ffffffu)
            return;
    }
    if constexpr (M::kind == blend::Kind::Hue) {
        if (ChR(d) == ChG(d) && ChG(d) == ChB(d))
            return;
    }
    const TBpp32 b = blend::BlendedColour<M>(d, s);
    d = w == 255 ? CopyColourKeepAlpha(d, b) : MixColourKeepAlpha(d, b, w);
}

// Exact-division full-alpha inverse: a black source turns a fully covered
// channel into 255 - d, a white one leaves it.
inline void FullAlphaInverse(TBpp32& d, TBpp32 s, std::uint32_t op)
{
    const int P = static_cast<int>(ChA(s) * op);
    const int dA = static_cast<int>(ChA(d));
    const int e = P / 255;
    const int r = P + 255 * dA - dA * e;
    if (r == 0)
        return;
    const int t = ((65025 - P) / 255) * dA;
    const int H = (dA * (r / 255)) / 255;
    TBpp32 out = 0;
    for (int i = 0; i < 3; ++i) {
        const int dc = static_cast<int>(Ch(d, i)), sc = static_cast<int>(Ch(s, i));
        const int inv = dc + ((255 - 2 * dc) * (((255 - sc) * e) / 255)) / 255;
        const int over = (dc * t + P * sc) / r;
        out |= static_cast<TBpp32>((H * inv + over * (255 - H)) / 255) << (8 * i);
    }
    d = out | (static_cast<TBpp32>(r / 255) << 24);
}

// Normal blend over with straight alpha for a source weight P = sA * op
// (0..65025): equal channels stay, the others mix exactly by P and the
// destination's remaining presence; the result alpha is the union.
VORN_PIXEL_INLINE void NormalOverWeighted(TBpp32& d, TBpp32 s, std::uint32_t P)
{
    const std::uint32_t e = Div255(P);
    const std::uint32_t dA = ChA(d);
    const std::uint32_t r = 255 * dA + P - e * dA;
    if (r == 0)
        return;
    const std::uint32_t f = (255 - e) * dA;
    const double inv = 1.0 / r;
    TBpp32 out = Div255(r) << 24;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t dc = Ch(d, i), sc = Ch(s, i);
        out |= (dc == sc ? dc : QuotientByReciprocal(sc * P + dc * f, inv)) << (8 * i);
    }
    d = out;
}

// One straight-alpha pixel painted over at weight w (0..255): into
// transparency the colour at alpha Div255(sA w), a full-strength opaque
// colour replaces, an opaque pixel mixes toward it by Div255(sA w), any
// other pair unites (NormalOverWeighted). The per-pixel rule of the normal
// rows and of the colour dabs.
VORN_PIXEL_INLINE void NormalOverPixel(TBpp32& d, TBpp32 s, std::uint32_t w)
{
    const std::uint32_t sA = ChA(s);
    const std::uint32_t dA = ChA(d);
    if (dA == 0)
        d = w == 255 ? s : WithAlpha(s, Div255(sA * w));
    else if (sA == 255 && w == 255)
        d = s;
    else if (dA == 255)
        d = MixColourKeepAlpha(d, s, Div255(sA * w));
    else
        NormalOverWeighted(d, s, sA * w);
}

template <class M>
VORN_PIXEL_INLINE void FullAlphaBlend(TBpp32& d, TBpp32 s, std::uint32_t op)
{
    if constexpr (M::kind == blend::Kind::Inverse) {
        FullAlphaInverse(d, s, op);
    } else if constexpr (M::kind == blend::Kind::Normal) {
        NormalOverWeighted(d, s, ChA(s) * op);
    } else {
        const std::uint32_t P = ChA(s) * op;
        const std::uint32_t e = Div255(P);
        const std::uint32_t dA = ChA(d);
        const std::uint32_t r = 255 * dA + P - e * dA;
        if (r == 0)
            return;
        const TBpp32 b = blend::BlendedColour<M>(d, s);
        if (M::kind != blend::Kind::Add && dA == 255) {
            // An opaque destination takes the blended colour alone (its share
            // is at least 255) mixed by e, and stays opaque.
            d = MixColourKeepAlpha(d, b, e);
            return;
        }
        TBpp32 out = Div255(r) << 24;
        const std::uint32_t q = (r + 510) >> 8;
        const std::uint32_t H = dA == 255 ? q : Div255(dA * q);
        const double inv = H < 255 ? 1.0 / r : 0.0;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t dc = Ch(d, i), sc = Ch(s, i);
            std::uint32_t v;
            if constexpr (M::kind == blend::Kind::Add)
                v = std::min(255u, dc + Div255(sc * e));
            else
                v = e == 255 ? Ch(b, i) : Div255(Ch(b, i) * e + dc * (255 - e));
            if (H < 255) {
                const std::uint32_t over = QuotientByReciprocal(sc * P + dc * (255 - e) * dA, inv);
                v = Div255(v * H + over * (255 - H));
            }
            out |= v << (8 * i);
        }
        d = out;
    }
}

// Calls f with the mode struct of a colour-only paint mode (7 to 24, except
// the inline inverse 12); false for any other mode.
template <class F>
inline bool VisitColourOnlyMode(EPaintMode mode, F&& f)
{
    switch (mode) {
    case EPaintMode::kColourAdd: f(blend::Add{}); return true;
    case EPaintMode::kColourMultiply: f(blend::Multiply{}); return true;
    case EPaintMode::kColourDivide: f(blend::Divide{}); return true;
    case EPaintMode::kColourOverlay: f(blend::Overlay{}); return true;
    case EPaintMode::kColourScreen: f(blend::Screen{}); return true;
    case EPaintMode::kColourLighten: f(blend::Lighten{}); return true;
    case EPaintMode::kColourDarken: f(blend::Darken{}); return true;
    case EPaintMode::kColourDifference: f(blend::Difference{}); return true;
    case EPaintMode::kColourExclusion: f(blend::Exclusion{}); return true;
    case EPaintMode::kColourDodge: f(blend::Dodge{}); return true;
    case EPaintMode::kColourBurn: f(blend::Burn{}); return true;
    case EPaintMode::kColourSoftLight: f(blend::SoftLight{}); return true;
    case EPaintMode::kColourHardLight: f(blend::HardLight{}); return true;
    case EPaintMode::kColourHue: f(blend::Hue{}); return true;
    case EPaintMode::kColourSaturation: f(blend::Saturation{}); return true;
    case EPaintMode::kColourColor: f(blend::Color{}); return true;
    case EPaintMode::kColourLuminosity: f(blend::Luminosity{}); return true;
    default: return false;
    }
}

// Calls f with the mode struct of a full-alpha paint mode (40 to 57).
template <class F>
inline bool VisitFullAlphaMode(EPaintMode mode, F&& f)
{
    switch (mode) {
    case EPaintMode::kMultiply: f(blend::Multiply{}); return true;
    case EPaintMode::kDivide: f(blend::Divide{}); return true;
    case EPaintMode::kAdd: f(blend::Add{}); return true;
    case EPaintMode::kOverlay: f(blend::Overlay{}); return true;
    case EPaintMode::kScreen: f(blend::Screen{}); return true;
    case EPaintMode::kInverse: f(blend::Inverse{}); return true;
    case EPaintMode::kLighten: f(blend::Lighten{}); return true;
    case EPaintMode::kDarken: f(blend::Darken{}); return true;
    case EPaintMode::kDifference: f(blend::Difference{}); return true;
    case EPaintMode::kExclusion: f(blend::Exclusion{}); return true;
    case EPaintMode::kDodge: f(blend::Dodge{}); return true;
    case EPaintMode::kBurn: f(blend::Burn{}); return true;
    case EPaintMode::kSoftLight: f(blend::SoftLight{}); return true;
    case EPaintMode::kHardLight: f(blend::HardLight{}); return true;
    case EPaintMode::kHue: f(blend::Hue{}); return true;
    case EPaintMode::kSaturation: f(blend::Saturation{}); return true;
    case EPaintMode::kColor: f(blend::Color{}); return true;
    case EPaintMode::kLuminosity: f(blend::Luminosity{}); return true;
    default: return false;
    }
}

// Colour-only inverse channel: d + t * (255 - 2d) / 255, the division signed
// and rounded toward zero (t is the weighted inverted source).
constexpr VORN_PIXEL_INLINE std::uint32_t InverseChannel(std::uint32_t d, std::uint32_t t)
{
    const int di = static_cast<int>(d);
    return static_cast<std::uint32_t>(di + static_cast<int>(t) * (255 - 2 * di) / 255);
}

void BlendNormalKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendAddKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendSubtractKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendMultiplyKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDivideKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendOverlayKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendScreenKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendLightenKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDarkenKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDifferenceKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendExclusionKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDodgeKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendBurnKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendSoftLightKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendHardLightKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendHueKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendSaturationKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendColorKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendLuminosityKeepAlpha32(TBpp32& d, const TBpp32& s, std::uint8_t op);

void BlendNormal32(TBpp32& d, const TBpp32& s, std::uint8_t op);

// One straight-alpha pixel painted over at the opacity, as a 32-bit image's
// BlendPixel paints: into transparency it is the colour (alpha scaled), an
// opaque colour at full opacity replaces, otherwise normal blending.
inline void BlendOverPixel32(TBpp32& d, TBpp32 colour, std::uint8_t opacity)
{
    const std::uint32_t dA = ChA(d);
    if (dA == 0)
        d = opacity == 255 ? colour : WithAlpha(colour, Scale256(ChA(colour), opacity));
    else if (opacity == 255 && ChA(colour) == 255)
        d = colour;
    else if (dA == 255)
        BlendNormalKeepAlpha32(d, colour, opacity);
    else
        BlendNormal32(d, colour, opacity);
}

void BlendMultiply32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendAdd32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendInverse32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDivide32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendOverlay32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendScreen32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendLighten32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDarken32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDifference32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendExclusion32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendDodge32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendBurn32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendSoftLight32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendHardLight32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendHue32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendSaturation32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendColor32(TBpp32& d, const TBpp32& s, std::uint8_t op);
void BlendLuminosity32(TBpp32& d, const TBpp32& s, std::uint8_t op);

// Lowers alpha by k; a full erase or one reaching the alpha zeroes the pixel.
inline void EraseWholePixel(TBpp32& d, std::uint32_t k, bool full)
{
    const std::uint32_t a = ChA(d);
    if (full || k >= a)
        d = 0;
    else
        d = WithAlpha(d, a - k);
}

} // namespace vorn
