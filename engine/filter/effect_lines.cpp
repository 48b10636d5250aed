/*
 * Draws three kinds of line effect into tiled images: wedges running inward from an outer ellipse,
 * strokes around an ellipse between two radii, and parallel strokes at an angle. The Draw32, Draw8
 * and Draw1 methods store a target and a value, then run the class's Draw. Draw fixes the area and
 * the line count, shifts the centre and clip by the offset, and loops over jittered lines. Lines
 * that pass the clip test are scaled, turned into a polygon outline and handed to DrawLine, which
 * writes to whichever targets are set. Geometry and clip are unscaled up to that point.
 */
#include "engine/filter/effect_lines.h"

#include "engine/image/polygon_fill_points.h"
#include "engine/image/shape_coverage.h"
#include "engine/support/numeric.h"
#include "engine/support/polygon_fill.h"
#include "engine/support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorn {

namespace {

double Distance(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

// The point of a rectangle farthest from any given point is a corner, so a circle of this radius
// around (cx, cy) covers the whole area, even when the centre lies outside it.
double LargestCornerDistance(const TRect& area, double cx, double cy)
{
    const double xs[2] = {static_cast<double>(area.x), static_cast<double>(area.x) + area.width};
    const double ys[2] = {static_cast<double>(area.y), static_cast<double>(area.y) + area.height};
    double r = 0.0;
    for (double x : xs)
        for (double y : ys)
            r = std::max(r, Distance(cx, cy, x, y));
    return r;
}

// The unit normal (-dy, dx) / |d| of p0 -> p1; false for a point.
bool Normal(const TPointD& p0, const TPointD& p1, TPointD& n, TPointD& d)
{
    d = {p1.x - p0.x, p1.y - p0.y};
    const double len = std::hypot(d.x, d.y);
    // Written as a negated test so that a NaN length is refused too. d is already set by then and
    // is the full difference, not a unit vector; for (0,0) to (3,4) n becomes (-0.8, 0.6).
    if (!(len > 0))
        return false;
    n = {-d.y / len, d.x / len};
    return true;
}

TPointD Scaled(const TPointD& p, double s)
{
    return {p.x * s, p.y * s};
}

// Blends value into the pixel at opacity o (the store's own blend).
template <class T>
void Plot(TiledImage<T>& image, int x, int y, typename TiledImage<T>::Pixel value, int o)
{
    // The unsigned casts turn negative coordinates into huge values, so one comparison per axis
    // rejects both sides. Callers may therefore pass pixels outside the image.
    if (o <= 0 || static_cast<unsigned>(x) >= static_cast<unsigned>(image.width)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(image.height))
        return;
    image.BlendPixel(x, y, value, static_cast<std::uint8_t>(std::min(o, 255)));
}

// Antialiased line in 16.16 fixed point: each step along the major axis splits its opacity between
// two neighbouring pixels on the minor axis. From (0,0) to (4,1) at opacity 255, minorStep is
// 16384; at k = 1 the fraction f is 64, so (1,0) gets 191 and (1,1) gets 64.
template <class T>
void WuLine(TiledImage<T>& image, int x0, int y0, int op0, int x1, int y1, int op1,
            typename TiledImage<T>::Pixel value)
{
    const bool xMajor = std::llabs(static_cast<long long>(x1) - x0) >= std::llabs(static_cast<long long>(y1) - y0);
    // Walk along the major axis from the smaller end.
    int a0 = xMajor ? x0 : y0;
    int a1 = xMajor ? x1 : y1;
    int b0 = xMajor ? y0 : x0;
    int b1 = xMajor ? y1 : x1;
    // The opacities must swap along with the ends, or the fade would run the wrong way.
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
        std::swap(op0, op1);
    }
    // Widened to 64 bits because the ends may be up to 1e9 either side of zero, and their
    // difference times 65536 does not fit an int. A single point has major 0, so both steps are 0
    // and one dot is drawn.
    const long long major = static_cast<long long>(a1) - a0;
    const long long minorStep = major ? ((static_cast<long long>(b1) - b0) * 65536) / major : 0;
    const long long opStep = major ? ((static_cast<long long>(op1) - op0) * 65536) / major : 0;
    // Only the steps whose major position lies inside the image are drawn.
    const int extent = xMajor ? image.width : image.height;
    // k still counts from the unclipped end, so cutting the range changes neither the slope nor
    // the fade. With a0 = -5 and an extent of 10, k runs from 5 to at most 14.
    const long long first = std::max<long long>(0, -static_cast<long long>(a0));
    const long long last = std::min<long long>(major, static_cast<long long>(extent) - 1 - a0);
    for (long long k = first; k <= last; ++k) {
        const long long minor = static_cast<long long>(b0) * 65536 + minorStep * k;
        // The shift rounds down for negative values as well, so m and the fraction f stay
        // consistent across zero.
        const long long m = minor >> 16;
        const int f = static_cast<int>((minor >> 8) & 0xff);
        const int op = static_cast<int>((static_cast<long long>(op0) * 65536 + opStep * k) >> 16);
        const int a = static_cast<int>(a0 + k);
        const int near = op * (255 - f) / 255;
        const int far = op * f / 255;
        if (xMajor) {
            Plot(image, a, static_cast<int>(m), value, near);
            Plot(image, a, static_cast<int>(m + 1), value, far);
        } else {
            Plot(image, static_cast<int>(m), a, value, near);
            Plot(image, static_cast<int>(m + 1), a, value, far);
        }
    }
}

TPolygonFill FillOptions(bool antialias, bool highQuality)
{
    TPolygonFill f;
    f.SetQuality(highQuality ? 4 : 1);
    f.antialias = antialias;
    f.supersample = antialias;
    return f;
}

// Empties out and starts it with the two ends of the width 2 hw across p0,
// n the unit normal of p0 -> p1; false, out left empty, for a segment of no
// length.
bool StartAcross(TPointList& out, const TPointD& p0, const TPointD& p1, double hw, TPointD& n)
{
    // Emptied before the length test, so a reused list never keeps the previous line's outline.
    out.Clear();
    TPointD d;
    if (!Normal(p0, p1, n, d))
        return false;
    out.Push(p0.x + hw * n.x, p0.y + hw * n.y);
    out.Push(p0.x - hw * n.x, p0.y - hw * n.y);
    return true;
}

} // namespace

