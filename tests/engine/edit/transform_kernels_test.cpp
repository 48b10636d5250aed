// The resampling kernels of the free transform: quad lists against their
// quads filled one by one, identity in every mode, the cubic interpolators,
// the perspective midpoints against the homography through the corners,
// 1-bit sampling, and (with python3-opencv) pixels against OpenCV's
// warpPerspective and warpAffine.
#include "engine/edit/transform_kernels.h"

#include "python_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vorn::test {
namespace transform_kernels_test {

// Counts the differing pixels and reports them once, so a broken kernel gives one line rather than
// thousands. A size mismatch ends only this helper, not the calling test, and keeps the loops from
// reading b outside its bounds. GetPixel reads an absent tile's fill like stored pixels, so tests
// that care which tiles exist compare FindTile themselves.
template <class T>
void ExpectSame(const TiledImage<T>& a, const TiledImage<T>& b, const char* what)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y);
    EXPECT_EQ(differing, 0) << what;
}

// Ties four destination corners, going round from the source's top-left, to the corners of a w by
// h source. The source extents are pixel edges, not last indices: a 90 wide source runs from u 0
// to u 90, and using 89 would squeeze the picture by a pixel.
TMapQuad Quad(const double xy[4][2], double w, double h)
{
    TMapQuad q;
    const double uv[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i)
        (void)q.AddVertex(xy[i][0], xy[i][1], uv[i][0], uv[i][1]);
    return q;
}

// Unmasked 32-bit spans are painted a row at a time; a mask of 255
// everywhere takes the pixel-by-pixel road. Both must leave the same
// pixels and the same tiles, over a destination that already holds tiles,
// absent tiles with a fill and empty positions, at every interpolation and
// at part opacity, for quads turned and reaching past every edge.
TEST(TransformKernels, RowPaintedSpansEqualPixelByPixelWrites)
{
    const int w = 300, h = 280;
    std::mt19937 rng(23);
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(200, 170));
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const std::uint32_t r = rng();
            // A quarter of the pixels are clear, a quarter opaque, and the rest take the random
            // top byte. That byte may itself be 0, so the next line tests a again and stores a
            // plain 0, leaving no colour under zero alpha.
            const std::uint32_t a = r % 4 == 0 ? 0u : r % 4 == 1 ? 255u : (r >> 24);
            src.SetPixel(x, y, a == 0 ? 0u : (a << 24) | (rng() & 0xffffff));
        }
    src.SetTileFill(1, 1, 0xff102030u);
    // A transparent right part lands on destination tiles that only ever
    // receive what they already read as: they must stay absent.
    src.FillRect(150, 0, 50, 170, 0);
    TiledImage8 everywhere;
    ASSERT_TRUE(everywhere.Resize(w, h));
    everywhere.Fill(255);
    // Both destinations must start from identical pixels, fills and absent tiles, or a difference
    // found later would say nothing about the two roads. An assertion failing in here leaves only
    // the lambda.
    const auto prepare = [&](TiledImage32& d) {
        ASSERT_TRUE(d.Resize(w, h));
        d.FillRect(10, 10, 100, 60, 0x80406080u);
        d.SetTileFill(2, 0, 0xffffffffu);
        d.SetTileFill(0, 2, 0x40ff0000u);
    };
    // The first quad spans x -40 to 330 and y -30 to 300 on a 300 x 280 destination, so spans are
    // clipped on all four sides. The second stays within the destination, where spans begin and
    // end at the quad's own edges.
    const double turned[4][2] = {{-40, 60}, {250, -30}, {330, 200}, {20, 300}};
    const double inside[4][2] = {{30, 25}, {270, 40}, {250, 250}, {45, 230}};
    for (const auto* xy : {turned, inside})
        for (int interpolation = 0; interpolation <= 2; ++interpolation)
            for (const std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{150}}) {
                SCOPED_TRACE(testing::Message() << interpolation << " " << int(opacity));
                TMapOptions o;
                o.interpolation = interpolation;
                o.opacity = opacity;
                const TMapQuad q = Quad(xy, src.width, src.height);
                TiledImage32 rows;
                TiledImage32 pixels;
                prepare(rows);
                prepare(pixels);
                ASSERT_TRUE(MapQuad32(rows, src, nullptr, 0, 0, q, o));
                ASSERT_TRUE(MapQuad32(pixels, src, &everywhere, 0, 0, q, o));
                ExpectSame(rows, pixels, "spans");
                // Equal pixels do not prove equal tiles: a tile written with the value its fill
                // already showed reads the same as an absent one. The presence of each tile is
                // therefore compared separately.
                for (int row = 0; row < rows.tilesDown; ++row)
                    for (int col = 0; col < rows.tilesAcross; ++col)
                        EXPECT_EQ(rows.FindTile(col, row) != nullptr, pixels.FindTile(col, row) != nullptr)
                            << col << "," << row;
            }
}

