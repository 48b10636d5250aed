/*
 * Draws two-colour pattern tiles by index and packs one into a tiled image for use as a repeating
 * texture. Each drawing calls Start to size and fill the image, then adds polygons, strokes,
 * rectangles, spans or discs; overlapping discs are first gathered in an 8-bit mask that PaintMask
 * lays down in the fore colour. Many shapes run past the tile on purpose, so that the part cut off
 * at one edge is supplied by a second shape at the opposite edge. Start and Mask throw
 * std::bad_alloc, which RenderPatternTile turns into false; whoever calls a drawing directly has
 * to expect the exception.
 */
#include "engine/filter/pattern_tiles.h"

#include "engine/compose/tiled_blit.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/support/memory.h"
#include "engine/support/numeric.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace vorn {

namespace {

constexpr double kMaxRadius = 1000.0;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundAway(double v)
{
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Coverage 0..255 of pixel (i, j) by the disc, or -1 for "leave alone".
int DiscCoverage(int i, int j, double cx, double cy, double r, bool antiAlias)
{
    // For larger discs the pixel's four corners, in 1/32 pixel units, settle most pixels without
    // sampling. Small discs skip this test because one can lie inside a pixel without touching a
    // corner and would be lost.
    if (r > 3) {
        const long long X = 32LL * i - SaturatingTruncToInt(32 * cx);
        const long long Y = 32LL * j - SaturatingTruncToInt(32 * cy);
        const long long R = SaturatingTruncToInt(32 * r);
        int inside = 0;
        for (long long dy : {0LL, 32LL})
            for (long long dx : {0LL, 32LL})
                inside += (X + dx) * (X + dx) + (Y + dy) * (Y + dy) < R * R;
        if (inside == 4)
            return 255;
        // A pixel the edge grazes between two corners, with no corner inside, is dropped here as
        // well.
        if (inside == 0)
            return -1;
    }
    // Edge pixels are judged by 5 x 5 sample points in fifths of a pixel, with centre and radius
    // truncated to the same grid.
    const long long R5 = SaturatingTruncToInt(5 * r);
    int count = 0;
    for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 5; ++u) {
            const long long sx = 5LL * i - SaturatingTruncToInt(5 * cx) + u;
            const long long sy = 5LL * j - SaturatingTruncToInt(5 * cy) + v;
            count += sx * sx + sy * sy < R5 * R5;
        }
    if (antiAlias)
        return count * 255 / 25;
    // Without antialiasing the pixel is all or nothing: 13 samples give 132 and paint it fully, 12
    // give 122 and leave it alone.
    const int coverage = count * 255 / 25;
    return coverage < 128 ? -1 : 255;
}

template <class TImage, class TPaint>
void DrawDisc(TImage& image, const TDiscOptions& o, double cx, double cy, double r, TPaint&& paint)
{
    // Written as a negated range so that a NaN radius is refused too.
    if (!(r > 0 && r <= kMaxRadius))
        return;
    const int left = std::max(SaturatingTruncToInt(cx - r), 0);
    const int top = std::max(SaturatingTruncToInt(cy - r), 0);
    // The right and bottom ends are counted from the unclipped start, so a disc cut by the left or
    // top edge keeps its extent: cx = 0 and r = 4 give -4 + 10 = 6.
    const int right = std::min(SaturatingTruncToInt(cx - r) + SaturatingTruncToInt(2 * r + 2), image.width);
    const int bottom = std::min(SaturatingTruncToInt(cy - r) + SaturatingTruncToInt(2 * r + 2), image.height);
    for (int j = top; j < bottom; ++j)
        for (int i = left; i < right; ++i) {
            const int coverage = DiscCoverage(i, j, cx, cy, r, o.antiAlias);
            // Coverage scales the opacity: opacity 128 with coverage 132 blends at 66. Both 0 and
            // -1 paint nothing.
            if (coverage > 0)
                paint(i, j, static_cast<std::uint8_t>(o.opacity * coverage / 255));
        }
}

// A fresh mask of the tile's size, cleared. The drawings go on without
// checks; a mask that could not be made ends the whole drawing.
CImage8 Mask(const CImage32& image)
{
    CImage8 m;
    if (!m.Resize(image.width, image.height))
        throw std::bad_alloc();
    m.Fill(0);
    return m;
}

// Value 255 adds a disc to the mask and value 0 cuts one out of what is already there, so the
// order of calls shapes the result.
void Disc8(CImage8& mask, double cx, double cy, double r, int value, bool antiAlias)
{
    TDiscOptions o;
    o.colour = static_cast<TBpp32>(value);
    o.antiAlias = antiAlias;
    DrawDisc8(mask, o, cx, cy, r);
}

// The 8-bit blends of same-sized masks.
enum class EMaskOp { kMultiply, kSubtract, kAdd };

// Multiply keeps what both masks cover, subtract cuts the source out, and add joins the two.
// Pixels are paired by index, so different widths would shear the source; the smaller count merely
// keeps the loop inside both buffers.
void Combine(CImage8& target, const CImage8& source, EMaskOp op)
{
    const int n = std::min(target.width * target.height, source.width * source.height);
    TBpp8* t = target.Data();
    const TBpp8* s = source.Data();
    for (int i = 0; i < n; ++i) {
        switch (op) {
        case EMaskOp::kMultiply: t[i] = static_cast<TBpp8>(t[i] * s[i] / 255); break;
        case EMaskOp::kSubtract: t[i] = static_cast<TBpp8>(std::max(0, t[i] - s[i])); break;
        case EMaskOp::kAdd: t[i] = static_cast<TBpp8>(std::min(255, t[i] + s[i])); break;
        }
    }
}

// The mask as the fore colour's coverage over the tile.
void PaintMask(CImage32& image, const CImage8& mask, TBpp32 fore)
{
    for (int y = 0; y < std::min(image.height, mask.height); ++y)
        for (int x = 0; x < std::min(image.width, mask.width); ++x) {
            const TBpp8 m = mask.GetPixel(x, y);
            if (m)
                image.BlendPixel(x, y, fore, m);
        }
}

// The tile sized and filled with the background; like Mask, throws when it
// cannot be made.
void Start(CImage32& image, int w, int h, TBpp32 back)
{
    // A tile is at least 1 x 1, so a size of 0 still leaves an image to fill.
    if (!image.Resize(std::max(w, 1), std::max(h, 1)))
        throw std::bad_alloc();
    image.FillRect(0, 0, image.width, image.height, back);
}

// The two switches are separate because some drawings pass false for antialias and let the option
// control supersampling alone.
TPolygonFill FillFlags(bool antialias, bool supersample)
{
    TPolygonFill f;
    f.antialias = antialias;
    f.supersample = supersample;
    return f;
}

// The nonzero rule keeps a stroke solid where its outline overlaps itself.
void FillPoints(CImage32& image, const TPointList& points, TBpp32 colour, TPolygonFill flags, int opacity = 255)
{
    (void)FillPolygonPointsNonZero32(image, points, colour, opacity, flags);
}

TPointList Points(std::initializer_list<TPointD> list)
{
    TPointList p;
    for (const TPointD& q : list)
        p.Push(q);
    return p;
}

// An open polyline stroked to a band of the given width.
void StrokeOpen(CImage32& image, const TPointList& line, double width, TBpp32 colour, TPolygonFill flags)
{
    TPolygon outline;
    outline.MakeStrokeOutline2(line, width);
    FillPoints(image, outline.points, colour, flags);
}

// A closed outline (the first point repeated at the end here) stroked.
void StrokeClosed(CImage32& image, TPointList line, double width, TBpp32 colour, TPolygonFill flags)
{
    // The list is taken by value, so adding the closing point here does not change the caller's
    // outline.
    line.Close();
    TPolygon outline;
    outline.MakeStrokeOutline(line, width);
    FillPoints(image, outline.points, colour, flags);
}

// Six discs from the largest to the smallest, alternating 255 and 0, each painting over the middle
// of the one before. Rings remain from r to 5/6 r, 4/6 to 3/6 and 2/6 to 1/6, with an empty
// centre. Drawn the other way round, the large disc would hide the rest.
void Rings8(CImage8& mask, double cx, double cy, double r, bool antiAlias)
{
    for (int k = 0; k < 6; ++k)
        Disc8(mask, cx, cy, r * (6 - k) / 6.0, k % 2 == 0 ? 255 : 0, antiAlias);
}

// The hexagon around (cx, cy) with half-extents hx, hy (pointy top), closed.
TPointList Hexagon(double cx, double cy, double hx, double hy)
{
    // The upright sides run from cy - hy to cy + hy and the tips lie at 2 * hy, so the total
    // height is 4 * hy. The sides are equal when hx is hy times the square root of 3. The six
    // corners are listed once; StrokeClosed adds the repeat of the first.
    TPointList p = Points({{cx - hx, cy - hy}, {cx, cy - 2 * hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy},
                           {cx, cy + 2 * hy}, {cx - hx, cy + hy}});
    return p;
}

// Four directions of length x, 30 degrees off the horizontal: 0 goes right and up, 1 right and
// down, 2 left and down, 3 left and up. Directions 0 and 2 cancel out, as do 1 and 3.
struct THexSteps {
    TPointD v[4];
    explicit THexSteps(double x)
    {
        const double s = std::sin(kPi / 3) * x;
        const double c = std::cos(kPi / 3) * x;
        v[0] = {s, -c};
        v[1] = {s, c};
        v[2] = {-s, c};
        v[3] = {-s, -c};
    }
    TPointD Step(TPointD p, int index, double n) const
    {
        return {p.x + n * v[index].x, p.y + n * v[index].y};
    }
};

void FillSayagataFret(const THexSteps& steps, CImage32& image, TPointD start, TBpp32 colour, bool antiAlias)
{
    // Pairs of direction and length, walked from the start point. The walk ends one step of
    // direction 2 away from the start, so the polygon's closing edge is the last side, a step of
    // direction 0. Changing one entry without balancing it bends that closing edge.
    static const int kSteps[27][2] = {{1, 7}, {2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}, {2, 7}, {1, 1},
                                      {0, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}, {3, 7}, {0, 1}, {1, 1}, {0, 1},
                                      {1, 1}, {2, 1}, {1, 1}, {0, 7}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}};
    TPointList points;
    TPointD p = start;
    points.Push(p);
    for (const auto& s : kSteps) {
        p = steps.Step(p, s[0], s[1]);
        points.Push(p);
    }
    FillPoints(image, points, colour, FillFlags(false, antiAlias));
}

} // namespace

