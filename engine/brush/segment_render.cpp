// The segment renderers of the round-dab brush types. A renderer never
// paints the finished colour into the layer: it writes coverage or paint
// into the stroke planes, and the composite after the segment rebuilds the
// layer from the saved pixels. The exceptions write straight into the
// store: pen, airbrush, eraser and dot line on 1-bit targets, and the 8-bit
// watercolour.
//
// Planes and the selection are in canvas coordinates, so a dab goes into a
// plane at its layer position plus the layer offset (mask offset 0), and
// into a store at its layer position with the layer offset as mask offset.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/paint_op.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/dab_render.h"
#include "engine/brush/offset_copy.h"
#include "engine/brush/segment_render.h"
#include "engine/image/tiled_work_buffer.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Draws one dab of the round brush types for a given dab state. Each Render method builds its
// parameters through DabParams or CoverageParams, unites the dab's box into state.dirty and picks
// its target by the layer's depth. Pen, airbrush and blur draw on every call; the others first
// drop a dab that follows too closely, unless firstDab is set. dabDrawn is set to true after a
// draw and never cleared here, so the caller has to initialise it. Large hard pens and erasers may
// bypass the dab renderer for FillSolidDisc8 or FillSolidDisc1.
template <class TParams>
TParams DabParams(const TDabState& state, bool useMoveGrid)
{
    TParams p;
    p.antialias = state.params->antiAlias ? 1 : 0;
    p.grain = state.params->option ? 1 : 0;
    p.alphaOver = 1;
    p.unite = 0;
    p.hardness = 1.0;
    // The sub-sample grid comes from the dab state for the coverage brushes; airbrush, watercolour
    // and blur start from a fixed grid of 5 samples at step 1, whatever the state holds.
    if (useMoveGrid) {
        p.subSamples = state.subSamples;
        p.subStepX = state.subStepX;
        p.subStepY = state.subStepY;
    } else {
        p.subSamples = 5;
        p.subStepX = 1;
        p.subStepY = 1;
    }
    return p;
}

// The coverage dab of value 255 that pen, eraser, edge and pattern draw.
TDabParams8 CoverageParams(const TDabState& state, bool maximumMode, bool softEdge)
{
    TDabParams8 p = DabParams<TDabParams8>(state, true);
    p.value = 255;
    // The clamp has to come before the narrowing: an alpha of 300 becomes 255, where the bare cast
    // would wrap it to 44.
    p.opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
    p.maximumMode = maximumMode ? 1 : 0;
    p.softEdge = softEdge ? 1 : 0;
    return p;
}

} // namespace

bool FillSolidDisc8(TiledImage8& plane, double x, double y, double r, TBpp8 value, std::uint8_t opacity,
                    bool maximumMode)
{
    // Written as a negated range test so that a NaN radius is rejected too; every comparison with
    // NaN is false.
    if (!(r > 0.0 && r <= 1000.0))
        return false;
    const int side = static_cast<int>(2.0 * r + 2.0);
    TRect box(static_cast<int>(x - r), static_cast<int>(y - r), side, side);
    box.ClipToSize(plane.width, plane.height);
    if (box.width <= 0 || box.height <= 0)
        return false;
    TFillOp8 op;
    op.mode = maximumMode ? kFillMax : kFillOver;
    op.opacity = opacity;
    op.value = value;
    for (int i = box.y; i < box.y + box.height; ++i) {
        const double c = r * r - (i - y) * (i - y);
        // Rows that only touch or miss the circle are skipped, which also keeps the square root
        // off negative values. With x = y = 10 and r = 5 the box starts at row 5, where c is 25 -
        // 25 = 0, so nothing is drawn; row 13 gives c = 16, D = 4 and the inclusive span 6 to 14,
        // nine pixels.
        if (c <= 0.0)
            continue;
        const double D = std::sqrt(c);
        const int x0 = std::clamp(static_cast<int>(x - D), 0, plane.width - 1);
        const int x1 = std::clamp(static_cast<int>(x + D), 0, plane.width - 1);
        plane.FillRectOp(op, x0, i, x1 - x0 + 1, 1);
    }
    return true;
}

