// Small operations the tip-image, roller and blur renderers share: stamp
// sizes, the stroke direction, rotation and colour options, the roller's tip
// order and colouring, the blur spread, and which types a 1-bit layer takes.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/colour_models.h"
#include "engine/brush/brush_types.h"
#include "engine/image/image32.h"
#include "engine/support/random.h"
#include "platform/random15.h"

#include <cmath>

namespace vorn {

// Supplies sizes, angles, tips and colours to the stamp and blur renderers, mostly through output
// parameters. The two roller methods look up the same randomTable by stamp index, so a given index
// repeats its tip and hue shift as long as the table is unchanged. RotationAngle instead draws new
// random numbers on each call.
void CBrushRenderer::StampBufferSize(int w, int h, double scale, double angle, int& outW, int& outH)
{
    double bw = 0.0;
    double bh = 0.0;
    RotatedBounds(TRect(0, 0, w, h), angle, bw, bh);
    auto side = [scale](double b) {
        // Rounds up to an even size and adds 2: a bound of 21 at scale 0.5 gives 10.5, then 11, 12
        // and finally 14.
        int v = static_cast<int>(std::ceil(scale * b));
        if (v % 2 != 0)
            ++v;
        return v + 2;
    };
    outW = side(bw);
    outH = side(bh);
}

void CBrushRenderer::PathPointAndAhead(const TStrokePath& path, int i, double t, double& x0, double& y0,
                                       double& x1, double& y1)
{
    double p = 0.0;
    double len = 0.0;
    const double f = t - std::trunc(t);
    path.Interpolate(i, f, x0, y0, p, len);
    // The second point lies 0.01 further on and may fall into the next segment. At t = 3.995 f is
    // 0.995 and g about 0.005; the drop shows the wrap, so i + 1 is used. Only the fraction of t
    // counts, so i must already be its segment.
    const double g = (t + 0.01) - std::trunc(t + 0.01);
    path.Interpolate(f > g ? i + 1 : i, g, x1, y1, p, len);
}

void CBrushRenderer::RotationAngle(const CBrushInfo& brush, int slotAlong, int slotAngle, int slotRandom,
                                   double& angle)
{
    constexpr double kPi = 3.141592653589793;
    const TBrushOptions& o = brush.options;
    // The incoming angle is kept only if slotAlong is on. The fixed turn is neutral at 50: 75
    // gives minus a quarter turn and 0 gives plus half a turn.
    angle = (o.value[slotAlong] != 0 ? angle : 0.0) - (o.value[slotAngle] - 50) / 50.0 * kPi;
    // Both random numbers are drawn even when slotRandom is 0, so that setting does not shift the
    // sequence for later callers.
    const int r = Random15();
    const double u = Random01();
    const double s = r % 2 == 0 ? -1.0 : 1.0;
    angle += u * s * o.value[slotRandom] / 100.0 * kPi;
}

const TBrushTip* CBrushRenderer::RollerTipFor(int i, int n, const CBrushInfo& brush) const
{
    const bool random = brush.options.value[5] != 0;
    const bool repeat = brush.options.value[4] != 0;
    const int size = static_cast<int>(randomTable.size());
    int index = 0;
    if (random && size > 0) {
        // Without repeat, every index from n on uses the table entry of n. The double modulo below
        // keeps negative indices in range: -1 with size 4 gives 3.
        const int k = i >= n && !repeat ? n : i;
        index = randomTable[static_cast<std::size_t>(((k % size) + size) % size)];
    } else {
        index = i < n || repeat ? i : n;
    }
    return brush.TipImageAt(index, nullptr);
}

void CBrushRenderer::RollerColorize(int i, CImage32& stamp, const TStrokeDrawParams& params,
                                    const CBrushInfo& brush) const
{
    const TBrushOptions& o = brush.options;
    const int hue = o.value[1];
    const int jitter = o.value[2];
    const int size = static_cast<int>(randomTable.size());
    // One table value serves the whole stamp, so all its pixels get the same hue shift.
    const int k = size > 0 ? randomTable[static_cast<std::size_t>(((i % size) + size) % size)] : 0;
    for (int y = 0; y < stamp.height; ++y) {
        for (int x = 0; x < stamp.width; ++x) {
            TBpp32 p = stamp.GetPixel(x, y);
            if (o.value[0] != 0) {
                // The mean of the channels sets the blend: black becomes the foreground colour,
                // white the background, and alpha is kept.
                const std::uint32_t m = ((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3;
                TBpp32 out = p & 0xff000000u;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t fg = (params.colour >> (8 * c)) & 0xff;
                    const std::uint32_t bg = (params.colour2 >> (8 * c)) & 0xff;
                    const std::uint32_t v = bg * m + fg * (255 - m);
                    // Divides by 255 using shifts: the largest v, 65025, gives 65280 >> 8 = 255.
                    out |= ((v + (v >> 8) + 1) >> 8) << (8 * c);
                }
                p = out;
            }
            if (hue != 0 || jitter != 0) {
                const std::uint32_t b = p & 0xff;
                const std::uint32_t g = (p >> 8) & 0xff;
                const std::uint32_t r = (p >> 16) & 0xff;
                int h = 0;
                int s = 0;
                int v = 0;
                // Greys have no hue to turn and stay as they are.
                if (!(b == g && g == r) && RgbToHsvInt(p, h, s, v)) {
                    // Hue counts 3600 to the full circle. With jitter 10, k = 600, hue 50 and h =
                    // 100 the sum is -300 + 1800 + 100 = 1600. A jitter of at most 100 subtracts
                    // no more than 3600, so one addition below is enough.
                    h = jitter * (k % 1800 - 3600) / 100 + hue * 36 + h;
                    if (h >= 3600) {
                        h -= 3600;
                        if (h >= 3600)
                            h -= 3600;
                    } else if (h < 0) {
                        h += 3600;
                    }
                    std::uint8_t bgr[3] = {};
                    if (HsvIntToRgb(h, s, v, bgr))
                        p = (p & 0xff000000u) | static_cast<TBpp32>(bgr[2]) << 16 | static_cast<TBpp32>(bgr[1]) << 8
                            | bgr[0];
                }
            }
            stamp.SetPixel(x, y, p);
        }
    }
}

void CBrushRenderer::BlurReach(const CBrushInfo& brush, double r, double& spread, int& taps)
{
    // Option 0 moves the spread from r/32 to r/6. For r = 96 that is 3 to 16; at 50 it is 9.5,
    // which gives 30 taps.
    spread = r / 32.0 + (r / 6.0 - r / 32.0) * brush.options.value[0] / 100.0;
    taps = static_cast<int>(3.0 * spread + 2.0);
}

void CBrushRenderer::BlurSpread(const CBrushInfo& brush, double r, double& spread, int& taps,
                                bool& renderScriptResult, bool& scriptErase) const
{
    BlurReach(brush, r, spread, taps);
    ScriptResultModes(renderScriptResult, scriptErase);
}

// At most one of the two flags comes back true, and both are false for other brush types. The mode
// is a global, so it must be set before this is called.
void CBrushRenderer::ScriptResultModes(bool& renderScriptResult, bool& scriptErase) const
{
    const bool scriptCoverage = type == kBrushProgram && g_brushScriptMode == 1;
    renderScriptResult = scriptCoverage && !eraseMode;
    scriptErase = scriptCoverage && eraseMode;
}

bool CBrushRenderer::TypeWorksOnDepth(int rendererType, int targetDepth)
{
    if (targetDepth != 1)
        return true;
    // The listed types are refused on 1-bit layers, in line with RenderWatercolor and RenderBlur,
    // which draw nothing there. Any type not listed is accepted, so a new one that needs more
    // depth must be added here.
    switch (rendererType) {
    case kBrushWatercolor:
    case kBrushBlur:
    case kBrushFinger:
    case kBrushMix:
    case kBrushBitmapWc:
    case kBrushScatterWc:
        return false;
    default:
        return true;
    }
}

} // namespace vorn
