// Seeded sweeps of random dabs through every dab renderer, checked against a
// plain per-pixel model of the rules written here (plain arrays, every
// quantity recomputed per pixel), and the banded way against the row way.
#include "engine/brush/dab_coverage.h"
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/brush/dab_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace dab_kernels_sweep_test {

// The image is small next to the 400 dabs a sweep draws, so dabs overlap and most of them blend
// over earlier paint.
constexpr int kW = 300;
constexpr int kH = 260;
// The mask is smaller than the target, so masked dabs also meet target pixels with no mask
// position, which must stay untouched.
constexpr int kMaskW = 180;
constexpr int kMaskH = 150;

// Folds in all eight bytes of v, low byte first, whatever the pixel depth. The result depends on
// order, so both images must be walked the same way.
std::uint64_t Fnv(std::uint64_t h, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}

// Divides by 255 rounding down, for sums up to 255 * 255: 254 gives 0, 255 gives 1 and 65025 gives
// 255.
std::uint32_t D255(std::uint64_t t)
{
    return static_cast<std::uint32_t>(((t + 1) + ((t + 1) >> 8)) >> 8);
}
// The 16-bit counterpart: 65534 gives 0 and 65535 gives 1. The 64-bit argument keeps 65535 * 65535
// plus the correction from wrapping.
std::uint32_t D65535(std::uint64_t t)
{
    return static_cast<std::uint32_t>((t + 1 + (t >> 16)) >> 16);
}

// One set of fields serves every depth; ParamsOf narrows value and opacity to the renderer's
// types. The value holds a level, a bit or a packed colour with its alpha on top, and opacity runs
// to 255 or 65535 by depth.
struct TModelDab {
    double cx = 0, cy = 0, r = 0;
    std::uint64_t value = 0;
    std::uint32_t opacity = 0;
    bool maximum = false, antialias = true, unite = false, over = true, soft = false, grain = false;
    int s = 16, stepX = 1, stepY = 1;
    double hardness = 1;
    bool masked = false;
    int maskDx = 0, maskDy = 0;
};

// The coverage the rules give pixel (x, y), or -1 when it is skipped.
// kind: 1, 8, 16, 32, 64 (64 mix passes 65).
long long ModelCoverage(const TModelDab& d, int kind, int x, int y, int m, std::uint64_t old)
{
    const bool wide = kind == 16 || kind == 64 || kind == 65;
    const long long full = wide ? 65535 : 255;
    // Centre and radius are cut to eighths of a pixel toward zero, so 10.3 becomes 82. All
    // distances below are exact integers in that unit, which makes the strict comparisons
    // repeatable.
    const long long cx8 = static_cast<long long>(8 * d.cx), cy8 = static_cast<long long>(8 * d.cy);
    const long long r8 = static_cast<long long>(8 * d.r);
    const long long outer2 = r8 * r8;
    const long long ri8 = d.r > 2 ? static_cast<long long>(8 * (d.r - 2)) : 0;
    const bool small = d.r <= 3;
    // In 8-bit maximum mode the level is the value scaled by opacity, as 200 * 128 / 255 = 100,
    // and a pixel already there is skipped. The 16-bit maximum starts from the opacity alone and
    // never reads the value.
    const long long maxLevel = static_cast<long long>(d.value) * d.opacity / 255;
    if (kind == 8 && d.maximum && static_cast<long long>(old) >= maxLevel)
        return -1;

    long long c = (kind == 8 && d.maximum) ? maxLevel : d.opacity;
    bool edge = false;
    long long entry = 0;
    if (d.soft) {
        // Soft dabs measure from the pixel's centre, hence the 4 eighths, while the hard test
        // further down works from pixel corners.
        const long long px = 8LL * x + 4 - cx8, py = 8LL * y + 4 - cy8;
        const long long d2 = px * px + py * py;
        if (d2 >= outer2)
            return -1;
        const long long n = std::max(1, static_cast<int>(4 * d.r));
        // Small dabs keep the full product because outer2 / 256 is 0 below radius 2. Larger ones
        // drop the low eight bits first, and that rounding decides the entry: at r = 5, d2 = 256
        // gives 1 * 20 / 6 = 3.
        const long long i = small ? d2 * n / outer2 : (d2 / 256) * n / (outer2 / 256);
        // RandomDab draws hardness down to 0.5, so the lower clamp is exercised too.
        const double h = std::min(100.0, std::max(1.0, d.hardness));
        const double dist = std::sqrt(static_cast<double>(i) / n);
        const double pw = h == 1 ? dist : std::pow(dist, h);
        entry = static_cast<long long>(d.opacity * std::min(1.0, std::exp(-pw * pw / 0.14609203798392983)));
        if (entry == 0)
            return -1;
        c = entry;
        edge = small && kind != 1;
    } else if (small) {
        // Every pixel of a small hard dab's square is sub-sampled, so one wholly outside gets
        // coverage 0 instead of being skipped.
        edge = true;
    } else {
        const long long ax = 8LL * x - cx8, ay = 8LL * y - cy8;
        // A pixel is at most about 1.42 wide across its diagonal, so one whose top-left corner
        // lies within r - 2 is wholly inside and needs no corner test.
        if (ax * ax + ay * ay >= ri8 * ri8) {
            int corners = 0;
            for (int cy = 0; cy <= 8; cy += 8)
                for (int cxo = 0; cxo <= 8; cxo += 8)
                    corners += (ax + cxo) * (ax + cxo) + (ay + cy) * (ay + cy) < outer2;
            if (corners == 0)
                return -1;
            edge = corners != 4;
        }
    }
    long long f = 255;
    if (edge && d.s >= 1) {
        const long long sr = static_cast<long long>(d.s * d.r);
        const long long scx = static_cast<long long>(d.s * d.cx), scy = static_cast<long long>(d.s * d.cy);
        // The samples are counted, not computed, because a step need not divide s: s = 11 with
        // step 4 takes offsets 0, 4 and 8, three samples where 11 / 4 gives two.
        long long in = 0, count = 0;
        for (long long j = 0; j < d.s; j += d.stepY)
            for (long long k = 0; k < d.s; k += d.stepX) {
                const long long sx = x * d.s - scx + k, sy = y * d.s - scy + j;
                in += sx * sx + sy * sy < sr * sr;
                ++count;
            }
        f = in * 255 / count;
    }
    // One-bit targets have no partial coverage: mask and edge fraction each act as a threshold at
    // 128, and whatever passes is painted fully. Opacity matters here only through the grain.
    if (kind == 1) {
        if (m < 128)
            return -1;
        if (edge && (d.s < 1 || f <= 127))
            return -1;
        if (d.grain && NoiseAt(x, y) > (d.soft ? entry : d.opacity))
            return -1;
        return full;
    }
    // A mask of 255 must bypass the scaling: in 16 bits it would turn 65535 into 255 * 65536 / 256
    // = 65280, and full coverage would be lost.
    if (m != 255)
        c = m * (c + 1) / 256;
    // The edge fraction comes after the mask, and the order shows in the rounding: 255 under mask
    // 128 and fraction 69 gives 128, then 34; the other way round gives 35.
    if (edge) {
        if (d.s < 1) {
            if (!d.antialias)
                return -1;
            // Zero coverage is not a skip: painting over a transparent pixel still stores the
            // colour channels under alpha 0.
            c = 0;
        } else {
            if (!d.antialias) {
                if (f < 128)
                    return -1;
                f = 255;
            }
            c = c * f / 255;
        }
    }
    // Grain turns partial coverage into all or nothing, after mask and edge have lowered it. The
    // mix kind ignores grain.
    if (d.grain && kind != 65) {
        if (c < NoiseAt(x, y))
            return -1;
        c = full;
    }
    return c;
}

// Lerp, union or maximum for the single-channel depths, where full is 255 or 65535 and c never
// exceeds it, so full - c cannot wrap.
std::uint64_t ModelValue(const TModelDab& d, std::uint64_t p, std::uint64_t c, std::uint64_t full)
{
    const std::uint64_t v = d.value;
    auto div = [&](std::uint64_t t) { return full == 255 ? D255(t) : D65535(t); };
    if (d.maximum)
        return c > p ? c : p;
    // Full coverage replaces even with unite set: 200 over 100 stores 200, where the union formula
    // would give 221.
    if (c == full)
        return v;
    if (!d.unite)
        return div(v * c + p * (full - c));
    return div(v * c + full * p - static_cast<std::uint64_t>(div(full * p)) * div(v * c));
}

// Paints packed colour q over p with coverage c. Transparent and opaque pixels take their own
// branches; the rest weigh the channels by both alphas and divide by the united alpha.
TBpp32 ModelColour32(const TModelDab& d, TBpp32 p, std::uint32_t c)
{
    const TBpp32 q = static_cast<TBpp32>(d.value);
    if (!d.over) {
        // The keep-alpha blend is the engine's own kernel, so in this branch the sweep compares
        // the coverage handed to it, not the blend arithmetic.
        BlendNormalKeepAlpha32(p, q, static_cast<std::uint8_t>(c));
        return p;
    }
    auto ch = [](TBpp32 v, int i) { return (v >> (8 * i)) & 0xffu; };
    const std::uint32_t A = ch(q, 3), a = ch(p, 3);
    if (a == 0)
        return c == 255 ? q : (q & 0xffffffu) | ((A * c / 255) << 24);
    if (c == 255 && A == 255)
        return q;
    TBpp32 out = 0;
    if (a == 255) {
        const std::uint32_t s = D255(A * c);
        for (int i = 0; i < 3; ++i)
            out |= D255(ch(p, i) * (255 - s) + ch(q, i) * s) << (8 * i);
        return out | 0xff000000u;
    }
    const std::uint32_t P = c * A, s = D255(P), t = D255(255 * a);
    const std::uint32_t u = P + 255 * a - s * t;
    if (u == 0)
        return p;
    for (int i = 0; i < 3; ++i)
        out |= (ch(p, i) == ch(q, i) ? ch(p, i) : (ch(p, i) * (255 - s) * t + ch(q, i) * P) / u) << (8 * i);
    return out | (D255(u) << 24);
}

// Follows the 32-bit rules on 16-bit channels, but rounds the weights and the divisor to 16 bits
// first, so results can differ from an exact quotient.
TBpp64 ModelColour64(const TModelDab& d, TBpp64 p, std::uint64_t c, bool mix)
{
    const TBpp64 q = d.value;
    if (!mix && !d.over) {
        BlendColor64(p, q, static_cast<std::uint16_t>(c));
        return p;
    }
    auto ch = [](TBpp64 v, int i) -> std::uint64_t { return (v >> (16 * i)) & 0xffffu; };
    const std::uint64_t A = ch(q, 3), a = ch(p, 3);
    if (a == 0)
        return c == 65535 ? q : (q & 0xffffffffffffull) | (std::uint64_t{D65535(A * c)} << 48);
    if (c == 65535 && A == 65535)
        return q;
    TBpp64 out = 0;
    if (a == 65535) {
        const std::uint64_t s = D65535(A * c);
        for (int i = 0; i < 3; ++i)
            out |= std::uint64_t{D65535(ch(p, i) * (65535 - s) + ch(q, i) * s)} << (16 * i);
        return out | 0xffff000000000000ull;
    }
    const std::uint64_t s = D65535(A * c), t = D65535(65535 * a);
    const std::uint64_t u = D65535(A * c + 65535 * a - s * t);
    if (u == 0)
        return p;
    const std::uint64_t w = D65535(t * (65535 - s));
    for (int i = 0; i < 3; ++i) {
        // The weight w and the divisor u are each rounded down, so w + s can be one less than u.
        // Without the equality test a channel alike in both colours would then drift downward.
        const std::uint64_t v = ch(p, i) == ch(q, i) ? ch(p, i) : std::min<std::uint64_t>(65535, (ch(p, i) * w + ch(q, i) * s) / u);
        out |= v << (16 * i);
    }
    // Mix averages the alphas by coverage while painting over unites them. With A, a and c all
    // 32768, mix gives 32768 and the union 40960.
    const std::uint64_t alpha = mix ? D65535(A * c + a * (65535 - c)) : u;
    return out | (alpha << 48);
}

// Draws the dab into the model image (row-major, kW x kH).
template <class TPixel>
void ModelDab(std::vector<TPixel>& image, const std::vector<TBpp8>& mask, const TModelDab& d, int kind)
{
    // Written as a negation so that a NaN radius is refused as well.
    if (!(d.r > 0) || d.r > 1000)
        return;
    // The square starts at the truncated corner; the 2 added to its side covers the part-pixels at
    // both ends. For r = 12.25 at 30.375 it runs from column 18 to 43.
    const int x0 = static_cast<int>(d.cx - d.r), y0 = static_cast<int>(d.cy - d.r);
    const int side = static_cast<int>(2 * d.r + 2);
    for (int y = std::max(0, y0); y < std::min(kH, y0 + side); ++y)
        for (int x = std::max(0, x0); x < std::min(kW, x0 + side); ++x) {
            int m = 255;
            if (d.masked) {
                const int mx = x + d.maskDx, my = y + d.maskDy;
                if (mx < 0 || my < 0 || mx >= kMaskW || my >= kMaskH)
                    continue;
                m = mask[static_cast<std::size_t>(my * kMaskW + mx)];
                if (m == 0)
                    continue;
            }
            TPixel& p = image[static_cast<std::size_t>(y * kW + x)];
            const long long c = ModelCoverage(d, kind, x, y, m, p);
            if (c < 0)
                continue;
            if (kind == 1)
                p = static_cast<TPixel>(d.value & 1);
            else if (kind == 8)
                p = static_cast<TPixel>(ModelValue(d, p, static_cast<std::uint64_t>(c), 255));
            else if (kind == 16)
                p = static_cast<TPixel>(ModelValue(d, p, static_cast<std::uint64_t>(c), 65535));
            else if (kind == 32)
                p = static_cast<TPixel>(ModelColour32(d, static_cast<TBpp32>(p), static_cast<std::uint32_t>(c)));
            else
                p = static_cast<TPixel>(ModelColour64(d, p, static_cast<std::uint64_t>(c), kind == 65));
        }
}

// The order of the draws fixes which dabs a seed stands for; adding, removing or moving one
// changes every later dab.
TModelDab RandomDab(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TModelDab d;
    d.cx = -30 + unit(rng) * (kW + 60);
    d.cy = -30 + unit(rng) * (kH + 60);
    const int sizeClass = pick(10);
    // Three in ten radii straddle the small-dab limit of 3, six lie between 3 and 48 and one is 99
    // or more. Centres reach 30 pixels beyond the image, so many dabs are clipped.
    d.r = sizeClass < 3 ? 0.05 + unit(rng) * 3.2 : sizeClass < 9 ? 3 + unit(rng) * 45 : 99 + unit(rng) * 60;
    if (pick(30) == 0)
        d.r = pick(2) ? -1.0 : 1000.5;
    const bool wide = kind == 16 || kind == 64 || kind == 65;
    if (kind == 32)
        d.value = rng();
    else if (kind >= 64)
        d.value = (std::uint64_t{rng()} << 32) | rng();
    else if (kind == 16)
        d.value = rng() & 0xffff;
    else
        d.value = rng() & 0xff;
    // Colours with the alpha extremes take the special cases.
    if (kind == 32 && pick(3) == 0)
        d.value |= 0xff000000u;
    if (kind >= 64 && pick(3) == 0)
        d.value |= 0xffff000000000000ull;
    const int op = pick(4);
    d.opacity = op == 0 ? (wide ? 65535 : 255) : static_cast<std::uint32_t>(rng() % (wide ? 65536 : 256));
    // The colour rules have no maximum mode, so the flag is drawn only for single-channel depths.
    d.maximum = (kind == 8 || kind == 16) && pick(4) == 0;
    d.antialias = pick(3) != 0;
    d.unite = pick(2) == 0;
    d.over = pick(3) != 0;
    d.soft = pick(2) == 0;
    d.grain = pick(5) == 0;
    // The 0 leaves edge pixels without sub-samples; 11 and 25 are not multiples of most steps.
    const int sampling[] = {16, 16, 4, 11, 25, 0};
    d.s = sampling[pick(6)];
    d.stepX = 1 + pick(4);
    d.stepY = 1 + pick(4);
    d.hardness = pick(2) ? 1.0 : 0.5 + unit(rng) * 6;
    d.masked = pick(3) == 0;
    d.maskDx = pick(120) - 60;
    d.maskDy = pick(120) - 60;
    return d;
}

// The casts take their types from TParams, so one function fills the parameters of every depth.
template <class TParams>
TParams ParamsOf(const TModelDab& d)
{
    TParams p;
    p.value = static_cast<decltype(p.value)>(d.value);
    p.opacity = static_cast<decltype(p.opacity)>(d.opacity);
    p.maximumMode = d.maximum;
    p.antialias = d.antialias;
    p.subSamples = d.s;
    p.subStepX = d.stepX;
    p.subStepY = d.stepY;
    p.alphaOver = d.over;
    p.unite = d.unite;
    p.softEdge = d.soft;
    p.hardness = d.hardness;
    p.grain = d.grain;
    return p;
}

// The same mask twice: tiled for the renderer, and as a plain row-major array for the model.
struct TMaskPair {
    TiledImage8 tiled;
    std::vector<TBpp8> plain;
};

// Returns void because ASSERT_TRUE needs it; a failure there leaves only this function and the
// caller goes on.
void MakeMask(TMaskPair& mask, std::mt19937& rng)
{
    ASSERT_TRUE(mask.tiled.Resize(kMaskW, kMaskH));
    mask.plain.assign(static_cast<std::size_t>(kMaskW * kMaskH), 0);
    // Left tile column absent with a fill, the rest drawn: 0, 255, 127, 128
    // and random levels.
    mask.tiled.SetTileFill(0, 0, 200);
    mask.tiled.SetTileFill(0, 1, 0);
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x) {
            TBpp8 v;
            if (x < 128)
                v = y < 128 ? 200 : 0;
            else {
                // 127 and 128 lie on either side of the one-bit threshold, and 0 and 255 take the
                // skip and the unscaled path.
                const TBpp8 choices[] = {0, 255, 127, 128, static_cast<TBpp8>(rng())};
                v = choices[rng() % 5];
                mask.tiled.SetPixel(x, y, v);
            }
            mask.plain[static_cast<std::size_t>(y * kMaskW + x)] = v;
        }
}

