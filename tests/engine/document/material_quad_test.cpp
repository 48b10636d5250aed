#include "engine/document/material_quad.h"

#include "engine/blend/blend_kernels.h"
#include "engine/image/bilinear.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"
#include "engine/image/tile_memory.h"
#include "tests/support/memory_cap.h"
#include "tests/support/random_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace material_quad_test {

// The per-pixel rule of the quad drawers, kept here as the reference their
// row kernels must match byte for byte: each pixel sampled on its own (the
// bilinear sampler with its own bounds tests) and blended with the normal
// blend, and the tiled store drawn through plain-image bands of 128 rows.
namespace reference {

struct TSpanEnd {
    double x = 0.0;
    double u = 0.0;
    double v = 0.0;
};

void DrawSpan(TBpp32* row, int dstWidth, const CImage32& src, TSpanEnd left, const TSpanEnd& right,
              std::uint8_t opacity, bool smooth)
{
    const double du = (right.u - left.u) / (right.x - left.x);
    const double dv = (right.v - left.v) / (right.x - left.x);
    if (!(left.x < dstWidth) || !(right.x > 0.0) || !std::isfinite(du) || !std::isfinite(dv))
        return;
    int first = 0;
    double offset = 0.5;
    if (left.x < 0.0) {
        left.u += du * -left.x;
        left.v += dv * -left.x;
    } else {
        first = static_cast<int>(left.x);
        offset = 0.5 - (left.x - first);
    }
    const int end = static_cast<int>(std::min(right.x, static_cast<double>(dstWidth)));
    TFixed64 u = FixedPosition((left.u + du * offset) * 65536.0);
    TFixed64 v = FixedPosition((left.v + dv * offset) * 65536.0);
    const TFixed64 stepU = FixedStep(du * 65536.0);
    const TFixed64 stepV = FixedStep(dv * 65536.0);
    if (smooth) {
        u -= 0x8000;
        v -= 0x8000;
    }
    constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
    for (int k = first; k < end; ++k, u += stepU, v += stepV) {
        if (smooth) {
            TBpp32 colour = 0;
            if (u >= -65536 && u <= kIntMax && v >= -65536 && v <= kIntMax)
                (void)SampleBilinearImage32(src, static_cast<int>(u), static_cast<int>(v), colour);
            BlendNormal32(row[k], colour, opacity);
        } else {
            const TFixed64 sx = u >> 16;
            const TFixed64 sy = v >> 16;
            if (sx >= 0 && sx < src.width && sy >= 0 && sy < src.height)
                BlendNormal32(row[k], src.GetPixelFast(static_cast<int>(sx), static_cast<int>(sy)), opacity);
        }
    }
}

int ClampedRow(double y, int limit)
{
    if (!(y > 0.0))
        return 0;
    return y >= limit ? limit : static_cast<int>(y);
}

void DrawQuad(CImage32& dst, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth)
{
    double minY = quad.vertices[0].y;
    double maxY = minY;
    TMapEdgeList edges;
    for (int i = 0; i < quad.count; ++i) {
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
        (void)edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
    }
    for (int r = ClampedRow(minY, dst.height - 1); r <= ClampedRow(maxY, dst.height - 1); ++r) {
        TSpanEnd hits[2];
        int hitCount = 0;
        for (int i = 0; i < edges.count && hitCount < 2; ++i)
            if (edges.IntersectRow(i, r + 0.5, hits[hitCount].x, hits[hitCount].u, hits[hitCount].v))
                ++hitCount;
        if (hitCount < 2 || hits[0].x == hits[1].x)
            continue;
        const bool firstLeft = hits[0].x < hits[1].x;
        DrawSpan(dst.PixelPtr(0, r), dst.width, src, firstLeft ? hits[0] : hits[1], firstLeft ? hits[1] : hits[0],
                 opacity, smooth);
    }
}

void DrawTiled(TiledImage32& target, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth)
{
    double minX = quad.vertices[0].x, maxX = minX, minY = quad.vertices[0].y, maxY = minY;
    for (int i = 1; i < quad.count; ++i) {
        minX = std::min(minX, quad.vertices[i].x);
        maxX = std::max(maxX, quad.vertices[i].x);
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
    }
    if (!(minX < target.width) || !(maxX >= 0.0) || !(minY < target.height) || !(maxY >= 0.0))
        return;
    const int x0 = minX > 0.0 ? static_cast<int>(minX) : 0;
    const int y0 = minY > 0.0 ? static_cast<int>(minY) : 0;
    const int x1 = maxX + 1.0 < target.width ? static_cast<int>(maxX) + 1 : target.width;
    const int y1 = maxY + 1.0 < target.height ? static_cast<int>(maxY) + 1 : target.height;
    const int w = x1 - x0;
    constexpr int kBandRows = 128;
    CImage32 band;
    ASSERT_TRUE(band.Resize(w, kBandRows));
    std::vector<TBpp32> row(static_cast<std::size_t>(target.tilesAcross + 1) * kTileSize);
    for (int top = y0; top < y1; top += kBandRows) {
        const int rows = std::min(kBandRows, y1 - top);
        for (int r = 0; r < rows; ++r) {
            (void)target.ReadRow(row.data(), x0, top + r, w);
            std::memcpy(band.PixelPtrFast(0, r), row.data() + x0, sizeof(TBpp32) * static_cast<std::size_t>(w));
        }
        TMapQuad local = quad;
        for (int i = 0; i < local.count; ++i) {
            local.vertices[i].x -= x0;
            local.vertices[i].y -= top;
        }
        DrawQuad(band, src, local, opacity, smooth);
        for (int r = 0; r < rows; ++r) {
            (void)target.ReadRow(row.data(), x0, top + r, w);
            std::memcpy(row.data() + x0, band.PixelPtrFast(0, r), sizeof(TBpp32) * static_cast<std::size_t>(w));
            (void)target.WriteRow(row.data(), x0, top + r, w);
        }
    }
}

} // namespace reference

