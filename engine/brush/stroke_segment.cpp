// The walk along a stroke: candidate dabs from one sample index to another,
// each with its radius and opacity from the pressure, handed to the
// renderer of the renderer type; then the touched area is rebuilt.
//
// Spacing across segments is carried by the last drawn dab, not by a
// remainder of the walk: every call starts its candidates exactly at sample
// `first`, and a renderer with a distance threshold draws only a candidate
// far enough (threshold x radius) from the last drawn dab. A call draws the
// half-open interval [first, last).
#include "engine/brush/brush_renderer.h"

#include "engine/brush/brush_types.h"
#include "engine/support/random.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Every threshold passes while the stroke has drawn nothing yet.
bool Passes(bool starting, double d, double threshold)
{
    return starting || d >= threshold;
}

} // namespace

// Offers one candidate dab to the renderers. The calls outside the switch, except the one for
// kBrushMix, are made for every brush type, in this order; dabDrawn comes back to WalkSegment,
// which moves the last dab position only when it is set.
void CBrushRenderer::CallRenderers(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    RenderDotLine(state, i, dabDrawn);
    switch (type) {
    case kBrushPen:
        if (Passes(firstDab, d, 0.1))
            RenderPenDabs(state, dabDrawn);
        break;
    case kBrushEdge:
        RenderEdge(state, d, dabDrawn);
        break;
    case kBrushEdge2:
        RenderFixedWidthEdge(state, d, dabDrawn);
        break;
    case kBrushAir:
        if (Passes(firstDab, d, 0.15))
            RenderAir(state, dabDrawn);
        break;
    case kBrushWatercolor:
        RenderWatercolor(state, d, dabDrawn);
        break;
    case kBrushEraser:
        RenderEraser(state, d, dabDrawn);
        break;
    case kRendererOffsetCopy:
        RenderType16(state, d, dabDrawn);
        break;
    case kBrushPattern:
        RenderPattern(state, d, dabDrawn);
        break;
    case kBrushBlur:
        if (Passes(firstDab, d, 0.2))
            RenderBlur(state, dabDrawn);
        break;
    case kBrushProgram:
        RunScriptMain(state, i, d, t, dabDrawn);
        break;
    default:
        break;
    }
    RenderFinger(state, d, dabDrawn);
    if (type == kBrushMix && Passes(firstDab, d, 0.1))
        RenderMix(state, dabDrawn);
    RenderBitmap(state, i, d, t, dabDrawn);
    RenderScatter(state, i, d, t, dabDrawn);
    RenderScatterWc(state, i, d, t, dabDrawn);
    RenderBitmapWc(state, i, d, t, dabDrawn);
    RenderRoller(state, d, t, dabDrawn);
}

bool CBrushRenderer::DrawSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, int first,
                                 int last)
{
    // Without this a later newest-segment call at index 0 would take itself for the continuation
    // of a lead-in and not restart.
    leadIn = false;
    return WalkSegment(path, dirtyOut, params, first, last, TStrokeRestart::ByIndex);
}