// A list of pieces is filled over the cores by destination tile rows, yet
// must leave what filling its quads one after another leaves: pieces that
// overlap blend in list order (translucent sources make the order show),
// tiles are made by the same first write, and pieces wholly or partly
// beside the destination change nothing more. Every depth and resampling,
// on a destination large enough to be shared out.
TEST(TransformKernels, QuadListsEqualTheirQuadsFilledOneAfterAnother)
{
    const int w = 700, h = 650;
    std::mt19937 rng(31);
    TiledImage32 s32;
    TiledImage8 s8;
    TiledImage1 s1;
    ASSERT_TRUE(s32.Resize(90, 70) && s8.Resize(90, 70) && s1.Resize(90, 70));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            const std::uint32_t r = rng();
            // Alpha is either 0 or at least 32, since the 0x20 bit is forced on. No visible pixel
            // is so faint that painting two pieces in the wrong order would vanish in rounding.
            const std::uint32_t a = r % 3 == 0 ? 0u : (r >> 24) | 0x20u;
            s32.SetPixel(x, y, a == 0 ? 0u : (a << 24) | (rng() & 0xffffff));
            s8.SetPixel(x, y, static_cast<std::uint8_t>(r >> 8));
            s1.SetPixel(x, y, static_cast<std::uint8_t>((r >> 3) & 1));
        }
    std::vector<TMapQuad> quads;
    // Centres fall up to 150 beyond the left and top edges and at least 120 beyond the right and
    // bottom ones, so some pieces hang partly or wholly outside. Sides run from 20 to 400, which
    // makes many of the 60 pieces overlap.
    std::uniform_real_distribution<double> at(-150.0, 820.0), size(20.0, 400.0), turn(0.0, 6.3);
    for (int i = 0; i < 60; ++i) {
        const double cx = at(rng), cy = at(rng), half = size(rng) / 2, a = turn(rng);
        const double c = std::cos(a) * half, sn = std::sin(a) * half;
        // The corners of a square turned by a about its centre, with c and sn already scaled by
        // half the side. At a = 0, sn is 0 and they are (cx - half, cy - half), (cx + half, cy -
        // half) and so on round, the order Quad expects.
        const double xy[4][2] = {{cx - c + sn, cy - sn - c}, {cx + c + sn, cy + sn - c}, {cx + c - sn, cy + sn + c},
                                 {cx - c - sn, cy - sn + c}};
        quads.push_back(Quad(xy, 90, 70));
    }
    // This piece ends at x -5, wholly left of the destination, so it is certain that the list
    // holds one that must paint nothing, whatever the random ones do.
    const double beside[4][2] = {{-90, 10}, {-5, 10}, {-5, 90}, {-90, 90}};
    quads.push_back(Quad(beside, 90, 70));
    for (int interpolation = 0; interpolation <= 2; ++interpolation) {
        SCOPED_TRACE(interpolation);
        TMapOptions o;
        o.interpolation = interpolation;
        o.opacity = 200;
        TiledImage32 l32, q32;
        TiledImage8 l8, q8;
        TiledImage1 l1, q1;
        ASSERT_TRUE(l32.Resize(w, h) && q32.Resize(w, h) && l8.Resize(w, h) && q8.Resize(w, h) &&
                    l1.Resize(w, h) && q1.Resize(w, h));
        MapQuadList(l32, s32, quads, o);
        MapQuadList(l8, s8, quads, o);
        MapQuadList(l1, s1, quads, o);
        // The reference has to walk the quads in list order and finish each before the next,
        // because at opacity 200 the later piece blends over the earlier one and the order shows
        // in the result.
        for (const TMapQuad& q : quads) {
            ASSERT_TRUE(MapQuad32(q32, s32, nullptr, 0, 0, q, o));
            ASSERT_TRUE(MapQuad8(q8, s8, nullptr, 0, 0, q, o));
            ASSERT_TRUE(MapQuad1(q1, s1, nullptr, 0, 0, q, o));
        }
        ExpectSame(l32, q32, "32");
        ExpectSame(l8, q8, "8");
        ExpectSame(l1, q1, "1");
        for (int row = 0; row < l32.tilesDown; ++row)
            for (int col = 0; col < l32.tilesAcross; ++col)
                EXPECT_EQ(l32.FindTile(col, row) != nullptr, q32.FindTile(col, row) != nullptr) << col << "," << row;
    }
}

