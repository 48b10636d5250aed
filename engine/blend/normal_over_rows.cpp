// Normal over (kNormal) and colour-only normal (kColourNormal), plain and under a
// mask row, in the builds of over_row_kernels.h: 4 lanes for the SSE2
// baseline, 8 inside target("avx2,fma") functions, 16 inside AVX-512 ones. Full opacity has its own
// instantiation, where the source weight is 255 sA and e is sA itself.
#include "engine/blend/normal_over_rows.h"

#include "engine/blend/over_row_kernels.h"

namespace vorn {
namespace {

using namespace over_rows;

// Builds the row functions by binding a lane count, a weight type and a scalar tail to the shared
// row templates. The entry points further down only fix the lane count and the instruction set.
// Within a build, control passes through the vector loop for whole blocks and then once to the
// matching scalar row for what is left, so each scalar row here is both a public function and the
// end of its vector builds. The rows share no state; a caller asks the two processor checks at the
// end before it calls a wider build.
template <int kLanes, bool kOpaqueDest = false>
inline void OverBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    // OverRow calls this once, after its last whole block. The scalar row counts from 0, so the
    // pointers are moved on by i: 10 pixels in 4 lanes arrive as i = 8, n = 2.
    const auto tail = [&](int i, int n) { NormalOverRowScalar(s + i, d + i, n, op); };
    // Chosen once per row, outside the pixel loop. Both branches agree at 255: sA 128 gives P =
    // 32640 and e = 128 either way, but TFullWeight needs no division and copies source pixels
    // whole.
    if (op == 255)
        OverRow<TNormalMode, TFullWeight, kLanes, kOpaqueDest>(s, d, count, TFullWeight{}, tail);
    else
        OverRow<TNormalMode, TOpacityWeight, kLanes, kOpaqueDest>(s, d, count, TOpacityWeight{op}, tail);
}

// Has no kOpaqueDest switch, because KeepAlphaRow never sorts lanes by the destination's alpha.
template <int kLanes>
inline void KeepAlphaBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    const auto tail = [&](int i, int n) { NormalKeepAlphaRowScalar(s + i, d + i, n, op); };
    if (op == 255)
        KeepAlphaRow<TNormalMode, TFullWeight, kLanes>(s, d, count, TFullWeight{}, tail);
    else
        KeepAlphaRow<TNormalMode, TOpacityWeight, kLanes>(s, d, count, TOpacityWeight{op}, tail);
}

template <int kLanes>
inline void MaskedOverBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op, const std::uint8_t* mask)
{
    // The mask must move on together with s and d here, while TMaskWeight below takes the unmoved
    // pointer and adds the block index itself.
    const auto tail = [&](int i, int n) { NormalOverMaskedRowScalar(s + i, d + i, n, op, mask + i); };
    // Opacity 255 gets no separate path: the weight still differs from pixel to pixel through the
    // mask.
    OverRow<TNormalMode, TMaskWeight, kLanes>(s, d, count, TMaskWeight{mask, op}, tail);
}

template <int kLanes>
inline void MaskedKeepAlphaBuild(const TBpp32* s, TBpp32* d, int count, std::uint32_t op, const std::uint8_t* mask)
{
    const auto tail = [&](int i, int n) { NormalKeepAlphaMaskedRowScalar(s + i, d + i, n, op, mask + i); };
    KeepAlphaRow<TNormalMode, TMaskWeight, kLanes>(s, d, count, TMaskWeight{mask, op}, tail);
}

template <int kLanes>
inline void OverClearBuild(const TBpp32* s, TBpp32* d, int count)
{
    using U = typename TLanes<kLanes>::U;
    using Ops = TLaneOps<kLanes>;
    int i = 0;
    // Comparing count - i keeps i from running past count, and a count of 0 or below skips the
    // loop.
    for (; count - i >= kLanes; i += kLanes) {
        const U v = LoadLanes<kLanes>(s + i);
        // A lane of alpha 0 is zeroed as a whole, so colour hidden under it is dropped: 0x00123456
        // is stored as 0, 0x01123456 unchanged.
        StoreLanes<kLanes>(d + i, Ops::Select(Ops::Equal(v >> 24, U{}), U{}, v));
    }
    NormalOverClearRowScalar(s + i, d + i, count - i);
}

} // namespace

void NormalOverClearRowScalar(const TBpp32* s, TBpp32* d, int count)
{
    // Writes every pixel, also for a clear source, so the result does not depend on what d held
    // before.
    for (int i = 0; i < count; ++i)
        d[i] = ChA(s[i]) != 0 ? s[i] : 0u;
}

__attribute__((flatten)) void NormalOverClearRowSse2(const TBpp32* s, TBpp32* d, int count)
{
    OverClearBuild<4>(s, d, count);
}

// The target attribute and flatten belong together: the template is inlined here and so compiled
// with these instructions. Call it only after CpuHasAvx2() returned true; another processor would
// fault on them.
__attribute__((target("avx2,fma"), flatten)) void NormalOverClearRowAvx2(const TBpp32* s, TBpp32* d, int count)
{
    OverClearBuild<8>(s, d, count);
}

#if VORN_AVX512_ROWS
// Defined only where VORN_AVX512_ROWS is set, though the header declares it regardless, so code
// naming it needs the same condition to link.
__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalOverClearRowAvx512(const TBpp32* s, TBpp32* d,
                                                                                   int count)
{
    OverClearBuild<16>(s, d, count);
}
#endif

void NormalOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    // Only the source alpha is tested. An op of 0 still reaches NormalOverPixel, as the unmasked
    // vector rows also keep lanes by sA and not by the weight.
    for (int i = 0; i < count; ++i)
        if (ChA(s[i]) != 0)
            NormalOverPixel(d[i], s[i], op);
}

void NormalKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    for (int i = 0; i < count; ++i)
        ColourOnlyBlend<blend::Normal>(d[i], s[i], op);
}

void NormalOverMaskedRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op, const std::uint8_t* m)
{
    for (int i = 0; i < count; ++i) {
        // This takes the place of op and can be 0 with both factors above 0: mask 1 at opacity 100
        // gives 0, and the pixel stays.
        const std::uint32_t e = Div255(m[i] * op);
        if (ChA(s[i]) != 0 && e != 0)
            NormalOverPixel(d[i], s[i], e);
    }
}

void NormalKeepAlphaMaskedRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op, const std::uint8_t* m)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t sA = ChA(s[i]);
        const std::uint32_t e = Div255(m[i] * op);
        if (sA == 0 || e == 0)
            continue;
        // The weight is rounded twice, mask by opacity and then by alpha, in the order TMaskWeight
        // and Strength use; one combined division could differ from the vector rows. With e = 64
        // and sA = 128 the mix is by Div255(8192) = 32.
        d[i] = e == 255 && sA == 255 ? CopyColourKeepAlpha(d[i], s[i]) : MixColourKeepAlpha(d[i], s[i], Div255(e * sA));
    }
}

__attribute__((flatten)) void NormalOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    OverBuild<4>(s, d, count, op);
}

// Every d pixel must have alpha 255. The blocks never test it, so a clear or translucent pixel
// would be mixed as if it were opaque; the leftover pixels go through the general scalar row.
__attribute__((flatten)) void NormalOverOpaqueRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    OverBuild<4, true>(s, d, count, op);
}

__attribute__((flatten)) void NormalKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    KeepAlphaBuild<4>(s, d, count, op);
}

__attribute__((flatten)) void NormalOverMaskedRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op,
                                                      const std::uint8_t* mask)
{
    MaskedOverBuild<4>(s, d, count, op, mask);
}

__attribute__((flatten)) void NormalKeepAlphaMaskedRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op,
                                                           const std::uint8_t* mask)
{
    MaskedKeepAlphaBuild<4>(s, d, count, op, mask);
}

__attribute__((target("avx2,fma"), flatten)) void NormalOverRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                    std::uint32_t op)
{
    OverBuild<8>(s, d, count, op);
}

__attribute__((target("avx2,fma"), flatten)) void NormalOverOpaqueRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                          std::uint32_t op)
{
    OverBuild<8, true>(s, d, count, op);
}

__attribute__((target("avx2,fma"), flatten)) void NormalKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                         std::uint32_t op)
{
    KeepAlphaBuild<8>(s, d, count, op);
}

__attribute__((target("avx2,fma"), flatten)) void NormalOverMaskedRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                          std::uint32_t op, const std::uint8_t* mask)
{
    MaskedOverBuild<8>(s, d, count, op, mask);
}

__attribute__((target("avx2,fma"), flatten)) void NormalKeepAlphaMaskedRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                                               std::uint32_t op,
                                                                               const std::uint8_t* mask)
{
    MaskedKeepAlphaBuild<8>(s, d, count, op, mask);
}

#if VORN_AVX512_ROWS
__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalOverRowAvx512(const TBpp32* s, TBpp32* d,
                                                                              int count, std::uint32_t op)
{
    OverBuild<16>(s, d, count, op);
}

__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalOverOpaqueRowAvx512(const TBpp32* s, TBpp32* d,
                                                                                    int count, std::uint32_t op)
{
    OverBuild<16, true>(s, d, count, op);
}

__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalKeepAlphaRowAvx512(const TBpp32* s, TBpp32* d,
                                                                                   int count, std::uint32_t op)
{
    KeepAlphaBuild<16>(s, d, count, op);
}

__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalOverMaskedRowAvx512(const TBpp32* s, TBpp32* d,
                                                                                    int count, std::uint32_t op,
                                                                                    const std::uint8_t* mask)
{
    MaskedOverBuild<16>(s, d, count, op, mask);
}

__attribute__((target(VORN_AVX512_TARGET), flatten)) void NormalKeepAlphaMaskedRowAvx512(const TBpp32* s,
                                                                                         TBpp32* d, int count,
                                                                                         std::uint32_t op,
                                                                                         const std::uint8_t* mask)
{
    MaskedKeepAlphaBuild<16>(s, d, count, op, mask);
}
#endif

bool CpuHasAvx2()
{
    // Detected on the first call and kept; initialisation of a local static is thread-safe, so
    // rows on several threads may ask at once.
    static const bool has = [] {
        __builtin_cpu_init();
        // FMA is a processor feature of its own, and the target string lets the compiler use both,
        // so both must be present.
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return has;
}

// Tells only about the processor, not whether the AVX-512 rows were compiled in; a caller needs
// both to hold.
bool CpuHasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        // Each feature is reported separately, so AVX512F alone is not enough for the 16-lane
        // rows.
        return CpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }();
    return has;
}

} // namespace vorn