// The placement of DrawMaterialBitmapTiled32 as a quad.
TMapQuad PlacedQuad(double cx, double cy, double rot, double mx, double my, int w, int h)
{
    const double local[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
    const double uv[4][2] = {{0, 0}, {1.0 * w, 0}, {1.0 * w, 1.0 * h}, {0, 1.0 * h}};
    const double c = std::cos(rot);
    const double s = std::sin(rot);
    TMapQuad quad;
    for (int i = 0; i < 4; ++i)
        (void)quad.AddVertex(cx + c * mx * local[i][0] - s * my * local[i][1],
                             cy + s * mx * local[i][0] + c * my * local[i][1], uv[i][0], uv[i][1]);
    return quad;
}

enum class ESource { kOpaque, kTranslucent, kTone };

// Random pixels: opaque; of any alpha, with colour left under alpha 0 and
// runs of equal alpha; or a tone of flat areas and soft edges.
CImage32 RandomSource(ESource kind, int w, int h, std::mt19937& random)
{
    CImage32 image;
    EXPECT_TRUE(image.Resize(w, h));
    std::uniform_int_distribution<std::uint32_t> any(0, 0xffffffffu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TBpp32 p = any(random);
            if (kind == ESource::kOpaque)
                p |= 0xff000000u;
            else if (kind == ESource::kTone)
                p = ((x / 3 + y / 4) % 3 == 0 ? p & 0xff000000u : (x + y) % 2 ? 0xff000000u : 0u) | 0x00102030u;
            else if (p % 5 == 0)
                p |= 0xff000000u;
            else if (p % 7 == 0)
                p &= 0x00ffffffu;
            image.SetPixelFast(x, y, p);
        }
    return image;
}

// A store of partial tiles at the right and bottom, with random content of
// every alpha over its top part and nothing below.
void RandomTarget(TiledImage32& target, std::mt19937& random)
{
    ASSERT_TRUE(target.Resize(600, 450));
    test::FillRandomRows(target, 200, random);
}

CImage32 CopyOf(const TiledImage32& store)
{
    CImage32 out;
    EXPECT_TRUE(CopyTiledToImage32(out, store));
    return out;
}

// Index of the first pixel where two images of one size differ, -1 when none.
long FirstDifference(const CImage32& a, const CImage32& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixelFast(x, y) != b.GetPixelFast(x, y))
                return static_cast<long>(y) * a.width + x;
    return -1;
}

struct TPlacementCase {
    const char* name;
    double cx, cy, rot, mx, my;
};