// Uses the same box and row spans as FillSolidDisc8, so equal centres and radii cover equal pixels
// at both depths. There is no opacity: a bit inside the disc is simply replaced.
bool FillSolidDisc1(TiledImage1& store, double x, double y, double r, int bit)
{
    if (!(r > 0.0 && r <= 1000.0))
        return false;
    const int side = static_cast<int>(2.0 * r + 2.0);
    TRect box(static_cast<int>(x - r), static_cast<int>(y - r), side, side);
    box.ClipToSize(store.width, store.height);
    if (box.width <= 0 || box.height <= 0)
        return false;
    TFillOp1 op;
    op.mode = kFillSet;
    op.value = static_cast<TBpp1>(bit & 1);
    for (int i = box.y; i < box.y + box.height; ++i) {
        const double c = r * r - (i - y) * (i - y);
        if (c <= 0.0)
            continue;
        const double D = std::sqrt(c);
        const int x0 = std::clamp(static_cast<int>(x - D), 0, store.width - 1);
        const int x1 = std::clamp(static_cast<int>(x + D), 0, store.width - 1);
        store.FillRectOp(op, x0, i, x1 - x0 + 1, 1);
    }
    return true;
}

// Grows the stroke's dirty box by this dab, in layer coordinates, without the layer offset that
// draws into a plane add. The margin of 2 leaves room for the truncation to whole pixels: x = 50
// and r = 10 give columns 38 to 61 around a disc spanning 40 to 60.
void CBrushRenderer::UniteDabBox(TDabState& state) const
{
    const double r = state.radius;
    const int side = static_cast<int>(2.0 * r + 4.0);
    state.dirty.Unite(TRect(static_cast<int>(state.x - r - 2.0), static_cast<int>(state.y - r - 2.0), side, side));
}

// Pen and eraser share the choice between dab and solid disc.
namespace {

// The solid disc takes no mask, so a selection forces the dab renderer even when the caller would
// accept the disc.
void HardOrDab8(TiledImage8& plane, const TiledImage8* selection, double cx, double cy, const TDabState& state,
                const TDabParams8& p, bool dabWanted)
{
    if (dabWanted || selection)
        RenderDab8(plane, selection, 0, 0, cx, cy, state.radius, p);
    else
        FillSolidDisc8(plane, cx, cy, state.radius, p.value, p.opacity, p.maximumMode != 0);
}

// The flag has the opposite sense to the one of HardOrDab8: solid asks for the disc, and a
// selection still overrules it. The disc writes bit 0 of p.value and takes no notice of p.opacity,
// so alpha matters only on the dab path.
void HardOrDab1(TiledImage1& store, const TiledImage8* selection, int ox, int oy, const TDabState& state,
                const TDabParams8& p, bool solid)
{
    if (!solid || selection)
        RenderDab1(store, selection, ox, oy, state.x, state.y, state.radius, p);
    else
        FillSolidDisc1(store, state.x, state.y, state.radius, p.value);
}

} // namespace

void CBrushRenderer::RenderPenDabs(TDabState& state, bool& dabDrawn)
{
    UniteDabBox(state);
    // The disc can show neither grain nor a smooth rim, so option rules it out here, and antiAlias
    // rules it out in the 8-bit call below.
    const bool solid = state.radius > state.radiusLimit && !state.params->option;
    const double cx = state.x + layerOffsetX;
    const double cy = state.y + layerOffsetY;
    if ((depth == 32 || depth == 8) && CoveragePlane()) {
        // Maximum mode keeps overlapping dabs of one stroke from adding up: two dabs of opacity
        // 128 leave 128 where they cross, not more.
        const TDabParams8 p = CoverageParams(state, true, false);
        HardOrDab8(*CoveragePlane(), Selection(), cx, cy, state, p, state.params->antiAlias || !solid);
    } else if (depth == 1 && store1) {
        TDabParams8 p = CoverageParams(state, false, false);
        // On a 1-bit store the dab's value is the bit itself, 0 when erasing, so it replaces the
        // 255 set by CoverageParams.
        p.value = static_cast<TBpp8>(eraseMode ? 0 : InkBit(state.params->colour));
        p.antialias = 1;
        HardOrDab1(*store1, selection1, layerOffsetX, layerOffsetY, state, p, solid);
    } else {
        return;
    }
    dabDrawn = true;
}

