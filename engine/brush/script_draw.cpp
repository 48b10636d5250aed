// The drawing primitives behind the script functions bs_rect, bs_air,
// bs_ellipse and bs_pixel_set. In script mode 0 they draw into the target
// (through the selection, the protect-alpha rule and the erase mode); in
// mode 1 they draw coverage into the work buffer's coverage plane, rendered
// when the stroke ends. 1-bit targets are always drawn directly. Every call
// marks its area dirty, in every mode.
//
// Where a primitive must combine several rules (selection and erasing) it
// draws into a scratch image of the target's size first and empties it
// afterwards.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/dab_render.h"
#include "engine/brush/segment_render.h"
#include "engine/compose/tiled_blit.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/pixel_values.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Creates the image on first use and resizes it only when its size differs or it has no tiles. A
// fitting image comes back with its contents untouched, so whoever drew into it last must have
// emptied it.
template <class TStore>
bool EnsureSized(std::unique_ptr<TStore>& image, int w, int h)
{
    if (!image)
        image = std::make_unique<TStore>();
    if (image->width == w && image->height == h && image->tiles)
        return true;
    return image->Resize(w, h);
}

// The rectangle cut to the script coordinate limit, its ends computed in
// 64 bits: the same rectangle for any that can reach a store.
TRect CutRect(long long x, long long y, long long w, long long h)
{
    // Cuts both ends rather than the width, so the far edge stays put: with limit L, x = -L - 10
    // and w = 30 give a start of -L and a width of 20.
    const auto cut = [](long long v) {
        return std::clamp<long long>(v, -kScriptCoordLimit, kScriptCoordLimit);
    };
    const long long x0 = cut(x);
    const long long y0 = cut(y);
    return TRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(cut(x + w) - x0),
                 static_cast<int>(cut(y + h) - y0));
}

// The comparison is false for NaN, so NaN is refused along with infinities and far values.
bool Drawable(double v)
{
    return std::fabs(v) < kScriptCoordLimit;
}

} // namespace

// True only if the store for the current depth exists and its scratch images have that store's
// size. Callers rely on this to dereference both without further checks.
bool CBrushRenderer::EnsureScratch()
{
    // A 32-bit target needs the 8-bit scratch too, because script mode 1 draws coverage, not
    // colour.
    if (depth == 32 && store32)
        return EnsureSized(scratch32, store32->width, store32->height)
            && EnsureSized(scratch8, store32->width, store32->height);
    if (depth == 8 && store8)
        return EnsureSized(scratch8, store8->width, store8->height);
    if (depth == 1 && store1)
        return EnsureSized(scratch1, store1->width, store1->height);
    return false;
}

