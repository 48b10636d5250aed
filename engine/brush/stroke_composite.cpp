// Rebuilding the area a segment touched from the pixels saved at stroke
// start plus the stroke planes. Every step that paints a plane restores the
// area first, so compositing the same planes twice gives the same pixels.
//
// Plane roles: 1 coverage (pen, dot pen, eraser, blur weight, offset copy,
// 8-bit roller, script mode 1), 2 air coverage and the 8-bit finger/mix
// working plane, 3 roller colour, 4 watercolour colour and the 32-bit
// finger/mix working plane, 5 and 6 the edge brush's outer and inner
// coverage, 7 and 8 the blurred saved pixels of 32- and 8-bit targets.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/blend_kernels.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/stroke_composite_blit.h"
#include "engine/brush/stroke_composite_rows.h"
#include "engine/compose/tiled_blit.h"
#include "engine/image/tiled_work_buffer.h"

#include <vector>

namespace vorn {

namespace {

// Rebuilds one touched rectangle of the layer's 32-, 8- or 1-bit store, choosing the steps by
// brush type. The usual path copies the saved pixels back and then paints one or two stroke
// planes, or calls a helper that blends through the coverage plane. Finger, mix and blur skip the
// restore because they compute or copy whole pixels instead of painting over them. Area, store and
// saved pixels share the layer's coordinates, while planes are read at the layer offset. The Load
// functions run the other way and fill a working plane from the store.
bool IsPenCoverageType(int t)
{
    return t == kBrushPen || t == kRendererDotPen;
}

bool IsEraseType(int t)
{
    return t == kBrushEraser || t == kRendererDotEraser;
}

bool IsEdgeType(int t)
{
    return t == kBrushEdge || t == kBrushEdge2;
}

bool IsWatercolourType(int t)
{
    return t == kBrushWatercolor || t == kBrushBitmapWc || t == kBrushScatterWc;
}

bool IsSmudgeType(int t)
{
    return t == kBrushFinger || t == kBrushMix;
}

} // namespace

// Saved pixels lie at the same coordinates as the store, so no layer offset is added here, unlike
// in the plane blits.
void CBrushRenderer::Restore32(const TRect& area)
{
    TPaintOp32 op;
    BlitTiled32To32(op, *store32, area.x, area.y, *saved32, area.x, area.y, area.width, area.height);
}

void CBrushRenderer::Restore8(const TRect& area)
{
    TPaintOp8 op;
    BlitTiled8To8(op, *store8, area.x, area.y, *saved8, area.x, area.y, area.width, area.height);
}

void CBrushRenderer::Restore1(const TRect& area)
{
    TPaintOp8 op;
    BlitTiled1To1(op, *store1, area.x, area.y, *saved1, area.x, area.y, area.width, area.height);
}

void CBrushRenderer::CompositeStroke32(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area)
{
    // With one of these three missing the call changes nothing. The other planes are not tested
    // here, so those the current type uses must exist before the call.
    if (!store32 || !saved32 || !work32)
        return;
    bool scriptCoverage = false;
    bool scriptErase = false;
    ScriptResultModes(scriptCoverage, scriptErase);

    // A store pixel (x, y) belongs to plane pixel (x + ox, y + oy): with ox = 10, store column 5
    // reads plane column 15.
    const int ox = layerOffsetX;
    const int oy = layerOffsetY;
    // Base record for pen, edge, air, watercolour and roller. Branches that need another colour or
    // opacity change a copy, so one branch cannot alter what another paints.
    TPaintOp32 cover;
    cover.mode = CoverageMode32(eraseMode, protectAlpha);
    cover.coverageColour = params.colour;
    auto paintPlane8 = [&](const TPaintOp32& op, const TiledImage8& plane, const TRect& r) {
        BlitTiled8To32(op, *store32, r.x, r.y, plane, r.x + ox, r.y + oy, r.width, r.height);
    };

    if (IsPenCoverageType(type) || (type == kBrushProgram && scriptCoverage)) {
        std::vector<TRect> pieces;
        // A large script area is composited by its dirty rectangles rather than as one block. They
        // are used as store coordinates, unlike the rectangles of loadedCells, which are in plane
        // coordinates.
        if (type == kBrushProgram && ScriptAreaLarge())
            scriptCells.GetDirtyRects(pieces);
        else
            pieces.push_back(area);
        // Restore and paint stay paired for each piece. If two pieces overlap, the second restores
        // the shared pixels before painting them, so coverage is not applied twice there.
        for (const TRect& r : pieces) {
            Restore32(r);
            paintPlane8(cover, work32->plane8A, r);
        }
    }
    if (IsEraseType(type) || (type == kBrushProgram && scriptErase)) {
        Restore32(area);
        // A fresh record instead of a copy of cover: the eraser's mode is fixed and does not
        // depend on eraseMode or protectAlpha.
        TPaintOp32 erase;
        erase.mode = EPaintMode::kErase;
        paintPlane8(erase, work32->plane8A, area);
    }
    if (IsEdgeType(type)) {
        Restore32(area);
        // The outer coverage goes down first in the main colour and the inner one over it in the
        // second colour. In the opposite order the outer colour would be laid over the inner one.
        paintPlane8(cover, *edgeOuter32, area);
        TPaintOp32 inner = cover;
        inner.coverageColour = params.colour2;
        paintPlane8(inner, *edgeInner32, area);
    }
    if (type == kBrushAir) {
        Restore32(area);
        BlitTiled16To32(cover, *store32, area.x, area.y, *air32, area.x + ox, area.y + oy, area.width, area.height);
    }
    if (IsWatercolourType(type)) {
        Restore32(area);
        TPaintOp32 wet = cover;
        // The plane holds its own colour, so the brush colour is cleared from the copied record.
        wet.coverageColour = 0;
        BlitTiled64To32(wet, *store32, area.x, area.y, *wet32, area.x + ox, area.y + oy, area.width, area.height);
    }
    if (type == kRendererOffsetCopy) {
        Restore32(area);
        CompositeOffsetCopy32(brush, area);
    }
    if (IsSmudgeType(type)) {
        // Loading must precede the copy: the copy writes the whole area back, so cells of it that
        // were not loaded yet must first receive the store's pixels.
        LoadCells32(TRect(area.x + ox, area.y + oy, area.width, area.height));
        TPaintOp32 copy;
        BlitTiled64To32(copy, *store32, area.x, area.y, *wet32, area.x + ox, area.y + oy, area.width, area.height);
    }
    // Needs no restore, since each pixel it writes is computed from the saved and blurred pixels
    // and not from what the store holds.
    if (type == kBrushBlur)
        CompositeBlur32(brush, params, area);
    if (type == kBrushPattern) {
        Restore32(area);
        PatternComposite32(brush, params, area);
    }
    if (type == kBrushRoller) {
        Restore32(area);
        TPaintOp32 roller = cover;
        // The fraction is cut, not rounded: 0.5 gives 127 and 1.0 gives 255. Opacity has to lie
        // within 0 to 1 to fit the byte.
        roller.opacity = static_cast<std::uint8_t>(params.opacity * 255.0);
        roller.coverageColour = 0;
        BlitTiled32To32(roller, *store32, area.x, area.y, *plane32a, area.x + ox, area.y + oy, area.width,
                        area.height);
    }
}

void CBrushRenderer::CompositeStroke8(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area)
{
    if (!store8 || !saved8 || !work8)
        return;
    bool scriptCoverage = false;
    bool scriptErase = false;
    ScriptResultModes(scriptCoverage, scriptErase);

    const int ox = layerOffsetX;
    const int oy = layerOffsetY;
    TPaintOp8 cover;
    cover.mode = CoverageMode8(eraseMode);
    // An 8-bit store has no colour channels, so the brush colour is reduced to a single level
    // before painting.
    cover.coverageColour = InkLevel8(params.colour);
    auto paintPlane8 = [&](const TPaintOp8& op, const TiledImage8& plane, const TRect& r) {
        BlitTiled8To8(op, *store8, r.x, r.y, plane, r.x + ox, r.y + oy, r.width, r.height);
    };

    if (IsPenCoverageType(type) || (type == kBrushProgram && scriptCoverage)) {
        std::vector<TRect> pieces;
        if (type == kBrushProgram && ScriptAreaLarge())
            scriptCells.GetDirtyRects(pieces);
        else
            pieces.push_back(area);
        for (const TRect& r : pieces) {
            Restore8(r);
            paintPlane8(cover, work8->plane8A, r);
        }
    }
    if (type == kBrushAir) {
        Restore8(area);
        TPaintOp8 air;
        air.mode = EPaintMode::kCoverageValue;
        // Air keeps one mode and erases by painting level 0 through its coverage, where the pen
        // changes the mode instead.
        air.coverageColour = eraseMode ? 0 : InkLevel8(params.colour);
        BlitTiled16To8(air, *store8, area.x, area.y, *air8, area.x + ox, area.y + oy, area.width, area.height);
    }
    if (IsEraseType(type) || (type == kBrushProgram && scriptErase)) {
        Restore8(area);
        TPaintOp8 erase;
        erase.mode = EPaintMode::kSubtract;
        paintPlane8(erase, work8->plane8A, area);
    }
    if (IsEdgeType(type)) {
        Restore8(area);
        paintPlane8(cover, *edgeOuter8, area);
        TPaintOp8 inner = cover;
        inner.coverageColour = InkLevel8(params.colour2);
        paintPlane8(inner, *edgeInner8, area);
    }
    if (IsSmudgeType(type)) {
        // The 16-bit air plane doubles as the working plane here. Loading widens a level by 256
        // and the copy keeps the high byte, so an untouched 200 becomes 51200 and returns as 200.
        LoadCells8(TRect(area.x + ox, area.y + oy, area.width, area.height));
        TPaintOp8 copy;
        BlitTiled16To8(copy, *store8, area.x, area.y, *air8, area.x + ox, area.y + oy, area.width, area.height);
    }
    if (type == kBrushBlur)
        CompositeBlur8(brush, params, area);
    if (type == kBrushPattern) {
        Restore8(area);
        PatternComposite8(brush, area);
    }
    if (type == kBrushRoller) {
        Restore8(area);
        // The 8-bit roller has only coverage, so it is painted like a pen in the ink level, and
        // params.opacity is not applied at this step.
        paintPlane8(cover, work8->plane8A, area);
    }
}

// Handles just the edge, pattern and roller types; for other types the 1-bit store is left as it
// is.
void CBrushRenderer::CompositeStroke1(const CBrushInfo& brush, const TStrokeDrawParams&, const TRect& area)
{
    if (!store1 || !saved1 || !work1)
        return;
    const int ox = layerOffsetX;
    const int oy = layerOffsetY;
    auto paintPlane = [&](EPaintMode mode, const TiledImage8& plane) {
        TPaintOp8 op;
        op.mode = mode;
        BlitTiled8To1(op, *store1, area.x, area.y, plane, area.x + ox, area.y + oy, area.width, area.height);
    };
    if (IsEdgeType(type)) {
        Restore1(area);
        paintPlane(CoverageMode1(!eraseMode), *edgeOuter1);
        // Must follow the outer coverage, which would otherwise paint over the part taken out
        // here.
        paintPlane(EPaintMode::kSubtract, *edgeInner1);
    } else if (type == kBrushPattern) {
        Restore1(area);
        PatternComposite1(brush, area);
    } else if (type == kBrushRoller) {
        Restore1(area);
        // Or can only add set bits, so bits restored from the saved pixels stay set.
        paintPlane(EPaintMode::kOr, work1->plane8A);
    }
}

// Takes a rectangle in plane coordinates, which is why callers add the layer offset first.
void CBrushRenderer::LoadCells32(const TRect& rect)
{
    if (!store32 || !wet32)
        return;
    loadedCells.MarkRect(rect);
    std::vector<TRect> cells;
    loadedCells.TakeDirtyRects(cells);
    TPaintOp64 copy;
    // What is copied is the list loadedCells hands back, not rect itself. Its cells are in plane
    // coordinates, so the offset is subtracted: with an offset of 10, plane column 15 reads store
    // column 5.
    for (const TRect& c : cells)
        BlitTiled32To64(copy, *wet32, c.x, c.y, *store32, c.x - layerOffsetX, c.y - layerOffsetY, c.width,
                        c.height);
}

void CBrushRenderer::LoadCells8(const TRect& rect)
{
    if (!store8 || !air8)
        return;
    // The same loadedCells record serves LoadCells32, so it describes whichever working plane the
    // stroke uses.
    loadedCells.MarkRect(rect);
    std::vector<TRect> cells;
    loadedCells.TakeDirtyRects(cells);
    TPaintOp8 copy;
    for (const TRect& c : cells)
        BlitTiled8To16(copy, *air8, c.x, c.y, *store8, c.x - layerOffsetX, c.y - layerOffsetY, c.width, c.height);
}

void CBrushRenderer::CompositeOffsetCopy32(const CBrushInfo& brush, const TRect& area)
{
    const TiledImage8& coverage = work32->plane8A;
    const int dx = brush.sourceOffsetX;
    const int dy = brush.sourceOffsetY;
    ForEachStoreRow(*store32, area, [&](TBpp32* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            const std::uint32_t m = coverage.GetPixel(x + layerOffsetX, y + layerOffsetY);
            if (m == 0)
                continue;
            // Reads the saved pixels, not the store, so a short offset cannot pick up pixels this
            // stroke has already copied. With dx = 3, column 10 takes saved column 13.
            const TBpp32 source = saved32->GetPixel(x + dx, y + dy);
            BlendNormal32(row[i], source, static_cast<std::uint8_t>(m));
        }
    });
}