void CBrushRenderer::RenderEraser(TDabState& state, double dabDistance, bool& dabDrawn)
{
    CBrushInfo* brush = state.path->GetBrush();
    const bool soft = brush->softEdge;
    // A soft eraser needs a larger distance than a hard one before it draws again. Its dabs are
    // drawn without maximum mode and so build up where they overlap, which makes their spacing
    // show in the result.
    if (!firstDab && dabDistance < (soft ? 0.15 : 0.1))
        return;
    UniteDabBox(state);
    const bool solid = state.radius > state.radiusLimit && !state.params->option;
    const double cx = state.x + layerOffsetX;
    const double cy = state.y + layerOffsetY;
    if ((depth == 32 || depth == 8) && CoveragePlane()) {
        const TDabParams8 p = CoverageParams(state, !soft, soft);
        // A soft edge needs the dab renderer whatever the size, because the disc has only a hard
        // rim.
        HardOrDab8(*CoveragePlane(), Selection(), cx, cy, state, p, state.params->antiAlias || soft || !solid);
    } else if (depth == 1 && store1) {
        TDabParams8 p = CoverageParams(state, false, false);
        // Erasing always clears the bit here; unlike the pen, this does not depend on eraseMode or
        // the ink colour. The soft setting affects only the spacing on 1-bit targets.
        p.value = 0;
        p.antialias = 1;
        HardOrDab1(*store1, selection1, layerOffsetX, layerOffsetY, state, p, solid);
    } else {
        return;
    }
    dabDrawn = true;
}

// There is no distance test, so every call adds paint and the strength of a stroke depends on how
// many dabs the caller issues.
void CBrushRenderer::RenderAir(TDabState& state, bool& dabDrawn)
{
    UniteDabBox(state);
    TiledImage16* air = depth == 32 ? air32 : depth == 8 ? air8 : nullptr;
    if (air) {
        TDabParams16 p = DabParams<TDabParams16>(state, false);
        p.value = 0xffff;
        // Alpha is scaled to the 16-bit range by 256, so 128 becomes 32768 and the maximum of 255
        // becomes 65280, which still fits the type.
        p.opacity = static_cast<std::uint16_t>(std::clamp(state.alpha, 0, 255) * 256);
        p.unite = 1;
        p.softEdge = 1;
        RenderDab16(*air, Selection(), 0, 0, state.x + layerOffsetX, state.y + layerOffsetY, state.radius, p);
    } else if (depth == 1 && store1) {
        TDabParams8 p = DabParams<TDabParams8>(state, false);
        p.value = static_cast<TBpp8>(eraseMode ? 0 : InkBit(state.params->colour));
        p.opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
        p.antialias = 1;
        p.softEdge = 1;
        // Grain is forced on for 1-bit targets, overriding the brush's own option that DabParams
        // copied.
        p.grain = 1;
        RenderDab1(*store1, selection1, layerOffsetX, layerOffsetY, state.x, state.y, state.radius, p);
    } else {
        return;
    }
    dabDrawn = true;
}

namespace {

// A 64-bit plane pixel narrowed to its high bytes.
TBpp32 Narrow64(TBpp64 p)
{
    // Takes the upper byte of each 16-bit channel without rounding, so 0x80ff becomes 0x80.
    TBpp32 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<TBpp32>((p >> (16 * c + 8)) & 0xff) << (8 * c);
    return out;
}

// Multiplying by 257 repeats the byte in both halves of the channel: 0xff becomes 0xffff and 0x80
// becomes 0x8080. Narrow64 therefore gives back exactly the byte that went in.
TBpp64 Widen32(TBpp32 p)
{
    TBpp64 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<TBpp64>(((p >> (8 * c)) & 0xff) * 257u) << (16 * c);
    return out;
}

} // namespace