void DrawDisc32(CImage32& image, const TDiscOptions& options, double cx, double cy, double r)
{
    DrawDisc(image, options, cx, cy, r,
             [&](int x, int y, std::uint8_t op) { image.BlendPixel(x, y, options.colour, op); });
}

void DrawDisc8(CImage8& image, const TDiscOptions& options, double cx, double cy, double r)
{
    // An 8-bit image has no colour, so the low byte of the option's colour is the value blended
    // in.
    const auto value = static_cast<TBpp8>(options.colour & 0xffu);
    DrawDisc(image, options, cx, cy, r, [&](int x, int y, std::uint8_t op) { image.BlendPixel(x, y, value, op); });
}

void DrawWagaraSeigaiha(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, 2 * a, a, back);
    const int h = a / 2;
    CImage8 mask = Mask(image);
    // Listed from top to bottom, each row half a tile lower. Every ring set replaces what lies
    // under it, so lower scales overlap upper ones; another order would reverse the overlap.
    const double centres[4][2] = {{double(a), double(h)}, {0.0, 2.0 * h}, {2.0 * a, 2.0 * h}, {double(a), double(a + h)}};
    for (const auto& c : centres)
        Rings8(mask, c[0], c[1], a, antiAlias);
    PaintMask(image, mask, fore);
}