bool CBrushRenderer::WalkSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, int first,
                                 int last, TStrokeRestart restart)
{
    CBrushInfo* brush = path.GetBrush();
    if (!brush || path.samples.empty())
        return false;
    // By index, a call for 1..2 after one for 0..1 goes on with the stroke, while one starting at
    // 3 after a call that ended at 5 starts anew.
    const bool restarts = restart == TStrokeRestart::Always ||
                          (restart == TStrokeRestart::ByIndex && (first == 0 || first < lastIndex));
    if (restarts) {
        firstDab = true;
        scriptLoadTried = false;
        previousDirty.Clear();
        ResetStrokeRandom();
        if (brush->type == kBrushPattern) {
            patternShiftX = Random01();
            patternShiftY = Random01();
        }
    }
    lastIndex = last;
    // firstDab stays set until a dab is drawn, so this runs again on a later call when the earlier
    // ones drew nothing.
    if (firstDab)
        BeginStroke(path, params);

    TDabState state;
    state.path = &path;
    state.params = &params;
    state.maxRadius = brush->PressureSizeOf(params.size, 1.0) * 0.5;
    state.minRadius = brush->PressureSizeOf(params.size, 0.0) * 0.5;
    bool result = false;
    double t = first;
    while (t < last) {
        const int i = static_cast<int>(t);
        const double u = t - i;
        double base = t;
        // In shape mode the advance is measured from the whole index once on entering a segment:
        // at t = 3.02 with a step of 0.05 the next candidate is 3.05, not 3.07.
        if (shapeMode && i != first) {
            first = i;
            base = i;
        }
        double x = 0.0;
        double y = 0.0;
        double p = 0.0;
        double segLen = 0.0;
        if (!path.Interpolate(i, u, x, y, p, segLen))
            return false;
        // Coincident samples give a length of 0, and the step below divides by it.
        segLen = std::max(segLen, 0.1);

        // Limited before the power, which has no real result for a negative base and a fractional
        // exponent. A gamma of 2 turns 0.5 into 0.25.
        p = std::clamp(p, 0.0, 1.0);
        if (params.pressureGamma != 1.0)
            p = std::pow(p, params.pressureGamma);
        p = brush->ApplyPressureCurve(p);

        double r = brush->PressureSizeOf(params.size, p) * 0.5;
        // r divides the distance below, so it must not be 0. Without antialiasing the floor is
        // half a pixel, a dab one pixel wide.
        r = std::max(r, 0.1);
        if (r < 0.5 && !params.antiAlias)
            r = 0.5;
        // Grown after the floors, so the threshold distance and the step both use the larger
        // radius: 10 becomes 14.
        if (brush->IsSoftEdged())
            r *= 1.4;
        state.radius = r;
        state.x = x;
        state.y = y;

        // Adding 0.45 rounds up only from a fraction of 0.55: an alpha of 0.5 gives 127.95 and so
        // 127, and a pressure of 0.5 then gives 63.95 and so 63.
        state.alpha = static_cast<int>(brush->alpha * 255.0 + 0.45);
        if (brush->pressTrans) {
            state.alpha = static_cast<int>(state.alpha * p + 0.45);
            state.pressureAlpha = static_cast<int>(255.0 * p + 0.45);
        } else {
            state.pressureAlpha = 255;
        }

        const double dx = x - lastDabX;
        const double dy = y - lastDabY;
        const bool large = 2.0 * r >= 250.0;
        state.subSamples = 25;
        if (std::fabs(dy) > std::fabs(dx)) {
            state.subStepY = 5;
            if (large) {
                state.subSamples = 16;
                state.subStepX = 1;
                state.subStepY = 4;
            }
        } else if (std::fabs(dx) > std::fabs(dy)) {
            state.subStepX = 5;
            if (large) {
                state.subSamples = 16;
                state.subStepX = 4;
                state.subStepY = 1;
            }
        } else {
            state.subSamples = 11;
            if (large) {
                state.subStepX = 1;
                state.subStepY = 1;
            }
        }
        const double sum = dx * dx + dy * dy;
        state.distance = sum > 0.0 ? std::sqrt(sum) : 0.0;
        // Before the first dab the last position says nothing about this stroke's spacing, so d is
        // one full radius. Later a distance of 3 at radius 12 gives 0.25.
        const double d = firstDab ? 1.0 : state.distance / r;

        state.scale = 1.0;
        bool dabDrawn = false;
        CallRenderers(state, i, d, t, dabDrawn);

        if (state.lineDrawn) {
            TRect line(static_cast<int>(state.lineX1), static_cast<int>(state.lineY1), 1, 1);
            line.UnitePoint(static_cast<int>(state.lineX2), static_cast<int>(state.lineY2));
            line.Inflate(3, 3);
            state.dirty.Unite(line);
        } else if (params.dabBounds) {
            // Sized from the full-pressure radius and added whether or not a dab was drawn. At 20
            // with scale 1, R is 28 and the square has a side of 60 starting 30 before the centre.
            const double R = state.maxRadius * state.scale + 8.0;
            const int side = static_cast<int>(2.0 * R + 4.0);
            state.dirty.Unite(TRect(static_cast<int>(x - R - 2.0), static_cast<int>(y - R - 2.0), side, side));
            if (state.ownArea && firstDab)
                state.ownAreaRect.Inflate(static_cast<int>(R), static_cast<int>(R));
        }
        if (dabDrawn) {
            firstDab = false;
            result = true;
        }
        if (state.lineDrawn) {
            t = base + 1.0;
        } else {
            const double rStep = r < 0.2 ? 0.2 : r;
            double f = 0.2;
            if (params.fineSpacing)
                f = 0.01;
            else if (rStep >= 15.0 || type == kBrushAir || type == kBrushWatercolor)
                f = 0.02;
            // The step is in index units: radius 10, f 0.2 and length 50 give 0.04, which is 2
            // pixels. At radius 20 f is 0.02, so candidates lie 0.4 pixels apart and a renderer's
            // threshold sets the spacing.
            t = base + f * rStep / segLen;
        }
        if (dabDrawn) {
            lastDabX = x;
            lastDabY = y;
        }
    }

    dirtyOut = state.dirty;
    if (state.ownArea) {
        dirtyOut = state.ownAreaRect;
        if (params.dabBounds) {
            TRect last1(static_cast<int>(lastDabX), static_cast<int>(lastDabY), 1, 1);
            const int grow = static_cast<int>(state.maxRadius);
            last1.Inflate(grow, grow);
            dirtyOut.Unite(last1);
        }
        dirtyOut.Inflate(2, 2);
        largeArea = dirtyOut.width > 255 || dirtyOut.height > 255;
    }
    // Nothing was touched: no composite runs, and path.dirty and previousDirty keep their values.
    if (dirtyOut.IsNull())
        return false;
    if (depth == 32)
        CompositeStroke32(*brush, params, dirtyOut);
    else if (depth == 8)
        CompositeStroke8(*brush, params, dirtyOut);
    else if (depth == 1)
        CompositeStroke1(*brush, params, dirtyOut);
    path.dirty.Unite(dirtyOut);
    previousDirty = dirtyOut;
    scriptCells.ClearAll();
    return result;
}

