// The separable modes whose channel function fits 16-bit lanes (multiply,
// screen, lighten, darken, difference, overlay, hard light), full-alpha and
// colour-only, in the builds of over_row_kernels.h. Their blended colours
// run on 16-bit lanes: B and R, then G and A, of a 32-bit lane pair up in
// two 16-bit lanes, and every product a lane keeps stays below 65536, so the
// multiply and Div255 run on 16 channels at a time.
#include "engine/compose/separable_rows.h"

#include "engine/compose/over_row_kernels.h"

namespace vorn {
namespace {

using namespace over_rows;

template <class H>
VORN_PIXEL_INLINE H Div255Halves(H x)
{
    const H y = x + 1;
    return (y + (y >> 8)) >> 8;
}

// The blended colour of each lane (its alpha byte is of no use) from the
// channel function of the mode.
template <class TChannels, int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U LanesBlended(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s)
{
    using U = typename TLanes<kLanes>::U;
    using H = typename TLanes<kLanes>::H;
    const auto half = [](U v) { return reinterpret_cast<H>(v & 0xff00ffu); };
    const U lo = reinterpret_cast<U>(TChannels::Channels(half(d), half(s)));
    const U hi = reinterpret_cast<U>(TChannels::Channels(half(d >> 8), half(s >> 8)));
    return (lo & 0xff00ffu) | ((hi & 0xffu) << 8);
}

// Each lane mode gives its channel function on 16-bit lanes, every lane
// one channel (B and R, or G and A, of a pixel); where a mode picks between
// two formulas per channel, both run and the lanes choose, so the formula a
// lane does not take may wrap without harm.
template <class TMode, class TChannels>
struct TLaneSeparable {
    using Mode = TMode;
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U d,
                                                                typename TLanes<kLanes>::U s)
    {
        return LanesBlended<TChannels, kLanes>(d, s);
    }
};

struct TMultiplyChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return Div255Halves(d * s);
    }
};

struct TScreenChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return 255 - Div255Halves((255 - s) * (255 - d));
    }
};

struct TLightenChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return d > s ? d : s;
    }
};

struct TDarkenChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return d < s ? d : s;
    }
};

struct TDifferenceChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return d > s ? d - s : s - d;
    }
};

struct TOverlayChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return d < 128 ? Div255Halves(2 * s * d) : 255 - Div255Halves((255 - s) * (511 - 2 * d));
    }
};

struct THardLightChannels {
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return s < 128 ? Div255Halves(2 * s * d) : 255 - Div255Halves((510 - 2 * d) * (255 - s));
    }
};

using TLaneMultiply = TLaneSeparable<blend::Multiply, TMultiplyChannels>;
using TLaneScreen = TLaneSeparable<blend::Screen, TScreenChannels>;
using TLaneLighten = TLaneSeparable<blend::Lighten, TLightenChannels>;
using TLaneDarken = TLaneSeparable<blend::Darken, TDarkenChannels>;
using TLaneDifference = TLaneSeparable<blend::Difference, TDifferenceChannels>;
using TLaneOverlay = TLaneSeparable<blend::Overlay, TOverlayChannels>;
using TLaneHardLight = TLaneSeparable<blend::HardLight, THardLightChannels>;

template <class TLaneMode>
void OverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    for (int i = 0; i < count; ++i) {
        TBpp32& dp = d[i];
        const TBpp32 sp = s[i];
        const std::uint32_t sA = ChA(sp);
        if (sA == 0)
            continue;
        if (ChA(dp) == 0)
            dp = op == 255 ? sp : WithAlpha(sp, Div255(sA * op));
        else
            FullAlphaBlend<typename TLaneMode::Mode>(dp, sp, op);
    }
}

template <class TLaneMode>
void KeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    for (int i = 0; i < count; ++i)
        if (ChA(s[i]) != 0)
            ColourOnlyBlend<typename TLaneMode::Mode>(d[i], s[i], op);
}

template <class TLaneMode, int kLanes>
inline void OverBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using Mode = TSeparableMode<TLaneMode>;
    const auto tail = [&](int i, int n) { OverRowScalar<TLaneMode>(s + i, d + i, n, op); };
    if (op == 255)
        OverRow<Mode, TFullWeight, kLanes>(s, d, count, TFullWeight{}, tail);
    else
        OverRow<Mode, TOpacityWeight, kLanes>(s, d, count, TOpacityWeight{op}, tail);
}