// Draws the same 400 dabs into a tiled target and a plain array, both starting at zero, and
// compares them once at the end. Since dabs build on each other, one wrong pixel can spread
// through later blends.
template <class TTile, class TParams, class TRender>
void Sweep(int kind, unsigned seed, TRender render)
{
    using Pixel = typename TiledImage<TTile>::Pixel;
    std::mt19937 rng(seed);
    // The model reads the same noise through NoiseAt, so the table must be filled before the first
    // grained dab and stay unchanged during the sweep.
    FillNoiseTable(seed);
    TMaskPair mask;
    MakeMask(mask, rng);
    TiledImage<TTile> target;
    ASSERT_TRUE(target.Resize(kW, kH));
    std::vector<Pixel> model(static_cast<std::size_t>(kW * kH), 0);
    for (int i = 0; i < 400; ++i) {
        const TModelDab d = RandomDab(rng, kind);
        const TParams p = ParamsOf<TParams>(d);
        const bool drawn = render(target, d.masked ? &mask.tiled : nullptr, d.maskDx, d.maskDy, d.cx, d.cy, d.r, p);
        TRect rect;
        // The renderer must report a dab as drawn exactly when its clipped rectangle exists, even
        // if mask or coverage then skips every pixel.
        EXPECT_EQ(drawn, DabRect(kW, kH, d.cx, d.cy, d.r, rect));
        ModelDab(model, mask.plain, d, kind);
    }
    std::uint64_t got = 14695981039346656037ull, expected = got;
    int mismatches = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel a = target.GetPixel(x, y), b = model[static_cast<std::size_t>(y * kW + x)];
            got = Fnv(got, a);
            expected = Fnv(expected, b);
            // The unary plus prints 8-bit pixels as numbers rather than characters. Only the first
            // five mismatches are listed; the hash check gives the total.
            if (a != b && ++mismatches <= 5)
                ADD_FAILURE() << "kind " << kind << " pixel " << x << "," << y << ": " << +a << " != " << +b;
        }
    EXPECT_EQ(got, expected) << "kind " << kind << ", " << mismatches << " pixels differ";
}

