/*
 * Checks the pixel blend kernels against independent formulas: floating-point W3C references for
 * the standard modes, and integer formulas recomputed in the tests where the engine has its own
 * rounding or divisions. A kernel changes its destination in place, taking a source pixel and an
 * opacity. Most 32-bit modes come in two forms, one that computes the union alpha and one that
 * keeps the destination's alpha, and several tests run both on the same input and compare them.
 * ForEveryOpaquePair sweeps the opaque inputs exhaustively, while partial alphas are sampled from
 * generators with fixed seeds, so a failure can be repeated. The last tests cover 16-bit channels,
 * single values and 2x2 averages.
 */
#include "engine/blend/average2x2.h"
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/gamma_tables.h"
#include "engine/blend/value_kernels.h"
#include "engine/compose/blend_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace vorn {
namespace blend_kernels_test {

using Kernel = void (*)(TBpp32&, const TBpp32&, std::uint8_t);

// W3C Compositing and Blending Level 1, separable blend functions B(cb, cs)
// with cb the backdrop (our destination) and cs the source, in [0, 1].
double W3cMultiply(double cb, double cs) { return cb * cs; }
double W3cScreen(double cb, double cs) { return cb + cs - cb * cs; }
// The source picks the half, and the two halves meet at cs 0.5, where both give cb. With cb 0.5, a
// source of 0.25 gives 0.5 * 0.5 = 0.25 and a source of 0.75 gives 0.5 + 0.5 - 0.25 = 0.75.
double W3cHardLight(double cb, double cs)
{
    return cs <= 0.5 ? W3cMultiply(cb, 2 * cs) : W3cScreen(cb, 2 * cs - 1);
}
// Hard light with the arguments swapped, so here the backdrop decides between multiply and screen.
double W3cOverlay(double cb, double cs) { return W3cHardLight(cs, cb); }
double W3cDarken(double cb, double cs) { return std::min(cb, cs); }
double W3cLighten(double cb, double cs) { return std::max(cb, cs); }
double W3cDifference(double cb, double cs) { return std::fabs(cb - cs); }
double W3cExclusion(double cb, double cs) { return cb + cs - 2 * cb * cs; }
double W3cDodge(double cb, double cs)
{
    // The order of the two tests matters: a black backdrop stays black even under a white source.
    // The second test also keeps cs 1 away from the division by zero below.
    if (cb == 0)
        return 0;
    if (cs == 1)
        return 1;
    return std::min(1.0, cb / (1 - cs));
}
double W3cBurn(double cb, double cs)
{
    // Mirror of the dodge: a white backdrop wins over a black source, so it has to be tested
    // first, and cs 0 must not reach the division.
    if (cb == 1)
        return 1;
    if (cs == 0)
        return 0;
    return 1 - std::min(1.0, (1 - cb) / cs);
}

struct Rgb {
    double r, g, b;
};
// The weights add up to 1, so adding the same amount to all three channels raises the result by
// just that amount. SetLum depends on this.
double Lum(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
Rgb SetLum(Rgb c, double l)
{
    // Shifts the channels without clipping them back into [0, 1]. A result may therefore leave the
    // range, and callers have to check it with InGamut before comparing it with a kernel.
    const double d = l - Lum(c);
    return {c.r + d, c.g + d, c.b + d};
}
double Sat(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
// Stretches the channels so the smallest becomes 0 and the largest s, with the middle one kept in
// proportion. For 0.2, 0.5, 0.8 and s 0.3 the middle becomes 0.3 * 0.3 / 0.6 = 0.15.
Rgb SetSat(Rgb c, double s)
{
    // Pointers are sorted rather than values, so the writes below land in the right members of c
    // whichever channel is largest.
    double* ch[3] = {&c.r, &c.g, &c.b};
    std::sort(ch, ch + 3, [](double* a, double* b) { return *a < *b; });
    // The middle channel is computed before the largest is overwritten, and the smallest is
    // cleared last, because the formula needs both old values. A grey has no spread to divide by
    // and becomes black.
    if (*ch[2] > *ch[0]) {
        *ch[1] = (*ch[1] - *ch[0]) * s / (*ch[2] - *ch[0]);
        *ch[2] = s;
    } else {
        *ch[1] = *ch[2] = 0;
    }
    *ch[0] = 0;
    return c;
}
// SetSat changes the luminosity, so SetLum has to come last; its equal shift leaves the saturation
// just set as it is.
Rgb W3cHue(Rgb cb, Rgb cs) { return SetLum(SetSat(cs, Sat(cb)), Lum(cb)); }
Rgb W3cSaturation(Rgb cb, Rgb cs) { return SetLum(SetSat(cb, Sat(cs)), Lum(cb)); }
// No SetSat is needed, since the shift to the backdrop's luminosity keeps the differences between
// the source's channels, and with them its hue and saturation.
Rgb W3cColor(Rgb cb, Rgb cs) { return SetLum(cs, Lum(cb)); }
Rgb W3cLuminosity(Rgb cb, Rgb cs) { return SetLum(cb, Lum(cs)); }

Rgb ToRgb(TBpp32 p) { return {ChR(p) / 255.0, ChG(p) / 255.0, ChB(p) / 255.0}; }
// Filters the unclipped results of SetLum: outside this range the reference has no displayable
// colour to compare with.
bool InGamut(Rgb c)
{
    return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1;
}

// Three channel pairs per pixel pair, so a swapped channel shows.
TBpp32 Dest(std::uint32_t d) { return PackBgra(d, 255 - d, d ^ 0x5au, 255); }
// Inverting a byte or XORing it with a constant only reorders the 256 values. Over the full sweep
// each colour channel therefore meets every (d, s) combination exactly once, though the three
// channels of one pixel differ.
TBpp32 Source(std::uint32_t s) { return PackBgra(s, s ^ 0xa5u, 255 - s, 255); }

// Runs both forms of a blend on every opaque pair and hands each channel
// (d, s, result) to check.
void ForEveryOpaquePair(Kernel full, Kernel colourOnly,
                        const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& check)
{
    // Makes 65536 kernel calls for each form, and check runs three times per pair. The values
    // passed to check are those of the channel, not the loop counters dv and sv.
    for (std::uint32_t dv = 0; dv < 256; ++dv) {
        for (std::uint32_t sv = 0; sv < 256; ++sv) {
            const TBpp32 d = Dest(dv), s = Source(sv);
            TBpp32 a = d, b = d;
            full(a, s, 255);
            colourOnly(b, s, 255);
            // A failing ASSERT here returns from this helper only, and one inside a check callback
            // ends just that callback call, so the sweep then moves on to the next channel.
            ASSERT_EQ(ChA(a), 255u);
            ASSERT_EQ(b, (a & 0xffffffu) | 0xff000000u) << "both forms agree on opaque pixels";
            for (int i = 0; i < 3; ++i)
                check(Ch(d, i), Ch(s, i), Ch(a, i));
        }
    }
}

// Compares the kernels with the real-valued references over every opaque channel pair, with a
// tolerance in levels of 255 for integer rounding.
TEST(BlendKernels_W3c, SeparableModesMatchTheReferenceOnOpaquePixels)
{
    // A row compares only channels whose source lies in minS to maxS, both included. A mode may
    // have several rows, a narrow range with a tight tolerance and a wider one with a looser
    // tolerance.
    struct Case {
        const char* name;
        Kernel full, colourOnly;
        double (*ref)(double, double);
        int minS, maxS;
        double tolerance;
    };
    // The dodge and burn of this engine divide by 256 - s and s + 1 where the
    // reference divides by 255 - s and s. They agree within one level only for
    // s < 6 (dodge) and s > 249 (burn), within two for s < 137 and s > 118,
    // and drift apart toward the other end (up to 127 levels at d 1, s 254);
    // the exact test below pins their own divisions.
    const Case cases[] = {
        {"multiply", BlendMultiply32, BlendMultiplyKeepAlpha32, W3cMultiply, 0, 255, 1},
        {"screen", BlendScreen32, BlendScreenKeepAlpha32, W3cScreen, 0, 255, 1},
        {"overlay", BlendOverlay32, BlendOverlayKeepAlpha32, W3cOverlay, 0, 255, 1},
        {"darken", BlendDarken32, BlendDarkenKeepAlpha32, W3cDarken, 0, 255, 1},
        {"lighten", BlendLighten32, BlendLightenKeepAlpha32, W3cLighten, 0, 255, 1},
        {"difference", BlendDifference32, BlendDifferenceKeepAlpha32, W3cDifference, 0, 255, 1},
        {"exclusion", BlendExclusion32, BlendExclusionKeepAlpha32, W3cExclusion, 0, 255, 1},
        {"hard light", BlendHardLight32, BlendHardLightKeepAlpha32, W3cHardLight, 0, 255, 1},
        {"dodge", BlendDodge32, BlendDodgeKeepAlpha32, W3cDodge, 0, 5, 1},
        {"dodge", BlendDodge32, BlendDodgeKeepAlpha32, W3cDodge, 0, 136, 2},
        {"burn", BlendBurn32, BlendBurnKeepAlpha32, W3cBurn, 250, 255, 1},
        {"burn", BlendBurn32, BlendBurnKeepAlpha32, W3cBurn, 119, 255, 2},
    };
    for (const Case& c : cases) {
        int failures = 0;
        ForEveryOpaquePair(c.full, c.colourOnly, [&](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
            // The range is tested per channel, because one source pixel holds three different
            // values of s and some of them may lie outside it.
            if (static_cast<int>(s) < c.minS || static_cast<int>(s) > c.maxS)
                return;
            // The reference is not rounded, so a kernel that truncates may sit almost one level
            // below it. The extra 1e-9 only absorbs floating-point error at the edge of the
            // tolerance.
            const double want = c.ref(d / 255.0, s / 255.0) * 255;
            // The counter rises only on a mismatch, as && skips it otherwise. The first four are
            // printed, and the rest still count towards the check after the sweep.
            if (std::fabs(got - want) > c.tolerance + 1e-9 && ++failures < 5)
                ADD_FAILURE() << c.name << " d " << d << " s " << s << " got " << got << " want " << want;
        });
        EXPECT_EQ(failures, 0) << c.name;
    }
}

// Pins the exact integer results that the tolerances of the reference test leave open, including
// the ends where the W3C formulas need special cases.
TEST(BlendKernels_W3c, DodgeAndBurnEndsAndTheirOwnDivisions)
{
    ForEveryOpaquePair(BlendDodge32, BlendDodgeKeepAlpha32, [](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
        // With d 100 and s 128 this is 100 * 256 / 128 = 200. At s 255 the divisor is 1, so d 1
        // already gives 256 and is clamped to 255, while d 0 stays 0.
        ASSERT_EQ(got, std::min(255u, d * 256 / (256 - s)));
        if (s == 255) {
            ASSERT_EQ(got, d == 0 ? 0u : 255u);
        }
    });
    ForEveryOpaquePair(BlendBurn32, BlendBurnKeepAlpha32, [](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
        // Works on the inverted destination: d 155 and s 127 give 100 * 256 / 128 = 200, hence 55.
        // The + 1 keeps the divisor from being zero at s 0, where every d below 255 ends at 0.
        ASSERT_EQ(got, 255 - std::min(255u, (255 - d) * 256 / (s + 1)));
        if (s == 0) {
            ASSERT_EQ(got, d == 255 ? 255u : 0u);
        }
    });
}

TEST(BlendKernels_OwnFormulas, SoftLightDivideAndAddOnOpaquePixels)
{
    // Shift form of a floored division by 255: F(254) is 0, F(255) is 1 and F(65025) is 255. It is
    // exact for products of two bytes but not for much larger values, so the nesting of the calls
    // below is part of the expected result.
    const auto F = [](std::uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; };
    std::uint32_t sq[256];
    // Truncated, not rounded: entry 64 is 127.7 and is stored as 127.
    for (int i = 0; i < 256; ++i)
        sq[i] = static_cast<std::uint32_t>(255 * std::sqrt(i / 255.0));
    EXPECT_EQ(SoftLightSqrtTable()[0], 0);
    EXPECT_EQ(SoftLightSqrtTable()[255], 255);
    ForEveryOpaquePair(BlendSoftLight32, BlendSoftLightKeepAlpha32,
                       [&](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
                           // The inner F takes up to 255 * 255 * 255, where the shift form falls
                           // one short: it gives 65024 instead of 65025, and the outer F then 254.
                           // A white pixel under a black source is therefore expected at 254, and
                           // an exact division would break the match.
                           const std::uint32_t want = s < 128 ? F(2 * d * s) + F(F(d * d * (255 - 2 * s)))
                                                              : F((2 * s - 255) * sq[d]) + F(2 * (255 - s) * d);
                           ASSERT_EQ(got, want) << d << " " << s;
                           ASSERT_LE(got, 255u);
                       });
    // Soft light stays near the W3C curve: a white source lightens, a black
    // one darkens, mid-grey keeps the pixel within a few levels.
    ForEveryOpaquePair(BlendSoftLight32, BlendSoftLightKeepAlpha32,
                       [&](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
                           if (s == 255) {
                               // At s 255 the formula leaves only the square-root entry, which is
                               // not below d; the + 1 allows one level for truncation.
                               ASSERT_GE(got + 1, d);
                           }
                           if (s == 0) {
                               ASSERT_LE(got, d);
                           }
                       });
    ForEveryOpaquePair(BlendDivide32, BlendDivideKeepAlpha32, [](std::uint32_t d, std::uint32_t s, std::uint32_t got) {
        // A source of 127 doubles the destination, 100 * 256 / 128 = 200, and 255 leaves it alone.
        // The + 1 lets a black source through without a division by zero: any d above 0 is then
        // clamped to 255.
        ASSERT_EQ(got, std::min(255u, d * 256 / (s + 1)));
        if (s == 255) {
            ASSERT_EQ(got, d);
        }
    });
    ForEveryOpaquePair(BlendAdd32, BlendAddKeepAlpha32,
                       [](std::uint32_t d, std::uint32_t s, std::uint32_t got) { ASSERT_EQ(got, std::min(255u, d + s)); });
}

// The source decides how far the destination turns into its own inverse: opaque black inverts
// fully, so 17 becomes 238, and white changes nothing.
TEST(BlendKernels_OwnFormulas, InverseTurnsBlackIntoTheInverseAndKeepsWhite)
{
    for (std::uint32_t v = 0; v < 256; ++v) {
        TBpp32 d = PackBgra(v, 255 - v, 17, 255);
        BlendInverse32(d, 0xff000000u, 255);
        EXPECT_EQ(d, PackBgra(255 - v, v, 238, 255));
        TBpp32 w = PackBgra(v, 255 - v, 17, 255);
        BlendInverse32(w, 0xffffffffu, 255);
        EXPECT_EQ(w, PackBgra(v, 255 - v, 17, 255));
    }
    // Half-strength black on a transparent-free pixel moves halfway.
    TBpp32 d = PackBgra(0, 255, 100, 255);
    BlendInverse32(d, 0xff000000u, 128);
    EXPECT_NEAR(static_cast<int>(ChB(d)), 128, 1);
    EXPECT_NEAR(static_cast<int>(ChG(d)), 127, 1);
    // With both alphas at 0 the source's hidden colour 0x123456 must not leak into the empty
    // pixel.
    TBpp32 empty = 0;
    BlendInverse32(empty, 0x00123456u, 255);
    EXPECT_EQ(empty, 0u);
}

// Compares both forms with the hue, saturation, colour and luminosity references, which work on
// whole pixels because their channels depend on one another.
TEST(BlendKernels_W3c, HueSaturationColourLuminosityMatchInGamut)
{
    struct Case {
        const char* name;
        Kernel full, colourOnly;
        Rgb (*ref)(Rgb, Rgb);
    };
    const Case cases[] = {{"hue", BlendHue32, BlendHueKeepAlpha32, W3cHue},
                          {"saturation", BlendSaturation32, BlendSaturationKeepAlpha32, W3cSaturation},
                          {"color", BlendColor32, BlendColorKeepAlpha32, W3cColor},
                          {"luminosity", BlendLuminosity32, BlendLuminosityKeepAlpha32, W3cLuminosity}};
    // Seven levels per channel make 343 colours and 117649 pairs per mode, since all pairs of
    // 24-bit colours would be far too many to run.
    const std::uint32_t levels[] = {0, 40, 100, 128, 160, 220, 255};
    std::vector<TBpp32> colours;
    for (std::uint32_t r : levels)
        for (std::uint32_t g : levels)
            for (std::uint32_t b : levels)
                colours.push_back(PackBgra(b, g, r, 255));
    for (const Case& c : cases) {
        int compared = 0;
        for (const TBpp32 d : colours) {
            for (const TBpp32 s : colours) {
                const Rgb want = c.ref(ToRgb(d), ToRgb(s));
                // The references do not clip, so a pair whose result leaves the range says nothing
                // about the kernel and is skipped.
                if (!InGamut(want))
                    continue;
                ++compared;
                TBpp32 full = d, only = d;
                c.full(full, s, 255);
                c.colourOnly(only, s, 255);
                // Listed blue, green, red, the order in which Ch numbers the channels.
                const double w[3] = {want.b * 255, want.g * 255, want.r * 255};
                for (int i = 0; i < 3; ++i) {
                    ASSERT_LE(std::fabs(Ch(full, i) - w[i]), 1.0 + 1e-6)
                        << c.name << " d " << std::hex << d << " s " << s << " ch " << i;
                    ASSERT_LE(std::fabs(Ch(only, i) - w[i]), 1.0 + 1e-6)
                        << c.name << " d " << std::hex << d << " s " << s << " ch " << i;
                }
            }
        }
        // Keeps the test from passing on too few pairs, should a change to the references or the
        // levels make the gamut filter drop nearly all of them.
        EXPECT_GT(compared, 10000) << c.name;
    }
}

// Extends the agreement of the two forms from full opacity to any opacity. Hue and inverse are not
// in the list; on a grey pixel the hue forms are checked separately, one exactly and one within a
// level.
TEST(BlendKernels_Forms, FullAlphaEqualsColourOnlyOnOpaquePairsAtAnyOpacity)
{
    const std::pair<Kernel, Kernel> pairs[] = {
        {BlendNormal32, BlendNormalKeepAlpha32},       {BlendMultiply32, BlendMultiplyKeepAlpha32},
        {BlendAdd32, BlendAddKeepAlpha32},             {BlendDivide32, BlendDivideKeepAlpha32},
        {BlendOverlay32, BlendOverlayKeepAlpha32},     {BlendScreen32, BlendScreenKeepAlpha32},
        {BlendLighten32, BlendLightenKeepAlpha32},     {BlendDarken32, BlendDarkenKeepAlpha32},
        {BlendDifference32, BlendDifferenceKeepAlpha32}, {BlendExclusion32, BlendExclusionKeepAlpha32},
        {BlendDodge32, BlendDodgeKeepAlpha32},         {BlendBurn32, BlendBurnKeepAlpha32},
        {BlendSoftLight32, BlendSoftLightKeepAlpha32}, {BlendHardLight32, BlendHardLightKeepAlpha32},
        {BlendSaturation32, BlendSaturationKeepAlpha32}, {BlendColor32, BlendColorKeepAlpha32},
        {BlendLuminosity32, BlendLuminosityKeepAlpha32}};
    std::mt19937 rng(7);
    for (int k = 0; k < 20000; ++k) {
        // The OR forces both alphas to 255 and leaves the colour bits random; the two forms are
        // required to agree only on such pairs.
        const TBpp32 d = rng() | 0xff000000u, s = rng() | 0xff000000u;
        const auto op = static_cast<std::uint8_t>(rng());
        for (const auto& [full, only] : pairs) {
            TBpp32 a = d, b = d;
            full(a, s, op);
            only(b, s, op);
            ASSERT_EQ(a, b) << std::hex << d << " " << s << " op " << std::dec << int(op);
        }
    }
}

// Normal blending at its ends: an opaque source at full opacity replaces any pixel, and a source
// alpha or an opacity of 0 leaves it untouched, hidden colour included.
TEST(BlendKernels_Normal, ExamplesAndNothingToDo)
{
    TBpp32 d = 0x00000000u;
    BlendNormal32(d, 0x80336699u, 255);
    EXPECT_EQ(d, 0x80336699u) << "onto a transparent pixel the source comes through";
    for (const TBpp32 any : {0x00000000u, 0x12345678u, 0xffabcdefu}) {
        TBpp32 x = any;
        BlendNormal32(x, 0xff102030u, 255);
        EXPECT_EQ(x, 0xff102030u);
        TBpp32 y = any;
        BlendNormal32(y, 0x00102030u, 255);
        EXPECT_EQ(y, any);
        BlendNormal32(y, 0xff102030u, 0);
        EXPECT_EQ(y, any);
    }
    // Two half-covered pixels: the alpha is 128 + 128 - 128 * 128 / 255 = 191.75, stored as 191,
    // and red is 255 * 128 / 191.75 = 170.2, stored as 170. The colour is not premultiplied, so it
    // is divided by the union alpha.
    TBpp32 half = 0x80000000u;
    BlendNormal32(half, 0x80ff0000u, 255);
    EXPECT_EQ(ChR(half), 170u);
    EXPECT_EQ(ChA(half), 191u);
    TBpp32 keep = 0x40102030u;
    BlendNormalKeepAlpha32(keep, 0xff405060u, 255);
    EXPECT_EQ(keep, 0x40405060u);
}

TEST(BlendKernels_Tests, WhiteMultiplyAndGreyHueLeaveThePixel)
{
    // Multiplying by white gives the destination itself, so mixing towards it at any weight must
    // return the same bytes, with no rounding drift.
    for (const std::uint8_t op : {1, 128, 255}) {
        TBpp32 d = 0x80123456u;
        BlendMultiplyKeepAlpha32(d, 0x40ffffffu, op);
        EXPECT_EQ(d, 0x80123456u);
    }
    // A grey has saturation 0, and the hue mode keeps the destination's saturation, so the red
    // source has no visible hue to give. The colour-only form must return it exactly, the full
    // form only as a grey within one level.
    TBpp32 grey = 0xff808080u;
    BlendHueKeepAlpha32(grey, 0xffff0000u, 255);
    EXPECT_EQ(grey, 0xff808080u);
    TBpp32 converted = 0xff808080u;
    BlendHue32(converted, 0xffff0000u, 255);
    EXPECT_EQ(ChR(converted), ChG(converted)) << "no hue to keep: grey of the same luma";
    EXPECT_NEAR(static_cast<int>(ChR(converted)), 128, 1);
    TBpp32 colour = 0xff2060c0u;
    BlendHueKeepAlpha32(colour, 0xffff0000u, 255);
    EXPECT_GT(ChR(colour), ChB(colour)) << "a coloured pixel takes the red hue";
}

// Ties each mode id to its name, its two paint modes and its kernel. The arrays are parallel and
// indexed by id, so a new mode needs an entry in all four and a change to the loop bound and to
// the out-of-range ids below.
TEST(BlendModes_Table, IdsNamesPaintModesAndDispatch)
{
    const char* names[] = {"through", "normal", "mul", "add", "inverse", "div", "overlay",
                           "screen", "light", "dark", "diff", "dodge", "burn", "softlight",
                           "hardlight", "hue", "saturation", "color", "luminosity"};
    const int full[] = {-1, 39, 40, 42, 45, 41, 43, 44, 46, 47, 48, 50, 51, 52, 53, 54, 55, 56, 57};
    const int only[] = {-1, 6, 8, 7, 12, 9, 10, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24};
    const Kernel kernels[] = {nullptr,          BlendNormal32,    BlendMultiply32, BlendAdd32,     BlendInverse32,
                              BlendDivide32,    BlendOverlay32,   BlendScreen32,   BlendLighten32, BlendDarken32,
                              BlendDifference32, BlendDodge32,    BlendBurn32,     BlendSoftLight32, BlendHardLight32,
                              BlendHue32,       BlendSaturation32, BlendColor32,   BlendLuminosity32};
    // -1 stands for no paint mode.
    const auto number = [](std::optional<EPaintMode> mode) { return mode ? static_cast<int>(*mode) : -1; };
    for (int id = 0; id < 19; ++id) {
        EXPECT_STREQ(BlendModeName(id), names[id]);
        EXPECT_EQ(BlendModeFromName(names[id]), id);
        EXPECT_EQ(number(FullAlphaPaintMode(id)), full[id]);
        EXPECT_EQ(number(ColourOnlyPaintMode(id)), only[id]);
        // Both pixels start equal. For id 0, which has no kernel, direct is never changed, so the
        // check then requires BlendLayerPixel to do nothing.
        TBpp32 viaId = 0xc0406080u, direct = 0xc0406080u;
        BlendLayerPixel(id, viaId, 0x9020c0a0u, 200);
        if (kernels[id])
            kernels[id](direct, 0x9020c0a0u, 200);
        EXPECT_EQ(viaId, direct) << id;
    }
    // Ids just outside both ends of the table, and one far beyond it, have to be harmless: no
    // name, no paint mode and an unchanged pixel.
    for (const int id : {-1, 19, 1000}) {
        EXPECT_EQ(BlendModeName(id), nullptr);
        EXPECT_FALSE(FullAlphaPaintMode(id).has_value());
        EXPECT_FALSE(ColourOnlyPaintMode(id).has_value());
        TBpp32 d = 0x12345678u;
        BlendLayerPixel(id, d, 0xffffffffu, 255);
        EXPECT_EQ(d, 0x12345678u);
    }
    // Only the short table names are recognised: the name of this mode is "mul". Unknown and null
    // names both give -1.
    EXPECT_EQ(BlendModeFromName("multiply"), -1);
    EXPECT_EQ(BlendModeFromName(nullptr), -1);
}

TEST(BlendKernels_FullAlpha, ResultAlphaIsTheUnionAndEmptyStaysEmpty)
{
    const Kernel kernels[] = {BlendMultiply32, BlendScreen32, BlendSoftLight32, BlendHue32, BlendAdd32, BlendInverse32};
    std::mt19937 rng(11);
    for (int k = 0; k < 5000; ++k) {
        const TBpp32 d0 = rng(), s = rng();
        const auto op = static_cast<std::uint8_t>(rng());
        // Source alpha and opacity multiply into one coverage e, and the union is dA + e - dA * e.
        // Two coverages of 0.5 give 0.75. The tolerance of 1.5 levels leaves room for more than
        // one truncation.
        const double e = ChA(s) * op / 65025.0, dA = ChA(d0) / 255.0;
        for (const Kernel kernel : kernels) {
            TBpp32 d = d0;
            kernel(d, s, op);
            EXPECT_NEAR(ChA(d) / 255.0, dA + e - dA * e, 1.5 / 255);
        }
        // With neither side covering anything the union is 0, and the destination keeps even its
        // invisible colour bits instead of being cleared.
        TBpp32 empty = d0 & 0x00ffffffu;
        BlendMultiply32(empty, s & 0x00ffffffu, op);
        EXPECT_EQ(empty, d0 & 0x00ffffffu);
    }
}

// The full-alpha rule at partial alphas, step by step: blended colour at
// weight e, its share H, the plain normal-over colour, their mix.
TBpp32 FullAlphaByTheSteps(TBpp32 d, TBpp32 s, std::uint32_t op, std::uint32_t (*B)(std::uint32_t, std::uint32_t),
                           bool add)
{
    const auto F = [](std::uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; };
    // P is the source coverage scaled to 65025 and e the same scaled to 255. For alphas of 128 and
    // opacity 255, P is 32640, e is 128 and r below is 32640 + 32640 - 16384 = 48896, which F
    // turns into the alpha 191.
    const std::uint32_t P = ChA(s) * op, e = F(P), dA = ChA(d);
    const std::uint32_t r = 255 * dA + P - e * dA;
    // r divides the colours below. It is 0 only when the destination alpha and P are both 0, and
    // the pixel is then returned as it was.
    if (r == 0)
        return d;
    // H is the share of the blended colour, out of 255. In the example above it is F(128 * 192) =
    // 96. An opaque destination gives 255 or 256, which skips the mix below; a transparent one
    // gives 0, so the source comes through unblended.
    const std::uint32_t H = dA == 255 ? (r + 510) >> 8 : F(dA * ((r + 510) >> 8));
    TBpp32 out = F(r) << 24;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t dc = Ch(d, i), sc = Ch(s, i), b = B(dc, sc);
        // Add scales the source by e and clamps the sum, so b is not used there. The other modes
        // mix b with the destination by e, and at e 255 they take b as it is.
        std::uint32_t v = add ? std::min(255u, dc + F(sc * e)) : e == 255 ? b : F(b * e + dc * (255 - e));
        if (H < 255) {
            // The plain source-over colour, with both parts weighted by their coverage. A source
            // of 255 over 0 in the example gives 255 * 32640 / 48896 = 170, the value the normal
            // kernel is also tested for.
            const std::uint32_t over = (sc * P + dc * (255 - e) * dA) / r;
            v = F(v * H + over * (255 - H));
        }
        out |= v << (8 * i);
    }
    return out;
}

// Demands bit-exact results at partial alphas, where the other tests allow a tolerance, so a
// change in the order of the roundings shows up here.
TEST(BlendKernels_FullAlpha, PartialAlphasFollowTheStepsExactly)
{
    // B is the blend function for one channel. It is null for add, which is computed from the
    // source directly.
    struct Case {
        Kernel kernel;
        std::uint32_t (*B)(std::uint32_t, std::uint32_t);
        bool add;
    };
    const Case cases[] = {
        {BlendMultiply32, [](std::uint32_t d, std::uint32_t s) { return (s * d + 1 + ((s * d + 1) >> 8)) >> 8; }, false},
        {BlendScreen32,
         [](std::uint32_t d, std::uint32_t s) {
             const std::uint32_t x = (255 - s) * (255 - d) + 1;
             return 255 - ((x + (x >> 8)) >> 8);
         },
         false},
        {BlendDifference32, [](std::uint32_t d, std::uint32_t s) { return d > s ? d - s : s - d; }, false},
        {BlendLighten32, [](std::uint32_t d, std::uint32_t s) { return std::max(d, s); }, false},
        {BlendAdd32, nullptr, true},
    };
    std::mt19937 rng(5);
    // The ends and their direct neighbours are included because 0 and 255 take branches of their
    // own, and 1 and 254 must not slip into them.
    const std::uint32_t alphas[] = {0, 1, 64, 128, 200, 254, 255};
    for (int k = 0; k < 40000; ++k) {
        const TBpp32 d = (rng() & 0xffffffu) | (alphas[rng() % 7] << 24);
        const TBpp32 s = (rng() & 0xffffffu) | (alphas[rng() % 7] << 24);
        const std::uint32_t op = alphas[rng() % 7];
        for (const Case& c : cases) {
            TBpp32 got = d;
            c.kernel(got, s, static_cast<std::uint8_t>(op));
            // Gives the step function something to call for add, which ignores the value returned.
            const auto B = c.B ? c.B : [](std::uint32_t d0, std::uint32_t) { return d0; };
            ASSERT_EQ(got, FullAlphaByTheSteps(d, s, op, B, c.add)) << std::hex << d << " " << s << " op " << op;
        }
        // Colour-only twins: each channel mixes toward B by w = F(sA x op).
        const std::uint32_t w = (ChA(s) * op + 1 + ((ChA(s) * op + 1) >> 8)) >> 8;
        // The index pairs only[m] with cases[m], so the order of screen, difference and lighten
        // must be the same in both arrays. Multiply at 0 and add at 4 are left out of this part.
        for (int m = 1; m < 4; ++m) {
            const Kernel only[] = {nullptr, BlendScreenKeepAlpha32, BlendDifferenceKeepAlpha32,
                                   BlendLightenKeepAlpha32};
            TBpp32 got = d;
            only[m](got, s, static_cast<std::uint8_t>(op));
            TBpp32 want = d;
            if (w != 0) {
                want = d & 0xff000000u;
                for (int i = 0; i < 3; ++i) {
                    // The + 1 belongs to the division by 255 on the next line. For d 100, B 200
                    // and w 128 the sum is 38300 before it, and the channel becomes 150.
                    const std::uint32_t x = Ch(d, i) * (255 - w) + cases[m].B(Ch(d, i), Ch(s, i)) * w + 1;
                    want |= ((x + (x >> 8)) >> 8) << (8 * i);
                }
            }
            ASSERT_EQ(got, want) << std::hex << d << " " << s << " op " << op;
        }
    }
}

TEST(BlendKernels_64, ColourAndOverOfSixteenBitPixels)
{
    const TBpp64 s = Pack16(0x1000, 0x8000, 0xf000, 0xffff);
    TBpp64 d = Pack16(0xffff, 0, 0x4000, 0x2222);
    // Full opacity copies the three colour channels and leaves the destination alpha 0x2222,
    // although the source's is 0xffff.
    BlendColor64(d, s, 0xffff);
    EXPECT_EQ(d, Pack16(0x1000, 0x8000, 0xf000, 0x2222));
    TBpp64 half = Pack16(0, 0, 0, 0xffff);
    BlendColor64(half, Pack16(0xffff, 0xffff, 0xffff, 0xffff), 0x8000);
    EXPECT_NEAR(static_cast<int>(Ch16(half, 0)), 0x8000, 1);
    EXPECT_EQ(Ch16(half, 3), 0xffffu);
    TBpp64 same = Pack16(1, 2, 3, 4);
    BlendColor64(same, s, 0);
    EXPECT_EQ(same, Pack16(1, 2, 3, 4));

    TBpp64 empty = 0;
    BlendOver64(empty, s, 0xffff);
    EXPECT_EQ(Ch16(empty, 2), 0xf000u);
    // One unit short of full alpha is accepted here, while the colour has to come through exactly.
    EXPECT_GE(Ch16(empty, 3), 0xfffeu);
    // Two half alphas unite to 3/4, or 0xc000, and white then makes up 0.5 / 0.75 = 2/3 of the
    // colour, or 0xaaaa.
    TBpp64 partial = Pack16(0, 0, 0, 0x8000);
    BlendOver64(partial, Pack16(0xffff, 0xffff, 0xffff, 0x8000), 0xffff);
    EXPECT_NEAR(static_cast<double>(Ch16(partial, 3)), 0xc000, 2);
    EXPECT_NEAR(static_cast<double>(Ch16(partial, 0)), 0xaaaa, 2);
    TBpp64 untouched = 0;
    BlendOver64(untouched, Pack16(5, 5, 5, 0), 0xffff);
    EXPECT_EQ(untouched, 0u);

    // A widened source blends like its 32-bit original.
    std::mt19937 rng(3);
    for (int k = 0; k < 2000; ++k) {
        const TBpp32 s32 = rng(), d0 = rng();
        const auto op = static_cast<std::uint8_t>(rng());
        // Multiplying by 257 repeats the byte, 0x12 to 0x1212, so 0 and 255 reach exactly 0 and
        // 0xffff and the two kernels see the same fractions.
        const TBpp64 s64 = Pack16(ChB(s32) * 257ull, ChG(s32) * 257ull, ChR(s32) * 257ull, ChA(s32) * 257ull);
        TBpp32 a = d0, b = d0;
        BlendNormalKeepAlpha64To32(a, s64, op);
        BlendNormalKeepAlpha32(b, s32, op);
        for (int i = 0; i < 4; ++i)
            ASSERT_NEAR(static_cast<int>(Ch(a, i)), static_cast<int>(Ch(b, i)), 1);
    }
}

TEST(BlendKernels_Values, EightAndSixteenBitValueKernels)
{
    // The value carries over from call to call unless it is set again, so the order of these steps
    // matters: the first add starts from 200 and the first subtract from 150.
    std::uint8_t d = 0;
    BlendValue8(d, 255, 128);
    EXPECT_EQ(d, 128);
    d = 77;
    BlendValue8(d, 200, 0);
    EXPECT_EQ(d, 77);
    BlendValue8(d, 200, 255);
    EXPECT_EQ(d, 200);
    AddValue8(d, 200, 255);
    EXPECT_EQ(d, 255);
    d = 100;
    // The opacity scales the amount added: 100 + 100 * 128 / 255 = 150.2, stored as 150. Sums
    // clamp at 255 and differences at 0 instead of wrapping.
    AddValue8(d, 100, 128);
    EXPECT_EQ(d, 150);
    SubtractValue8(d, 255, 255);
    EXPECT_EQ(d, 0);
    d = 100;
    SubtractValue8(d, 100, 128);
    EXPECT_EQ(d, 50);
    std::uint16_t w = 0;
    BlendValue16(w, 0xffff, 0x8000);
    EXPECT_EQ(w, 0x7fff);
    BlendValue16(w, 0x1234, 0xffff);
    EXPECT_EQ(w, 0x1234);
    BlendValue16(w, 0xffff, 0);
    EXPECT_EQ(w, 0x1234);
}

TEST(BlendKernels_Average, TwoByTwoMeans)
{
    // Two opaque blacks among four pixels give alpha 510 / 4 = 127, or 0x7f.
    const TBpp32 px[4] = {0xff000000u, 0xff000000u, 0, 0};
    EXPECT_EQ(Average2x2Weighted32(px, 2), 0x7f000000u);
    // With equal alphas the weights cancel, so both averages give blue (255 + 1 + 2 + 3) / 4 = 65,
    // or 0x41.
    const TBpp32 opaque[4] = {0xff0000ffu, 0xff000001u, 0xff000002u, 0xff000003u};
    EXPECT_EQ(Average2x2Weighted32(opaque, 2), 0xff000041u);
    EXPECT_EQ(Average2x2_32(opaque, 2), 0xff000041u);
    // The weights are the alphas 255 and 1, and the empty pixels count for nothing: blue is 255 *
    // 1 / 256, which truncates to 0.
    const TBpp32 mixed[4] = {0xffff0000u, 0x01ffffffu, 0, 0};
    EXPECT_EQ(ChR(Average2x2Weighted32(mixed, 2)), 255u) << "a faint white pixel barely changes red";
    EXPECT_EQ(ChB(Average2x2Weighted32(mixed, 2)), 255u / 256u);
    // The weights add up to 0, so there is nothing to divide by; the result is fully empty and the
    // hidden white is dropped.
    const TBpp32 none[4] = {0x00ffffffu, 0x00ffffffu, 0x00ffffffu, 0x00ffffffu};
    EXPECT_EQ(Average2x2Weighted32(none, 2), 0u);
    const TBpp64 wide[4] = {Pack16(0xffff, 0, 0, 0xffff), Pack16(0xffff, 0, 0, 0xffff), 0, 0};
    // Weights are alpha / 4, so the colour of a half-covered block comes out
    // a few units under full.
    const std::uint64_t q = 0xffff >> 2, Q = (2 * 0xffff) >> 2;
    // q is 16383 and Q is 32767, so the colour is 32766 * 65535 / 32767 = 65532, three under full,
    // with Q itself as the alpha.
    EXPECT_EQ(Average2x2Weighted64(wide, 2), Pack16(2 * q * 0xffff / Q, 0, 0, Q));
    // An alpha of 3 divided by 4 is a weight of 0, so the block counts as empty despite its trace
    // of coverage.
    const TBpp64 tiny[4] = {Pack16(0xffff, 0, 0, 3), 0, 0, 0};
    EXPECT_EQ(Average2x2Weighted64(tiny, 2), 0u);
    // The unweighted form averages the colour over all four pixels, empty ones included, and its
    // result is expected to be opaque.
    EXPECT_EQ(Average2x2_64(wide, 2), Pack16(0x7fff, 0, 0, 0xffff));
    // The sum 65541 no longer fits in 16 bits, so it has to be added up in a wider type before the
    // shift.
    const std::uint16_t v16[4] = {1, 2, 3, 0xffff};
    EXPECT_EQ(Average2x2_16(v16, 2), (1 + 2 + 3 + 0xffff) >> 2);
    const std::uint8_t v8[4] = {255, 255, 255, 0};
    EXPECT_EQ(Average2x2_8(v8, 2), 191);
}

}  // namespace blend_kernels_test
} // namespace vorn