void CBrushRenderer::DrawRect(int left, int top, int w0, int h0, TBpp32 colour, int alpha)
{
    // From here on only the cut rectangle is used, for the fills, the blits and the dirty area
    // alike.
    const TRect rect = CutRect(left, top, w0, h0);
    const int x = rect.x;
    const int y = rect.y;
    const int w = rect.width;
    const int h = rect.height;
    // Clamped before narrowing: an alpha of 300 becomes 255, where a bare cast would wrap to 44.
    const std::uint8_t op = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    const int ox = layerOffsetX;
    const int oy = layerOffsetY;
    const int mode = g_brushScriptMode;
    TiledImage8* selection = Selection();
    if ((mode == 0 || mode == 1) && EnsureScratch()) {
        if (depth == 32 && mode == 0) {
            TFillOp32 fill;
            fill.mode = kFillOver;
            fill.opacity = op;
            fill.value = colour;
            // With no rule to combine, the fill can go straight into the store.
            if (!selection && !protectAlpha && !eraseMode) {
                store32->FillRectOp(fill, x, y, w, h);
            } else {
                // Opacity and colour go into the scratch here, so the final blend sets only its
                // mode.
                scratch32->FillRectOp(fill, x, y, w, h);
                if (selection) {
                    TPaintOp32 keep;
                    keep.mode = EPaintMode::kEraseInverse;
                    // Selections are addressed with the layer offset added: with an offset of 5,
                    // target column 10 reads selection column 15.
                    BlitTiled8To32(keep, *scratch32, x, y, *selection, x + ox, y + oy, w, h);
                }
                TPaintOp32 blend;
                blend.mode = CoverageMode32(eraseMode, protectAlpha);
                BlitTiled32To32(blend, *store32, x, y, *scratch32, x, y, w, h);
                // EnsureScratch does not empty an image that already fits, so anything left here
                // would show up in the next primitive.
                scratch32->Clear();
            }
        } else if (depth == 8 && mode == 0) {
            // Alpha protection plays no part for 8-bit targets; only a selection or erasing forces
            // the detour.
            if (!selection && !eraseMode) {
                TFillOp8 fill;
                fill.mode = kFillOver;
                fill.opacity = op;
                fill.value = InkLevel8(colour);
                store8->FillRectOp(fill, x, y, w, h);
            } else {
                // Unlike the 32-bit path, the scratch holds plain full coverage; opacity and ink
                // level are applied once, in the final blend.
                TFillOp8 full;
                full.mode = kFillOver;
                full.value = 255;
                scratch8->FillRectOp(full, x, y, w, h);
                if (selection) {
                    TPaintOp8 keep;
                    keep.mode = EPaintMode::kSubtractInverse;
                    BlitTiled8To8(keep, *scratch8, x, y, *selection, x + ox, y + oy, w, h);
                }
                TPaintOp8 blend;
                blend.mode = CoverageMode8(eraseMode);
                blend.opacity = op;
                blend.coverageColour = InkLevel8(colour);
                BlitTiled8To8(blend, *store8, x, y, *scratch8, x, y, w, h);
                scratch8->Clear();
            }
        } else if (depth == 1) {
            // Reached in script modes 0 and 1 alike, and alpha is ignored because a bit is either
            // written or not.
            const int bit = InkBit(colour);
            if (!selection && !eraseMode) {
                TFillOp1 fill;
                fill.value = static_cast<TBpp1>(bit);
                store1->FillRectOp(fill, x, y, w, h);
            } else {
                // The scratch marks covered pixels with 1 whatever the ink; the ink's bit matters
                // only when combining.
                TFillOp1 fill;
                fill.value = 1;
                scratch1->FillRectOp(fill, x, y, w, h);
                if (selection) {
                    TPaintOp8 keep;
                    keep.mode = EPaintMode::kSubtractInverse;
                    BlitTiled8To1(keep, *scratch1, x, y, *selection, x + ox, y + oy, w, h);
                }
                TPaintOp8 combine;
                // Ink of bit 0 and erasing choose the same combine mode, so both treat the covered
                // pixels alike.
                combine.mode = CoverageMode1(bit == 1 && !eraseMode);
                BlitTiled1To1(combine, *store1, x, y, *scratch1, x, y, w, h);
                scratch1->Clear();
            }
        } else if (mode == 1 && CoveragePlane()) {
            // Only coverage is recorded in this mode, so neither the colour nor the erase mode is
            // consulted.
            TFillOp8 fill;
            fill.mode = kFillOver;
            fill.opacity = op;
            fill.value = 255;
            scratch8->FillRectOp(fill, x, y, w, h);
            if (selection) {
                TPaintOp8 keep;
                keep.mode = EPaintMode::kSubtractInverse;
                BlitTiled8To8(keep, *scratch8, x, y, *selection, x + ox, y + oy, w, h);
            }
            // Taking the maximum keeps overlapping shapes from building up: coverage 100 drawn
            // over 180 leaves 180. The plane is addressed with the layer offset, like the
            // selection.
            TPaintOp8 maximum;
            maximum.mode = EPaintMode::kMax;
            BlitTiled8To8(maximum, *CoveragePlane(), x + ox, y + oy, *scratch8, x, y, w, h);
            scratch8->Clear();
        }
    }
    AddDirtyRect(rect);
}

