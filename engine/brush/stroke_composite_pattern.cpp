// The pattern brush paints a pattern through the stroke's coverage. The
// pattern is the brush's first tip while the brush or the select pen is the
// current tool (and in the brush preview); otherwise the pattern tool's
// images, applied in the order 32-, 8-, 1-bit, each present one overriding
// what the one before set. Patterns tile the plane: a pixel reads the
// pattern at (x + dx, y + dy) modulo its size, (dx, dy) the stroke's random
// shift when option 1 ("ランダムずらし") is on.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/blend_kernels.h"
#include "engine/brush/brush_tip.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/stroke_composite_rows.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_work_buffer.h"

#include <algorithm>

namespace vorn {

namespace {

// Paints a repeating pattern through the stroke's coverage into a 32-, 8- or 1-bit store. Each
// composite has ChoosePattern collect the sources and shift once, then visits the area's pixels,
// reading coverage at the layer offset and the pattern at the shift. The depths differ in what a
// pattern pixel becomes: a colour with alpha, a level with a weight, or a single bit. Results are
// laid over what the store holds, so the caller restores the area beforehand.
struct TPatternSource {
    const TBrushTip* tip = nullptr;
    const CImage32* p32 = nullptr;
    const CImage8* p8 = nullptr;
    const CImage1* p1 = nullptr;
    int dx = 0;
    int dy = 0;

