// The tip-image brushes: bitmap (10), its watercolour variant (11), scatter
// (12) and its watercolour variant (13). A stamp is one level of a tip image
// that the tip transform turned and scaled into the tip's scratch image (or
// scratch mask); the level is chosen so that the drawn scale stays in
// (0.5, 1], so the bilinear transform never skips source pixels.
//
// Random numbers come from the engine generator in a fixed order per stamp:
// tip choice (scatter), rotation (two), particle offset (scatter, two),
// colour jitter, hue jitter; a scatter call first draws the particle size.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/colour_models.h"
#include "engine/brush/brush_tip.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/stroke_composite_blit.h"
#include "engine/brush/tip_transform.h"
#include "engine/compose/tiled_blit.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/support/random.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double kTurn = 3.141592653589793;

// Keeps the high byte of each 16-bit channel, so 0x80ff becomes 0x80. This undoes WidenPixel32
// exactly.
TBpp32 NarrowPixel64(TBpp64 p)
{
    TBpp32 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<TBpp32>((p >> (16 * c + 8)) & 0xff) << (8 * c);
    return out;
}

// Multiplying by 257 repeats the byte in both halves of the channel: 0x80 becomes 0x8080 and 255
// becomes 65535.
TBpp64 WidenPixel32(TBpp32 p)
{
    TBpp64 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<TBpp64>(((p >> (8 * c)) & 0xff) * 257u) << (16 * c);
    return out;
}

// Level n and the scale drawn from it for the wanted scale s0.
void ChooseLevel(double s0, int& outLevel, double& outScale)
{
    outLevel = 0;
    // A wanted scale of 0.3 fails 0.5 but passes 0.25, so level 1 is drawn at 0.6. Above 1, level
    // 0 is enlarged; at 1/128 or less, level 7 is used and the drawn scale may drop below 0.5.
    if (!(s0 > 0.5)) {
        outLevel = 7;
        for (int n = 1; n <= 6; ++n) {
            if (s0 > std::ldexp(1.0, -(n + 1))) {
                outLevel = n;
                break;
            }
        }
    }
    outScale = std::ldexp(s0, outLevel);
}

// The stroke's base angle at the candidate: the tip's x axis along the stroke.
double BaseAngle(const TStrokePath& path, int i, double t)
{
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    CBrushRenderer::PathPointAndAhead(path, i, t, x0, y0, x1, y1);
    // Negated because the transform turns destination offsets back into tip offsets: at minus the
    // stroke's direction, an offset along the stroke lands on the tip's x axis.
    return -Angle(y1 - y0, x1 - x0);
}

int TruncToward(double v)
{
    return SaturatingTruncToInt(v);
}

} // namespace

// Fills tip.stampMask or tip.stamp and reports its size and final angle in out. The length is the
// wanted size in pixels of the tip's longer side, before relative is applied. On false the level
// is absent or the scratch could not be resized, and nothing may be painted. The scratch holds one
// stamp at a time, so it must be painted before the next is made.
bool CBrushRenderer::MakeStamp(const TDabState& state, const CBrushInfo& brush, TBrushTip& tip, double relative,
                               double length, bool useMask, double baseAngle, int followSlot, TStampShape& out)
{
    const CImage8& mask0 = *tip.maskLevels[0];
    // A 64 x 32 tip at length 20 and relative 1 gives 20 / 64 = 0.3125, hence level 1 at scale
    // 0.625. Image stamps are measured by mask level 0 too, so that level must exist in either
    // case.
    const double s0 = relative * length / std::max(std::max(mask0.width, mask0.height), 1);
    int level = 0;
    double scale = 1.0;
    ChooseLevel(s0, level, scale);
    double angle = baseAngle;
    // Reads three option slots in a row from followSlot: 1 to 3 for the bitmap brushes, 3 to 5 for
    // scatter. It comes before the buffer size, which depends on the final angle.
    RotationAngle(brush, followSlot, followSlot + 1, followSlot + 2, angle);
    int w = 0;
    int h = 0;
    if (useMask) {
        const CImage8* source = tip.maskLevels[level];
        if (!source)
            return false;
        w = source->width;
        h = source->height;
        StampBufferSize(w, h, scale, angle, out.width, out.height);
        if (!tip.stampMask.Resize(out.width, out.height))
            return false;
        // Without antialiasing the transform writes only the pixels that fall inside the source,
        // so remains of the previous stamp would show around it.
        std::fill_n(tip.stampMask.Data(), static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), TBpp8{0});
        RotateScaleImage8(tip.stampMask, *source, angle, scale, state.params->antiAlias, 0, 0, out.width,
                          out.height, w / 2, h / 2);
    } else {
        const CImage32* source = tip.levels[level];
        if (!source)
            return false;
        w = source->width;
        h = source->height;
        StampBufferSize(w, h, scale, angle, out.width, out.height);
        if (!tip.stamp.Resize(out.width, out.height))
            return false;
        (void)tip.stamp.FillRect(0, 0, tip.stamp.width, tip.stamp.height, 0);
        RotateScaleImage32(tip.stamp, *source, angle, scale, state.params->antiAlias, 0, 0, out.width, out.height,
                           w / 2, h / 2);
    }
    out.angle = angle;
    return true;
}