TEST(TransformKernels, IdentityReproducesTheSourceInEveryMode)
{
    const int w = 150, h = 140;
    std::mt19937 rng(9);
    TiledImage32 s32;
    TiledImage8 s8;
    TiledImage1 s1;
    ASSERT_TRUE(s32.Resize(w, h));
    ASSERT_TRUE(s8.Resize(w, h));
    ASSERT_TRUE(s1.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only pixels whose alpha byte came out 0 are changed, to a full 0. A colour kept
            // under zero alpha could not be expected back from the mapping, and the exact
            // comparison would then fail.
            const std::uint32_t r = rng();
            // Straight alpha: a transparent pixel carries no colour.
            s32.SetPixel(x, y, (r >> 24) == 0 ? 0u : r);
            s8.SetPixel(x, y, static_cast<std::uint8_t>(r >> 8));
            s1.SetPixel(x, y, static_cast<std::uint8_t>(r & 1));
        }
    // The corners lie on pixel edges, so the centre of destination pixel x, at x + 0.5, lands on
    // the centre of source pixel x. Bilinear and cubic sampling then have no fraction to mix,
    // which is why exact equality can be asked of them too.
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int interpolation = 0; interpolation <= 2; ++interpolation) {
        SCOPED_TRACE(interpolation);
        TMapOptions o;
        o.interpolation = interpolation;
        TiledImage32 d32, a32;
        TiledImage8 d8, a8;
        TiledImage1 d1, a1;
        ASSERT_TRUE(d32.Resize(w, h) && a32.Resize(w, h) && d8.Resize(w, h) && a8.Resize(w, h) &&
                    d1.Resize(w, h) && a1.Resize(w, h));
        ASSERT_TRUE(MapQuad32(d32, s32, nullptr, 0, 0, Quad(corners, w, h), o));
        ASSERT_TRUE(MapQuad8(d8, s8, nullptr, 0, 0, Quad(corners, w, h), o));
        ASSERT_TRUE(MapQuad1(d1, s1, nullptr, 0, 0, Quad(corners, w, h), o));
        // The affine calls take the destination point where the source's centre lands. With w / 2
        // = 75 and h / 2 = 70 on an equally large destination there is no shift, so they must
        // agree with the identity quad.
        ASSERT_TRUE(MapAffine32(a32, w / 2.0, h / 2.0, 0.0, 1.0, 1.0, false, s32, o));
        ASSERT_TRUE(MapAffine8(a8, w / 2.0, h / 2.0, 0.0, 1.0, 1.0, false, s8, o));
        ASSERT_TRUE(MapAffine1(a1, w / 2.0, h / 2.0, 0.0, 1.0, 1.0, false, s1, o));
        ExpectSame(d32, s32, "quad 32");
        ExpectSame(d8, s8, "quad 8");
        ExpectSame(d1, s1, "quad 1");
        ExpectSame(a32, s32, "affine 32");
        ExpectSame(a8, s8, "affine 8");
        ExpectSame(a1, s1, "affine 1");
        // The perspective subdivision of the identity quad: 64 x 64 affine
        // cells, still the identity on opaque pixels.
        TiledImage8 p8;
        ASSERT_TRUE(p8.Resize(w, h));
        // With 150 pixels across 64 cells, a cell is about 2.3 pixels wide and most cell borders
        // cut through pixels. An exact match shows that neighbouring cells leave no gap and do not
        // shift the sampling.
        ASSERT_TRUE(TPerspectiveMapper{6}.Draw(p8, s8, Quad(corners, w, h), o));
        ExpectSame(p8, s8, "perspective 8");
    }
}

// A single lit pixel makes the expected places easy to work out. Its centre is at (3.5, 5.5);
// mirrored in a width of 40 it goes to x 36.5, hence pixel 36 in the same row. A half turn also
// takes y to 20 - 5.5 = 14.5, hence row 14. The angle is in radians.
TEST(TransformKernels, FlippedAffineMirrorsAndTwoQuartersTurnHalfway)
{
    TiledImage8 s, d;
    ASSERT_TRUE(s.Resize(40, 20) && d.Resize(40, 20));
    s.SetPixel(3, 5, 200);
    TMapOptions o;
    ASSERT_TRUE(MapAffine8(d, 20, 10, 0.0, 1.0, 1.0, true, s, o));
    EXPECT_EQ(d.GetPixel(36, 5), 200);
    EXPECT_EQ(d.ContentBounds(), TRect(36, 5, 1, 1));
    TiledImage8 turned;
    ASSERT_TRUE(turned.Resize(40, 20));
    ASSERT_TRUE(MapAffine8(turned, 20, 10, 3.14159265358979323846, 1.0, 1.0, false, s, o));
    EXPECT_EQ(turned.GetPixel(36, 14), 200);
}

