/*
 * Turns drawn text into coloured, optionally outlined and rotated images. Coverage comes from a
 * dark-on-white surface, a ready mask or an image's alpha; Colorize or PaintOutlined then applies
 * the style's colours, with Grow widening the coverage for the edge. The free turn follows as a
 * separate step and enlarges the image to hold the rotated box. Results are built in local images
 * and swapped in when complete, except in the 1-bit quarter turn and the edgeless case of
 * OutlineAlphaText, which write to the image directly.
 */
#include "engine/text/text_finish.h"

#include "engine/compose/tiled_blit.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/pixel_values.h"
#include "engine/support/rect.h"
#include "engine/text/dilate8.h"
#include "engine/text/text_renderer.h"
#include "engine/text/text_style.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

void Grow(CImage8& image, const TTextStyle& style)
{
    if (style.edgeRound)
        DilateRound8(image, style.edgePixel);
    else
        DilateSquare8(image, style.edgePixel);
}

// Paints the grown outline in edgeColor, then the coverage in color, into a
// cleared image of the coverage's size.
bool PaintOutlined(CImage32& output, const CImage8& coverage, const CImage8& grown, TBpp32 textColour,
                   TBpp32 edgeColour)
{
    // Working on a local image leaves output intact if memory runs out, and lets callers pass the
    // image their coverage was read from.
    CImage32 result;
    if (!result.Resize(coverage.width, coverage.height) || result.width != coverage.width ||
        result.height != coverage.height)
        return false;
    result.Fill(0);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    op.coverageColour = edgeColour;
    // The grown shape includes the area of the text itself, so the outline has to go first; in the
    // other order it would cover the letters.
    BlitMask8(op, result, 0, 0, grown);
    op.coverageColour = textColour;
    BlitMask8(op, result, 0, 0, coverage);
    output.SwapPixels(result);
    return true;
}

// With alwaysOutline set, the outlined route is taken even at edge 0, so the plain mask and the
// anti-aliased surface are not coloured by the same steps when there is no edge.
bool Colorize(CImage32& output, const CImage8& coverage, const TTextStyle& style, bool alwaysOutline)
{
    if (style.edgePixel > 0 || alwaysOutline) {
        CImage8 grown;
        if (!grown.Assign(coverage))
            return false;
        Grow(grown, style);
        return PaintOutlined(output, coverage, grown, style.color, style.edgeColor);
    }
    CImage32 result;
    if (!result.Resize(coverage.width, coverage.height) || result.width != coverage.width)
        return false;
    // The coverage replaces the alpha of the style's colour: 0x80112233 at coverage 200 gives
    // 0xc8112233. Uncovered pixels keep the colour with alpha 0.
    const TBpp32 rgb = style.color & 0x00ffffffu;
    for (int y = 0; y < coverage.height; ++y) {
        TBpp32* row = result.PixelPtrFast(0, y);
        for (int x = 0; x < coverage.width; ++x)
            row[x] = rgb | (static_cast<TBpp32>(coverage.GetPixel(x, y)) << 24);
    }
    output.SwapPixels(result);
    return true;
}

bool SameSize(const CImageBase& a, int w, int h)
{
    return a.width == w && a.height == h;
}

// Straight-alpha bilinear sample at (sx, sy) in pixel units; outside points
// and neighbours count as transparent.
TBpp32 SampleBilinear(const CImage32& src, double sx, double sy)
{
    // Floor, not a cast, keeps the fractions within 0 to 1 for negative points: -0.25 gives column
    // -1 and fraction 0.75.
    const int x0 = static_cast<int>(std::floor(sx));
    const int y0 = static_cast<int>(std::floor(sy));
    const double fx = sx - x0;
    const double fy = sy - y0;
    double acc[4] = {0, 0, 0, 0};
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const TBpp32 p = src.GetPixel(x0 + offsets[k][0], y0 + offsets[k][1]);
        // Colours are weighted by alpha and divided by its sum later, so transparent neighbours do
        // not darken the edge. Opaque red halfway to a transparent pixel gives alpha 128 with red
        // still 255.
        const double a = static_cast<double>(p >> 24) * weights[k];
        acc[3] += a;
        for (int c = 0; c < 3; ++c)
            acc[c] += static_cast<double>((p >> (8 * c)) & 0xffu) * a;
    }
    // Nothing visible contributes here, and the division below needs a sum above zero.
    if (acc[3] <= 0.0)
        return 0;
    TBpp32 out = static_cast<TBpp32>(std::min(255.0, std::round(acc[3]))) << 24;
    for (int c = 0; c < 3; ++c)
        out |= static_cast<TBpp32>(std::clamp(std::round(acc[c] / acc[3]), 0.0, 255.0)) << (8 * c);
    return out;
}

} // namespace