// Moves the stroke colour toward the second colour, then shifts its hue. An option at 0 draws no
// random number, and neither does a depth other than 32 or 8.
TBpp32 CBrushRenderer::StampColour(const TDabState& state, const CBrushInfo& brush, int jitterSlot,
                                   int hueSlot) const
{
    TBpp32 c = state.params->colour;
    if (depth != 32 && depth != 8)
        return c;
    const int jitter = brush.options.value[jitterSlot];
    if (jitter > 0)
        BlendNormalKeepAlpha32(c, state.params->colour2,
                               static_cast<std::uint8_t>(std::clamp(static_cast<int>(Random01() * jitter * 255 / 100), 0, 255)));
    const int hue = brush.options.value[hueSlot];
    if (hue > 0 && depth == 32) {
        double h = 0.0;
        double s = 0.0;
        double v = 0.0;
        if (RgbToHsv(c, h, s, v)) {
            // Hue 50 gives J = 180; a random value of 0.75 gives 135 - 90, a shift of +45, which
            // takes a hue of 340 to 385 and then to 25. One turn of correction is enough while the
            // option is at most 100.
            const int J = hue * 360 / 100;
            h = h + static_cast<int>(Random01() * J) - J / 2;
            if (h > 360.0)
                h -= 360.0;
            else if (h < 0.0)
                h += 360.0;
            TBpp32 rgb = 0;
            if (HsvToRgb(h, s, v, rgb))
                c = (c & 0xff000000u) | (rgb & 0x00ffffffu);
        }
    }
    return c;
}

// Paints the scratch stamp into the store that matches depth. A selection alters the stamp itself,
// so MakeStamp must rebuild it before each call.
void CBrushRenderer::PaintStamp(const TDabState& state, TBrushTip& tip, bool useMask, TBpp32 colour, int left,
                                int top)
{
    TiledImage8* selection = Selection();
    // left and top are layer positions, while the selection is addressed with the layer offset
    // added. With left 30 and offset 10 the selection is placed at -40, so its column 40 meets
    // stamp column 0.
    const int mx = -(left + layerOffsetX);
    const int my = -(top + layerOffsetY);
    const std::uint8_t opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
    if (selection) {
        if (useMask) {
            TPaintOp8 keep;
            keep.mode = EPaintMode::kSubtractInverse;
            BlitTiledAll8ToImage8(keep, tip.stampMask, mx, my, *selection);
        } else {
            TPaintOp32 keep;
            keep.mode = EPaintMode::kEraseInverse;
            BlitTiledAll8ToImage32(keep, tip.stamp, mx, my, *selection);
        }
    }
    if (depth == 32 && store32) {
        TPaintOp32 op;
        op.mode = CoverageMode32(eraseMode, protectAlpha);
        op.opacity = opacity;
        op.coverageColour = colour;
        if (useMask)
            BlitImage8ToTiled32All(op, *store32, left, top, tip.stampMask);
        else
            BlitImage32ToTiled32All(op, *store32, left, top, tip.stamp);
    } else if (depth == 8 && store8) {
        TPaintOp8 op;
        op.opacity = opacity;
        // The 8-bit value runs opposite to luminance: black gives 255 and white 0.
        op.coverageColour = static_cast<TBpp8>(255 - LuminanceOf(colour));
        if (useMask) {
            op.mode = CoverageMode8(eraseMode);
            BlitImage8ToTiled8All(op, *store8, left, top, tip.stampMask);
        } else {
            op.mode = eraseMode ? EPaintMode::kSubtract : EPaintMode::kColourNormal;
            BlitImage32ToTiled8All(op, *store8, left, top, tip.stamp);
        }
    } else if (depth == 1 && store1) {
        TPaintOp8 op;
        if (useMask) {
            // The colour decides the mode here, not a shade: paint with a luminance below 128
            // passes true, while lighter paint and erasing pass false. The stroke's alpha is not
            // used at this depth.
            op.mode = CoverageMode1(!eraseMode && LuminanceOf(state.params->colour) < 128);
            BlitImage8ToTiled1All(op, *store1, left, top, tip.stampMask);
        } else {
            op.mode = eraseMode ? EPaintMode::kSubtract : EPaintMode::kColourNormal;
            BlitImage32ToTiled1All(op, *store1, left, top, tip.stamp);
        }
    }
}