// A triangle with its base of width 2 hw across p0 and its tip at p1. Swapping the two points
// swaps which end is pointed.
void MakeEffectWedge(TPointList& out, const TPointD& p0, const TPointD& p1, double hw)
{
    TPointD n;
    if (StartAcross(out, p0, p1, hw, n))
        out.Push(p1);
}

void MakeEffectBand(TPointList& out, const TPointD& p0, const TPointD& p1, double hw)
{
    TPointD n;
    if (!StartAcross(out, p0, p1, hw, n))
        return;
    // StartAcross ended on the -n side, so p1 continues on that side; the other order would make
    // the outline cross itself. For (0,0) to (10,0) with hw 2 the corners are (0,2), (0,-2),
    // (10,-2), (10,2).
    out.Push(p1.x - hw * n.x, p1.y - hw * n.y);
    out.Push(p1.x + hw * n.x, p1.y + hw * n.y);
}

// A hexagon pointed at both ends and 2 hw wide between the fractions t0 and t1 of the segment. The
// points go out along the +n side and back along the -n side, so t0 should not exceed t1.
void MakeEffectSpindle(TPointList& out, const TPointD& p0, const TPointD& p1, double hw, double t0, double t1)
{
    out.Clear();
    TPointD n;
    TPointD d;
    if (!Normal(p0, p1, n, d))
        return;
    const TPointD a{p0.x + d.x * t0, p0.y + d.y * t0};
    const TPointD b{p0.x + d.x * t1, p0.y + d.y * t1};
    out.Push(p0);
    out.Push(a.x + hw * n.x, a.y + hw * n.y);
    out.Push(b.x + hw * n.x, b.y + hw * n.y);
    out.Push(p1);
    out.Push(b.x - hw * n.x, b.y - hw * n.y);
    out.Push(a.x - hw * n.x, a.y - hw * n.y);
}