// One placement drawn by the tiled drawer and by the plain one, each beside
// the reference from the same backdrop.
void ExpectReferenceBytes(const TPlacementCase& c, ESource kind, bool tiles, int sampling, std::uint8_t opacity,
                          unsigned seed)
{
    std::mt19937 random(seed);
    TiledImage32 source;
    ASSERT_TRUE(CopyImageToTiled32(source, RandomSource(kind, tiles ? 300 : 37, tiles ? 270 : 29, random)));
    if (tiles) {
        // Absent tiles beside made ones: one of a translucent fill, one
        // clear, at the partial edge column and row too.
        source.SetTileFill(1, 0, 0x80ff4020u);
        source.SetTileFill(0, 1, 0);
        source.SetTileFill(2, 2, 0xff204060u);
    }
    const CImage32 pixels = CopyOf(source);
    TiledImage32 expected;
    TiledImage32 drawn;
    RandomTarget(drawn, random);
    ASSERT_TRUE(expected.Assign(drawn));
    const CImage32 before = CopyOf(drawn);
    const TMapQuad quad = PlacedQuad(c.cx, c.cy, c.rot, c.mx, c.my, pixels.width, pixels.height);
    const bool smooth = sampling != 0;
    const std::string what = std::string(c.name) + ", source " + std::to_string(static_cast<int>(kind))
                           + (tiles ? " of several tiles" : "")
                           + (smooth ? ", bilinear" : ", nearest") + ", opacity " + std::to_string(opacity)
                           + ", seed " + std::to_string(seed);

    reference::DrawTiled(expected, pixels, quad, opacity, smooth);
    TQuadDrawOp op;
    op.opacity = opacity;
    op.sampling = sampling;
    ASSERT_TRUE(DrawMaterialBitmapTiled32(drawn, c.cx, c.cy, c.rot, c.mx, c.my, source, op));
    EXPECT_EQ(FirstDifference(CopyOf(expected), CopyOf(drawn)), -1) << "tiled: " << what;
    // Positions that come out uniform may be held as fill values: never a
    // tile where the per-pixel drawing made none.
    for (int i = 0; i < drawn.tileCount; ++i)
        ASSERT_TRUE(drawn.tiles[i] == nullptr || expected.tiles[i] != nullptr) << "tile " << i << ", " << what;

    CImage32 plainExpected(before);
    CImage32 plain(before);
    reference::DrawQuad(plainExpected, pixels, quad, opacity, smooth);
    ASSERT_TRUE(DrawImageQuad32(plain, pixels, quad, opacity, smooth));
    EXPECT_EQ(FirstDifference(plainExpected, plain), -1) << "plain: " << what;
}

TEST(MaterialQuad, RowKernelsDrawTheBytesOfThePerPixelRule)
{
    const TPlacementCase cases[] = {
        {"in place at a whole pixel", 300, 200, 0.0, 1.0, 1.0},
        {"in place at a fraction", 100.5, 77.25, 0.0, 1.0, 1.0},
        {"scaled", 290.3, 210.6, 0.0, 2.5, 1.7},
        {"turned", 300, 220, 0.7, 1.3, 1.3},
        {"quarter turn", 250, 250, 1.5707963267948966, 1.0, 1.0},
        {"mirrored and turned", 310, 240, 2.0, -1.5, 1.0},
        {"mirrored upside down", 280, 230, -0.4, 1.2, -2.2},
        {"shrunk below one", 200.2, 190.7, 0.3, 0.35, 0.6},
        {"off the left and top", -20, -15, 0.2, 3.0, 3.0},
        {"off the right and bottom", 590, 440, 1.1, 2.5, 2.5},
        {"over the whole store, turned", 300, 225, 0.3, 30.0, 30.0},
        {"scaled far past the store", 300, 225, 0.1, 4000.0, 4000.0},
    };
    // Each drawing takes a seed of its own for its source and backdrop. The
    // tiled drawer reads the source's tiles in place: a source of several
    // tiles, some absent, checks the seams and the fills against the plain
    // copy the old road drew from.
    unsigned seed = 0;
    for (const bool tiles : {false, true})
        for (const TPlacementCase& c : cases)
            for (const ESource kind : {ESource::kOpaque, ESource::kTranslucent, ESource::kTone})
                for (const int sampling : {0, 1})
                    for (const std::uint8_t opacity : {255, 128})
                        ExpectReferenceBytes(c, kind, tiles, sampling, opacity, ++seed);
}

// Pictures with uniform regions, and a backdrop of tiles and fill values:
// a flat picture of one colour (opaque, translucent, or clear with colour
// left under alpha 0), one pixel (whose bilinear edge fades over the whole
// drawing), flat blocks, and a picture of several tiles with fill values
// beside made tiles.
enum class EFlatSource { kOpaque, kTranslucent, kClear, kOnePixel, kBlocks, kTiles };