TEST(TransformKernels, CubicInterpolatorsWorkedValues)
{
    // A cubic through 0, 255, 255, 0 rises above its middle values; a Catmull-Rom curve would
    // reach 9 * 510 / 16, about 287. The result must stop at 255 and not wrap round in a byte.
    EXPECT_EQ(CubicInterpolate8(0, 255, 255, 0, 0.5f), 255);
    // By symmetry the exact value is 127.5, so 127 pins that the fraction is dropped, not rounded.
    // The opaque black to white case below expects 0x7f in each channel for the same reason.
    EXPECT_EQ(CubicInterpolate8(0, 0, 255, 255, 0.5f), 127);
    EXPECT_EQ(CubicInterpolate8(10, 10, 10, 10, 0.3f), 10);
    EXPECT_EQ(CubicInterpolate8(10, 20, 30, 40, 1.0f), 30) << "t 1.0 takes the next value";
    EXPECT_EQ(CubicInterpolate8(10, 20, 30, 40, 0.0f), 20);
    // Four transparent colours: alpha 0, each channel the smallest input.
    EXPECT_EQ(CubicInterpolate32(0x00102030u, 0x00405060u, 0x00020304u, 0x00ffffffu, 0.5f), 0x00020304u);
    EXPECT_EQ(CubicInterpolate32(0xff000000u, 0xff000000u, 0xffffffffu, 0xffffffffu, 0.5f), 0xff7f7f7fu);
    // A transparent neighbour does not darken: the colour stays white.
    EXPECT_EQ(CubicInterpolate32(0xffffffffu, 0xffffffffu, 0x00000000u, 0x00000000u, 0.5f) & 0xffffffu, 0xffffffu);
}

TEST(TransformKernels, OneBitSamplesNearestAndNeverClears)
{
    TiledImage1 s, d0, d1;
    ASSERT_TRUE(s.Resize(16, 4) && d0.Resize(32, 4) && d1.Resize(32, 4));
    s.SetPixel(5, 1, 1);
    // Row 3 is set beforehand in both destinations while source row 3 is empty, so the mapping
    // lays zero samples over set bits. This row also explains the full width of the bounds
    // expected below.
    d0.FillRect(0, 3, 32, 1, 1);
    d1.FillRect(0, 3, 32, 1, 1);
    // Twice as wide: nearest takes source x 5 for destination 10 and 11;
    // lowered by half a source pixel, destination 11 and 12.
    const double corners[4][2] = {{0, 0}, {32, 0}, {32, 4}, {0, 4}};
    TMapOptions o;
    // Destination 10 and 11 have centres 10.5 and 11.5, which halve to u 5.25 and 5.75, both in
    // source pixel 5. With interpolation 2, half a pixel comes off first: 11 gives 5.25 and 12
    // gives 5.75, while 10 falls to 4.75 and reads the empty pixel 4.
    ASSERT_TRUE(MapQuad1(d0, s, nullptr, 0, 0, Quad(corners, 16, 4), o));
    o.interpolation = 2;
    ASSERT_TRUE(MapQuad1(d1, s, nullptr, 0, 0, Quad(corners, 16, 4), o));
    EXPECT_EQ(d0.ContentBounds(), TRect(0, 1, 32, 3));
    // Each pixel is 0 or 1, so a sum of 2 means both are set.
    EXPECT_EQ(d0.GetPixel(10, 1) + d0.GetPixel(11, 1), 2);
    EXPECT_EQ(d0.GetPixel(12, 1), 0);
    EXPECT_EQ(d1.GetPixel(11, 1) + d1.GetPixel(12, 1), 2);
    EXPECT_EQ(d1.GetPixel(10, 1), 0);
    EXPECT_EQ(d1.GetPixel(20, 3), 1) << "zero samples never clear";
}

