// The lanes of the colour dab's shading, built twice from lane_math.h: 4
// lanes for the SSE2 baseline, 8 inside target("avx2,fma") functions. The
// union where both alphas are partial is the normal rows' exact quotient
// (over_row_kernels.h), since the rule is theirs.
#include "engine/brush/dab_colour_rows.h"

#include "engine/blend/lane_math.h"
#include "engine/blend/normal_over_rows.h"
#include "engine/blend/over_row_kernels.h"

namespace vorn {
namespace {

using namespace lanes;

// The colour and its alpha broadcast to the lanes.
template <int kLanes>
struct TColourLanes {
    using U = typename TLanes<kLanes>::U;
    U s, alpha;
    explicit TColourLanes(TBpp32 colour) : s(U{} + colour), alpha(U{} + (colour >> 24)) {}
};

// Painting over, lane by lane, at weight P = A c (e = div255(P)): the
// union of the normal rows (over_row_kernels.h), an opaque pixel mixed
// toward the colour by e.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U CoverageOver(typename TLanes<kLanes>::U d, const TColourLanes<kLanes>& c,
                                                          typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U e)
{
    using U = typename TLanes<kLanes>::U;
    // A clear pixel under coverage 0 has no union (r = 0): it takes the
    // colour at alpha 0. Its lanes divide by 1 instead, and are replaced.
    const U empty = AsLanes<kLanes>((P | (d >> 24)) == 0);
    U out = over_rows::TNormalMode::Translucent<kLanes>(c.s, d, P | (empty & 1u), e);
    out = (out & ~empty) | (c.s & 0x00ffffffu & empty);
    const U opaque = AsLanes<kLanes>((d >> 24) == 255u);
    if (AllZero<kLanes>(opaque))
        return out;
    return (out & ~opaque) | (TLaneOps<kLanes>::Mix(d, c.s, e) & opaque);
}

// One block of lanes; the lanes below `from` stay as they are.
template <int kLanes>
VORN_PIXEL_INLINE void BlockLanes(TBpp32* d, const std::uint32_t* coverage, const TColourLanes<kLanes>& c, bool over,
                                  int from = 0)
{
    using U = typename TLanes<kLanes>::U;
    const U cv = LoadLanes<kLanes>(coverage);
    const U dv = LoadLanes<kLanes>(d);
    U lane;
    for (int k = 0; k < kLanes; ++k)
        lane[k] = static_cast<std::uint32_t>(k);
    const U skip = AsLanes<kLanes>(cv == kDabSkip) | AsLanes<kLanes>(lane < static_cast<std::uint32_t>(from));
    if (AllZero<kLanes>(~skip))
        return;
    const U P = Mul16<kLanes>(c.alpha, cv & 0xffu);
    const U e = TLaneOps<kLanes>::Div255(P);
    U out;
    if (!over || AllZero<kLanes>(((dv >> 24) ^ 255u) & ~skip))
        out = TLaneOps<kLanes>::Mix(dv, c.s, e);
    else
        out = CoverageOver<kLanes>(dv, c, P, e);
    StoreLanes<kLanes>(d, (out & ~skip) | (dv & skip));
}

template <int kLanes>
VORN_PIXEL_INLINE void RowLanes(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    if ((colour >> 24) == 0) {
        DabColourRowScalar(d, coverage, count, colour, over);
        return;
    }
    const TColourLanes<kLanes> c(colour);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        BlockLanes<kLanes>(d + i, coverage + i, c, over);
    const int rest = count - i;
    if (rest == 0)
        return;
    // The last pixels as the row's last block, whose lanes already done
    // stay: they are written back as they now are.
    if (count >= kLanes) {
        BlockLanes<kLanes>(d + count - kLanes, coverage + count - kLanes, c, over, kLanes - rest);
        return;
    }
    // A row shorter than a block as one block padded with skipped lanes:
    // the pixels past the row are never read from the row nor written to it.
    TBpp32 pixels[kLanes];
    std::uint32_t cover[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        pixels[k] = k < rest ? d[i + k] : 0;
        cover[k] = k < rest ? coverage[i + k] : kDabSkip;
    }
    BlockLanes<kLanes>(pixels, cover, c, over);
    for (int k = 0; k < kLanes; ++k)
        if (k < rest)
            d[i + k] = pixels[k];
}

} // namespace

void DabColourRowScalar(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    for (int i = 0; i < count; ++i)
        if (coverage[i] != kDabSkip)
            WriteDabColour(d[i], coverage[i], colour, over);
}

__attribute__((flatten)) void DabColourRowSse2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    RowLanes<4>(d, coverage, count, colour, over);
}

__attribute__((target("avx2,fma"), flatten)) void DabColourRowAvx2(TBpp32* d, const std::uint32_t* coverage,
                                                                    int count, TBpp32 colour, bool over)
{
    RowLanes<8>(d, coverage, count, colour, over);
}

TDabColourRowFn DabColourRow()
{
    static const TDabColourRowFn fn = CpuHasAvx2() ? DabColourRowAvx2 : DabColourRowSse2;
    return fn;
}

} // namespace vorn
