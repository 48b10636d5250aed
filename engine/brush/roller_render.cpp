// The roller brush: the tips laid side by side into a strip, and the strip
// mapped onto the band of the stroke, one quadrilateral per drawn dab, so
// that a tip's height spans the brush diameter across the stroke and the
// strip advances along the stroke by the distance travelled. It paints into
// a stroke plane (colour plane 3 on 32-bit targets, coverage plane 1 on 8-
// and 1-bit targets) that the stroke composite brings into the layer.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/brush_tip.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/roller_map.h"
#include "engine/brush/tip_transform.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Plain copy of src into dst at (x, y), clipped.
template <class TImage>
void CopyInto(TImage& dst, const TImage& src, int x, int y)
{
    for (int row = 0; row < src.height; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height)
            continue;
        for (int col = 0; col < src.width; ++col) {
            const int dx = x + col;
            if (dx >= 0 && dx < dst.width)
                *dst.PixelPtr(dx, dy) = *src.ConstPixelPtr(col, row);
        }
    }
}

template <class TImage>
void ClearArea(TImage& image, int x, int y, int w, int h)
{
    for (int row = std::max(y, 0); row < std::min(y + h, image.height); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, image.width); ++col)
            *image.PixelPtr(col, row) = 0;
}

// For m from 1 to 6, S lies above 2^-(m+1) and at most at 2^-m: 0.3 gives 1 and 0.25 gives 2.
// Anything at or below 1/128 gives 7.
int LevelFor(double S)
{
    if (S > 0.5)
        return 0;
    for (int m = 1; m <= 6; ++m) {
        if (S > std::ldexp(1.0, -(m + 1)))
            return m;
    }
    return 7;
}

TPointD Unit(const TPointD& a, const TPointD& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l = std::sqrt(dx * dx + dy * dy);
    // The negated test catches a NaN length as well as two equal points.
    if (!(l > 0.0))
        return TPointD{};
    return TPointD{dx / l, dy / l};
}

} // namespace

