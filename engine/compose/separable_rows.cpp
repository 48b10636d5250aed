// Blended colours on 16-bit lanes: B and R, then G and A, of a 32-bit lane
// pair up in two 16-bit lanes, and each product of two channels stays below
// 65536, so the multiply and Div255 run on 16 or 32 channels at a time.
#include "engine/compose/separable_rows.h"

#include "engine/compose/blend_kernels.h"
#include "engine/compose/lane_math.h"

#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

template <class H>
VORN_PIXEL_INLINE H Div255Halves(H x)
{
    const H y = x + 1;
    return (y + (y >> 8)) >> 8;
}

struct TLaneMultiply {
    using Mode = blend::Multiply;
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return Div255Halves(d * s);
    }
};

struct TLaneScreen {
    using Mode = blend::Screen;
    template <class H>
    static VORN_PIXEL_INLINE H Channels(H d, H s)
    {
        return 255 - Div255Halves((255 - s) * (255 - d));
    }
};

// The blended colour of each lane (its alpha byte is of no use).
template <class TLaneMode, int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U LanesBlended(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s)
{
    using U = typename TLanes<kLanes>::U;
    using H = typename TLanes<kLanes>::H;
    const auto half = [](U v) { return reinterpret_cast<H>(v & 0xff00ffu); };
    const U lo = reinterpret_cast<U>(TLaneMode::Channels(half(d), half(s)));
    const U hi = reinterpret_cast<U>(TLaneMode::Channels(half(d >> 8), half(s >> 8)));
    return (lo & 0xff00ffu) | ((hi & 0xffu) << 8);
}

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

// kOver: full-alpha, lanes only for blocks over an opaque destination.
template <class TLaneMode, bool kOver, int kLanes>
VORN_PIXEL_INLINE void RowLanes(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using U = typename TLanes<kLanes>::U;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        U sv, dv;
        std::memcpy(&sv, s + i, sizeof(U));
        if (AllZero<kLanes>(sv >> 24))
            continue;
        std::memcpy(&dv, d + i, sizeof(U));
        if (kOver && !AllZero<kLanes>((dv >> 24) ^ 255u)) {
            OverRowScalar<TLaneMode>(s + i, d + i, kLanes, op);
            continue;
        }
        const U e = LanesDiv255(Mul16<kLanes>(sv >> 24, U{} + op));
        const U out = LanesMix<kLanes>(dv, LanesBlended<TLaneMode, kLanes>(dv, sv), e);
        std::memcpy(d + i, &out, sizeof(U));
    }
    if (kOver)
        OverRowScalar<TLaneMode>(s + i, d + i, count - i, op);
    else
        KeepAlphaRowScalar<TLaneMode>(s + i, d + i, count - i, op);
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
    void Name##OverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)                             \
    {                                                                                                            \
        RowLanes<LaneMode, true, 4>(s, d, count, op);                                                            \
    }                                                                                                            \
    void Name##KeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)                        \
    {                                                                                                            \
        RowLanes<LaneMode, false, 4>(s, d, count, op);                                                           \
    }                                                                                                            \
    __attribute__((target("avx2"))) void Name##OverRowAvx2(const TBpp32* s, TBpp32* d, int count,               \
                                                           std::uint32_t op)                                    \
    {                                                                                                            \
        RowLanes<LaneMode, true, 8>(s, d, count, op);                                                            \
    }                                                                                                            \
    __attribute__((target("avx2"))) void Name##KeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count,          \
                                                                std::uint32_t op)                               \
    {                                                                                                            \
        RowLanes<LaneMode, false, 8>(s, d, count, op);                                                           \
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

} // namespace vorn