void CBrushRenderer::DrawEllipseDab(double x, double y, double r, TBpp32 colour, int alpha, bool ellipse,
                                    double softness)
{
    // Checked before the conversions to int below, which are undefined for NaN and for values out
    // of range.
    if (!Drawable(x) || !Drawable(y) || !Drawable(r))
        return;
    // Smaller dabs get a higher sample setting: a radius of 1.5 uses 9, 2.5 uses 7, 4 uses 5, and
    // 5 or more uses 4.
    const int q = r < 2.0 ? 9 : r < 3.0 ? 7 : r < 5.0 ? 5 : 4;
    // The radius plus a margin of one pixel: x = 10.5 and r = 3 give columns 6 to 13. The erase
    // blits below cover just this box, so it must enclose the whole dab.
    const TRect dirty(static_cast<int>(x - r - 1.0), static_cast<int>(y - r - 1.0), static_cast<int>(2.0 * r + 2.0),
                      static_cast<int>(2.0 * r + 2.0));
    const int mode = g_brushScriptMode;
    const std::uint8_t op = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    // Generic so that it serves both the 32-bit and the 8-bit parameters; each branch sets the
    // value itself afterwards.
    auto fillCommon = [&](auto& p) {
        p.opacity = op;
        p.antialias = scriptAntiAlias ? 1 : 0;
        p.subSamples = q;
        p.subStepX = 1;
        p.subStepY = 1;
        p.softEdge = ellipse ? 0 : 1;
        p.hardness = softness;
        p.grain = 0;
        p.unite = 0;
        p.alphaOver = protectAlpha ? 0 : 1;
        // In mode 1 the dab renderer is asked for the maximum itself, so no scratch image and
        // separate blit are needed as in DrawRect.
        p.maximumMode = mode == 1 ? 1 : 0;
    };
    const int ox = layerOffsetX;
    const int oy = layerOffsetY;
    if (depth == 1 && store1 && (mode == 0 || mode == 1)) {
        TDabParams8 p;
        fillCommon(p);
        p.value = static_cast<TBpp8>(eraseMode ? 0 : InkBit(colour));
        // Must follow fillCommon, which has just stored the script's alpha; 1-bit dabs ignore it.
        p.opacity = 255;
        // FillSolidDisc1 takes no selection, so it serves only large dabs drawn without one.
        if (r <= 10.0 || selection1)
            RenderDab1Rows(*store1, selection1, ox, oy, x, y, r, p);
        else
            FillSolidDisc1(*store1, x, y, r, p.value);
    } else if (mode == 0 && depth == 32 && store32) {
        TDabParams32 p;
        fillCommon(p);
        p.value = colour;
        // Selection and alpha protection travel with the call and its parameters, so only erasing
        // needs the scratch.
        if (!eraseMode) {
            RenderDab32Rows(*store32, selection32, ox, oy, x, y, r, p);
        } else if (EnsureScratch()) {
            // The selection is applied while rendering into the scratch, so the erase blit needs
            // no selection step of its own.
            RenderDab32Rows(*scratch32, selection32, ox, oy, x, y, r, p);
            TPaintOp32 erase;
            erase.mode = EPaintMode::kErase;
            BlitTiled32To32(erase, *store32, dirty.x, dirty.y, *scratch32, dirty.x, dirty.y, dirty.width,
                            dirty.height);
            scratch32->Clear();
        }
    } else if (mode == 0 && depth == 8 && store8) {
        TDabParams8 p;
        fillCommon(p);
        p.value = InkLevel8(colour);
        if (!eraseMode) {
            RenderDab8Rows(*store8, selection8, ox, oy, x, y, r, p);
        } else if (EnsureScratch()) {
            RenderDab8Rows(*scratch8, selection8, ox, oy, x, y, r, p);
            TPaintOp8 erase;
            erase.mode = EPaintMode::kSubtract;
            BlitTiled8To8(erase, *store8, dirty.x, dirty.y, *scratch8, dirty.x, dirty.y, dirty.width,
                          dirty.height);
            scratch8->Clear();
        }
    } else if (mode == 1 && (depth == 32 || depth == 8) && CoveragePlane()) {
        TDabParams8 p;
        fillCommon(p);
        p.value = 255;
        // The centre is already shifted into the coordinates shared by plane and selection, hence
        // the zero offsets.
        RenderDab8Rows(*CoveragePlane(), Selection(), 0, 0, x + ox, y + oy, r, p);
    }
    AddDirtyRect(dirty);
}