// Feeds brush.mix with the colours at four corners around the dab centre; radius 10 with divisor 2
// puts them 5 pixels out on each axis. PaintWatercolourStamp reads the mix from the brush, so this
// must run first.
void CBrushRenderer::PickUpStampColour(const TDabState& state, CBrushInfo& brush, int mixSlot, int refillSlot)
{
    const double l = state.radius / mixRadiusDivisor;
    const double mix = brush.options.value[mixSlot] / 100.0 * 0.2;
    const double refill = brush.options.value[refillSlot] / 100.0 * 0.15;
    const int px[4] = {TruncToward(state.x - l), TruncToward(state.x + l), TruncToward(state.x + l),
                       TruncToward(state.x - l)};
    const int py[4] = {TruncToward(state.y - l), TruncToward(state.y - l), TruncToward(state.y + l),
                       TruncToward(state.y + l)};
    if (depth == 32 && store32) {
        TBpp32 s[4];
        for (int k = 0; k < 4; ++k) {
            s[k] = store32->GetPixel(px[k], py[k]);
            // The wet buffer holds paint that is not in the layer store, so it is laid over the
            // layer's pixel to sample both; it is addressed with the layer offset added.
            if (wet32)
                BlendNormal32(s[k], NarrowPixel64(wet32->GetPixel(px[k] + layerOffsetX, py[k] + layerOffsetY)), 255);
        }
        brush.mix.Mix32(s[0], s[1], s[2], s[3], mix, refill);
    } else if (depth == 8 && store8) {
        std::uint8_t s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = store8->GetPixel(px[k], py[k]);
        brush.mix.Mix8(s[0], s[1], s[2], s[3], mix, refill);
    }
}

