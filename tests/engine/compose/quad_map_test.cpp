/*
 * Checks drawing through textured quads, from the vertex and edge containers up to whole images.
 * The first tests fill a quad and an edge list to capacity and intersect single edges with rows.
 * The drawing tests then render a small source into a cleared destination and compare it with an
 * image built pixel by pixel from integer arithmetic. Sources for those exact comparisons are
 * opaque and seeded, so a plain copy is the right expectation and a failure can be repeated.
 */
#include "engine/compose/quad_map.h"

#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace quad_map_test {

// Alpha is forced to 255 because the expected images are made with plain pixel writes. A
// translucent source pixel could let the destination show through and break the comparison.
void FillOpaqueRandom(CImage32& image, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, static_cast<TBpp32>(rng()) | 0xff000000u);
}

TEST(QuadMap_Quad, AddVertexStopsAtFour)
{
    TMapQuad quad;
    // Vertex i holds x = i, y = i + 1, u = i + 2, v = i + 3, so swapped fields show up: vertex 3
    // must read back x = 3 and v = 6.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(quad.AddVertex(i, i + 1, i + 2, i + 3));
    EXPECT_FALSE(quad.AddVertex(9, 9, 9, 9));
    EXPECT_EQ(quad.count, 4);
    TMapVertex v;
    quad.GetVertex(v, 3);
    EXPECT_EQ(v.x, 3.0);
    EXPECT_EQ(v.v, 6.0);
    double x = 0;
    double y = 0;
    quad.GetPosition(x, y, 2);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 3.0);

    TMapEdgeList edges;
    // The modulo closes the outline: the last edge runs from vertex 3 back to vertex 0 and fills
    // the list, so the next Add must fail.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % 4]));
    EXPECT_FALSE(edges.Add(&quad.vertices[0], &quad.vertices[1]));
    EXPECT_EQ(edges.count, 4);
}

TEST(QuadMap_Edges, RowIntersectionsWithAndWithoutTheNudge)
{
    TMapQuad quad;
    (void)quad.AddVertex(0, 0, 100, 200);
    (void)quad.AddVertex(10, 10, 110, 180);
    (void)quad.AddVertex(0, 20, 100, 200);
    (void)quad.AddVertex(10, 3, 0, 0);
    TMapEdgeList edges;
    (void)edges.Add(&quad.vertices[0], &quad.vertices[1]);
    (void)edges.Add(&quad.vertices[1], &quad.vertices[2]);
    (void)edges.Add(&quad.vertices[3], &quad.vertices[3]);
    // Shares y = 3 with vertex 3, which makes edge 3 horizontal. Edge 2 starts and ends at the
    // same vertex.
    TMapVertex flat{0, 3, 0, 0};
    (void)edges.Add(&flat, &quad.vertices[3]);

    double x = 0;
    double u = 0;
    double v = 0;
    // The row is moved down by 0.00123456789 before intersecting. Edge 0 spans ten rows, so its
    // parameter is 0.500123456789 instead of 0.5. That shifts x and u by the full nudge, while v,
    // falling from 200 to 180, loses 20 times a tenth of it.
    ASSERT_TRUE(edges.IntersectRow(0, 5.0, x, u, v));
    EXPECT_NEAR(x, 5.00123456789, 1e-12);
    EXPECT_NEAR(u, 105.00123456789, 1e-12);
    EXPECT_NEAR(v, 190 - 20 * 0.000123456789, 1e-9);
    ASSERT_TRUE(edges.IntersectRowExact(0, 5.0, x, u, v));
    EXPECT_EQ(x, 5.0);
    // At the shared vertex y = 10 the nudged row meets only the second edge.
    EXPECT_FALSE(edges.IntersectRow(0, 10.0, x, u, v));
    EXPECT_TRUE(edges.IntersectRow(1, 10.0, x, u, v));
    // Without the nudge the end of the span counts as inside, so edge 0 is hit at its last vertex,
    // where u is 110.
    EXPECT_TRUE(edges.IntersectRowExact(0, 10.0, x, u, v));
    EXPECT_EQ(u, 110.0);
    // Horizontal edges never intersect; a row outside the span misses.
    EXPECT_FALSE(edges.IntersectRowExact(3, 3.0, x, u, v));
    EXPECT_FALSE(edges.IntersectRow(0, 25.0, x, u, v));
}

TEST(QuadMap_Draw, TooFewVerticesDrawNothing)
{
    CImage32 src(4, 4);
    src.Fill(0xffffffffu);
    CImage32 dst(8, 8);
    dst.Fill(0);
    TMapQuad quad;
    (void)quad.AddVertex(0, 0, 0, 0);
    (void)quad.AddVertex(8, 8, 4, 4);
    EXPECT_FALSE(DrawImageQuad32(dst, src, quad, 255, false));
    EXPECT_TRUE(dst.IsUniform(0));
}