void DrawWuLineTiled32(TiledImage32& image, int x0, int y0, int opacity0, int x1, int y1, int opacity1, TBpp32 value)
{
    WuLine(image, x0, y0, opacity0, x1, y1, opacity1, value);
}

void DrawWuLineTiled8(TiledImage8& image, int x0, int y0, int opacity0, int x1, int y1, int opacity1,
                      std::uint8_t value)
{
    WuLine(image, x0, y0, opacity0, x1, y1, opacity1, value);
}

// One-bit pixels cannot hold partial opacity: below 128 nothing is drawn, from 128 on the pixels
// are set in full. Non-finite ends are refused before any arithmetic.
void DrawThinLineTiled1(TiledImage1& image, double x0, double y0, double x1, double y1, std::uint8_t value,
                        int opacity)
{
    if (opacity < 128 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
    double a0 = xMajor ? x0 : y0;
    double a1 = xMajor ? x1 : y1;
    double b0 = xMajor ? y0 : x0;
    double b1 = xMajor ? y1 : x1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const double slope = a1 > a0 ? (b1 - b0) / (a1 - a0) : 0.0;
    const int extent = xMajor ? image.width : image.height;
    // Ends far outside the image are brought to its border first, along
    // the line, so the walk stays short and its numbers small.
    if (a0 < -1.0) {
        // Moves the start along the line, not just along one axis. With slope 0.5, a0 = -101 and
        // b0 = 0, the start becomes a0 = -1, b0 = 50.
        b0 += slope * (-1.0 - a0);
        a0 = -1.0;
    }
    a1 = std::min(a1, static_cast<double>(extent));
    // True when the line lies wholly before the image or starts beyond its far border on the major
    // axis.
    if (a1 < a0)
        return;
    const long long start = std::llround(a0);
    const long long count = static_cast<long long>(std::trunc(a1)) - static_cast<long long>(std::trunc(a0)) + 1;
    const long long first = std::max<long long>(0, -start);
    const long long last = std::min<long long>(count - 1, static_cast<long long>(extent) - 1 - start);
    for (long long k = first; k <= last; ++k) {
        const int a = static_cast<int>(start + k);
        const double minor = b0 + slope * static_cast<double>(k);
        // Keeps the conversion to int in range; the negated form also drops NaN, which can arise
        // when huge ends overflow the slope.
        if (!(std::fabs(minor) < 1e9))
            continue;
        const int b = static_cast<int>(std::llround(minor));
        if (xMajor)
            Plot(image, a, b, value & 1, 255);
        else
            Plot(image, b, a, value & 1, 255);
    }
}

// With a mask, the caller's area is replaced by the bounds of the mask's content, and the caller
// sees the change because area is a reference.
void CEffectLines::ResolveArea(TRect& area) const
{
    if (!mask)
        return;
    const TRect bounds = mask->ContentBounds();
    area = bounds.IsNull() ? TRect() : bounds;
}

// Moves the centre and the clip together so that they stay in the same coordinates. The clip
// member itself is changed, so with a non-zero offset it has to be set again before another Draw.
void CEffectLines::MoveByOffset(double& cx, double& cy)
{
    cx -= offsetX;
    cy -= offsetY;
    if (!clip.IsNull())
        clip = TRect(clip.x - offsetX, clip.y - offsetY, clip.width, clip.height);
}

// Skips a line only when both ends lie beyond the same side of the clip widened by grow. A line
// passing diagonally outside a corner is kept, which costs time but loses nothing. A null clip
// skips nothing.
bool CEffectLines::Skipped(const TPointD& p0, const TPointD& p1, int grow) const
{
    if (clip.IsNull())
        return false;
    const double left = static_cast<double>(clip.x) - grow;
    const double top = static_cast<double>(clip.y) - grow;
    const double right = static_cast<double>(clip.x) + clip.width + grow;
    const double bottom = static_cast<double>(clip.y) + clip.height + grow;
    return (p0.x < left && p1.x < left) || (p0.x > right && p1.x > right) || (p0.y < top && p1.y < top)
        || (p0.y > bottom && p1.y > bottom);
}

// Ranges from 0 to twice waveAmplitude, so a positive amplitude only ever pulls lines toward the
// centre. A whole waveCount makes the wave meet itself after a full turn; wavePhase is in turns,
// so 0.25 rotates the wave by 90 degrees.
double CEffectLines::WaveDrop(double a) const
{
    if (waveCount == 0)
        return 0.0;
    return waveAmplitude * (1.0 + std::sin(waveCount * (a - kTwoPi * wavePhase)));
}

// In thin mode the outline and its width are ignored and p0 to p1 is drawn directly; otherwise the
// outline is filled. The ends must already be scaled to target pixels.
void CEffectLines::DrawLine(const TPointList& outline, const TPointD& p0, const TPointD& p1)
{
    if (thinLines) {
        // The clamp keeps the conversion to int defined for far-away ends; the fraction is cut
        // off.
        const auto ix = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
        if (target32)
            DrawWuLineTiled32(*target32, ix(p0.x), ix(p0.y), 255, ix(p1.x), ix(p1.y), 255, value32);
        if (target8)
            DrawWuLineTiled8(*target8, ix(p0.x), ix(p0.y), 255, ix(p1.x), ix(p1.y), 255, value8);
        if (target1)
            DrawThinLineTiled1(*target1, p0.x, p0.y, p1.x, p1.y, value1, 255);
        return;
    }
    // A segment of no length leaves the outline empty, and the line is dropped here.
    if (outline.Size() < 3)
        return;
    if (target32) {
        TPolygonFill f = FillOptions(antialias, highQuality);
        (void)FillPointsTiled32(*target32, std::vector<TPointList>{outline}, value32, 255, f);
    }
    if (target8) {
        TPolygonFill f = FillOptions(antialias, highQuality);
        (void)FillPointsTiled8(*target8, outline, value8, 255, f);
    }
    if (target1) {
        // One-bit pixels take the value where at least half is covered: the
        // coverage goes through an 8-bit scratch of the target's size.
        if (scratch1_.width != target1->width || scratch1_.height != target1->height) {
            if (!scratch1_.Resize(target1->width, target1->height))
                return;
        }
        TPolygonFill f = FillOptions(antialias, highQuality);
        if (!FillPointsTiled8(scratch1_, outline, 255, 255, f))
            return;
        // Reads back only the bounds the fill left in f, widened by a pixel and cut to the target,
        // instead of the whole scratch.
        const int x0 = std::max(f.bounds.x - 1, 0);
        const int y0 = std::max(f.bounds.y - 1, 0);
        const int x1 = std::min(f.bounds.x + f.bounds.width + 1, target1->width);
        const int y1 = std::min(f.bounds.y + f.bounds.height + 1, target1->height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (scratch1_.GetPixel(x, y) >= 128)
                    target1->BlendPixel(x, y, value1 & 1, 255);
        // The scratch is shared by successive lines, so this line's coverage must go before the
        // next is filled.
        scratch1_.Clear();
    }
}

void CConcentrationLines::Draw(TRect& area, double scale, double cx, double cy)
{
    ResolveArea(area);
    // Measured before MoveByOffset, while the centre and the area are still in the same
    // coordinates.
    const double r0 = LargestCornerDistance(area, cx, cy);
    MoveByOffset(cx, cy);
    const double lines = kTwoPi * r0 / width * density;
    // A zero width gives a non-finite quotient and falls back to one line; the cap keeps the cast
    // in range. With r0 = 500, width 10 and density 1, lines is about 314.16 and count 314.
    const int count = std::isfinite(lines) && lines >= 1 ? static_cast<int>(std::min(lines, 1e7)) : 1;
    const double step = kTwoPi / count;
    const double f = flatten;
    // A positive flatten squeezes the height, a negative one the width, while r grows to
    // compensate. At 0.5 the half-axes are 1.25 r0 across and about 0.94 r0 down.
    const double ky = f > 0 ? 1 - f / 2 : 1.0;
    const double kx = f < 0 ? 1 + f / 2 : 1.0;
    const double r = r0 * (1 + std::fabs(f) / 2);
    TPointList outline;
    for (int i = 0; i < count; ++i) {
        const double a = i * step + Random01() * step * spacingJitter;
        // j is the inner end as a fraction of the radius. With length 0.6, lengthJitter 0.5 and a
        // random 0.5, the line takes 0.75 x 0.6 = 0.45 of it and j is 0.55.
        double j = std::min(1.0, 1 - (1 - Random01() * lengthJitter) * length);
        j -= WaveDrop(a);
        j = std::clamp(j, 0.0, 1.0);
        const TPointD p0{cx + std::cos(a) * r * kx, cy + std::sin(a) * r * ky};
        const TPointD p1{cx + std::cos(a) * j * r * kx, cy + std::sin(a) * j * r * ky};
        // Drawn before the clip test so that skipped lines use up the same random numbers;
        // otherwise the clip would change the look of the lines after them.
        const double rw = Random01();
        if (Skipped(p0, p1))
            continue;
        // width is a half width here, since the outline extends hw to both sides. With width 4,
        // scale 2, rw 0.5 and widthJitter 1, hw is 2.5 x 4 x 2 = 20.
        const double hw = (1 + 3 * rw * widthJitter) * width * scale;
        MakeEffectWedge(outline, Scaled(p0, scale), Scaled(p1, scale), hw);
        DrawLine(outline, Scaled(p0, scale), Scaled(p1, scale));
        (void)ReportProgress(progress, i + 1, count);
    }
}

void CUrchinLines::Draw(TRect& area, double scale, double cx, double cy)
{
    ResolveArea(area);
    const int rx = area.width / 2;
    const int ry = area.height / 2;
    MoveByOffset(cx, cy);
    const double lines = kTwoPi * std::sqrt(double(rx) * rx + double(ry) * ry) / width * density;
    const int count = std::isfinite(lines) && lines >= 1 ? static_cast<int>(std::min(lines, 1e7)) : 1;
    const double step = kTwoPi / count;
    TPointList outline;
    for (int i = 0; i < count; ++i) {
        const double a = i * step + Random01() * step * spacingJitter;
        const double l = (1 - Random01() * lengthJitter) * length;
        // Half of what jitter took off the length goes to the outer end, so a shortened line stays
        // centred. With length 0.6, l 0.4 and no offsetJitter, s is 0.1 and the line runs from 0.9
        // to 0.5 instead of 1.0 to 0.4.
        const double s = Random01() * offsetJitter + (length - l) / 2;
        const double drop = WaveDrop(a);
        const double fo = std::clamp(1 - s - drop, 0.0, 1.0);
        const double fi = std::clamp(1 - l - s - drop, 0.0, 1.0);
        const TPointD p0{cx + std::cos(a) * fo * rx, cy + std::sin(a) * fo * ry};
        const TPointD p1{cx + std::cos(a) * fi * rx, cy + std::sin(a) * fi * ry};
        const double rw = Random01();
        if (Skipped(p0, p1))
            continue;
        const double hw = (1 + 3 * rw * widthJitter) * width * scale;
        const TPointD s0 = Scaled(p0, scale);
        const TPointD s1 = Scaled(p1, scale);
        if (pointedOuter && pointedInner) {
            // The widest part spans 0.05 of the line, measured from the outer end, and is slid
            // back inside 0..1 without shrinking: a bulgePosition of 0.99 gives 0.965..1.015,
            // which becomes 0.95..1.
            double t0 = bulgePosition - 0.025;
            double t1 = bulgePosition + 0.025;
            if (t0 < 0) {
                t1 -= t0;
                t0 = 0;
            }
            if (t1 > 1) {
                t0 -= t1 - 1;
                t1 = 1;
            }
            MakeEffectSpindle(outline, s0, s1, hw, t0, t1);
        } else if (pointedOuter) {
            // The wedge has its tip at the second point, so the ends are swapped to point outward.
            MakeEffectWedge(outline, s1, s0, hw);
        } else if (pointedInner) {
            MakeEffectWedge(outline, s0, s1, hw);
        } else {
            MakeEffectBand(outline, s0, s1, hw);
        }
        DrawLine(outline, s0, s1);
        (void)ReportProgress(progress, i + 1, count);
    }
}

// Lines start on one side of a square of side 2r around the centre and run along u, spaced along
// v. As r reaches the farthest corner, the square covers the area at any angle.
void CSpeedLines::Draw(TRect& area, double scale)
{
    ResolveArea(area);
    double cx = area.x + area.width / 2;
    double cy = area.y + area.height / 2;
    const double r = LargestCornerDistance(area, cx, cy);
    MoveByOffset(cx, cy);
    const double d = 2 * r;
    const double lines = d / width * density;
    const int count = std::isfinite(lines) && lines >= 1 ? static_cast<int>(std::min(lines, 1e7)) : 1;
    const double step = lines >= 1 ? d / count : d;
    const TPointD u{std::cos(angle), std::sin(angle)};
    const TPointD v{-std::sin(angle), std::cos(angle)};
    // Widens the clip by two steps as a margin for line width; the cap keeps the cast in range.
    const int grow = static_cast<int>(std::min(2 * step, 1e9));
    TPointList outline;
    for (int i = 0; i < count; ++i) {
        // The far end measured from the centre: a full length of 1 without jitter gives e = r, and
        // 0.5 gives e = 0, ending level with the centre.
        const double e = (1 - Random01() * lengthJitter) * length * d - r;
        const double t = i * step - r + Random01() * spacingJitter * 2 * step;
        const TPointD p0{cx - r * u.x + t * v.x, cy - r * u.y + t * v.y};
        const TPointD p1{cx + e * u.x + t * v.x, cy + e * u.y + t * v.y};
        const double rw = Random01();
        if (Skipped(p0, p1, grow))
            continue;
        const double hw = width * scale * (1 + 3 * rw * widthJitter);
        const TPointD s0 = Scaled(p0, scale);
        const TPointD s1 = Scaled(p1, scale);
        if (pointedEnd)
            MakeEffectWedge(outline, s0, s1, hw);
        else
            MakeEffectBand(outline, s0, s1, hw);
        DrawLine(outline, s0, s1);
        (void)ReportProgress(progress, i + 1, count);
    }
}

// Sets one target and leaves the other two as they were. DrawLine writes to each target that is
// not null, so one set by an earlier call is drawn to again and must still be alive.
void CConcentrationLines::Draw32(TiledImage32* target, TRect& area, double scale, double cx, double cy, TBpp32 value)
{
    target32 = target;
    value32 = value;
    Draw(area, scale, cx, cy);
}

void CConcentrationLines::Draw8(TiledImage8* target, TRect& area, double scale, double cx, double cy,
                                std::uint8_t value)
{
    target8 = target;
    value8 = value;
    Draw(area, scale, cx, cy);
}

void CConcentrationLines::Draw1(TiledImage1* target, TRect& area, double scale, double cx, double cy,
                                std::uint8_t value)
{
    target1 = target;
    value1 = value;
    Draw(area, scale, cx, cy);
}

void CUrchinLines::Draw32(TiledImage32* target, TRect& area, double scale, double cx, double cy, TBpp32 value)
{
    target32 = target;
    value32 = value;
    Draw(area, scale, cx, cy);
}

void CUrchinLines::Draw8(TiledImage8* target, TRect& area, double scale, double cx, double cy, std::uint8_t value)
{
    target8 = target;
    value8 = value;
    Draw(area, scale, cx, cy);
}

void CUrchinLines::Draw1(TiledImage1* target, TRect& area, double scale, double cx, double cy, std::uint8_t value)
{
    target1 = target;
    value1 = value;
    Draw(area, scale, cx, cy);
}

void CSpeedLines::Draw32(TiledImage32* target, TRect& area, double scale, TBpp32 value)
{
    target32 = target;
    value32 = value;
    Draw(area, scale);
}

void CSpeedLines::Draw8(TiledImage8* target, TRect& area, double scale, std::uint8_t value)
{
    target8 = target;
    value8 = value;
    Draw(area, scale);
}

void CSpeedLines::Draw1(TiledImage1* target, TRect& area, double scale, std::uint8_t value)
{
    target1 = target;
    value1 = value;
    Draw(area, scale);
}

} // namespace vorn