// Paints with the colour held in brush.mix. At depth 32 the paint goes to the wet buffer and the
// layer store stays untouched; at depth 8 it goes straight into the store and viaImage plays no
// part.
void CBrushRenderer::PaintWatercolourStamp(const TDabState& state, TBrushTip& tip, bool viaImage, int left,
                                           int top, const TStampShape& shape)
{
    const CBrushInfo& brush = *state.path->GetBrush();
    TiledImage8* selection = Selection();
    if (depth == 32 && store32 && wet32) {
        const int px = left + layerOffsetX;
        const int py = top + layerOffsetY;
        TPaintOp64 op;
        op.mode = EPaintMode::kNormal;
        op.opacity = static_cast<std::uint16_t>(std::clamp(state.alpha, 0, 255) * 256);
        op.coverageColour = WidenPixel32(brush.mix.ToColor32());
        if (!viaImage) {
            BlitImage8ToTiled64(op, *wet32, px, py, tip.stampMask, 0, 0, shape.width, shape.height);
        } else if (tip.stamp.Resize(shape.width, shape.height)) {
            (void)tip.stamp.FillRect(0, 0, tip.stamp.width, tip.stamp.height, 0);
            TPaintOp32 paint;
            paint.mode = EPaintMode::kNormal;
            paint.coverageColour = brush.mix.ToColor32();
            BlitMask8(paint, tip.stamp, 0, 0, tip.stampMask);
            BlitImage32ToTiled64(op, *wet32, px, py, tip.stamp, 0, 0, shape.width, shape.height);
        }
        // Unlike the 8-bit branch, which applies the selection to the mask before painting, this
        // works on the wet buffer after painting, over the stamp's rectangle. Both share one
        // coordinate system, so px, py serves for source and destination.
        if (selection) {
            TPaintOp64 keep;
            keep.mode = EPaintMode::kLimitAlpha;
            BlitTiled8To64(keep, *wet32, px, py, *selection, px, py, shape.width, shape.height);
        }
    } else if (depth == 8 && store8) {
        if (selection) {
            TPaintOp8 keep;
            keep.mode = EPaintMode::kSubtractInverse;
            BlitTiledAll8ToImage8(keep, tip.stampMask, -(left + layerOffsetX), -(top + layerOffsetY), *selection);
        }
        TPaintOp8 op;
        op.mode = CoverageMode8(eraseMode);
        op.opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
        op.coverageColour = brush.mix.ToValue8();
        BlitImage8ToTiled8All(op, *store8, left, top, tip.stampMask);
    }
}

void CBrushRenderer::RenderBitmap(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    if (type != kBrushBitmap || !brush)
        return;
    // Option 0 at 25 asks for d of at least 0.5; the first dab is exempt. The test comes before
    // NextTip, so a skipped candidate asks for no tip.
    if (!firstDab && d < 2.0 * brush->options.value[0] / 100.0)
        return;
    double relative = 1.0;
    TBrushTip* tip = brush->tips ? brush->NextTip(&relative) : nullptr;
    if (!tip)
        return;
    const bool useMask = brush->options.value[4] == 1;
    TStampShape shape;
    if (!MakeStamp(state, *brush, *tip, relative, 2.0 * state.radius, useMask, BaseAngle(*state.path, i, t), 1,
                   shape))
        return;
    // Centres the stamp on the dab: x 50 and width 21 give 39.5, cut to 39.
    const int left = TruncToward(state.x - shape.width * 0.5);
    const int top = TruncToward(state.y - shape.height * 0.5);
    state.dirty.Unite(TRect(left, top, shape.width, shape.height));
    // An image stamp brings its own colours, so it skips the jitter and its random numbers.
    const TBpp32 colour = useMask ? StampColour(state, *brush, 5, 6) : state.params->colour;
    PaintStamp(state, *tip, useMask, colour, left, top);
    if (shape.angle != 0.0)
        state.scale = 1.42;
    dabDrawn = true;
}

void CBrushRenderer::RenderBitmapWc(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    if (type != kBrushBitmapWc || !brush || (depth != 32 && depth != 8))
        return;
    if (!firstDab && d < 2.0 * brush->options.value[0] / 100.0)
        return;
    double relative = 1.0;
    TBrushTip* tip = brush->tips ? brush->NextTip(&relative) : nullptr;
    if (!tip)
        return;
    // Sampled before this stamp is painted, so the mix sees what earlier stamps left. The brush
    // keeps the new mix even if MakeStamp then fails.
    PickUpStampColour(state, *brush, 4, 5);
    TStampShape shape;
    if (!MakeStamp(state, *brush, *tip, relative, 2.0 * state.radius, true, BaseAngle(*state.path, i, t), 1,
                   shape))
        return;
    const int left = TruncToward(state.x - shape.width * 0.5);
    const int top = TruncToward(state.y - shape.height * 0.5);
    state.dirty.Unite(TRect(left, top, shape.width, shape.height));
    PaintWatercolourStamp(state, *tip, false, left, top, shape);
    if (shape.angle != 0.0)
        state.scale = 1.42;
    dabDrawn = true;
}

namespace {

// Particles owed for the distance travelled at scatter strength g.
double ScatterRate(int g)
{
    // The two parts meet at 70 with 17.5, then the rate climbs faster: 40 gives 10 and 100 gives
    // 25 + 90 = 115.
    return g < 70 ? g * 0.25 : g * 0.25 + (3 * g - 210);
}

} // namespace