// Draws the segment that became complete with the latest sample. Call it once per stored sample:
// with smoothing on, a second call at the same count would smooth the same sample again.
bool CBrushRenderer::DrawNewestSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params,
                                       bool smooth)
{
    const int n = path.Count();
    const int k = NewestSegmentEnd(path) - 1;
    if (k < 0 && (type == kBrushProgram || type == kBrushBitmap || type == kBrushBitmapWc)) {
        firstDab = true;
        leadIn = false;
        return false;
    }
    // Sample k + 1 ends this segment and begins the next, so both are drawn through the same
    // smoothed value.
    if (k >= 0 && path.smoothNewest && smooth)
        path.SmoothSample(k + 1);
    // The calls before index 0 all read the first sample. The one for a
    // path's first sample begins the stroke whatever the previous stroke
    // left in lastIndex; the call at 0 goes on with it rather than starting
    // again over planes that already hold the first dab, which would paint
    // that dab twice.
    TStrokeRestart restart = TStrokeRestart::ByIndex;
    if (k < 0 && n == 1)
        restart = TStrokeRestart::Always;
    else if (k == 0 && leadIn)
        restart = TStrokeRestart::Never;
    // Set after the test above, which needs the value left by the previous call.
    leadIn = k < 0;
    return WalkSegment(path, dirtyOut, params, k, k + 1, restart);
}

// A spline path of 4 samples gives 1, so the segment from 0 to 1 is drawn; a straight one gets
// there with 3. Shorter paths give 0 or less, which makes the call a lead-in.
int CBrushRenderer::NewestSegmentEnd(const TStrokePath& path)
{
    // The spline's segment needs the sample after its end as well.
    return path.spline ? path.Count() - 3 : path.Count() - 2;
}

bool CBrushRenderer::DrawShapeSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params,
                                      int first, int last)
{
    shapeMode = true;
    const bool drawn = DrawSegment(path, dirtyOut, params, first, last);
    shapeMode = false;
    return drawn;
}

} // namespace vorn