// Expects dark text on a white ground: white gives coverage 0 and black 255. The surface is
// changed as well, since its alpha is forced to opaque on the way.
bool ColorizeTextCoverage(CImage32& output, CImage32& surface, const TTextStyle& style)
{
    CImage8 coverage;
    if (!coverage.Resize(surface.width, surface.height) || !SameSize(coverage, surface.width, surface.height))
        return false;
    for (int y = 0; y < surface.height; ++y) {
        TBpp32* row = surface.PixelPtrFast(0, y);
        for (int x = 0; x < surface.width; ++x) {
            row[x] |= 0xff000000u;
            const auto* bgr = reinterpret_cast<const std::uint8_t*>(&row[x]);
            coverage.SetPixelFast(x, y, static_cast<TBpp8>(255 - Luminance(bgr)));
        }
    }
    return Colorize(output, coverage, style, false);
}

bool ColorizeTextMask(CImage32& output, const CImage8& coverage, const TTextStyle& style)
{
    return Colorize(output, coverage, style, true);
}

// Turns clockwise: the top left pixel ends up top right. For an image 3 wide and 2 high, the
// result is 2 by 3 and pixel (0, 0) moves to (1, 0).
bool RotateImage1QuarterTurn(CImage1& image, TProgressCallback progress)
{
    const int w = image.width;
    const int h = image.height;
    CImage1 copy;
    if (!copy.Assign(image))
        return false;
    // From this point the text exists only in the copy, so after a failure the caller must not use
    // the image.
    if (!image.Resize(h, w) || !SameSize(image, h, w))
        return false;
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x)
            image.SetPixel(x, y, copy.GetPixel(y, h - 1 - x));
        ReportProgress(progress, y, w);
    }
    return true;
}

namespace {

// How a free turn ended: the box it needs can be too large for a surface,
// which a drawing may answer by keeping its text unturned, or memory can
// run out for it, which it must report.
enum class ETurn { kDone, kTooLarge, kNoMemory };

ETurn TurnText(CImage32& image, const TTextStyle& style, long long maxArea)
{
    const double angle = style.rotRad;
    // A NaN or infinite angle counts as no turn, which keeps it out of the size calculation below.
    if (angle == 0.0 || !std::isfinite(angle))
        return ETurn::kDone;
    const int w = image.width;
    const int h = image.height;
    double bw = 0.0;
    double bh = 0.0;
    RotatedBounds(TRect(0, 0, w, h), angle, bw, bh);
    // The small subtraction absorbs rounding noise from the trigonometry: a width of
    // 100.0000000001 gives 100 rather than 101.
    const int W = static_cast<int>(std::ceil(bw - 1e-9));
    const int H = static_cast<int>(std::ceil(bh - 1e-9));
    if (!TextSurfaceFits(W, H, maxArea))
        return ETurn::kTooLarge;
    CImage32 result;
    if (!result.Resize(std::max(W, 1), std::max(H, 1)) || !SameSize(result, std::max(W, 1), std::max(H, 1)))
        return ETurn::kNoMemory;
    result.Fill(0);
    // Both centres are whole pixels, rounded down, so the middle pixel of the text lands exactly
    // on the middle pixel of the result.
    const int csx = static_cast<int>(w * 0.5);
    const int csy = static_cast<int>(h * 0.5);
    const int cdx = result.width / 2;
    const int cdy = result.height / 2;
    // The angle is negated because the loop goes from result pixels back to the source, which
    // leaves no holes. At a quarter turn, the pixel right of the centre reads the one above it, so
    // positive angles turn clockwise.
    const double c = std::cos(-angle);
    const double s = std::sin(-angle);
    for (int y = 0; y < result.height; ++y) {
        TBpp32* row = result.PixelPtrFast(0, y);
        for (int x = 0; x < result.width; ++x) {
            const double dx = x - cdx;
            const double dy = y - cdy;
            const double sx = csx + c * dx - s * dy;
            const double sy = csy + s * dx + c * dy;
            if (style.antialias) {
                // Points up to one pixel outside the top and left still touch the first row or
                // column. At sx = -0.5 column 0 counts half, which gives a soft edge.
                if (sx > -1.0 && sy > -1.0 && sx < w && sy < h)
                    row[x] = SampleBilinear(image, sx, sy);
            } else {
                // Nearest pixel without blending, so unsmoothed text gains no intermediate values
                // from the turn.
                const int nx = static_cast<int>(std::floor(sx + 0.5));
                const int ny = static_cast<int>(std::floor(sy + 0.5));
                if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                    row[x] = image.GetPixel(nx, ny);
            }
        }
    }
    // Taken over, not copied: a copy that found no memory would leave the
    // image one pixel, which the drawing would take for its text.
    image.SwapPixels(result);
    return ETurn::kDone;
}

} // namespace

