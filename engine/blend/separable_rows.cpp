// The separable modes whose channel function fits 16-bit lanes (multiply,
// screen, lighten, darken, difference, overlay, hard light), full-alpha and
// colour-only, in the builds of over_row_kernels.h. Their blended colours
// run on 16-bit lanes: B and R, then G and A, of a 32-bit lane pair up in
// two 16-bit lanes, and every product a lane keeps stays below 65536, so the
// multiply and Div255 run on 16 channels at a time.
#include "engine/blend/separable_rows.h"

#include "engine/blend/over_row_kernels.h"

#include <array>
#include <cstdint>

namespace vorn {
namespace {

using namespace over_rows;

// Div255 of every 16-bit lane holding at most 65025: floor((x + 1) * 257 /
// 65536) is floor((y + floor(y / 256)) / 256) for y = x + 1, in one
// high-half multiply instead of two shifts and an add.
template <class H>
VORN_PIXEL_INLINE H Div255Halves(H x)
{
    constexpr int kLanes = static_cast<int>(sizeof(H) / sizeof(std::uint32_t));
    using U = typename TLanes<kLanes>::U;
    return reinterpret_cast<H>(TLaneOps<kLanes>::MulHi257(reinterpret_cast<U>(x + 1)));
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

// Which row of a lane mode: full alpha, full alpha onto a row known to be
// opaque, or the colour only with the destination's alpha kept.
enum class ERowKind { kOver, kKeepAlpha, kOverOpaque };

template <class TLaneMode, ERowKind kKind>
inline void ScalarRow(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    if constexpr (kKind != ERowKind::kKeepAlpha)
        OverRowScalar<TLaneMode>(s, d, count, op);
    else
        KeepAlphaRowScalar<TLaneMode>(s, d, count, op);
}

template <class TLaneMode, ERowKind kKind, int kLanes>
inline void VectorBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using Mode = TSeparableMode<TLaneMode>;
    const auto tail = [&](int i, int n) { ScalarRow<TLaneMode, kKind>(s + i, d + i, n, op); };
    const auto run = [&](auto weight) {
        using TWeight = decltype(weight);
        if constexpr (kKind != ERowKind::kKeepAlpha)
            OverRow<Mode, TWeight, kLanes, kKind == ERowKind::kOverOpaque>(s, d, count, weight, tail);
        else
            KeepAlphaRow<Mode, TWeight, kLanes>(s, d, count, weight, tail);
    };
    if (op == 255)
        run(TFullWeight{});
    else
        run(TOpacityWeight{op});
}

// The builds of one row of a lane mode.
template <class TLaneMode, ERowKind kKind>
struct TSeparableBuilds {
    static void Scalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        ScalarRow<TLaneMode, kKind>(s, d, count, op);
    }
    __attribute__((flatten)) static void Sse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
    {
        VectorBuild<TLaneMode, kKind, 4>(s, d, count, op);
    }
    __attribute__((target("avx2,fma"), flatten)) static void Avx2(const TBpp32* s, TBpp32* d, int count,
                                                                 std::uint32_t op)
    {
        VectorBuild<TLaneMode, kKind, 8>(s, d, count, op);
    }
#if VORN_AVX512_ROWS
    __attribute__((target(VORN_AVX512_TARGET), flatten)) static void Avx512(const TBpp32* s, TBpp32* d, int count,
                                                                           std::uint32_t op)
    {
        VectorBuild<TLaneMode, kKind, 16>(s, d, count, op);
    }
    static TVectorRowBuilds Builds() { return {Scalar, Sse2, Avx2, Avx512}; }
#else
    static TVectorRowBuilds Builds() { return {Scalar, Sse2, Avx2}; }
#endif
};

template <class TLaneMode>
using TOverBuilds = TSeparableBuilds<TLaneMode, ERowKind::kOver>;
template <class TLaneMode>
using TKeepAlphaBuilds = TSeparableBuilds<TLaneMode, ERowKind::kKeepAlpha>;
template <class TLaneMode>
using TOverOpaqueBuilds = TSeparableBuilds<TLaneMode, ERowKind::kOverOpaque>;

// The full-alpha rows of the seven separable lane modes, built as
// TBuildsOf builds them; empty for any other mode.
template <template <class> class TBuildsOf>
TVectorRowBuilds SeparableOverBuilds(EPaintMode mode)
{
    switch (mode) {
    case EPaintMode::kMultiply: return TBuildsOf<TLaneMultiply>::Builds();
    case EPaintMode::kOverlay: return TBuildsOf<TLaneOverlay>::Builds();
    case EPaintMode::kScreen: return TBuildsOf<TLaneScreen>::Builds();
    case EPaintMode::kLighten: return TBuildsOf<TLaneLighten>::Builds();
    case EPaintMode::kDarken: return TBuildsOf<TLaneDarken>::Builds();
    case EPaintMode::kDifference: return TBuildsOf<TLaneDifference>::Builds();
    case EPaintMode::kHardLight: return TBuildsOf<TLaneHardLight>::Builds();
    default: return {};
    }
}

} // namespace