void CBrushRenderer::MergeBySelection32(const TRect& area, TiledImage32& dst, const TiledImage32& inside,
                                        const TiledImage32& outside, const TiledImage8* selection) const
{
    ForEachStoreRow(dst, area, [&](TBpp32* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            // Without a selection the weight is 0 everywhere, which keeps the outside image's
            // alpha.
            const std::uint32_t m = selection ? selection->GetPixel(x + layerOffsetX, y + layerOffsetY) : 0;
            const TBpp32 f = outside.GetPixel(x, y);
            const TBpp32 g = inside.GetPixel(x, y);
            const std::uint32_t fa = f >> 24;
            // Alpha is mixed by the selection unless it is protected: inside 255, outside 0 and m
            // = 128 give 128.
            const std::uint32_t alpha = protectAlpha ? fa : Div255((g >> 24) * m + fa * (255 - m));
            TBpp32 out = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t gc = (g >> (8 * c)) & 0xff;
                const std::uint32_t fc = (f >> (8 * c)) & 0xff;
                // A fully transparent outside pixel has no meaningful colour, so the inside colour
                // is taken unmixed. Mixing an inside 200 with a stored 0 at m = 128 would darken
                // it to 100.
                out |= (fa == 0 ? gc : Div255(gc * m + fc * (255 - m))) << (8 * c);
            }
            row[i] = out;
        }
    });
}