void DrawWagaraHishiSeigaiha(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, 2 * ai, ai, back);
    const double a = ai;
    const double w = a / 15;
    const TPolygonFill flags = FillFlags(antiAlias, antiAlias);
    // The diamond joins the middles of the tile's four sides. The lines drawn below all run at its
    // slope of one half.
    StrokeClosed(image, Points({{a, 0}, {2 * a, a / 2}, {a, a}, {0, a / 2}}), w, fore, flags);
    // These lines cut the two lower corners outside the diamond and would meet at x = a, below the
    // tile. With dy = a / 4 they reach just the corner itself.
    for (double dy : {0.0, a / 4}) {
        StrokeOpen(image, Points({{-a / 2, a / 2 + dy}, {a, 5 * a / 4 + dy}}), w, fore, flags);
        StrokeOpen(image, Points({{5 * a / 2, a / 2 + dy}, {a, 5 * a / 4 + dy}}), w, fore, flags);
    }
    // Three nested chevrons with peaks at a / 4, a / 2 and 3a / 4. Their ends lie on the diamond's
    // lower sides: at x = a / 4 that side is at a / 2 + a / 8 = 5a / 8.
    StrokeOpen(image, Points({{a / 4, 5 * a / 8}, {a, a / 4}, {7 * a / 4, 5 * a / 8}}), w, fore, flags);
    StrokeOpen(image, Points({{a / 2, 3 * a / 4}, {a, a / 2}, {3 * a / 2, 3 * a / 4}}), w, fore, flags);
    StrokeOpen(image, Points({{3 * a / 4, 7 * a / 8}, {a, 3 * a / 4}, {5 * a / 4, 7 * a / 8}}), w, fore, flags);
    // Lines for the two upper corners. They start on the diamond's upper sides, at quarter points,
    // and run outward beyond the tile.
    for (int k = 1; k <= 3; ++k) {
        StrokeOpen(image, Points({{k * a / 4, a / 2 - k * a / 8}, {k * a / 4 - 2 * a, -a / 2 - k * a / 8}}), w, fore,
                   flags);
        StrokeOpen(image, Points({{a + k * a / 4, k * a / 8}, {3 * a + k * a / 4, k * a / 8 - a}}), w, fore, flags);
    }
}

