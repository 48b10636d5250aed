// Multiply and screen rows in the builds of over_row_kernels.h. Their
// blended colours run on 16-bit lanes: B and R, then G and A, of a 32-bit
// lane pair up in two 16-bit lanes, and each product of two channels stays
// below 65536, so the multiply and Div255 run on 16 or 32 channels at a time.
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

struct TLaneMultiply {
    using Mode = blend::Multiply;
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return Div255Halves(d * s);
    }
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U d,
                                                                typename TLanes<kLanes>::U s)
    {
        return LanesBlended<TLaneMultiply, kLanes>(d, s);
    }
};

struct TLaneScreen {
    using Mode = blend::Screen;
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return 255 - Div255Halves((255 - s) * (255 - d));
    }
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U d,
                                                                typename TLanes<kLanes>::U s)
    {
        return LanesBlended<TLaneScreen, kLanes>(d, s);
    }
};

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

} // namespace

#define VORN_SEPARABLE_ROWS(Name, LaneMode)                                                                       \
    void Name##OverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)                           \
    {                                                                                                            \
        OverRowScalar<LaneMode>(s, d, count, op);                                                                \
    }                                                                                                            \
    void Name##KeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)                      \
    {                                                                                                            \
        KeepAlphaRowScalar<LaneMode>(s, d, count, op);                                                           \
    }                                                                                                            \
    __attribute__((flatten)) void Name##OverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)    \
    {                                                                                                            \
        OverBuild<LaneMode, 4>(s, d, count, op);                                                                 \
    }                                                                                                            \
    __attribute__((flatten)) void Name##KeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count,                 \
                                                         std::uint32_t op)                                       \
    {                                                                                                            \
        KeepAlphaBuild<LaneMode, 4>(s, d, count, op);                                                            \
    }                                                                                                            \
    __attribute__((target("avx2,fma"), flatten)) void Name##OverRowAvx2(const TBpp32* s, TBpp32* d, int count,  \
                                                                        std::uint32_t op)                       \
    {                                                                                                            \
        OverBuild<LaneMode, 8>(s, d, count, op);                                                                 \
    }                                                                                                            \
    __attribute__((target("avx2,fma"), flatten)) void Name##KeepAlphaRowAvx2(const TBpp32* s, TBpp32* d,        \
                                                                             int count, std::uint32_t op)       \
    {                                                                                                            \
        KeepAlphaBuild<LaneMode, 8>(s, d, count, op);                                                            \
    }

VORN_SEPARABLE_ROWS(Multiply, TLaneMultiply)
VORN_SEPARABLE_ROWS(Screen, TLaneScreen)

#undef VORN_SEPARABLE_ROWS

TVectorRowBuilds VectorRowBuilds(int mode)
{
    switch (mode) {
    case 6: return {NormalKeepAlphaRowScalar, NormalKeepAlphaRowSse2, NormalKeepAlphaRowAvx2};
    case 8: return {MultiplyKeepAlphaRowScalar, MultiplyKeepAlphaRowSse2, MultiplyKeepAlphaRowAvx2};
    case 11: return {ScreenKeepAlphaRowScalar, ScreenKeepAlphaRowSse2, ScreenKeepAlphaRowAvx2};
    case 39: return {NormalOverRowScalar, NormalOverRowSse2, NormalOverRowAvx2};
    case 40: return {MultiplyOverRowScalar, MultiplyOverRowSse2, MultiplyOverRowAvx2};
    case 44: return {ScreenOverRowScalar, ScreenOverRowSse2, ScreenOverRowAvx2};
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