TEST(DabKernels_Sweep, EveryDepthMatchesThePlainModel)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Sweep<CImage8, TDabParams8>(8, seed, &RenderDab8);
        Sweep<CImage16, TDabParams16>(16, seed, &RenderDab16);
        Sweep<CImage32, TDabParams32>(32, seed, &RenderDab32);
        Sweep<CImage64, TDabParams64>(64, seed, &RenderDab64);
        Sweep<CImage64, TDabParams64>(65, seed, &RenderDab64Mix);
        Sweep<CImage1, TDabParams8>(1, seed, &RenderDab1);
    }
}

// Banded dabs equal the row way pixel for pixel, whatever the band count.
template <class TTile, class TParams, class TRows, class TBands>
void BandsEqualRows(int kind, TRows rows, TBands bands)
{
    // Each kind gets its own seed, so the depths do not all repeat one sequence of dabs.
    std::mt19937 rng(77u + static_cast<unsigned>(kind));
    FillNoiseTable(5);
    TMaskPair mask;
    MakeMask(mask, rng);
    TiledImage<TTile> a, b;
    ASSERT_TRUE(a.Resize(kW, kH));
    ASSERT_TRUE(b.Resize(kW, kH));
    for (int i = 0; i < 24; ++i) {
        TModelDab d = RandomDab(rng, kind);
        // Overrides the random radius with 100 to 299.9, which also discards the refused radii
        // RandomDab sometimes returns.
        d.r = 100 + (rng() % 2000) / 10.0;
        const TParams p = ParamsOf<TParams>(d);
        const TiledImage8* m = d.masked ? &mask.tiled : nullptr;
        const int counts[] = {2, 3, 5, 8, 1};
        // Both images are drawn inside the comparison, each once, so the two calls must stay in
        // it.
        EXPECT_EQ(rows(a, m, d.maskDx, d.maskDy, d.cx, d.cy, d.r, p),
                  bands(b, m, d.maskDx, d.maskDy, d.cx, d.cy, d.r, p, counts[i % 5]));
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << "kind " << kind << " at " << x << "," << y;
}

TEST(DabKernels_Bands, BandedDabsEqualTheRowWayByteForByte)
{
    BandsEqualRows<CImage8, TDabParams8>(8, &RenderDab8Rows, &RenderDab8Bands);
    BandsEqualRows<CImage16, TDabParams16>(16, &RenderDab16Rows, &RenderDab16Bands);
    BandsEqualRows<CImage32, TDabParams32>(32, &RenderDab32Rows, &RenderDab32Bands);
    BandsEqualRows<CImage64, TDabParams64>(64, &RenderDab64Rows, &RenderDab64Bands);
    BandsEqualRows<CImage64, TDabParams64>(65, &RenderDab64MixRows, &RenderDab64MixBands);
    BandsEqualRows<CImage1, TDabParams8>(1, &RenderDab1Rows, &RenderDab1Bands);
}

}  // namespace dab_kernels_sweep_test
} // namespace vorn