void DrawWagaraSippou(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, a, a, back);
    const int h = a / 2;
    CImage8 corners = Mask(image);
    for (double y : {0.0, double(a)})
        for (double x : {0.0, double(a)})
            Disc8(corners, x, y, h, 255, antiAlias);
    CImage8 centre = Mask(image);
    Disc8(centre, h, h, h, 255, antiAlias);
    // The corner discs and the centre disc have the same radius, so the product leaves four petals
    // where the centre overlaps a corner.
    Combine(corners, centre, EMaskOp::kMultiply);
    PaintMask(image, corners, fore);
}

void DrawWagaraSippou2(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, a, a, back);
    const double h = a / 2;
    CImage8 result = Mask(image);
    const double centres[5][2] = {{h, h}, {0, 0}, {double(a), 0}, {0, double(a)}, {double(a), double(a)}};
    // Each circle is a band from 0.93 to 1.07 of the half size, made as a disc minus a smaller
    // one. A fresh mask per ring matters: cutting the hole directly in the result would erase
    // parts of the earlier rings where they cross it.
    for (const auto& c : centres) {
        CImage8 ring = Mask(image);
        Disc8(ring, c[0], c[1], 1.07 * h, 255, antiAlias);
        CImage8 hole = Mask(image);
        Disc8(hole, c[0], c[1], 0.93 * h, 255, antiAlias);
        Combine(ring, hole, EMaskOp::kSubtract);
        Combine(result, ring, EMaskOp::kAdd);
    }
    PaintMask(image, result, fore);
}

void DrawWagaraSankiKuzushi(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, 2 * ai, 2 * ai, back);
    CImage32 across;
    CImage32 down;
    if (!across.Resize(ai, ai) || !down.Resize(ai, ai))
        throw std::bad_alloc();
    across.FillRect(0, 0, ai, ai, back);
    down.FillRect(0, 0, ai, ai, back);
    const double a = ai;
    // Bars are an eighth of the quarter tile thick, so sizes divisible by 8 fall on whole pixels
    // and need no polygons. For 32 the bars start at 2, 10, 18 and 26, are 4 thick and 28 long.
    if (antiAlias && ai % 8 != 0) {
        const TPolygonFill flags = FillFlags(true, true);
        for (int k = 0; k < 4; ++k) {
            TPointList bar;
            // The two sixteenths add up to a / 8, the middle of bar k, which puts its edge a / 16
            // from the border as in the whole-pixel branch.
            bar.MakeRect(a / 2, k * a / 4 + a / 16 + a / 16, 7 * a / 8, a / 8, 0.0);
            FillPoints(across, bar, fore, flags);
            bar.MakeRect(k * a / 4 + a / 16 + a / 16, a / 2, a / 8, 7 * a / 8, 0.0);
            FillPoints(down, bar, fore, flags);
        }
    } else {
        const int e = ai / 8;
        const int s = ai / 16;
        for (int k = 0; k < 4; ++k) {
            across.FillRect(s, s + 2 * k * e, ai - e, e, fore);
            down.FillRect(s + 2 * k * e, s, e, ai - e, fore);
        }
    }
    // The two squares alternate like a checkerboard: horizontal bars at top left and bottom right,
    // vertical ones in the other two quarters.
    for (int y = 0; y < ai; ++y)
        for (int x = 0; x < ai; ++x) {
            image.SetPixel(x, y, across.GetPixel(x, y));
            image.SetPixel(x + ai, y + ai, across.GetPixel(x, y));
            image.SetPixel(x + ai, y, down.GetPixel(x, y));
            image.SetPixel(x, y + ai, down.GetPixel(x, y));
        }
}

