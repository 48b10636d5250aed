// The vector resampling rows of the free transform against their scalar
// twins, and the whole 32-bit filler (which hands its spans' interiors to
// those rows) against its pixel-by-pixel road.
#include "engine/blend/normal_over_rows.h"
#include "engine/edit/transform_kernels.h"
#include "engine/edit/transform_rows.h"
#include "engine/image/tiled_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace vorn::test {
namespace transform_rows_test {

// A pixel of one of the alpha kinds the samplers branch on: clear, opaque,
// translucent, and runs where a whole neighbourhood is alike.
TBpp32 RandomPixel(std::mt19937& rng, int kind)
{
    const std::uint32_t colour = rng() & 0xffffffu;
    switch (kind) {
    case 0:
        return rng() % 2 ? 0u : colour;
    case 1:
        return 0xff000000u | colour;
    default:
        return (rng() & 0xff000000u) | colour;
    }
}

TEST(TransformRows, EveryBuildGivesTheScalarBytes)
{
    std::mt19937 rng(5207);
    using TPair = std::pair<TSpanSampler32, TSpanSampler32>;
    std::vector<std::pair<const char*, TPair>> builds = {
        {"dispatched nearest", {NearestSpan32Scalar, NearestSpan32()}},
        {"dispatched bilinear", {BilinearSpan32Scalar, BilinearSpan32()}},
        {"dispatched bicubic", {BicubicSpan32Scalar, BicubicSpan32()}}};
    if (CpuHasAvx2()) {
        builds.push_back({"avx2 bilinear", {BilinearSpan32Scalar, BilinearSpan32Avx2}});
        builds.push_back({"avx2 bicubic", {BicubicSpan32Scalar, BicubicSpan32Avx2}});
    }
    constexpr int kSide = 96;
    std::vector<TBpp32> block(kSide * kSide);
    for (int round = 0; round < 600; ++round) {
        // Mostly one alpha kind per round, with stretches of one flat
        // colour, so all-opaque, all-clear, mixed and uniform neighbourhoods
        // all occur.
        const int kind = static_cast<int>(rng() % 4);
        TBpp32 flat = RandomPixel(rng, kind % 3);
        for (TBpp32& p : block) {
            if (rng() % 8 == 0)
                flat = RandomPixel(rng, kind == 3 ? static_cast<int>(rng() % 3) : kind);
            p = rng() % 3 == 0 ? flat : RandomPixel(rng, kind == 3 ? static_cast<int>(rng() % 3) : kind);
        }
        const TFlatSource32 s{block.data(), kSide, -7, 13, kSide, kSide};
        // A row of any direction and scale whose 4 x 4 neighbourhoods stay
        // inside: start near the centre, at most 40 pixels out.
        const int count = 1 + static_cast<int>(rng() % 40);
        const double angle = std::uniform_real_distribution<double>(0, 2 * 3.14159265358979)(rng);
        const double scale = std::uniform_real_distribution<double>(0.05, 1.0)(rng);
        const int du = static_cast<int>(std::cos(angle) * scale * 65536), dv = static_cast<int>(std::sin(angle) * scale * 65536);
        const int u = ((s.left + kSide / 2) << 16) + static_cast<int>(rng() & 0xffff);
        const int v = ((s.top + kSide / 2) << 16) + static_cast<int>(rng() & 0xffff);
        for (const auto& [name, pair] : builds) {
            std::vector<TBpp32> want(count + 1, 0x12345678u), got(count + 1, 0x12345678u);
            pair.first(s, want.data(), count, u, v, du, dv);
            pair.second(s, got.data(), count, u, v, du, dv);
            for (int i = 0; i <= count; ++i)
                ASSERT_EQ(got[i], want[i]) << name << " round " << round << " pixel " << i << " of " << count
                                           << ": u " << u << " v " << v << " du " << du << " dv " << dv;
        }
    }
}

// Unmasked spans take the band sampler and the vector rows, a mask of 255
// everywhere the per-pixel sampler: turns, scales from far down to far up,
// sub-pixel centres and quads hanging past every edge of a source that
// crosses tile edges, holds absent tiles with fills, clear and opaque parts.
TEST(TransformRows, FilledQuadsEqualThePixelByPixelRoad)
{
    std::mt19937 rng(77);
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(290, 270));
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            src.SetPixel(x, y, RandomPixel(rng, x < 100 ? 2 : (y < 140 ? 1 : static_cast<int>(rng() % 3))));
    src.FillRect(200, 150, 90, 120, 0);
    src.SetTileFill(1, 1, 0x80c04020u);
    src.SetTileFill(2, 0, 0xff000000u);
    const int w = 420, h = 400;
    TiledImage8 everywhere;
    ASSERT_TRUE(everywhere.Resize(w, h));
    everywhere.Fill(255);
    struct TCase {
        double degrees;
        double scale;
    };
    const TCase cases[] = {{0, 1}, {30, 1}, {-45, 0.7}, {90, 1.3}, {137, 0.25}, {200, 3.1}, {271, 0.05},
                           {12.5, 0.99}, {180, 1}, {359, 7.5}, {63, 0.4}, {-10, 1.9}};
    for (const TCase& c : cases)
        for (int interpolation = 1; interpolation <= 2; ++interpolation) {
            const double cx = w / 2.0 + std::uniform_real_distribution<double>(-60, 60)(rng);
            const double cy = h / 2.0 + std::uniform_real_distribution<double>(-60, 60)(rng);
            SCOPED_TRACE(testing::Message() << c.degrees << " deg x" << c.scale << " interpolation " << interpolation
                                            << " centre " << cx << "," << cy);
            const double a = c.degrees * 3.14159265358979 / 180, cs = std::cos(a) * c.scale, sn = std::sin(a) * c.scale;
            TMapQuad quad;
            const double corners[4][2] = {{0, 0}, {290, 0}, {290, 270}, {0, 270}};
            for (const auto& k : corners) {
                const double x = k[0] - 145, y = k[1] - 135;
                (void)quad.AddVertex(cs * x - sn * y + cx, sn * x + cs * y + cy, k[0], k[1]);
            }
            TMapOptions o;
            o.interpolation = interpolation;
            o.opacity = c.scale > 1 ? 200 : 255;
            TiledImage32 rows, pixels;
            ASSERT_TRUE(rows.Resize(w, h));
            ASSERT_TRUE(pixels.Resize(w, h));
            rows.FillRect(0, 0, 150, 150, 0x40102030u);
            pixels.FillRect(0, 0, 150, 150, 0x40102030u);
            ASSERT_TRUE(MapQuad32(rows, src, nullptr, 0, 0, quad, o));
            ASSERT_TRUE(MapQuad32(pixels, src, &everywhere, 0, 0, quad, o));
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += rows.GetPixel(x, y) != pixels.GetPixel(x, y);
            EXPECT_EQ(differing, 0);
            for (int row = 0; row < rows.tilesDown; ++row)
                for (int col = 0; col < rows.tilesAcross; ++col)
                    EXPECT_EQ(rows.FindTile(col, row) != nullptr, pixels.FindTile(col, row) != nullptr)
                        << col << "," << row;
        }
}