void CBrushRenderer::MergeBySelection8(const TRect& area, TiledImage8& dst, const TiledImage8& inside,
                                       const TiledImage8& outside, const TiledImage8* selection) const
{
    ForEachStoreRow(dst, area, [&](TBpp8* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            const std::uint32_t m = selection ? selection->GetPixel(x + layerOffsetX, y + layerOffsetY) : 0;
            // Weighted mean of both levels: inside 200, outside 100 and m = 51 give (10200 +
            // 20400) / 255 = 120. No selection means the outside level.
            row[i] = static_cast<TBpp8>(
                Div255(static_cast<std::uint32_t>(inside.GetPixel(x, y)) * m + outside.GetPixel(x, y) * (255 - m)));
        }
    });
}

void BlendTiled32Masked(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h,
                        const TiledImage8& mask, int srcOffsetX, int srcOffsetY, int maskOffsetX, int maskOffsetY)
{
    ForEachStoreRow(dst, TRect(x, y, w, h), [&](TBpp32* row, int x0, int py, int count) {
        for (int i = 0; i < count; ++i) {
            const int px = x0 + i;
            const std::uint32_t m = mask.GetPixel(px + maskOffsetX, py + maskOffsetY);
            // Blends onto what dst already holds, so repeating a call with partial opacity
            // strengthens the result unless the caller restores dst in between.
            if (m != 0)
                BlendNormal32(row[i], src.GetPixel(px + srcOffsetX, py + srcOffsetY), static_cast<std::uint8_t>(m));
        }
    });
}

} // namespace vorn