// The homography taking the unit square's corners to the quad (corner 0 at
// (0, 0), 1 at (1, 0), 2 at (1, 1), 3 at (0, 1)).
struct THomography {
    // The point (u, v) goes to x = (a u + b v + c) / (g u + h v + 1) and y = (d u + e v + f) / (g
    // u + h v + 1). With g and h both 0 the divisor is 1 and the map is affine.
    double a, b, c, d, e, f, g, h;
    explicit THomography(const double q[4][2])
    {
        // These sums are 0 for a parallelogram, which then gets g = h = 0. For the quad (0, 0),
        // (100, 0), (80, 50), (20, 50), sx is -40, sy is 0 and den is -3000, giving g = 0 and h =
        // 2/3.
        const double sx = q[0][0] - q[1][0] + q[2][0] - q[3][0], sy = q[0][1] - q[1][1] + q[2][1] - q[3][1];
        const double dx1 = q[1][0] - q[2][0], dx2 = q[3][0] - q[2][0];
        const double dy1 = q[1][1] - q[2][1], dy2 = q[3][1] - q[2][1];
        // Twice the signed area of the triangle of corners 1, 2 and 3. It is 0 when they lie on
        // one line, and the divisions below need it not to be, so any quad added to the test must
        // keep those corners apart.
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        // Each coefficient is solved from one corner. At (1, 0) the divisor is 1 + g, so a + c
        // must equal q[1][0] * (1 + g); b, d and e follow in the same way, and c and f are corner
        // 0 itself.
        a = q[1][0] - q[0][0] + g * q[1][0];
        b = q[3][0] - q[0][0] + h * q[3][0];
        c = q[0][0];
        d = q[1][1] - q[0][1] + g * q[1][1];
        e = q[3][1] - q[0][1] + h * q[3][1];
        f = q[0][1];
    }
    TPointD operator()(double u, double v) const
    {
        // The divisor stays positive over the unit square for a convex quad. For the quad with
        // parallel top and bottom, the centre has w = 4/3 and lands at (50, 31.25), where its
        // diagonals cross; a plain average of the corners would give y 25.
        const double w = g * u + h * v + 1.0;
        return TPointD{(a * u + b * v + c) / w, (d * u + e * v + f) / w};
    }
};

TEST(TransformKernels, PerspectiveMidpointsAreTheHomographyImages)
{
    const double quads[][4][2] = {
        {{10, 20}, {300, 5}, {260, 240}, {40, 180}},
        {{0, 0}, {100, 0}, {80, 50}, {20, 50}},     // top and bottom parallel
        {{0, 0}, {100, 10}, {100, 90}, {0, 100}},   // left and right vertical
        {{50, 0}, {150, 60}, {100, 160}, {-20, 70}},
    };
    for (const auto& q : quads) {
        const THomography hm(q);
        // The split of the whole quad, then of its top-left quarter.
        struct Cell {
            double u0, v0, u1, v1;
        };
        // A split sees nothing but four corner points, yet those of a smaller cell determine the
        // same homography. Checking quarters as well as the whole shows that splitting can be
        // repeated without drifting away from the true map.
        for (const Cell cell : {Cell{0, 0, 1, 1}, Cell{0, 0, 0.5, 0.5}, Cell{0.5, 0.5, 1, 1}}) {
            TPointD c, t, b, l, r;
            // The corners are passed row by row, top-left, top-right, bottom-left, bottom-right,
            // and not round the quad as in the arrays above. Swapping the last two would describe
            // a quad that crosses itself.
            ASSERT_TRUE(PerspectiveSplit(hm(cell.u0, cell.v0), hm(cell.u1, cell.v0), hm(cell.u0, cell.v1),
                                         hm(cell.u1, cell.v1), c, t, b, l, r));
            const double um = (cell.u0 + cell.u1) / 2, vm = (cell.v0 + cell.v1) / 2;
            const std::pair<TPointD, TPointD> pairs[] = {{c, hm(um, vm)},       {t, hm(um, cell.v0)},
                                                         {b, hm(um, cell.v1)}, {l, hm(cell.u0, vm)},
                                                         {r, hm(cell.u1, vm)}};
            for (const auto& [got, want] : pairs) {
                EXPECT_NEAR(got.x, want.x, 1e-6);
                EXPECT_NEAR(got.y, want.y, 1e-6);
            }
        }
    }
    // A quad that crosses itself is refused; the corner mapper then draws
    // the bilinear grid.
    const double bow[4][2] = {{0, 0}, {50, 50}, {50, 0}, {0, 50}};
    TiledImage8 s, d;
    ASSERT_TRUE(s.Resize(10, 10) && d.Resize(60, 60));
    s.Fill(255);
    // The refusal must come before anything is drawn: d has no tiles afterwards, so a caller can
    // hand the same destination to the corner mapper.
    EXPECT_FALSE(TPerspectiveMapper{6}.Draw(d, s, Quad(bow, 10, 10), TMapOptions{}));
    EXPECT_FALSE(d.HasTiles());
    TCornerMapper{10, 6, true}.Draw(d, s, Quad(bow, 10, 10), TMapOptions{});
    EXPECT_TRUE(d.HasTiles());
}