void DrawWagaraYagasuri(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias, bool variant)
{
    const int s5 = ai / 5;
    const int fi = variant ? 3 * ai : 2 * ai;
    // One column is two feather halves of width ai with a strip of ai / 5 between them. For ai =
    // 10 the tile is 44 x 60, or 44 x 80 in the variant with its longer feathers.
    const int gi = s5 + 2 * ai;
    Start(image, 2 * gi, 2 * (ai + fi), back);
    const double a = ai;
    const double f = fi;
    const double g = gi;
    const TPolygonFill flags = FillFlags(antiAlias, antiAlias);
    // The left column's slanted feathers run off the bottom edge; these two triangles are their
    // ends coming back in at the top.
    FillPoints(image, Points({{0, 0}, {a, 0}, {a, a}}), fore, flags);
    FillPoints(image, Points({{g - a, 0}, {g, 0}, {g - a, a}}), fore, flags);
    FillPoints(image, Points({{0, a + f}, {a, 2 * a + f}, {a, 2 * a + 2 * f}, {0, 2 * a + 2 * f}}), fore, flags);
    FillPoints(image, Points({{g, a + f}, {g, 2 * a + 2 * f}, {g - a, 2 * a + 2 * f}, {g - a, 2 * a + f}}), fore,
               flags);
    // The right column sits half a tile height, a + f, away from the left one, so its feathers fit
    // between top and bottom uncut.
    FillPoints(image, Points({{g, 0}, {g + a, a}, {g + a, 2 * a + f}, {g, a + f}}), fore, flags);
    FillPoints(image, Points({{2 * g, 0}, {2 * g, a + f}, {2 * g - a, 2 * a + f}, {2 * g - a, a}}), fore, flags);
    // The shaft fills the strip on the stretch where its own column has no feathers. In the right
    // column that stretch wraps around the tile's edge and takes two rectangles.
    image.FillRectBlend(ai, ai, s5, ai + fi, fore, 255);
    image.FillRectBlend(gi + ai, 0, s5, ai, fore, 255);
    image.FillRectBlend(gi + ai, 2 * ai + fi, s5, fi, fore, 255);
}

void DrawWagaraUroko(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    // Two rows of nearly equilateral triangles, truncated to whole pixels: ai = 20 gives a height
    // of 34 and rows of 17.
    const int hi = SaturatingTruncToInt(ai * std::sqrt(3.0));
    Start(image, ai, hi, back);
    const double a = ai;
    const double h = ai / 2;
    const double H = hi;
    const double v = hi / 2;
    const TPolygonFill flags = FillFlags(antiAlias, antiAlias);
    FillPoints(image, Points({{h, 0}, {a, v}, {0, v}}), fore, flags);
    // The lower triangle is split at the tile's sides; its two halves join when tiles stand next
    // to each other.
    FillPoints(image, Points({{0, v}, {h, H}, {0, H}}), fore, flags);
    FillPoints(image, Points({{a, v}, {a, H}, {h, H}}), fore, flags);
}

void DrawWagaraHoundsTooth(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, 2 * ai, 2 * ai, back);
    // The lower left quarter is solid and the upper right one stays background. The other two hold
    // a diagonal band and a corner triangle, with the diagonals all running the same way.
    image.FillRect(0, ai, ai, ai, fore);
    const double a = ai;
    const double h = ai / 2;
    const TPolygonFill flags = FillFlags(antiAlias, antiAlias);
    FillPoints(image, Points({{h, 0}, {a, 0}, {0, a}, {0, h}}), fore, flags);
    FillPoints(image, Points({{a, h}, {a, a}, {h, a}}), fore, flags);
    FillPoints(image, Points({{a, a}, {a + h, a}, {a, a + h}}), fore, flags);
    FillPoints(image, Points({{2 * a, a}, {2 * a, a + h}, {a + h, 2 * a}, {a, 2 * a}}), fore, flags);
}