int CBrushRenderer::ScatterCount(TDabState& state, CBrushInfo& brush, int i, double t, double& particle,
                                 double& base)
{
    const double r = state.radius;
    const TBrushOptions& o = brush.options;
    // Distance is counted in dab diameters. Distance 5 at radius 10 and strength 40 adds 0.25 x 10
    // = 2.5, so two particles are due and 0.5 waits for the next call once the caller has
    // subtracted the count. A radius of 0 adds nothing and avoids the division.
    if (r > 0.0)
        brush.stampCarry += state.distance / (2.0 * r) * ScatterRate(o.value[0]);
    particle = 2.0 * r * o.value[1] / 100.0;
    // Variation only shrinks: option 40 leaves between 0.6 and 1 of the size, and one size serves
    // the whole call.
    if (o.value[2] > 0)
        particle *= 1.0 - Random01() * o.value[2] / 100.0;
    base = BaseAngle(*state.path, i, t);
    // The cap keeps the conversion within int; anything above it stays in the carry.
    return static_cast<int>(std::min(brush.stampCarry, 1.0e6));
}

bool CBrushRenderer::PlaceParticle(TDabState& state, const CBrushInfo& brush, TBrushTip& tip, double relative,
                                   double particle, bool useMask, double base, TStampShape& shape, int& left,
                                   int& top)
{
    if (!MakeStamp(state, brush, tip, relative, particle, useMask, base, 3, shape))
        return false;
    // The distance is spread evenly along the radius, not over the area, so particles gather
    // toward the centre.
    const double e = Random01() * state.radius;
    const double phi = Random01() * 2.0 * kTurn;
    const double cx = state.x + e * std::cos(phi);
    const double cy = state.y + e * std::sin(phi);
    left = TruncToward(cx - shape.width * 0.5);
    top = TruncToward(cy - shape.height * 0.5);
    state.dirty.Unite(TRect(left, top, shape.width, shape.height));
    return true;
}

void CBrushRenderer::RenderScatter(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    if (type != kBrushScatter || !brush)
        return;
    if (!firstDab && d < 0.02)
        return;
    double particle = 0.0;
    double base = 0.0;
    const int count = ScatterCount(state, *brush, i, t, particle, base);
    const bool useMask = brush->options.value[6] == 1;
    for (int k = 0; k < count; ++k) {
        double relative = 1.0;
        TBrushTip* tip = brush->tips ? brush->RandomTip(&relative) : nullptr;
        TStampShape shape;
        int left = 0;
        int top = 0;
        if (!tip || !PlaceParticle(state, *brush, *tip, relative, particle, useMask, base, shape, left, top))
            continue;
        const TBpp32 colour = useMask ? StampColour(state, *brush, 7, 8) : state.params->colour;
        PaintStamp(state, *tip, useMask, colour, left, top);
        dabDrawn = true;
    }
    // Particles that could not be placed are subtracted too, so they are not owed again at the
    // next dab.
    brush->stampCarry -= count;
}

void CBrushRenderer::RenderScatterWc(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    if (type != kBrushScatterWc || !brush || !brush->tips || (depth != 32 && depth != 8))
        return;
    if (!firstDab && d < 0.02)
        return;
    double particle = 0.0;
    double base = 0.0;
    const int count = ScatterCount(state, *brush, i, t, particle, base);
    for (int k = 0; k < count; ++k) {
        double relative = 1.0;
        TBrushTip* tip = brush->RandomTip(&relative);
        TStampShape shape;
        int left = 0;
        int top = 0;
        if (!tip || !PlaceParticle(state, *brush, *tip, relative, particle, true, base, shape, left, top))
            continue;
        // Picked up for each placed particle, at the dab centre rather than the particle's own
        // place. Here the mix does not advance for a particle that failed.
        PickUpStampColour(state, *brush, 6, 7);
        PaintWatercolourStamp(state, *tip, true, left, top, shape);
        dabDrawn = true;
    }
    brush->stampCarry -= count;
}

} // namespace vorn