TEST(TransformKernels, MeshOfOneCellAndAFlatGridIsTheQuad)
{
    // A 3 x 3 mesh laid flat over a rectangle maps like the plain quad on
    // opaque content.
    TiledImage8 s, viaMesh, viaQuad;
    ASSERT_TRUE(s.Resize(64, 64) && viaMesh.Resize(200, 200) && viaQuad.Resize(200, 200));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            s.SetPixel(x, y, static_cast<std::uint8_t>(x * 4));
    // Points 64 apart on the page and 32 apart in the source double the picture over x 20 to 148
    // and y 30 to 158, exactly the corners of the plain quad below.
    TMeshRows rows(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[static_cast<std::size_t>(r)].push_back(TMapVertex{20.0 + c * 64, 30.0 + r * 64, c * 32.0, r * 32.0});
    TMeshMapper{40}.Draw(viaMesh, s, rows, TMapOptions{});
    const double corners[4][2] = {{20, 30}, {148, 30}, {148, 158}, {20, 158}};
    ASSERT_TRUE(MapQuad8(viaQuad, s, nullptr, 0, 0, Quad(corners, 64, 64), TMapOptions{}));
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            differing += viaMesh.GetPixel(x, y) != viaQuad.GetPixel(x, y);
    // The rectangle covers 128 x 128 = 16384 pixels, so the allowance is a little over one percent
    // of them.
    EXPECT_LE(differing, 200) << "only cell seams may differ by rounding";
    EXPECT_EQ(viaMesh.ContentBounds(), viaQuad.ContentBounds());

    // One cell (two rows of two) is drawn with extrapolated neighbours.
    TiledImage8 one;
    ASSERT_TRUE(one.Resize(200, 200));
    // The ramp held 0 in its first column, which ContentBounds does not count as content. A solid
    // source lets the bounds show the cell's true outline, and a side bulging outwards would widen
    // them.
    s.Fill(255);
    TMeshRows cell{{TMapVertex{10, 10, 0, 0}, TMapVertex{110, 10, 64, 0}},
                   {TMapVertex{10, 110, 0, 64}, TMapVertex{110, 110, 64, 64}}};
    TMeshMapper{40}.Draw(one, s, cell, TMapOptions{});
    EXPECT_EQ(one.ContentBounds(), TRect(10, 10, 100, 100));
}

// The display draws a mesh band by band, each band's destination only a
// window of the page; cells that cannot reach the window are skipped. The
// window must still get every pixel a whole draw gives it, also where a
// dragged point bends a cell's curves far past its corners.
TEST(TransformKernels, AMeshDrawnIntoAWindowEqualsThatWindowOfTheWholeDraw)
{
    TiledImage32 s;
    ASSERT_TRUE(s.Resize(90, 70));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            s.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 2) << 16 | static_cast<TBpp32>(y * 3));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pull(-90.0, 90.0);
    for (int round = 0; round < 32; ++round) {
        SCOPED_TRACE(round);
        TMeshRows rows(4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                // Exactly 5 of the 20 points are pulled in each round, and the pattern moves along
                // by one point from round to round, so inner, edge and corner points all get their
                // turn.
                const bool bent = (r * 5 + c + round) % 4 == 0;
                rows[static_cast<std::size_t>(r)].push_back(TMapVertex{
                    -40.0 + c * 70 + (bent ? pull(random) : 0.0), -30.0 + r * 80 + (bent ? pull(random) : 0.0),
                    c * 22.5, r * 70.0 / 3});
            }
        TiledImage32 whole;
        ASSERT_TRUE(whole.Resize(330, 280));
        TMeshMapper{12}.Draw(whole, s, rows, TMapOptions{});
        // Without this, two empty images would compare equal and the windows below would prove
        // nothing.
        ASSERT_TRUE(whole.HasTiles());
        // The same unshifted rows are drawn each time, so a window is always the top-left part of
        // the whole and pixels compare at equal coordinates. The sizes run from narrow and flat
        // strips to a 15 x 15 corner, where most of the mesh lies outside.
        for (const auto& [w, h] : {std::pair{40, 280}, {330, 25}, {96, 130}, {200, 64}, {15, 15}}) {
            TiledImage32 window;
            ASSERT_TRUE(window.Resize(w, h));
            TMeshMapper{12}.Draw(window, s, rows, TMapOptions{});
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += window.GetPixel(x, y) != whole.GetPixel(x, y);
            EXPECT_EQ(differing, 0) << w << " x " << h;
        }
    }
}