void DrawWagaraPolkaDot(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias, int density)
{
    Start(image, ai, ai, back);
    // Density is the dot's diameter in percent of the tile: 50 gives a radius of 0.25. Below 5 the
    // dot stays at the size for 5, and above 100 at the size for 100.
    const double d = density < 5 ? 0.025 : density <= 100 ? density / 200.0 : 0.5;
    const double a = ai;
    TDiscOptions o;
    o.colour = fore;
    o.antiAlias = antiAlias;
    // Dots at the four corners supply a quarter each and form one whole dot where tiles meet.
    const double centres[5][2] = {{0, 0}, {a, 0}, {0, a}, {a, a}, {a / 2, a / 2}};
    for (const auto& c : centres)
        DrawDisc32(image, o, c[0], c[1], d * a);
}

void DrawWagaraSuriBitta(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, ai, ai, back);
    const double a = ai;
    TPolygon square;
    square.MakeRoundRect(a / 2, a / 2, 0.85 * a, 0.85 * a, 0.0, 0.4);
    // The rounded square goes down first at about half strength, so the disc drawn afterwards
    // stands out in the same colour.
    FillPoints(image, square.points, fore, FillFlags(antiAlias, antiAlias), 128);
    TDiscOptions o;
    o.colour = fore;
    o.antiAlias = antiAlias;
    DrawDisc32(image, o, a / 2, a / 2, 0.15 * a);
}

void DrawWagaraKikkou(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    // Half the width of a regular hexagon of side 2 * ai. For ai = 10 this is 17, the thin stroke
    // is 2 and the tile is 34 x 60.
    const int ei = SaturatingTruncToInt(ai * std::sqrt(3.0));
    const int fi = SaturatingTruncToInt(0.2 * ai);
    Start(image, 2 * ei, 6 * ai, back);
    const double e = ei;
    const double a = ai;
    const TPolygonFill flags = FillFlags(false, antiAlias);
    StrokeClosed(image, Hexagon(e, 3 * a, e, a), 3.0 * fi, fore, flags);
    const double ihx = SaturatingTruncToInt(0.7 * ei);
    const double ihy = SaturatingTruncToInt(0.7 * ai);
    // Smaller, thinner hexagons sit inside the central one and inside the four that meet at the
    // tile's corners.
    const double centres[5][2] = {{e, 3 * a}, {0, 0}, {2 * e, 0}, {0, 6 * a}, {2 * e, 6 * a}};
    for (const auto& c : centres)
        StrokeClosed(image, Hexagon(c[0], c[1], ihx, ihy), fi, fore, flags);
    // Uprights from the central hexagon's tips run past the top and bottom edges and form the
    // sides between the corner hexagons.
    StrokeOpen(image, Points({{e, a}, {e, -a}}), 3.0 * fi, fore, flags);
    StrokeOpen(image, Points({{e, 5 * a}, {e, 7 * a}}), 3.0 * fi, fore, flags);
}

void DrawWagaraCheckerBoard(CImage32& image, int a, TBpp32 fore, TBpp32 back)
{
    Start(image, 2 * a, 2 * a, back);
    image.FillRect(0, 0, a, a, fore);
    image.FillRect(a, a, a, a, fore);
}

void DrawWagaraAsanoha(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    // The tile holds a grid of nearly equilateral triangles of side 2 * ai; for ai = 30 the width
    // is 103, cut down from 103.9.
    const int wi = SaturatingTruncToInt(2 * ai * std::sqrt(3.0));
    Start(image, wi, 2 * ai, back);
    const double a = ai;
    const double W = wi;
    const double c = W / 2;
    // About a sixth of c, so c / 2 - p and c / 2 + p lie near one and two thirds of the way. Those
    // are the points where the small inner triangles meet.
    const double p = a * (1 / std::sqrt(3.0)) * 0.5;
    const TPolygonFill flags = FillFlags(false, antiAlias);
    const double band = a / 15;
    StrokeOpen(image, Points({{c, 0}, {c, 3 * a}}), band, fore, flags);
    StrokeOpen(image, Points({{0, 0}, {0, 3 * a}}), band, fore, flags);
    StrokeOpen(image, Points({{W, 0}, {W, 3 * a}}), band, fore, flags);
    StrokeOpen(image, Points({{0, 0}, {W, 2 * a}}), band, fore, flags);
    StrokeOpen(image, Points({{0, 2 * a}, {W, 0}}), band, fore, flags);
    // One parallelogram per quarter of the tile, from the middle to that quarter's outer corner.
    // The diagonals drawn above split them lengthwise.
    StrokeClosed(image, Points({{c, a}, {c / 2 - p, a}, {0, 0}, {c / 2 + p, 0}}), band, fore, flags);
    StrokeClosed(image, Points({{c, a}, {3 * c / 2 + p, a}, {W, 0}, {3 * c / 2 - p, 0}}), band, fore, flags);
    StrokeClosed(image, Points({{c, a}, {c / 2 - p, a}, {0, 2 * a}, {c / 2 + p, 2 * a}}), band, fore, flags);
    StrokeClosed(image, Points({{c, a}, {3 * c / 2 + p, a}, {W, 2 * a}, {3 * c / 2 - p, 2 * a}}), band, fore, flags);
}