void CBrushRenderer::PixelSet(int x, int y, int r, int g, int b, int alpha)
{
    // Each channel is clamped first so that it cannot spill into its neighbours: (300, -5, 16)
    // becomes 0xffff0010.
    const TBpp32 c = 0xff000000u | static_cast<TBpp32>(std::clamp(r, 0, 255)) << 16
        | static_cast<TBpp32>(std::clamp(g, 0, 255)) << 8 | static_cast<TBpp32>(std::clamp(b, 0, 255));
    int a = std::clamp(alpha, 0, 255);
    const int mode = g_brushScriptMode;
    TiledImage8* selection = Selection();
    // A pixel past the limit is outside every store and every selection.
    if (!Drawable(x) || !Drawable(y))
        return;
    // The shifted position addresses the selection and the coverage plane; the store is addressed
    // with plain x and y.
    const int sx = x + layerOffsetX;
    const int sy = y + layerOffsetY;
    if (depth == 1 && store1 && (mode == 0 || mode == 1)) {
        // A bit cannot be partly selected, so 128 is the threshold: 127 blocks the pixel.
        // Positions outside the selection image count as unselected.
        const bool allowed =
            !selection
            || (sx >= 0 && sy >= 0 && sx < selection->width && sy < selection->height && selection->GetPixel(sx, sy) >= 128);
        // Ink of luminance below 128 writes 1; lighter ink and erasing write 0.
        if (allowed)
            store1->SetPixel(x, y, static_cast<TBpp1>(!eraseMode && LuminanceOf(c) < 128 ? 1 : 0));
    } else if ((depth == 32 || depth == 8) && (mode == 0 || mode == 1)) {
        // The selection scales alpha in integers: alpha 200 under a selection value of 128 gives
        // 100.
        if (selection) {
            if (sx < 0 || sy < 0 || sx >= selection->width || sy >= selection->height)
                a = 0;
            else
                a = a * selection->GetPixel(sx, sy) / 255;
        }
        // A pixel scaled down to zero is skipped entirely, which also keeps erasing out of
        // unselected areas.
        if (a > 0) {
            const std::uint8_t op = static_cast<std::uint8_t>(a);
            if (mode == 1) {
                // Coverage is only ever raised, the same maximum rule as in DrawRect.
                if (TiledImage8* coverage = CoveragePlane(); coverage && coverage->GetPixel(sx, sy) < a)
                    coverage->SetPixel(sx, sy, op);
            } else if (depth == 32 && store32) {
                // Erasing writes 0 outright; alpha only decided whether this point is reached.
                if (eraseMode)
                    store32->SetPixel(x, y, 0);
                else if (protectAlpha)
                    store32->BlendPixelOpaque(x, y, c, op);
                else
                    store32->BlendPixel(x, y, c, op);
            } else if (depth == 8 && store8) {
                // The 8-bit value is inverted luminance, so darker ink stores more: luminance 40
                // gives 215.
                if (eraseMode)
                    store8->SetPixel(x, y, 0);
                else
                    store8->BlendPixel(x, y, static_cast<TBpp8>(255 - LuminanceOf(c)), op);
            }
        }
    }
    // Also reached when the selection blocked the pixel.
    AddDirtyPoint(x, y);
}

} // namespace vorn