// Samples the canvas at four points around the centre, feeds them to the brush's mix and draws a
// dab in the resulting colour. The mix lives in the brush and carries over from dab to dab, so
// dabs must be rendered in stroke order, and a dab dropped by the distance test does not touch it.
void CBrushRenderer::RenderWatercolor(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (!firstDab && dabDistance < 0.15)
        return;
    if (depth != 32 && depth != 8)
        return;
    CBrushInfo* brush = state.path->GetBrush();
    UniteDabBox(state);
    // Both options are percentages of a small maximum: 50 gives an amount of 0.1, and 100 gives a
    // refill of 0.15.
    const double amount = brush->options.value[0] / 100.0 * 0.2;
    const double refill = brush->options.value[1] / 100.0 * 0.15;
    const double g = state.radius / mixSampleDivisor;
    const double x = state.x;
    const double y = state.y;
    // The samples are the corners of a square of half side g, in the order top left, top right,
    // bottom right, bottom left; px and py must keep matching orders.
    const int px[4] = {static_cast<int>(x - g), static_cast<int>(x + g), static_cast<int>(x + g),
                       static_cast<int>(x - g)};
    const int py[4] = {static_cast<int>(y - g), static_cast<int>(y - g), static_cast<int>(y + g),
                       static_cast<int>(y + g)};
    if (depth == 32 && store32 && wet32) {
        TBpp32 s[4];
        for (int k = 0; k < 4; ++k) {
            s[k] = store32->GetPixel(px[k], py[k]);
            const TBpp32 wet = Narrow64(wet32->GetPixel(px[k] + layerOffsetX, py[k] + layerOffsetY));
            // The store does not yet hold the paint of this segment, so the wet plane is blended
            // over each sample. Without this the brush would not pick up paint it has just laid
            // down.
            BlendNormal32(s[k], wet, 255);
        }
        // The mix must be updated before ToColor32 reads it, or the dab would show the colour of
        // the previous one.
        brush->mix.Mix32(s[0], s[1], s[2], s[3], amount, refill);
        TDabParams64 p = DabParams<TDabParams64>(state, false);
        p.value = Widen32(brush->mix.ToColor32());
        p.opacity = static_cast<std::uint16_t>(std::clamp(state.alpha, 0, 255) * 256);
        p.softEdge = brush->softEdge ? 1 : 0;
        p.hardness = 2.5;
        RenderDab64(*wet32, selection32, 0, 0, x + layerOffsetX, y + layerOffsetY, state.radius, p);
    } else if (depth == 8 && store8) {
        std::uint8_t s[4];
        // No wet plane is blended in here: 8-bit dabs go straight into the store, so the samples
        // already contain the stroke so far.
        for (int k = 0; k < 4; ++k)
            s[k] = store8->GetPixel(px[k], py[k]);
        brush->mix.Mix8(s[0], s[1], s[2], s[3], amount, refill);
        TDabParams8 p = DabParams<TDabParams8>(state, false);
        // Erasing draws with value 0, but the mix above is still updated from the samples.
        p.value = eraseMode ? 0 : brush->mix.ToValue8();
        p.opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
        p.softEdge = brush->softEdge ? 1 : 0;
        p.hardness = 2.5;
        RenderDab8(*store8, selection8, layerOffsetX, layerOffsetY, x, y, state.radius, p);
    } else {
        return;
    }
    dabDrawn = true;
}

// The edge brushes draw a dab of the full radius into the outer plane and
// one of the inner radius into the inner plane; the composite paints the
// outer in the foreground colour and the inner over it in the background.
bool CBrushRenderer::DrawEdgeDabs(TDabState& state, double innerRadius)
{
    TiledImage8* outer = depth == 32 ? edgeOuter32 : depth == 8 ? edgeOuter8 : depth == 1 ? edgeOuter1 : nullptr;
    TiledImage8* inner = depth == 32 ? edgeInner32 : depth == 8 ? edgeInner8 : depth == 1 ? edgeInner1 : nullptr;
    // Both planes are required, and this is checked before the dirty box grows, so a failed call
    // leaves the state untouched.
    if (!outer || !inner)
        return false;
    UniteDabBox(state);
    // With maximum mode the inner dabs merge along the stroke. The composite then covers the outer
    // paint there, and the border remains only along the outline of the whole stroke rather than
    // around each dab.
    const TDabParams8 p = CoverageParams(state, true, false);
    const double cx = state.x + layerOffsetX;
    const double cy = state.y + layerOffsetY;
    RenderDab8(*outer, Selection(), 0, 0, cx, cy, state.radius, p);
    // An inner radius of zero or less leaves the inner plane alone, so the whole dab shows as
    // border.
    if (innerRadius > 0.0)
        RenderDab8(*inner, Selection(), 0, 0, cx, cy, innerRadius, p);
    return true;
}