void DrawWagaraTatewaku(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    const int n = SaturatingTruncToInt(2.5 * ai);
    Start(image, ai, n, back);
    const double a = ai;
    const double half = a / 16;
    for (int i = 0; i < n; ++i) {
        // One full wave over the tile's height, so the row after the last equals the first and
        // tiles join vertically. When n is 0 the loop does not run, and the division is not
        // reached.
        const double c = std::cos(2 * kPi * i / n);
        // Two bands mirrored about the middle: closest at row 0, at about 0.39a and 0.61a, and
        // farthest apart halfway down, at about 0.11a and 0.89a.
        for (double centre : {a * c / 7 + a / 4, 0.75 * a - a * c / 7}) {
            if (antiAlias) {
                image.FillSpanF(centre - half, centre + half, i, fore, 255);
            } else {
                const int x0 = SaturatingTruncToInt(centre - half);
                const int x1 = SaturatingTruncToInt(centre + half);
                // The last column is x1 - 1, but not before x0, so a thin band still keeps one
                // pixel per row.
                image.FillSpan(x0, std::max(x0, x1 - 1), i, fore, 255);
            }
        }
    }
}

void DrawWagaraHundouTsunagi(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    Start(image, ai, ai, back);
    const double a = ai;
    CImage8 mask = Mask(image);
    Disc8(mask, a / 2, a / 2, a / 2, 255, antiAlias);
    // The centre disc must come first: the two zero discs then bite into it at top left and bottom
    // right, leaving a shape with a narrow waist.
    Disc8(mask, 0, 0, a / 2, 0, antiAlias);
    Disc8(mask, a, a, a / 2, 0, antiAlias);
    PaintMask(image, mask, fore);
}

void DrawWagaraSayagata(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    const THexSteps steps(a / 4.0);
    // Ten steps to the side and twenty halves of a step down. For a = 40 a step is 10 long, which
    // makes the tile 87 x 100.
    const int w = std::max(1, RoundAway(10 * steps.v[0].x));
    const int h = std::max(1, RoundAway(20 * steps.v[1].y));
    Start(image, w, h, back);
    const TPointD origin{0, 0};
    const TPointD t1 = steps.Step(steps.Step(origin, 0, 5), 1, 5);
    const TPointD t2 = steps.Step(t1, 0, 10);
    const TPointD u = steps.Step(steps.Step(origin, 0, 10), 1, 10);
    // Up to rounding, the starts are (0, 0), (w, -h/2), (w, 0), (2w, -h/2), (0, h/2), (2w, 0) and
    // (w, h/2). Several lie on or beyond the tile's edge because a fret reaches far to the left
    // and fills the tile from there.
    const TPointD starts[7] = {origin, steps.Step(origin, 0, 10), t1, t2, steps.Step(t2, 2, 20), u,
                               steps.Step(u, 2, 10)};
    for (const TPointD& s : starts)
        FillSayagataFret(steps, image, s, fore, antiAlias);
}

void DrawWagaraZigzag(CImage32& image, int ai, TBpp32 fore, TBpp32 back, bool antiAlias)
{
    const int wi = SaturatingTruncToInt(2.1 * ai);
    Start(image, wi, ai, back);
    const double a = ai;
    const double W = wi;
    const TPolygonFill flags = FillFlags(false, antiAlias);
    const double band = a / 12;
    StrokeOpen(image, Points({{W / 2, a}, {W, 0}}), band, fore, flags);
    StrokeOpen(image, Points({{W / 2, a}, {0, 0}}), band, fore, flags);
    // Parts of the neighbouring zigzag, parallel to the V above. The first enters at the middle of
    // the top edge, the second ends at the bottom left corner, and the third touches the bottom
    // right corner with the width of its band.
    StrokeOpen(image, Points({{0.75 * W, a / 2}, {0.25 * W, -a / 2}}), band, fore, flags);
    StrokeOpen(image, Points({{0.25 * W, a / 2}, {-0.25 * W, 1.5 * a}}), band, fore, flags);
    StrokeOpen(image, Points({{W / 2, 2 * a}, {1.5 * W, 0}}), band, fore, flags);
}