// A call that gets past the checks paints the band from p0 to p1. p2 only supplies the direction
// at p1, so the next segment, which starts there with the same normal, shares that edge.
// rollerDistance carries the position in the tip sequence from call to call.
void CBrushRenderer::RenderRoller(TDabState& state, double d, double, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    if (type != kBrushRoller || !brush || !brush->tips)
        return;
    if (!firstDab && d < 0.15)
        return;
    // Points are stored with the layer offset added; the dirty rectangle below takes it off again.
    strokePoints.push_back(TPointD{state.x + layerOffsetX, state.y + layerOffsetY});
    if (strokePoints.size() < 3)
        return;
    // Four points are kept, so from then on each new one drops the oldest and moves the band one
    // point along the stroke.
    if (strokePoints.size() >= 5)
        strokePoints.erase(strokePoints.begin());
    const TPointD p0 = strokePoints[0];
    const TPointD p1 = strokePoints[1];
    const TPointD p2 = strokePoints[2];
    const double r = state.radius;

    const double len = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
    const TPointD ea = Unit(p0, p1);
    const TPointD eb = Unit(p1, p2);
    const TPointD na{ea.y, -ea.x};
    const TPointD nb{eb.y, -eb.x};
    // The corners run round the band. For a stroke to the right from (10, 20) with r = 5 the
    // normal is (0, -1), giving q[0] = (10, 15) and q[3] = (10, 25).
    const TPointD q[4] = {{p0.x + r * na.x, p0.y + r * na.y},
                          {p1.x + r * nb.x, p1.y + r * nb.y},
                          {p1.x - r * nb.x, p1.y - r * nb.y},
                          {p0.x - r * na.x, p0.y - r * na.y}};
    TRect dirty;
    for (const TPointD& c : q)
        dirty.UnitePoint(SaturatingTruncToInt(c.x) - layerOffsetX, SaturatingTruncToInt(c.y) - layerOffsetY);
    dirty.Inflate(2, 2);
    state.dirty.Unite(dirty);

    const TBrushOptions& o = brush->options;
    const bool oneCycle = o.value[3] != 0;
    const bool colourise = depth == 32 && (o.value[0] != 0 || o.value[1] != 0 || o.value[2] != 0);
    TMapQuadParams params;
    params.wrap = true;
    params.opacity = std::clamp(state.pressureAlpha, 0, 255);
    params.filter = 1;
    // The whole part of rollerDistance is the number of the current tip, the fraction how much of
    // that tip is used up.
    const int k0 = static_cast<int>(rollerDistance);
    const int n = brush->TipImageCount();
    if (n <= 0 || (oneCycle && k0 >= n))
        return;
    const TBrushTip* tip = RollerTipFor(k0, n - 1, *brush);
    if (!tip || !(r > 0.0))
        return;
    const bool multi = n > 1;
    const double advance = len / (2.0 * r);
    const int levelHeight = depth == 32 ? tip->levels[0]->height : tip->maskLevels[0]->height;
    const int m = LevelFor(2.0 * r / std::max(levelHeight, 1));

    CImage32 strip32;
    CImage8 strip8;
    int w = 0;
    int h = 0;
    auto placeTip = [&](const TBrushTip& t, int k, int x) -> bool {
        if (depth == 32) {
            const CImage32* level = t.levels[m];
            if (!level)
                return false;
            if (colourise) {
                // The colouring works on a copy, so the brush's own level stays unchanged for
                // later dabs.
                CImage32 copy;
                if (!copy.Assign(*level))
                    return false;
                RollerColorize(k, copy, *state.params, *brush);
                CopyInto(strip32, copy, x, 1);
            } else {
                CopyInto(strip32, *level, x, 1);
            }
        } else {
            const CImage8* level = t.maskLevels[m];
            if (!level)
                return false;
            CopyInto(strip8, *level, x, 1);
        }
        return true;
    };
    if (depth == 32) {
        if (!tip->levels[m])
            return;
        w = tip->levels[m]->width;
        h = tip->levels[m]->height;
    } else {
        if (!tip->maskLevels[m])
            return;
        w = tip->maskLevels[m]->width;
        h = tip->maskLevels[m]->height;
    }
    // With several tips the strip must also hold the ones that follow: w = 10 and h = 25 give 50
    // columns, five tips. A single tip needs only its own width, as sampling wraps.
    const int stripWidth = multi ? 2 * std::max(w, h) : w;
    if (depth == 32) {
        // The tip is placed from row 1, which leaves a blank row above and below it. Wrapped
        // bilinear sampling then fades at the band's sides instead of picking up the tip's
        // opposite edge.
        if (!strip32.Resize(stripWidth, h + 2))
            return;
        (void)strip32.FillRect(0, 0, strip32.width, strip32.height, 0);
    } else {
        if (!strip8.Resize(stripWidth, h + 2))
            return;
        std::fill_n(strip8.Data(), static_cast<std::size_t>(strip8.width) * static_cast<std::size_t>(strip8.height),
                    TBpp8{0});
    }
    if (!placeTip(*tip, k0, 0))
        return;
    // A w of 0 would never advance x and the loop would not end.
    if (multi && w > 0) {
        for (int k = k0 + 1, x = w; x < stripWidth; ++k, x += w) {
            const TBrushTip* next = RollerTipFor(k, n - 1, *brush);
            if (!next || !placeTip(*next, k, x))
                break;
        }
    }

    // The distance travelled, counted in tips: for r = 10, len = 5 and a level 40 wide and 20
    // high, advance is 0.25 and a is 0.125, which is 5 strip columns.
    const double a = w > 0 ? static_cast<double>(h) / w * advance : 0.0;
    const double old = rollerDistance;
    rollerDistance += a;
    // With one cycle a single tip stops wrapping, and on the last of several tips the slot after
    // it is blanked, so that the sequence does not start again there.
    if (oneCycle) {
        if (!multi)
            params.wrap = false;
        else if (k0 >= n - 1) {
            if (depth == 32)
                ClearArea(strip32, w, 1, w, h);
            else
                ClearArea(strip8, w, 1, w, h);
        }
    }
    // A distance of 2.25 with w = 40 starts at column 10. old is needed because rollerDistance has
    // already moved on.
    const double u0 = (old - k0) * w;
    const double u1 = u0 + w * a;
    TMapQuad quad;
    quad.AddVertex(q[0].x, q[0].y, u0, 0.0);
    quad.AddVertex(q[1].x, q[1].y, u1, 0.0);
    quad.AddVertex(q[2].x, q[2].y, u1, h + 2.0);
    quad.AddVertex(q[3].x, q[3].y, u0, h + 2.0);
    // The corners already include the layer offset, so the selection is read with an offset of 0.
    if (depth == 32 && plane32a)
        MapQuadToTiled32(*plane32a, strip32, selection32, 0, 0, quad, params);
    else if (depth == 8 && work8)
        MapQuadToTiled8(work8->plane8A, strip8, selection8, 0, 0, quad, params);
    else if (depth == 1 && work1)
        MapQuadToTiled8(work1->plane8A, strip8, selection1, 0, 0, quad, params);
    dabDrawn = true;
}

} // namespace vorn
