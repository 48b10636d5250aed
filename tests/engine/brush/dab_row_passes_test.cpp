// The dab renderers' row passes against their scalar twins (every pixel
// worked out and written on its own) on seeded random dabs: positions with
// any fraction, radii from just above the small-dab limit to large banded
// ones, hard and soft edges of any hardness, every opacity, the edge grid
// (none, coarse, fine, stepped), antialiasing, grain, masks, maximum and
// union modes, colours painted over or keeping alpha, into targets that
// already hold earlier dabs. Pixels and the tiles made must be the same.
// (The row way on both sides: the banded way may make an extra row of
// tiles, and is held to the row way by the band tests.)
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vorn {
namespace dab_row_passes_test {

constexpr int kW = 700;
constexpr int kH = 520;

template <class TParams>
TParams RandomParams(std::mt19937& rng)
{
    using Value = decltype(TParams::value);
    using Opacity = decltype(TParams::opacity);
    const auto pick = [&](unsigned n) { return rng() % n; };
    TParams p;
    std::uint64_t value = (std::uint64_t{rng()} << 32) | rng();
    // Colours with opaque or clear alpha take their own cases.
    if constexpr (sizeof(Value) == 4) {
        if (pick(3) == 0)
            value |= 0xff000000u;
        else if (pick(4) == 0)
            value &= 0x00ffffffu;
    }
    if constexpr (sizeof(Value) == 8) {
        if (pick(3) == 0)
            value |= 0xffff000000000000ull;
    }
    p.value = static_cast<Value>(value);
    const Opacity full = static_cast<Opacity>(~Opacity{});
    p.opacity = pick(3) == 0 ? full : static_cast<Opacity>(rng());
    p.maximumMode = static_cast<std::uint8_t>(pick(5) == 0);
    p.antialias = static_cast<std::uint8_t>(pick(4) != 0);
    const int grids[] = {5, 16, 4, 11, 1, 0};
    p.subSamples = grids[pick(6)];
    p.subStepX = 1 + static_cast<int>(pick(3));
    p.subStepY = 1 + static_cast<int>(pick(3));
    p.alphaOver = static_cast<std::uint8_t>(pick(4) != 0);
    p.unite = static_cast<std::uint8_t>(pick(2));
    p.softEdge = static_cast<std::uint8_t>(pick(2));
    p.hardness = pick(2) ? 1.0 : 0.5 + (rng() % 1000) / 150.0;
    p.grain = static_cast<std::uint8_t>(pick(6) == 0);
    return p;
}

double RandomRadius(std::mt19937& rng)
{
    switch (rng() % 6) {
    case 0:
        return 3.0 + (1 + rng() % 2000) / 1000.0;  // just above the small dabs
    case 1:
        return 5.0 + rng() % 20 + (rng() % 8) / 8.0;  // whole eighths
    case 2:
        return 150.0 + (rng() % 100000) / 1000.0;  // large
    default:
        return 3.0 + (rng() % 60000) / 1000.0;
    }
}

template <class TTile>
void ExpectSameStores(const TiledImage<TTile>& got, const TiledImage<TTile>& want, const char* what, int dab)
{
    for (int i = 0; i < want.tileCount; ++i)
        ASSERT_EQ(got.tiles[i] != nullptr, want.tiles[i] != nullptr) << what << " dab " << dab << " tile " << i;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << what << " dab " << dab << " at " << x << "," << y;
}

template <class TTile, class TParams, class TFast, class TScalar>
void Sweep(const char* what, unsigned seed, TFast fast, TScalar scalar)
{
    std::mt19937 rng(seed);
    FillNoiseTable(seed);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(kW, kH));
    mask.SetTileFill(1, 1, 255);
    mask.SetTileFill(2, 0, 90);
    for (int y = 300; y < 420; ++y)
        for (int x = 0; x < kW; ++x)
            mask.SetPixel(x, y, static_cast<TBpp8>(rng() % 3 == 0 ? 0 : rng()));
    TiledImage<TTile> a, b;
    ASSERT_TRUE(a.Resize(kW, kH));
    ASSERT_TRUE(b.Resize(kW, kH));
    for (int dab = 0; dab < 300; ++dab) {
        const TParams p = RandomParams<TParams>(rng);
        const double r = RandomRadius(rng);
        const double cx = -40.0 + (rng() % ((kW + 80) * 64)) / 64.0 + (rng() % 1000) / 64000.0;
        const double cy = -40.0 + (rng() % ((kH + 80) * 64)) / 64.0 + (rng() % 1000) / 64000.0;
        const bool masked = rng() % 4 == 0;
        const int mx = static_cast<int>(rng() % 41) - 20;
        const int my = static_cast<int>(rng() % 41) - 20;
        const TiledImage8* m = masked ? &mask : nullptr;
        ASSERT_EQ(fast(a, m, mx, my, cx, cy, r, p), scalar(b, m, mx, my, cx, cy, r, p));
        if (dab % 25 == 24)
            ExpectSameStores(a, b, what, dab);
    }
    ExpectSameStores(a, b, what, -1);
}

TEST(DabRowPasses, EveryDepthGivesTheScalarBytes)
{
    for (const unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        Sweep<CImage8, TDabParams8>("8-bit", seed, &RenderDab8Rows, &RenderDab8Scalar);
        Sweep<CImage32, TDabParams32>("32-bit", seed, &RenderDab32Rows, &RenderDab32Scalar);
        Sweep<CImage16, TDabParams16>("16-bit", seed, &RenderDab16Rows, &RenderDab16Scalar);
        Sweep<CImage64, TDabParams64>("64-bit", seed, &RenderDab64Rows, &RenderDab64Scalar);
    }
}

// Dabs of radius 0.5 to 24, whose colour form gathers every row into one
// shading pass: centres over tile corners and image edges at every
// sub-pixel fraction (eighths, the grid's units and between), into targets
// holding earlier dabs. Runs of dabs take turns: free sizes and places; one
// size and a few phases at many places, as a stroke of one size draws; and
// a few sizes within a quarter of one another at those phases, as a stroke
// under changing pressure draws. So hard colour dabs take their shapes
// worked out afresh, on a key's second coming into the cache, and from it,
// near tiles' and the image's edges too, and the half-width tables of many
// radii come and go.
template <class TTile, class TParams, class TFast, class TScalar>
void SmallSweep(const char* what, unsigned seed, TFast fast, TScalar scalar)
{
    std::mt19937 rng(seed);
    FillNoiseTable(seed);
    TiledImage<TTile> a, b;
    ASSERT_TRUE(a.Resize(kW, kH));
    ASSERT_TRUE(b.Resize(kW, kH));
    const int xEdges[] = {0, 128, 256, 384, 512, 640, kW};
    const int yEdges[] = {0, 128, 256, 384, kH};
    double strokeRadius = 1.0;
    // Stroke phases an eighth, a sub-sample or less apart.
    const double phases[] = {0.0, 1.0 / 64, 0.125, 0.2, 0.5, 0.51};
    for (int dab = 0; dab < 1500; ++dab) {
        const int run = (dab / 150) % 3;
        const bool stroke = run != 0;
        if (dab % 150 == 0)
            strokeRadius = 3.0 + (rng() % 2100) / 100.0;
        const TParams p = RandomParams<TParams>(rng);
        const double r = run == 1          ? strokeRadius
                       : run == 2         ? strokeRadius * (0.75 + (rng() % 9) / 16.0)
                       : rng() % 5 == 0 ? 0.5 + (rng() % 48) / 2.0
                                        : 0.5 + (rng() % 23500) / 1000.0;
        const auto near = [&](int edge) {
            const double fraction = stroke     ? phases[rng() % 6]
                                  : rng() % 2 ? (rng() % 64) / 64.0
                                              : (rng() % 100000) / 100000.0;
            return edge + static_cast<int>(rng() % 41) - 20 + fraction;
        };
        const double cx = near(xEdges[rng() % 7]);
        const double cy = near(yEdges[rng() % 5]);
        ASSERT_EQ(fast(a, nullptr, 0, 0, cx, cy, r, p), scalar(b, nullptr, 0, 0, cx, cy, r, p));
        if (dab % 100 == 99)
            ExpectSameStores(a, b, what, dab);
    }
    ExpectSameStores(a, b, what, -1);
}

TEST(DabRowPasses, SmallDabsGiveTheScalarBytes)
{
    SmallSweep<CImage32, TDabParams32>("32-bit", 21u, &RenderDab32, &RenderDab32Scalar);
    SmallSweep<CImage32, TDabParams32>("32-bit", 22u, &RenderDab32Rows, &RenderDab32Scalar);
    SmallSweep<CImage8, TDabParams8>("8-bit", 23u, &RenderDab8, &RenderDab8Scalar);
    SmallSweep<CImage16, TDabParams16>("16-bit", 24u, &RenderDab16, &RenderDab16Scalar);
    SmallSweep<CImage64, TDabParams64>("64-bit", 25u, &RenderDab64, &RenderDab64Scalar);
}

// Dabs of radius 250 and 500 (and a little off them), soft and hard, over a
// target that holds them whole, near its middle and over its edges, some
// under a selection mask of every level, colours painted over and keeping
// alpha: the row way, and the banded way on the pool in 2 to 6 bands,
// against the scalar twin. Pixels must be the same; the row way also makes
// the same tiles.
template <class TTile, class TParams, class TRows, class TBands, class TScalar>
void LargeSweep(const char* what, unsigned seed, TRows rows, TBands bands, TScalar scalar)
{
    constexpr int kSide = 1100;
    std::mt19937 rng(seed);
    FillNoiseTable(seed);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(kSide, kSide));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            mask.SetPixel(x, y, static_cast<TBpp8>(y < 400 ? (x * 255) / kSide : rng() % 4 == 0 ? 0 : rng()));
    TiledImage<TTile> a, b, c;
    ASSERT_TRUE(a.Resize(kSide, kSide));
    ASSERT_TRUE(b.Resize(kSide, kSide));
    ASSERT_TRUE(c.Resize(kSide, kSide));
    const double radii[] = {250.0, 500.0};
    for (int dab = 0; dab < 12; ++dab) {
        TParams p = RandomParams<TParams>(rng);
        p.softEdge = static_cast<std::uint8_t>(dab % 2);
        const double r = radii[(dab / 2) % 2] + (dab % 3 == 2 ? (rng() % 1000) / 997.0 : 0.0);
        const double cx = dab % 4 == 3 ? (rng() % 200) - 100.0 + (rng() % 64) / 64.0 : 550.0 + (rng() % 64) / 64.0;
        const double cy = dab % 4 == 3 ? kSide - 100.0 + (rng() % 200) + (rng() % 64) / 64.0 : 550.0 + (rng() % 8) / 8.0;
        const TiledImage8* m = dab % 3 == 1 ? &mask : nullptr;
        const int mx = static_cast<int>(rng() % 21) - 10;
        const int my = static_cast<int>(rng() % 21) - 10;
        const bool drawn = scalar(c, m, mx, my, cx, cy, r, p);
        ASSERT_EQ(rows(a, m, mx, my, cx, cy, r, p), drawn) << what << " dab " << dab;
        ASSERT_EQ(bands(b, m, mx, my, cx, cy, r, p, 2 + dab % 5), drawn) << what << " dab " << dab;
        for (int i = 0; i < c.tileCount; ++i)
            ASSERT_EQ(a.tiles[i] != nullptr, c.tiles[i] != nullptr) << what << " dab " << dab << " tile " << i;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                ASSERT_EQ(a.GetPixel(x, y), c.GetPixel(x, y)) << what << " rows, dab " << dab << " at " << x << "," << y;
                ASSERT_EQ(b.GetPixel(x, y), c.GetPixel(x, y)) << what << " bands, dab " << dab << " at " << x << "," << y;
            }
    }
}

TEST(DabRowPasses, LargeDabsGiveTheScalarBytes)
{
    LargeSweep<CImage8, TDabParams8>("8-bit", 31u, &RenderDab8Rows, &RenderDab8Bands, &RenderDab8Scalar);
    LargeSweep<CImage16, TDabParams16>("16-bit", 32u, &RenderDab16Rows, &RenderDab16Bands, &RenderDab16Scalar);
    LargeSweep<CImage32, TDabParams32>("32-bit", 33u, &RenderDab32Rows, &RenderDab32Bands, &RenderDab32Scalar);
}

}  // namespace dab_row_passes_test
} // namespace vorn