// A build's entry in the tables below, null where it is not built.
#if VORN_AVX512_ROWS
#define VORN_AVX512_ROW(fn) fn
#else
#define VORN_AVX512_ROW(fn) nullptr
#endif

TVectorRowBuilds VectorRowBuilds(EPaintMode mode)
{
    switch (mode) {
    case EPaintMode::kColourNormal:
        return {NormalKeepAlphaRowScalar, NormalKeepAlphaRowSse2, NormalKeepAlphaRowAvx2,
                VORN_AVX512_ROW(NormalKeepAlphaRowAvx512)};
    case EPaintMode::kColourMultiply: return TKeepAlphaBuilds<TLaneMultiply>::Builds();
    case EPaintMode::kColourOverlay: return TKeepAlphaBuilds<TLaneOverlay>::Builds();
    case EPaintMode::kColourScreen: return TKeepAlphaBuilds<TLaneScreen>::Builds();
    case EPaintMode::kColourLighten: return TKeepAlphaBuilds<TLaneLighten>::Builds();
    case EPaintMode::kColourDarken: return TKeepAlphaBuilds<TLaneDarken>::Builds();
    case EPaintMode::kColourDifference: return TKeepAlphaBuilds<TLaneDifference>::Builds();
    case EPaintMode::kColourHardLight: return TKeepAlphaBuilds<TLaneHardLight>::Builds();
    case EPaintMode::kNormal:
        return {NormalOverRowScalar, NormalOverRowSse2, NormalOverRowAvx2, VORN_AVX512_ROW(NormalOverRowAvx512)};
    default: return SeparableOverBuilds<TOverBuilds>(mode);
    }
}

namespace {

// The fastest build of each mode's row from builds, chosen once per table,
// as the blends ask for it on every row.
template <TVectorRowBuilds (*kBuilds)(EPaintMode)>
TNormalRowFn FastestOfMode(EPaintMode mode)
{
    // Every mode number from kCopy up to the last one, kLuminosity.
    constexpr int kModeCount = static_cast<int>(EPaintMode::kLuminosity) + 1;
    static const std::array<TNormalRowFn, kModeCount> fastest = [] {
        std::array<TNormalRowFn, kModeCount> table{};
        for (int m = 0; m < kModeCount; ++m)
            table[static_cast<std::size_t>(m)] = kBuilds(static_cast<EPaintMode>(m)).Fastest();
        return table;
    }();
    const auto at = static_cast<std::uint32_t>(mode);
    return at < fastest.size() ? fastest[at] : nullptr;
}

} // namespace

TNormalRowFn VectorRow(EPaintMode mode) { return FastestOfMode<VectorRowBuilds>(mode); }

TVectorRowBuilds OpaqueDestRowBuilds(EPaintMode mode)
{
    switch (mode) {
    case EPaintMode::kNormal:
        return {NormalOverRowScalar, NormalOverOpaqueRowSse2, NormalOverOpaqueRowAvx2,
                VORN_AVX512_ROW(NormalOverOpaqueRowAvx512)};
    default: return SeparableOverBuilds<TOverOpaqueBuilds>(mode);
    }
}

TNormalRowFn OpaqueDestRow(EPaintMode mode) { return FastestOfMode<OpaqueDestRowBuilds>(mode); }

TRowBuilds<TOverClearRowFn> OverClearRowBuilds()
{
    return {NormalOverClearRowScalar, NormalOverClearRowSse2, NormalOverClearRowAvx2,
            VORN_AVX512_ROW(NormalOverClearRowAvx512)};
}

TOverClearRowFn OverClearRow()
{
    static const TOverClearRowFn fastest = OverClearRowBuilds().Fastest();
    return fastest;
}

TMaskedRowBuilds MaskedVectorRowBuilds(EPaintMode mode)
{
    switch (mode) {
    case EPaintMode::kColourNormal:
        return {NormalKeepAlphaMaskedRowScalar, NormalKeepAlphaMaskedRowSse2, NormalKeepAlphaMaskedRowAvx2,
                VORN_AVX512_ROW(NormalKeepAlphaMaskedRowAvx512)};
    case EPaintMode::kNormal:
        return {NormalOverMaskedRowScalar, NormalOverMaskedRowSse2, NormalOverMaskedRowAvx2,
                VORN_AVX512_ROW(NormalOverMaskedRowAvx512)};
    default: return {};
    }
}

} // namespace vorn