// Reads three grey planes and one four-byte colour plane, and writes in the order the test
// indexes: perspective gu and gv, their interior mask, smooth linear and cubic, colour linear and
// cubic, and the affine mask. In planes of W x H bytes that is 3 + 2 + 4 + 4 + 1 = 14. The masks
// are shrunk by a 9 x 9 erosion, so pixels within 4 of the warped outline, where borders are
// treated differently, are left out.
const char* const kOpenCvScript = R"PY(
import sys
import numpy as np
import cv2
src8 = np.fromfile(sys.argv[1], dtype=np.uint8)
w, h, W, H = (int(v) for v in sys.argv[3:7])
quad = np.array([float(v) for v in sys.argv[7].split(',')], dtype=np.float32).reshape(4, 2)
angle, scale = float(sys.argv[8]), float(sys.argv[9])
n = w * h
gu = src8[:n].reshape(h, w); gv = src8[n:2 * n].reshape(h, w); smooth = src8[2 * n:3 * n].reshape(h, w)
colour = src8[3 * n:].reshape(h, w, 4)
out = open(sys.argv[2], 'wb')
def put(a):
    out.write(np.ascontiguousarray(a, dtype=np.uint8).tobytes())
def interior(warp):
    ones = np.full((h, w), 255, np.uint8)
    return cv2.erode(warp(ones, cv2.INTER_NEAREST), np.ones((9, 9), np.uint8))
# Perspective: pixel centres sit at integers in OpenCV, at +0.5 here.
corners = np.array([[0, 0], [w, 0], [w, h], [0, h]], np.float32) - 0.5
M = cv2.getPerspectiveTransform(corners, quad - 0.5)
persp = lambda a, f: cv2.warpPerspective(a, M, (W, H), flags=f, borderMode=cv2.BORDER_CONSTANT, borderValue=0)
put(persp(gu, cv2.INTER_LINEAR)); put(persp(gv, cv2.INTER_LINEAR)); put(interior(persp))
# Rotation by angle (radians) and scale about the centres.
A = cv2.getRotationMatrix2D(((w - 1) / 2.0, (h - 1) / 2.0), -np.degrees(angle), scale)
A[0, 2] += (W - w) / 2.0; A[1, 2] += (H - h) / 2.0
aff = lambda a, f: cv2.warpAffine(a, A, (W, H), flags=f, borderMode=cv2.BORDER_CONSTANT, borderValue=0)
put(aff(smooth, cv2.INTER_LINEAR)); put(aff(smooth, cv2.INTER_CUBIC))
put(aff(colour, cv2.INTER_LINEAR)); put(aff(colour, cv2.INTER_CUBIC)); put(interior(aff))
)PY";