// An axis-aligned quad is a plain scaled copy: destination pixel (dx + i,
// dy + j) shows source (sx + i * sw / dw, sy + j * sh / dh) for whole-number
// enlargements, with the parts beyond the destination's edges cut off.
TEST(QuadMap_Draw, AxisAlignedQuadEqualsAPlainScaledCopy)
{
    CImage32 src(12, 9);
    FillOpaqueRandom(src, 1);
    // Sizes are whole multiples of the source part, which keeps the integer division exact in
    // meaning. In the second case destination (8, 5) is i = 5, j = 3 and shows source (5 * 12 /
    // 24, 3 * 9 / 18) = (2, 1).
    struct Case {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } const cases[] = {
        {0, 0, 12, 9, 0, 0, 12, 9},    {3, 2, 24, 18, 0, 0, 12, 9}, {-5, -4, 36, 9, 0, 0, 12, 9},
        {20, 10, 30, 27, 2, 1, 10, 9}, {1, 1, 8, 6, 4, 3, 4, 3},    {-7, 3, 48, 12, 1, 5, 12, 4},
    };
    for (const Case& c : cases) {
        CImage32 got(40, 30);
        CImage32 want(40, 30);
        got.Fill(0);
        want.Fill(0);
        EXPECT_TRUE(DrawImageRect32(got, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh, 255, false));
        // Walks the full rectangle, including positions off the image such as x = -5, so it relies
        // on SetPixel ignoring those.
        for (int j = 0; j < c.dh; ++j)
            for (int i = 0; i < c.dw; ++i)
                want.SetPixel(c.dx + i, c.dy + j, src.GetPixel(c.sx + i * c.sw / c.dw, c.sy + j * c.sh / c.dh));
        EXPECT_TRUE(got.Equals(want)) << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh;
    }
    // The whole source stretched: the same as the rectangle form.
    CImage32 stretched(40, 30);
    CImage32 rect(40, 30);
    stretched.Fill(0);
    rect.Fill(0);
    EXPECT_TRUE(DrawImageStretched32(stretched, 2, 3, 36, 27, src, 200, true));
    EXPECT_TRUE(DrawImageRect32(rect, 2, 3, 36, 27, src, 0, 0, 12, 9, 200, true));
    EXPECT_TRUE(stretched.Equals(rect));
}

TEST(QuadMap_Draw, SmoothSamplesSitBetweenSourcePixels)
{
    // Two opaque columns doubled: the inner pixels mix them, the outer ones
    // and every pixel of the nearest copy keep a pure column colour.
    CImage32 src(2, 1);
    src.SetPixel(0, 0, 0xff000000u);
    src.SetPixel(1, 0, 0xff0000ffu);
    CImage32 dst(4, 1);
    dst.Fill(0);
    // The centre of destination pixel 1 falls at source x 0.75, a quarter of the way from the
    // centre of column 0 to that of column 1. Pixel 2 lies three quarters along, hence more blue.
    // Only the order is checked, not exact weights.
    EXPECT_TRUE(DrawImageRect32(dst, 0, 0, 4, 1, src, 0, 0, 2, 1, 255, true));
    const TBpp32 blue1 = dst.GetPixel(1, 0) & 0xff;
    const TBpp32 blue2 = dst.GetPixel(2, 0) & 0xff;
    EXPECT_GT(blue1, 0u);
    EXPECT_LT(blue1, 255u);
    EXPECT_GT(blue2, blue1);
    EXPECT_LT(blue2, 255u);
}

TEST(QuadMap_Placed, UnrotatedPlacementCopiesAndMirrorFlips)
{
    CImage32 src(6, 4);
    FillOpaqueRandom(src, 2);
    for (const bool mirror : {false, true}) {
        CImage32 dst(20, 20);
        dst.Fill(0);
        TImagePlacement p;
        p.centreX = 10;
        p.centreY = 9;
        p.mirror = mirror;
        EXPECT_TRUE(DrawImagePlaced32(dst, src, p));
        CImage32 want(20, 20);
        want.Fill(0);
        // A 6 x 4 image centred on (10, 9) starts at (10 - 3, 9 - 2) = (7, 7). Angle and scale
        // keep their defaults, which must mean no turn and original size.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                want.SetPixel(7 + x, 7 + y, src.GetPixel(mirror ? 5 - x : x, y));
        EXPECT_TRUE(dst.Equals(want)) << mirror;
    }
    // A half turn at scale 2 of a source rectangle.
    CImage32 turned(30, 30);
    turned.Fill(0);
    TImagePlacement p;
    p.centreX = 15;
    p.centreY = 15;
    p.angle = 3.141592653589793;
    p.scale = 2.0;
    // The 4 x 2 part becomes 8 x 4 around (15, 15), so it starts at (11, 13). The half turn
    // reverses both axes: x = 0, y = 0 reads source (1 + 7 / 2, 1 + 3 / 2) = (4, 2), the far
    // corner of the part.
    EXPECT_TRUE(DrawImageRectPlaced32(turned, src, 1, 1, 4, 2, p));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(turned.GetPixel(11 + x, 13 + y), src.GetPixel(1 + (7 - x) / 2, 1 + (3 - y) / 2)) << x << "," << y;
}

}  // namespace quad_map_test
} // namespace vorn