    // Also true when the tip is the chosen source but the brush has none, as the pattern tool's
    // images are not consulted then. The composites return at once in that case.
    bool Empty() const { return !tip && !p32 && !p8 && !p1; }
};

int MeanRgb(TBpp32 p)
{
    // Alpha is ignored and the division truncates: channels 10, 20 and 31 give 20. Callers use 255
    // minus this, so dark pixels paint strongly.
    return static_cast<int>(((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3);
}

// The pixel laid over opaque white by the colour-only normal blend.
TBpp32 OverWhite(TBpp32 p)
{
    // Starting from white makes a fully transparent pixel read as white, which the inverted mean
    // turns into no paint.
    TBpp32 white = 0xffffffffu;
    BlendNormalKeepAlpha32(white, p, 255);
    return white;
}

} // namespace

void CBrushRenderer::PatternShift(int w, int h, int& dx, int& dy) const
{
    // The stored shift is a fraction of the pattern size, cut to whole pixels: width 64 with 0.3
    // gives 19.
    dx = static_cast<int>(w * patternShiftX);
    dy = static_cast<int>(h * patternShiftY);
}

namespace {

TPatternSource ChoosePattern(const CBrushRenderer& renderer, const CBrushInfo& brush)
{
    TPatternSource s;
    const TCurrentTool* tool = GetCurrentTool();
    const bool fromTip = g_brushPreviewDrawing || (tool && (tool->IsBrush() || tool->IsSelectPen()));
    if (fromTip)
        s.tip = brush.FirstTipImage();
    else {
        s.p32 = renderer.pattern32;
        s.p8 = renderer.pattern8;
        s.p1 = renderer.pattern1;
    }
    // Each call overwrites dx and dy, so the last image present decides the shift for all of them.
    // At 0.5, a 64-wide 32-bit and a 100-wide 8-bit image are both read with dx = 50.
    if (brush.options.value[1] != 0) {
        if (s.tip)
            renderer.PatternShift(s.tip->width, s.tip->height, s.dx, s.dy);
        if (s.p32)
            renderer.PatternShift(s.p32->width, s.p32->height, s.dx, s.dy);
        if (s.p8)
            renderer.PatternShift(s.p8->width, s.p8->height, s.dx, s.dy);
        if (s.p1)
            renderer.PatternShift(s.p1->width, s.p1->height, s.dx, s.dy);
    }
    return s;
}

} // namespace

void CBrushRenderer::PatternComposite32(const CBrushInfo& brush, const TStrokeDrawParams& params,
                                        const TRect& area)
{
    const TPatternSource src = ChoosePattern(*this, brush);
    TiledImage8* coverage = CoveragePlane();
    if (src.Empty() || !coverage || !store32)
        return;
    // In this setting the brush colour is painted and the pattern supplies only alpha; otherwise
    // the pattern's own colours are used.
    const bool foreground = brush.options.value[0] == 1;
    ForEachStoreRow(*store32, area, [&](TBpp32* row, int x0, int y, int count) {
        for (int k = 0; k < count; ++k) {
            const int x = x0 + k;
            const std::uint32_t l = coverage->GetPixel(x + layerOffsetX, y + layerOffsetY);
            if (l == 0)
                continue;
            const int px = x + src.dx;
            const int py = y + src.dy;
            // Opaque black is the colour left when only an 8- or 1-bit pattern is present, as
            // those change nothing but alpha.
            TBpp32 e = foreground ? params.colour : 0xff000000u;
            if (src.tip) {
                if (foreground)
                    e = WithAlpha(e, src.tip->mask.GetPixelWrapped(px, py));
                else
                    e = src.tip->GetPixelWrapped(px, py);
            }
            if (src.p32) {
                const TBpp32 p = src.p32->GetPixelWrapped(px, py);
                // Darkness becomes opacity in foreground mode: white gives alpha 0 and black 255.
                // Otherwise the pixel replaces e, alpha included.
                e = foreground ? WithAlpha(e, static_cast<std::uint32_t>(255 - MeanRgb(OverWhite(p)))) : p;
            }
            if (src.p8)
                e = WithAlpha(e, src.p8->GetPixelWrapped(px, py));
            if (src.p1)
                e = WithAlpha(e, (src.p1->GetPixelWrapped(px, py) & 1) ? 255u : 0u);
            TBpp32& d = row[k];
            if (eraseMode) {
                // Coverage and pattern alpha multiply: 128 and 128 cut 64, so a pixel of alpha 200
                // keeps 136. The comparison below stops the unsigned subtraction from wrapping.
                const std::uint32_t cut = l * (e >> 24) / 255;
                const std::uint32_t a = d >> 24;
                d = WithAlpha(d, a > cut ? a - cut : 0);
            } else if (protectAlpha) {
                BlendNormalKeepAlpha32(d, e, static_cast<std::uint8_t>(l));
            } else {
                BlendNormal32(d, e, static_cast<std::uint8_t>(l));
            }
        }
    });
}

void CBrushRenderer::PatternComposite8(const CBrushInfo& brush, const TRect& area)
{
    const TPatternSource src = ChoosePattern(*this, brush);
    TiledImage8* coverage = CoveragePlane();
    if (src.Empty() || !coverage || !store8)
        return;
    ForEachStoreRow(*store8, area, [&](TBpp8* row, int x0, int y, int count) {
        for (int k = 0; k < count; ++k) {
            const int x = x0 + k;
            std::uint32_t g = coverage->GetPixel(x + layerOffsetX, y + layerOffsetY);
            if (g == 0)
                continue;
            const int px = x + src.dx;
            const int py = y + src.dy;
            // t is the level to paint and g its weight, which starts as the coverage and shrinks
            // with the pattern's own alpha.
            std::uint32_t t = 0;
            bool skip = false;
            if (src.tip) {
                if (src.tip->hasTransparency) {
                    const TBpp32 p = src.tip->GetPixelWrapped(px, py);
                    t = 255 - MeanRgb(p);
                    if ((p >> 24) < 255)
                        g = g * (p >> 24) / 255;
                } else {
                    t = src.tip->mask.GetPixelWrapped(px, py);
                }
            }
            if (src.p32) {
                const TBpp32 p = src.p32->GetPixelWrapped(px, py);
                const std::uint32_t a = p >> 24;
                // Opaque pixels need no white underlay and fully transparent ones leave the store
                // alone; those between get both the underlay and a reduced weight.
                if (a == 255) {
                    t = 255 - MeanRgb(p);
                } else if (a == 0) {
                    skip = true;
                } else {
                    t = 255 - MeanRgb(OverWhite(p));
                    g = g * a / 255;
                }
            }
            if (src.p8)
                t = src.p8->GetPixelWrapped(px, py);
            if (src.p1) {
                const bool set = src.p1->GetPixelWrapped(px, py) & 1;
                t = set ? 255 : 0;
                // Erasing with a clear bit would cut nothing, so the pixel is passed over. When
                // painting, a clear bit still writes level 0.
                if (!set && eraseMode)
                    skip = true;
            }
            // Tested again because scaling by alpha can bring a weight down to 0: 1 * 128 / 255 is
            // 0.
            if (skip || g == 0)
                continue;
            const std::uint32_t d = row[k];
            std::uint32_t out = 0;
            if (eraseMode) {
                const std::uint32_t cut = t * g / 255;
                out = d > cut ? d - cut : 0;
            } else {
                // Full weight takes t directly; otherwise t = 255 over d = 0 at g = 128 gives 128.
                out = g == 255 ? t : (t * g + d * (255 - g)) / 255;
            }
            row[k] = static_cast<TBpp8>(out);
        }
    });
}

void CBrushRenderer::PatternComposite1(const CBrushInfo& brush, const TRect& area)
{
    const TPatternSource src = ChoosePattern(*this, brush);
    TiledImage8* coverage = CoveragePlane();
    if (src.Empty() || !coverage || !store1)
        return;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const std::uint32_t g = coverage->GetPixel(x + layerOffsetX, y + layerOffsetY);
            // This loop walks the area itself and writes single pixels, so it does its own bounds
            // test against the store.
            if (g == 0 || x < 0 || y < 0 || x >= store1->width || y >= store1->height)
                continue;
            const int px = x + src.dx;
            const int py = y + src.dy;
            int bit = 0;
            bool skip = false;
            auto fromColour = [&](TBpp32 p) {
                // Pattern pixels less than half opaque leave the store's bit as it was.
                if ((p >> 24) < 128) {
                    skip = true;
                    return;
                }
                // 384 is three times 128, so a grey of 127 sums to 381 and sets the bit, while 128
                // leaves it clear.
                bit = ((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) < 384 ? 1 : 0;
            };
            if (src.tip) {
                if (src.tip->hasTransparency)
                    fromColour(src.tip->GetPixelWrapped(px, py));
                else
                    bit = src.tip->mask.GetPixelWrapped(px, py) >= 128 ? 1 : 0;
            }
            if (src.p32)
                fromColour(src.p32->GetPixelWrapped(px, py));
            if (src.p8)
                bit = src.p8->GetPixelWrapped(px, py) >= 128 ? 1 : 0;
            if (src.p1)
                bit = src.p1->GetPixelWrapped(px, py) & 1;
            if (skip)
                continue;
            // Painting writes the pattern's bit, 0 as well as 1, wherever coverage is not 0.
            // Erasing clears a pixel only where the pattern bit is 1 and coverage reaches 128.
            if (eraseMode) {
                if (bit == 1 && g >= 128)
                    store1->SetPixel(x, y, 0);
            } else {
                store1->SetPixel(x, y, static_cast<TBpp1>(bit));
            }
        }
    }
}

} // namespace vorn