// Drawn straight onto a plain image, a quad must leave the bytes that
// filling an empty store of the image's size and blitting it through the
// same op leave: every mode whose clear pixels change nothing (the others
// are refused), every interpolation, part opacity, a turned quad reaching
// past the edges and a scaled-down one inside.
TEST(TransformRows, QuadOntoAnImageEqualsAStoreBlittedThere)
{
    std::mt19937 rng(4242);
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(260, 200));
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            src.SetPixel(x, y, RandomPixel(rng, (x / 40 + y / 50) % 3));
    src.SetTileFill(1, 1, 0x9060a0c0u);
    CImage32 ground;
    ASSERT_TRUE(ground.Resize(300, 230));
    for (int y = 0; y < ground.height; ++y)
        for (int x = 0; x < ground.width; ++x)
            ground.SetPixel(x, y, RandomPixel(rng, static_cast<int>(rng() % 3)));
    const double turned[4][2] = {{-30, 50}, {240, -40}, {330, 180}, {40, 260}};
    const double inside[4][2] = {{20.3, 30.7}, {150.2, 31.1}, {149.8, 120.4}, {20.1, 121.9}};
    int refused = 0;
    for (int mode = 0; mode <= static_cast<int>(EPaintMode::kLuminosity); ++mode)
        for (const auto* xy : {turned, inside})
            for (int interpolation = 0; interpolation <= 2; ++interpolation) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " interpolation " << interpolation);
                TMapQuad quad;
                const double uv[4][2] = {{0, 0}, {260, 0}, {260, 200}, {0, 200}};
                for (int i = 0; i < 4; ++i)
                    (void)quad.AddVertex(xy[i][0], xy[i][1], uv[i][0], uv[i][1]);
                TMapOptions o;
                o.interpolation = interpolation;
                o.opacity = xy == inside ? 170 : 255;
                TPaintOp32 op;
                op.mode = static_cast<EPaintMode>(mode);
                op.opacity = 200;
                CImage32 direct, blitted;
                ASSERT_TRUE(direct.Resize(ground.width, ground.height));
                ASSERT_TRUE(blitted.Resize(ground.width, ground.height));
                const std::size_t rowBytes = sizeof(TBpp32) * ground.width;
                for (int y = 0; y < ground.height; ++y) {
                    std::memcpy(direct.PixelPtr(0, y), ground.PixelPtr(0, y), rowBytes);
                    std::memcpy(blitted.PixelPtr(0, y), ground.PixelPtr(0, y), rowBytes);
                }
                TPaintOp32 directOp = op;
                if (!MapQuad32ToImage(direct, directOp, src, quad, o)) {
                    ++refused;
                    continue;
                }
                TiledImage32 store;
                ASSERT_TRUE(store.Resize(ground.width, ground.height));
                ASSERT_TRUE(MapQuad32(store, src, nullptr, 0, 0, quad, o));
                (void)BlitTiledAll32ToImage32(op, blitted, 0, 0, store);
                int differing = 0;
                for (int y = 0; y < ground.height; ++y)
                    differing += std::memcmp(direct.PixelPtr(0, y), blitted.PixelPtr(0, y), rowBytes) != 0;
                EXPECT_EQ(differing, 0) << "rows";
            }
    // Plain copy, "and" and inverse erase change the image under clear
    // pixels, so they go through a store.
    EXPECT_EQ(refused, 3 * 2 * 3);
}

} // namespace transform_rows_test
} // namespace vorn::test