// The order must match the cases in DrawWagara, since the same index picks name and drawing. An
// index out of range gives an empty string, not null.
const char* WagaraName(int index)
{
    static const char* const kNames[kWagaraCount] = {
        "Sea (Seigaiha)", "Sea (Hishi Seigaiha)", "Sippou",          "Sippou 2",         "Sanki Kuzushi",
        "Arrow (Yagasuri)", "Arrow 2 (Yagasuri)", "Scale (Uroko)",   "Hound's Tooth",    "Polka Dot",
        "Suri Bitta",       "Turtle (Kikkou)",    "Checker Board",   "Asanoha",          "Tatewaku",
        "Hundou Tsunagi",   "Sayagata"};
    return index >= 0 && index < kWagaraCount ? kNames[index] : "";
}

// An index without a case leaves the image untouched. Density reaches the polka dots alone.
void DrawWagara(CImage32& image, int index, int size, TBpp32 fore, TBpp32 back, bool antiAlias, int density)
{
    switch (index) {
    case 0: DrawWagaraSeigaiha(image, size, fore, back, antiAlias); break;
    case 1: DrawWagaraHishiSeigaiha(image, size, fore, back, antiAlias); break;
    case 2: DrawWagaraSippou(image, size, fore, back, antiAlias); break;
    case 3: DrawWagaraSippou2(image, size, fore, back, antiAlias); break;
    case 4: DrawWagaraSankiKuzushi(image, size, fore, back, antiAlias); break;
    // The arrows get half the size because their tile is over four times as wide as its parameter:
    // size 20 gives 44 x 60 pixels. The hexagon pattern below is halved as well.
    case 5: DrawWagaraYagasuri(image, size / 2, fore, back, antiAlias, false); break;
    case 6: DrawWagaraYagasuri(image, size / 2, fore, back, antiAlias, true); break;
    case 7: DrawWagaraUroko(image, size, fore, back, antiAlias); break;
    case 8: DrawWagaraHoundsTooth(image, size, fore, back, antiAlias); break;
    case 9: DrawWagaraPolkaDot(image, size, fore, back, antiAlias, density); break;
    case 10: DrawWagaraSuriBitta(image, size, fore, back, antiAlias); break;
    case 11: DrawWagaraKikkou(image, SaturatingTruncToInt(size * 0.5), fore, back, antiAlias); break;
    case 12: DrawWagaraCheckerBoard(image, size, fore, back); break;
    case 13: DrawWagaraAsanoha(image, size, fore, back, antiAlias); break;
    case 14: DrawWagaraTatewaku(image, size, fore, back, antiAlias); break;
    case 15: DrawWagaraHundouTsunagi(image, size, fore, back, antiAlias); break;
    case 16: DrawWagaraSayagata(image, size, fore, back, antiAlias); break;
    default: break;
    }
}

bool RenderPatternTile(TiledImage32& out, int pattern, int size, std::uint8_t antiAlias, TBpp32 fore, TBpp32 back,
                       int density)
{
    if (pattern < 0 || pattern >= kWagaraCount) {
        (void)out.Resize(0, 0);
        return false;
    }
    CImage32 tile;
    // The tile is drawn aside, so running out of memory here returns false with out still holding
    // its old content.
    if (!FalseWhenOutOfMemory([&] {
            DrawWagara(tile, pattern, size, fore, back, antiAlias != 0, density);
            return true;
        }))
        return false;
    if (!out.Resize(tile.width, tile.height))
        return false;
    // OR into the emptied store, which reads 0: an exact copy, unless a
    // tile of it could not be made.
    TPaintOp32 op;
    op.mode = EPaintMode::kOr;
    // Taken after Resize and compared after the blit, so tiles missed earlier do not count against
    // this copy.
    const std::uint32_t missed = out.MissedTiles();
    return BlitImage32ToTiled32All(op, out, 0, 0, tile) && out.MissedTiles() == missed;
}

// Parameters for laying the tile unscaled, at full opacity and repeated; angle and smoothing are
// left to the caller.
TTextureParams PatternTextureParams(double angle, bool smooth)
{
    TTextureParams params;
    params.opacity = 255;
    params.zoom = 1.0;
    params.angle = angle;
    params.bilinear = smooth;
    params.repeat = true;
    return params;
}

} // namespace vorn