// Both a box that is too large and a lack of memory give false here, with the image left unturned.
bool RotateTextImage(CImage32& image, const TTextStyle& style, long long maxArea)
{
    return TurnText(image, style, maxArea) == ETurn::kDone;
}

bool TurnDrawnText(CImage32& image, const TTextStyle& style, long long maxArea)
{
    // Text kept unturned for want of memory would stand as if it were the
    // drawing asked for.
    const ETurn turn = TurnText(image, style, maxArea);
    // Unturned text is accepted when even the full surface limit cannot hold the box. Under a
    // smaller maxArea the same case is reported as failure.
    return turn == ETurn::kDone || (turn == ETurn::kTooLarge && maxArea >= kMaxTextSurfaceArea);
}

void OutlineAlphaText(CImage32* image, const TTextStyle* style)
{
    if (!image || !style)
        return;
    // The image grows by the edge on each side: 100 by 20 with edge 3 becomes 106 by 26, with the
    // text at (3, 3). A negative edge counts as 0.
    const int e = std::max(style->edgePixel, 0);
    const int w = image->width + 2 * e;
    const int h = image->height + 2 * e;
    CImage8 coverage;
    if (!coverage.Resize(w, h) || !SameSize(coverage, w, h))
        return;
    (void)coverage.Fill(0);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            coverage.SetPixelFast(x + e, y + e, static_cast<TBpp8>(image->GetPixel(x, y) >> 24));
    // Without an edge the colour is painted over the existing pixels, which are not cleared first.
    if (style->edgePixel <= 0) {
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        op.coverageColour = style->color;
        BlitMask8(op, *image, 0, 0, coverage);
    } else {
        CImage8 grown;
        if (!grown.Assign(coverage))
            return;
        Grow(grown, *style);
        // A text colour with alpha 0 asks for a hollow outline, handled in the other branch;
        // drawing the text colour over the grown shape would leave the inside filled with edge
        // colour.
        if ((style->color >> 24) != 0) {
            if (!PaintOutlined(*image, coverage, grown, style->color, style->edgeColor))
                return;
        } else {
            CImage8 ring;
            if (!ring.Assign(grown))
                return;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ring.SetPixelFast(x, y, static_cast<TBpp8>(grown.GetPixel(x, y) - coverage.GetPixel(x, y)));
            // An empty mask takes the place of the text, so PaintOutlined paints the ring alone.
            CImage8 none;
            if (!none.Resize(w, h))
                return;
            (void)none.Fill(0);
            if (!PaintOutlined(*image, none, ring, style->color, style->edgeColor))
                return;
        }
    }
    (void)RotateTextImage(*image, *style);
}

} // namespace vorn