TEST(TransformKernels_OpenCv, PerspectiveWithinHalfAPixelAndSmoothInteriorsWithinOne)
{
    const QString python = PythonWith("cv2, numpy");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with OpenCV (Debian python3-opencv) is not installed; cross-check not run";
    const int w = 256, h = 256, W = 360, H = 330;
    const double quad[4][2] = {{30, 20}, {330, 45}, {300, 310}, {10, 260}};
    const double angle = 0.5, scale = 1.2;
    TiledImage8 gu, gv, smooth;
    TiledImage32 colour;
    ASSERT_TRUE(gu.Resize(w, h) && gv.Resize(w, h) && smooth.Resize(w, h) && colour.Resize(w, h));
    std::vector<std::uint8_t> bytes;
    // Each pixel holds its own column, and gv its own row, so a warped value reads directly as the
    // source position that was sampled. This needs sides of at most 256, or the byte would wrap.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            gu.SetPixel(x, y, static_cast<std::uint8_t>(x));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            gv.SetPixel(x, y, static_cast<std::uint8_t>(y));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The values stay between 27.5 and 227.5, and the colour channels between 7.5 and
            // 247.5, clear of the ends of a byte.
            const double v = 127.5 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0);
            smooth.SetPixel(x, y, static_cast<std::uint8_t>(v));
            const auto ch = [&](double p) { return static_cast<std::uint32_t>(127.5 + 120 * std::sin(p)); };
            colour.SetPixel(x, y, 0xff000000u | ch(x / 19.0) << 16 | ch(y / 27.0 + 1) << 8 | ch((x + y) / 41.0));
        }
    // The order of these pushes is the file layout the script slices by offset; changing one side
    // alone would compare the wrong pictures without any error.
    for (const TiledImage8* img : {&gu, &gv, &smooth})
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bytes.push_back(img->GetPixel(x, y));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<std::uint8_t>(colour.GetPixel(x, y) >> (8 * k)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in.raw").toStdString(), out = dir.filePath("out.raw").toStdString();
    WriteBytes(in, bytes);
    QString corners;
    for (const auto& c : quad)
        corners += QString("%1,%2,").arg(c[0]).arg(c[1]);
    // The trailing comma has to go, since Python cannot turn the empty last piece into a float.
    corners.chop(1);
    std::string error;
    ASSERT_TRUE(RunPython(python, kOpenCvScript,
                          {QString::fromStdString(in), QString::fromStdString(out), QString::number(w),
                           QString::number(h), QString::number(W), QString::number(H), corners,
                           QString::number(angle, 'g', 17), QString::number(scale, 'g', 17)},
                          &error))
        << error;
    const std::vector<std::uint8_t> cv = ReadBytes(out);
    const std::size_t plane = static_cast<std::size_t>(W) * H;
    // A short or reordered output is caught here, before the indexing below can run past the end.
    ASSERT_EQ(cv.size(), plane * 6 + plane * 4 * 2);
    const auto cvAt = [&](int k, int x, int y) {
        return static_cast<int>(cv[plane * k + static_cast<std::size_t>(y) * W + x]);
    };

    TMapOptions bilinear;
    bilinear.interpolation = 1;
    TiledImage8 pu, pv;
    ASSERT_TRUE(pu.Resize(W, H) && pv.Resize(W, H));
    ASSERT_TRUE(TPerspectiveMapper{6}.Draw(pu, gu, Quad(quad, w, h), bilinear));
    ASSERT_TRUE(TPerspectiveMapper{6}.Draw(pv, gv, Quad(quad, w, h), bilinear));
    int worst = 0, checked = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Plane 2 is the perspective interior mask, 0 near and outside the outline.
            if (cvAt(2, x, y) == 0)
                continue;
            ++checked;
            worst = std::max({worst, std::abs(pu.GetPixel(x, y) - cvAt(0, x, y)),
                              std::abs(pv.GetPixel(x, y) - cvAt(1, x, y))});
        }
    // Guards against a mask that came out nearly empty, which would make the comparison pass idly.
    // The quad's area is about 75000 pixels, so more than half of it must have been compared.
    EXPECT_GT(checked, 40000);
    // One grey step per source pixel: the sampled positions agree within
    // half a pixel, plus the rounding of the two bilinear weight grids.
    EXPECT_LE(worst, 1);

    const int affinePlaneBase = 3;
    for (int interpolation = 1; interpolation <= 2; ++interpolation) {
        SCOPED_TRACE(interpolation);
        TMapOptions o;
        o.interpolation = interpolation;
        TiledImage8 d8;
        TiledImage32 d32;
        ASSERT_TRUE(d8.Resize(W, H) && d32.Resize(W, H));
        // A positive angle turns clockwise on screen here, while OpenCV's rotation matrix takes
        // positive as counter-clockwise; the script negates the angle for that reason.
        ASSERT_TRUE(MapAffine8(d8, W / 2.0, H / 2.0, angle, scale, scale, false, smooth, o));
        ASSERT_TRUE(MapAffine32(d32, W / 2.0, H / 2.0, angle, scale, scale, false, colour, o));
        // Colour results follow the five single planes: linear starts at plane 5, and cubic four
        // planes later at plane 9.
        const std::size_t colourBase = plane * 5 + plane * 4 * static_cast<std::size_t>(interpolation - 1);
        int worst8 = 0, worst32 = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Plane 13, the last one, is the affine interior mask and serves both
                // interpolations.
                if (cv[plane * 5 + plane * 8 + static_cast<std::size_t>(y) * W + x] == 0)
                    continue;
                const int want8 = cvAt(affinePlaneBase + interpolation - 1, x, y);
                worst8 = std::max(worst8, std::abs(d8.GetPixel(x, y) - want8));
                const TBpp32 p = d32.GetPixel(x, y);
                const std::size_t at = colourBase + (static_cast<std::size_t>(y) * W + x) * 4;
                // Channel k is compared with byte k because the source was written lowest byte
                // first. Alpha is left out of this comparison.
                for (int k = 0; k < 3; ++k)
                    worst32 = std::max(worst32, std::abs(static_cast<int>((p >> (8 * k)) & 255) - cv[at + k]));
            }
        EXPECT_LE(worst8, 1);
        EXPECT_LE(worst32, 1);
    }
}

}  // namespace transform_kernels_test
} // namespace vorn::test