void FlatSource(TiledImage32& source, EFlatSource kind, std::mt19937& random)
{
    switch (kind) {
    case EFlatSource::kOpaque:
    case EFlatSource::kTranslucent:
    case EFlatSource::kClear: {
        const TBpp32 colour = kind == EFlatSource::kOpaque        ? 0xff336699u
                              : kind == EFlatSource::kTranslucent ? 0x80c04020u
                                                                  : 0x00ffffffu;
        EXPECT_TRUE(source.Resize(6, 5));
        source.Fill(colour);
        break;
    }
    case EFlatSource::kOnePixel:
        EXPECT_TRUE(source.Resize(1, 1));
        source.SetPixel(0, 0, 0xff208040u);
        break;
    case EFlatSource::kBlocks: {
        CImage32 blocks;
        EXPECT_TRUE(blocks.Resize(8, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                blocks.SetPixelFast(x, y, (x < 4) == (y < 4) ? 0xff000080u : 0x60ff0000u);
        EXPECT_TRUE(CopyImageToTiled32(source, blocks));
        break;
    }
    case EFlatSource::kTiles:
        EXPECT_TRUE(CopyImageToTiled32(source, RandomSource(ESource::kTranslucent, 300, 270, random)));
        source.SetTileFill(0, 0, 0xff204060u);
        source.SetTileFill(1, 0, 0x80ff4020u);
        source.SetTileFill(0, 1, 0);
        source.SetTileFill(1, 1, 0xff204060u);
        source.SetTileFill(2, 2, 0x20102030u);
        break;
    }
}

// RandomTarget with positions below its random rows held as fill values of
// every kind, and one made tile of a single value.
void FlatTarget(TiledImage32& target, std::mt19937& random)
{
    RandomTarget(target, random);
    const TBpp32 fills[] = {0xff8080ffu, 0x40204080u, 0x00123456u, 0xffffffffu};
    for (int row = 2; row < target.tilesDown; ++row)
        for (int col = 0; col < target.tilesAcross; ++col)
            target.SetTileFill(col, row, fills[(col + row) % 4]);
    ASSERT_TRUE(target.FillRect(256, 256, 128, 128, 0x90a0b0c0u));
}

// The pixels of the per-pixel rule, with tiles only where it makes them;
// gives the tiles the per-pixel rule made that the drawing did not.
std::int64_t ExpectFlatReferenceBytes(const TPlacementCase& c, EFlatSource kind, int sampling, std::uint8_t opacity,
                                      unsigned seed)
{
    std::mt19937 random(seed);
    TiledImage32 source;
    FlatSource(source, kind, random);
    TiledImage32 expected;
    TiledImage32 drawn;
    FlatTarget(drawn, random);
    EXPECT_TRUE(expected.Assign(drawn));
    const std::string what = std::string(c.name) + ", source " + std::to_string(static_cast<int>(kind))
                           + (sampling ? ", bilinear" : ", nearest") + ", opacity " + std::to_string(opacity)
                           + ", seed " + std::to_string(seed);
    reference::DrawTiled(expected, CopyOf(source), PlacedQuad(c.cx, c.cy, c.rot, c.mx, c.my, source.width,
                                                              source.height),
                         opacity, sampling != 0);
    TQuadDrawOp op;
    op.opacity = opacity;
    op.sampling = sampling;
    EXPECT_TRUE(DrawMaterialBitmapTiled32(drawn, c.cx, c.cy, c.rot, c.mx, c.my, source, op)) << what;
    EXPECT_EQ(FirstDifference(CopyOf(expected), CopyOf(drawn)), -1) << what;
    std::int64_t saved = 0;
    for (int i = 0; i < drawn.tileCount; ++i) {
        EXPECT_TRUE(drawn.tiles[i] == nullptr || expected.tiles[i] != nullptr) << "tile " << i << ", " << what;
        saved += expected.tiles[i] != nullptr && drawn.tiles[i] == nullptr ? 1 : 0;
    }
    return saved;
}

TEST(MaterialQuad, UniformlyDrawnPositionsKeepTheBytesOfThePerPixelRule)
{
    const TPlacementCase cases[] = {
        {"grown over the store", 300, 225, 0.0, 150.0, 120.0},
        {"grown and turned", 280.4, 230.7, 0.45, 133.3, 129.1},
        {"mirrored and turned", 310, 220, 1.2, -137.5, 141.0},
        {"upside down", 301.5, 224.5, 0.0, 145.0, -145.0},
        {"quarter turn", 300, 225, 1.5707963267948966, 138.0, 138.0},
        {"edges inside the store", 300, 225, 0.2, 60.0, 55.0},
        {"off the left and top", 10, 20, 0.1, 70.0, 60.0},
        {"far past the store", 300, 225, 0.1, 4000.0, 4000.0},
        {"at its own size", 300.5, 225.5, 0.05, 1.0, 1.0},
        // Turned so that its edges cross the store: rows hold settled
        // positions before, between and after the ones drawn pixel by
        // pixel, which are drawn in runs of their own.
        {"turned, corners past the store", 300, 225, 0.6, 110.0, 100.0},
        {"turned past a quarter, corners past", 290.5, 230.25, 2.3, 95.0, 105.0},
        {"turned back, corners past", 305, 220, -0.35, 85.0, 95.0},
        {"an eighth turn, a diagonal band", 300, 225, 0.7853981633974483, 35.0, 150.0},
        {"turned past a half, mirrored", 297.7, 222.2, 4.0, -100.0, -90.0},
    };
    unsigned seed = 1000;
    std::int64_t saved = 0;
    for (const TPlacementCase& c : cases)
        for (const EFlatSource kind : {EFlatSource::kOpaque, EFlatSource::kTranslucent, EFlatSource::kClear,
                                       EFlatSource::kOnePixel, EFlatSource::kBlocks, EFlatSource::kTiles})
            for (const int sampling : {0, 1})
                for (const std::uint8_t opacity : {255, 128})
                    saved += ExpectFlatReferenceBytes(c, kind, sampling, opacity, ++seed);
    // The uniform positions were told as such: the drawings held far fewer
    // tiles than the per-pixel rule makes.
    EXPECT_GT(saved, 1000);
}

// A picture of one colour grown past a store and turned, its edges across
// the store: the positions inside it take the colour as fills, and only the
// ones its edges (and, sampled bilinear, the fade across its edge) cross are
// drawn pixel by pixel, so the pixels sampled one by one are no more than
// the tiles that drawing leaves hold. Sampling each row's span from its
// start, across the settled positions before the last one to draw, sampled
// 2.3 to 4.3 times that here.
TEST(MaterialQuad, ATurnedPictureSamplesOnlyThePositionsItsEdgesCross)
{
    constexpr int kSide = 2048;
    TiledImage32 source;
    ASSERT_TRUE(source.Resize(8, 8));
    source.Fill(0xff112233u);
    const CImage32 pixels = CopyOf(source);
    for (const double rot : {0.3, 0.7853981633974483, 2.0, -0.5})
        for (const int sampling : {0, 1}) {
            const std::string what = "turned " + std::to_string(rot) + (sampling ? ", bilinear" : ", nearest");
            TiledImage32 expected;
            ASSERT_TRUE(expected.Resize(kSide, kSide));
            reference::DrawTiled(expected, pixels, PlacedQuad(1024, 1024, rot, 280.0, 280.0, 8, 8), 255,
                                 sampling != 0);
            TiledImage32 drawn;
            ASSERT_TRUE(drawn.Resize(kSide, kSide));
            TQuadDrawOp op;
            op.sampling = sampling;
            TQuadDrawCost cost;
            ASSERT_TRUE(DrawMaterialBitmapTiled32(drawn, 1024, 1024, rot, 280.0, 280.0, source, op, &cost)) << what;
            EXPECT_EQ(FirstDifference(CopyOf(expected), CopyOf(drawn)), -1) << what;
            const std::int64_t tiles = AllocatedTiles(drawn);
            EXPECT_GT(tiles, 0) << what;
            EXPECT_LE(cost.sampledPixels, tiles * kTileSize * kTileSize) << what;
        }
}

// A large picture, turned, scaled down and mirrored, drawn onto a small
// store under a memory cap: the source's tiles are read where they lie. The
// old road copied the whole picture first (144 MB here) and, with no memory
// for that, drew nothing.
TEST(MaterialQuad, ALargePictureDrawsWithoutACopyOfIt)
{
    TiledImage32 source;
    ASSERT_TRUE(source.Resize(6000, 6000));
    for (int row = 0; row < source.tilesDown; ++row)
        for (int col = 0; col < source.tilesAcross; ++col)
            source.SetTileFill(col, row, 0xff000000u | static_cast<TBpp32>(col * 2560 + row * 5));
    for (int i = 0; i < 2000; ++i)
        source.SetPixel(1000 + 2 * i, 500 + i, 0x80ffffffu);
    TiledImage32 expected;
    ASSERT_TRUE(expected.Resize(300, 200));
    reference::DrawTiled(expected, CopyOf(source), PlacedQuad(150, 100, 0.3, 0.045, -0.04, 6000, 6000), 255, true);
    TiledImage32 drawn;
    ASSERT_TRUE(drawn.Resize(300, 200));
    TQuadDrawOp op;
    op.sampling = 1;
    bool ok = false;
    {
        const ::test::TOneThreadScope oneThread;
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        ok = DrawMaterialBitmapTiled32(drawn, 150, 100, 0.3, 0.045, -0.04, source, op);
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(FirstDifference(CopyOf(expected), CopyOf(drawn)), -1);
}

} // namespace material_quad_test
} // namespace vorn