template <class TLaneMode, int kLanes>
inline void KeepAlphaBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using Mode = TSeparableMode<TLaneMode>;
    const auto tail = [&](int i, int n) { KeepAlphaRowScalar<TLaneMode>(s + i, d + i, n, op); };
    if (op == 255)
        KeepAlphaRow<Mode, TFullWeight, kLanes>(s, d, count, TFullWeight{}, tail);
    else
        KeepAlphaRow<Mode, TOpacityWeight, kLanes>(s, d, count, TOpacityWeight{op}, tail);
}

// The four builds of a lane mode's full-alpha and colour-only rows.
template <class TLaneMode>
struct TSeparableBuilds {
    static void OverScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        OverRowScalar<TLaneMode>(s, d, count, op);
    }
    static void KeepAlphaScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        KeepAlphaRowScalar<TLaneMode>(s, d, count, op);
    }
    __attribute__((flatten)) static void OverSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        OverBuild<TLaneMode, 4>(s, d, count, op);
    }
    __attribute__((flatten)) static void KeepAlphaSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        KeepAlphaBuild<TLaneMode, 4>(s, d, count, op);
    }
    __attribute__((target("avx2,fma"), flatten)) static void OverAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                      std::uint32_t op)
    {
        OverBuild<TLaneMode, 8>(s, d, count, op);
    }
    __attribute__((target("avx2,fma"), flatten)) static void KeepAlphaAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                           std::uint32_t op)
    {
        KeepAlphaBuild<TLaneMode, 8>(s, d, count, op);
    }
    static TVectorRowBuilds Over() { return {OverScalar, OverSse2, OverAvx2}; }
    static TVectorRowBuilds KeepAlpha() { return {KeepAlphaScalar, KeepAlphaSse2, KeepAlphaAvx2}; }
};

} // namespace

TVectorRowBuilds VectorRowBuilds(int mode)
{
    switch (mode) {
    case 6: return {NormalKeepAlphaRowScalar, NormalKeepAlphaRowSse2, NormalKeepAlphaRowAvx2};
    case 8: return TSeparableBuilds<TLaneMultiply>::KeepAlpha();
    case 10: return TSeparableBuilds<TLaneOverlay>::KeepAlpha();
    case 11: return TSeparableBuilds<TLaneScreen>::KeepAlpha();
    case 13: return TSeparableBuilds<TLaneLighten>::KeepAlpha();
    case 14: return TSeparableBuilds<TLaneDarken>::KeepAlpha();
    case 15: return TSeparableBuilds<TLaneDifference>::KeepAlpha();
    case 20: return TSeparableBuilds<TLaneHardLight>::KeepAlpha();
    case 39: return {NormalOverRowScalar, NormalOverRowSse2, NormalOverRowAvx2};
    case 40: return TSeparableBuilds<TLaneMultiply>::Over();
    case 43: return TSeparableBuilds<TLaneOverlay>::Over();
    case 44: return TSeparableBuilds<TLaneScreen>::Over();
    case 46: return TSeparableBuilds<TLaneLighten>::Over();
    case 47: return TSeparableBuilds<TLaneDarken>::Over();
    case 48: return TSeparableBuilds<TLaneDifference>::Over();
    case 53: return TSeparableBuilds<TLaneHardLight>::Over();
    default: return {};
    }
}

TNormalRowFn VectorRow(int mode)
{
    const TVectorRowBuilds builds = VectorRowBuilds(mode);
    return CpuHasAvx2() ? builds.avx2 : builds.sse2;
}

TMaskedRowBuilds MaskedVectorRowBuilds(int mode)
{
    switch (mode) {
    case 6: return {NormalKeepAlphaMaskedRowScalar, NormalKeepAlphaMaskedRowSse2, NormalKeepAlphaMaskedRowAvx2};
    case 39: return {NormalOverMaskedRowScalar, NormalOverMaskedRowSse2, NormalOverMaskedRowAvx2};
    default: return {};
    }
}

TMaskedRowFn MaskedVectorRow(int mode)
{
    const TMaskedRowBuilds builds = MaskedVectorRowBuilds(mode);
    return CpuHasAvx2() ? builds.avx2 : builds.sse2;
}

} // namespace vorn