void CBrushRenderer::RenderEdge(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (!firstDab && dabDistance < 0.1)
        return;
    // "ふち幅" (option 0) is the border's share of the radius in percent.
    const int w = state.path->GetBrush()->options.value[0];
    // A width of 20 on a radius of 10 gives an inner radius of 8; at 100 it is 0 and only the
    // outer dab is drawn.
    if (DrawEdgeDabs(state, state.radius * (1.0 - w / 100.0)))
        dabDrawn = true;
}

// The second edge type: a border of a fixed width in pixels (option 0)
// rather than a share of the radius; composited like the edge brush.
void CBrushRenderer::RenderFixedWidthEdge(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (!firstDab && dabDistance < 0.1)
        return;
    // A width of 3 on a radius of 10 gives an inner radius of 7; once the radius is 3 or less, the
    // dab is all border.
    if (DrawEdgeDabs(state, state.radius - state.path->GetBrush()->options.value[0]))
        dabDrawn = true;
}

// Only marks where and how strongly to blur; no pixel of the layer is read or changed here.
void CBrushRenderer::RenderBlur(TDabState& state, bool& dabDrawn)
{
    if ((depth != 32 && depth != 8) || !CoveragePlane())
        return;
    UniteDabBox(state);
    TDabParams8 p = DabParams<TDabParams8>(state, false);
    p.value = 255;
    p.opacity = static_cast<std::uint8_t>(std::clamp(state.alpha, 0, 255));
    // These lines must follow DabParams, since they replace its 5 sub-samples with 3 and switch
    // off the grain it took from the brush option.
    p.subSamples = 3;
    p.softEdge = 1;
    p.grain = 0;
    RenderDab8Rows(*CoveragePlane(), Selection(), 0, 0, state.x + layerOffsetX, state.y + layerOffsetY,
                   state.radius, p);
    dabDrawn = true;
}

void CBrushRenderer::RenderType16(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (!firstDab && dabDistance < 0.15)
        return;
    UniteDabBox(state);
    const CBrushInfo* brush = state.path->GetBrush();
    TDabParams8 p = CoverageParams(state, false, brush->softEdge);
    // The 32-bit case only records coverage in plane8A, and the source offset plays no part yet.
    // The 8-bit and 1-bit cases copy directly within the store, using the brush's source offset.
    if (depth == 32 && work32) {
        RenderDab8Rows(work32->plane8A, selection32, 0, 0, state.x + layerOffsetX, state.y + layerOffsetY,
                       state.radius, p);
    } else if (depth == 8 && store8) {
        OffsetCopyDab8(*store8, selection8, layerOffsetX, layerOffsetY, state.x, state.y, state.radius, p,
                       brush->sourceOffsetX, brush->sourceOffsetY);
    } else if (depth == 1 && store1) {
        OffsetCopyDab1(*store1, selection1, layerOffsetX, layerOffsetY, state.x, state.y, state.radius, p,
                       brush->sourceOffsetX, brush->sourceOffsetY);
    } else {
        return;
    }
    dabDrawn = true;
}

void CBrushRenderer::RenderPattern(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (!firstDab && dabDistance < 0.15)
        return;
    // Any depth is accepted as long as it has a coverage plane; the test comes before the dirty
    // box is enlarged.
    if (!CoveragePlane())
        return;
    UniteDabBox(state);
    const TDabParams8 p = CoverageParams(state, true, state.path->GetBrush()->softEdge);
    RenderDab8(*CoveragePlane(), Selection(), 0, 0, state.x + layerOffsetX, state.y + layerOffsetY, state.radius,
               p);
    dabDrawn = true;
}

} // namespace vorn
