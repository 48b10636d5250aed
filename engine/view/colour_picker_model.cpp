/*
 * Runs a colour picker made of a saturation and value square beside a hue strip or inside a hue
 * ring, and draws colour swatches. Rebuild sizes the pictures for the widget, Redraw paints the
 * square and puts markers on copies, and ComposeView lays the result into the view. A pointer
 * press decides what is dragged, and moves then change the markers of the active slot. Two slots
 * keep their own markers but share the pictures, so a change of slot needs a redraw. The chosen
 * colour is not stored: it is read from the unmarked square at the marker.
 */
#include "engine/view/colour_picker_model.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/colour_models.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/value_kernels.h"
#include "engine/image/line_draw.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/view/brush_cursor.h"
#include "engine/view/disc_coverage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kOpaque = 0xff000000u;
constexpr int kMaxDiscRadius = 1000;

TDiscStyle MarkerDisc(TBpp32 colour)
{
    TDiscStyle style;
    style.colour = colour;
    style.opacity = 255;
    style.antiAlias = true;
    style.samples = 5;
    style.stepX = 1;
    style.stepY = 1;
    style.blendNormal = true;
    return style;
}

// Turns away zero and negative radii as well as huge ones; Rebuild can reach a negative inner
// radius on a small widget.
bool DiscRadiusDrawable(double r)
{
    return r > 0.0 && r <= kMaxDiscRadius;
}

TBpp32 PureHue(double degrees)
{
    TBpp32 out = 0;
    HsvToRgb(degrees, 1.0, 1.0, out);
    return out | kOpaque;
}

// When hi is below lo the result is lo, so a range of 0 to -1 from an empty rectangle still gives
// 0.
int ClampInt(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

// The ramp from 0 at the top row to 255 at the bottom row of a column of h.
std::uint8_t ColumnRamp(int y, int h)
{
    // Needs h of at least 2, which holds because the callers start at row 1. Row 50 of 101 gives
    // 0.5 * 255 = 127.5, cut to 127.
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(y) / (h - 1) * 255.0));
}

} // namespace

// Coverage is the blend weight, so a value of 0 wipes pixels out with a soft edge; Rebuild cuts
// the hole of the ring this way.
bool DrawAntialiasedDisc8(CImage8& image, std::uint8_t value, double cx, double cy, double r)
{
    return ForEachDiscPixel(image.width, image.height, cx, cy, r, 5, 1, 1, true, [&](int x, int y, int coverage) {
        if (TBpp8* p = image.PixelPtr(x, y))
            BlendValue8(*p, value, static_cast<std::uint8_t>(coverage));
    });
}

// Paints the edges first, white to black on the left and the hue to black on the right, then fills
// each row between its two end pixels. The row loop reads those ends back, so it has to come last.
void DrawSaturationValueSquare(TBpp32 hue, CImage32& image)
{
    const int w = image.width;
    const int h = image.height;
    if (w <= 0 || h <= 0)
        return;
    image.Fill(kOpaqueWhite);
    for (int y = 1; y < h; ++y)
        image.BlendPixelOpaque(0, y, kOpaqueBlack, ColumnRamp(y, h));
    image.SetPixel(w - 1, 0, hue);
    for (int y = 1; y < h; ++y) {
        image.SetPixel(w - 1, y, hue);
        image.BlendPixelOpaque(w - 1, y, kOpaqueBlack, ColumnRamp(y, h));
    }
    for (int x = 0; x < w; ++x)
        image.SetPixel(x, h - 1, kOpaqueBlack);
    // In an image one pixel wide or high, the hue or the black row has just overwritten this
    // corner, so white is put back.
    image.SetPixel(0, 0, kOpaqueWhite);
    for (int y = 0; y < h; ++y) {
        const TBpp32 left = image.GetPixel(0, y);
        const TBpp32 right = image.GetPixel(w - 1, y);
        for (int x = 1; x < w - 1; ++x) {
            TBpp32 p = left;
            // Dividing by w keeps the weight below 255: with w = 200, x = 100 gives 127 and the
            // last inner column, 198, gives 252. The full hue stands only in the right column,
            // painted before.
            BlendNormalKeepAlpha32(p, right, static_cast<std::uint8_t>((x * 255 / w) & 0xff));
            image.SetPixelFast(x, y, p);
        }
    }
}

void DrawPickerMarker(CImage32& image, int x, int y)
{
    // Read before any disc is drawn, since the innermost disc shows this colour again.
    const TBpp32 under = image.GetPixel(x, y);
    const double s = UiScale();
    const int red = static_cast<int>((under >> 16) & 0xff);
    const int green = static_cast<int>((under >> 8) & 0xff);
    const int blue = static_cast<int>(under & 0xff);
    // The weights add up to 65535, so white comes out as exactly 255.
    const int luminance = (red * 19595 + green * 38469 + blue * 7471) / 65535;
    TBpp32 ringColour = 0xffd0d0d0u;
    // On bright colours the ring darkens from light grey towards mid grey so that it stays
    // visible: luminance 160 gives weight 0, 200 gives 40 * 255 / 95 = 107, and 255 gives 255.
    if (luminance >= 160)
        BlendNormalKeepAlpha32(ringColour, 0xff808080u, static_cast<std::uint8_t>(((luminance - 160) * 255 / 95) & 0xff));
    // Drawn from largest to smallest, each disc covering the middle of the last, which leaves a
    // thin ring, a white band and a core in the picked colour.
    const struct {
        double radius;
        TBpp32 colour;
    } discs[] = {{7 * s, ringColour}, {6 * s, kOpaqueWhite}, {4 * s, under}};
    for (const auto& disc : discs)
        if (DiscRadiusDrawable(disc.radius))
            DrawAntialiasedDisc(image, MarkerDisc(disc.colour), x, y, disc.radius);
}

// The y axis points down, so hue grows clockwise on screen. Straight up, (0, -10), gives -90 and
// so 270 degrees; the centre itself gives hue 0.
TBpp32 HueColorAt(int dx, int dy)
{
    double degrees = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi;
    if (degrees < 0.0)
        degrees += 360.0;
    return PureHue(degrees);
}

// The back swatch sits at the lower right and is painted first, so the fore swatch covers it where
// they overlap: size 32 with swatch 20 puts the back one at 12, and 8 pixels are shared. The
// selection frame, two nested outlines, goes round the fore swatch only.
void DrawForeBackSwatches(CImage32& image, TBpp32 fore, TBpp32 back, int size, int swatch, bool selected)
{
    const int d = swatch;
    const int o = size - d;
    image.FillRectBlend(o, o, d, d, back | kOpaque, 255);
    DrawRectOutline32(image, o, o, d, d, kOpaqueBlack, 128);
    image.FillRectBlend(0, 0, d, d, fore | kOpaque, 255);
    if (selected) {
        DrawRectOutline32(image, 0, 0, d, d, 0xffff0000u, 255);
        DrawRectOutline32(image, 1, 1, d - 2, d - 2, 0xffff0000u, 255);
    } else {
        DrawRectOutline32(image, 0, 0, d, d, kOpaqueBlack, 128);
    }
}

void DrawTransparentSwatch(CImage32& image, int margin, bool selected, int cell)
{
    const int m = margin;
    const int w = image.width - 2 * m;
    const int h = image.height - 2 * m;
    image.FillCheckerRect(m, m, w, h, kOpaqueWhite, 0xffe0e0e0u, 2 * cell, m, m);
    DrawRectOutline32(image, m, m, w, h, 0xff808080u, 255);
    // The frame follows the image border and not the checker, so a margin of at least 2 keeps the
    // two apart.
    if (selected) {
        DrawRectOutline32(image, 0, 0, image.width, image.height, 0xffff0000u, 255);
        DrawRectOutline32(image, 1, 1, image.width - 2, image.height - 2, 0xffff0000u, 255);
    }
}

CColorPickerModel::CColorPickerModel()
{
    (void)hueStrip.Resize(1, 1);
    (void)square.Resize(1, 1);
    (void)hueStripMarked.Resize(1, 1);
    (void)squareMarked.Resize(1, 1);
    (void)ringMask.Resize(1, 1);
    (void)ring.Resize(1, 1);
}

// Only stores the clamped type and returns it. The pictures and rectangles still belong to the old
// type until Rebuild runs.
int CColorPickerModel::SetPickerType(int type)
{
    pickerType = ClampInt(type, kTypeBar, kTypeWheel);
    return pickerType;
}

// A tenth of the ring's diameter but at least 18: 300 gives 30, 100 gives 18. It reads the mask's
// width, so the mask must be resized first.
int CColorPickerModel::RingWidth() const
{
    return std::max(18, ringMask.width / 10);
}

double CColorPickerModel::RingAngleAt(int x, int y) const
{
    return std::atan2(static_cast<double>(y - ringMask.height / 2), static_cast<double>(x - ringMask.width / 2));
}

// Goes through a whole pixel on the rim, the way the ring's own pixels get their hue, so the
// result is as coarse as the ring is small. With r = 50, an angle of 0.5 gives point (43, 23) and
// a hue near 28.1 degrees instead of 28.6.
TBpp32 CColorPickerModel::HueAtAngle(double angle) const
{
    const int r = ringMask.width / 2;
    return HueColorAt(static_cast<int>(r * std::cos(angle)), static_cast<int>(r * std::sin(angle)));
}

// Covers both slots, since the hidden one is used again after SwapSlots without another clamp.
// Strip rows are left alone for the wheel, because Rebuild sizes the strip only for the bar type.
void CColorPickerModel::ClampMarkers()
{
    for (int slot = 0; slot < 2; ++slot) {
        if (pickerType == kTypeBar)
            hueRow[slot] = ClampInt(hueRow[slot], 0, std::max(0, hueStrip.height - 1));
        squareX[slot] = ClampInt(squareX[slot], 0, std::max(0, square.width - 1));
        squareY[slot] = ClampInt(squareY[slot], 0, std::max(0, square.height - 1));
    }
}

void CColorPickerModel::Rebuild(int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    (void)view.Resize(w, h);
    const double s = UiScale();
    const int n = static_cast<int>(20 * s);
    // At scale 1 a width of 200 gives a strip of 20, a gap of 4 and a square 176 wide. A widget
    // too narrow for this returns early, for the wheel as well.
    const int c = static_cast<int>(w - n - 4 * s);
    if (c <= 0)
        return;
    if (pickerType == kTypeBar) {
        squareRect = TRect(0, 0, c, h);
        hueStripRect = TRect(w - n, 0, n, h);
        (void)square.Resize(c, h);
        (void)squareMarked.Resize(c, h);
        (void)hueStrip.Resize(n, h);
        (void)hueStripMarked.Resize(n, h);
        // Hue falls from 360 at the top: row 45 of 180 is 270 degrees. The loop is bound by the
        // strip's real height, as SetPixelFast does not check bounds.
        for (int i = 0; i < hueStrip.height; ++i) {
            const TBpp32 colour = PureHue(360.0 - static_cast<double>(i) / h * 360.0);
            for (int x = 0; x < hueStrip.width; ++x)
                hueStrip.SetPixelFast(x, i, colour);
        }
    } else {
        const int d = std::min(w, h);
        (void)ringMask.Resize(d, d);
        ringMask.Fill(0);
        const int f = d / 2;
        const int inner = f - RingWidth();
        if (DiscRadiusDrawable(f))
            DrawAntialiasedDisc8(ringMask, 255, f, f, f);
        // Blending 0 over the full disc leaves a ring whose two edges are both smooth. The order
        // matters: the outer disc would fill the hole again.
        if (DiscRadiusDrawable(inner))
            DrawAntialiasedDisc8(ringMask, 0, f, f, inner);
        // A ring too thick for the widget leaves no room for a square; one
        // pixel keeps the reads of the marker inside an image.
        const int m = std::max(1, static_cast<int>(inner / 1.43 * 2));
        (void)square.Resize(m, m);
        (void)squareMarked.Resize(m, m);
        // A ring that found no memory stays one transparent pixel: its
        // pixels are written without bounds checks.
        const bool ringMade = ring.Resize(d, d);
        ring.Fill(0);
        for (int y = 0; ringMade && y < d; ++y) {
            for (int x = 0; x < d; ++x) {
                const TBpp8 u = ringMask.GetPixel(x, y);
                // Mask coverage becomes the alpha, so ComposeView can blend the ring over any
                // background.
                if (u > 0)
                    ring.SetPixelFast(x, y, (HueColorAt(x - d / 2, y - d / 2) & 0x00ffffffu) | (TBpp32(u) << 24));
            }
        }
        // For d = 300 the inner radius is 150 - 30 = 120 and m = 120 / 1.43 * 2, cut to 167.
        // Dividing by slightly more than the root of 2 keeps the corners within the ring.
        squareRect = TRect(d / 2 - m / 2, d / 2 - m / 2, m, m);
    }
    // Has to come before the redraw, as old markers may lie outside the new sizes. Until a press
    // or LocateColor sets initialised, each rebuild puts the markers back to their defaults.
    ClampMarkers();
    if (initialised)
        Redraw(true);
    else
        ResetMarkers();
}

// Markers go on copies, so square and hueStrip stay free of them for reading colours and for the
// next redraw. Passing false skips the repainting of the square, which is enough while the hue
// stays the same. The wheel's hue marker is not drawn here but in ComposeView.
void CColorPickerModel::Redraw(bool rebuildSquare)
{
    const int slot = activeSlot;
    if (pickerType == kTypeBar) {
        if (rebuildSquare || draggingHue)
            DrawSaturationValueSquare(hueStrip.GetPixel(0, hueRow[slot]), square);
        // A marked picture that could not be copied is left out of the
        // view (see ComposeView) until the next redraw copies it.
        if (squareMarked.Assign(square))
            DrawPickerMarker(squareMarked, squareX[slot], squareY[slot]);
        if (hueStripMarked.Assign(hueStrip))
            DrawPickerMarker(hueStripMarked, hueStrip.width / 2, hueRow[slot]);
    } else {
        if (rebuildSquare || draggingHue)
            DrawSaturationValueSquare(HueAtAngle(wheelAngle[slot]), square);
        if (squareMarked.Assign(square))
            DrawPickerMarker(squareMarked, squareX[slot], squareY[slot]);
    }
}

// Slot 0 starts at the bottom left of the square, which is black, and slot 1 at the top left,
// which is white.
void CColorPickerModel::ResetMarkers()
{
    hueRow[0] = 0;
    squareX[0] = 0;
    squareY[0] = square.height - 1;
    hueRow[1] = 0;
    squareX[1] = 0;
    squareY[1] = 0;
    wheelAngle[0] = wheelAngle[1] = 0.0;
    activeSlot = 0;
    Redraw(true);
}

// Leaves initialised as it is, so after a first press a later Rebuild keeps the markers instead of
// resetting them again.
void CColorPickerModel::Reset()
{
    draggingSquare = false;
    draggingHue = false;
    ResetMarkers();
}

// The other slot may have another hue, so the square is repainted; GetSelectedColor would
// otherwise read the wrong one.
void CColorPickerModel::SwapSlots()
{
    activeSlot = 1 - activeSlot;
    Redraw(true);
}

void CColorPickerModel::ComposeView(TBpp32 background)
{
    view.Fill(background);
    // A marked picture short of its place's size is what a failed copy or
    // resize left: the place shows the background rather than that pixel.
    const auto fills = [](const CImage32& image, const TRect& place) {
        return image.width == place.width && image.height == place.height;
    };
    if (pickerType == kTypeBar) {
        if (fills(squareMarked, squareRect))
            view.Copy(squareRect.x, squareRect.y, squareMarked);
        if (fills(hueStripMarked, hueStripRect))
            view.Copy(hueStripRect.x, hueStripRect.y, hueStripMarked);
        return;
    }
    TPaintOp32 op;
    op.mode = EPaintMode::kColourNormal;
    view.Blit(op, 0, 0, ring);
    const int d = ringMask.width;
    if (fills(squareMarked, squareRect))
        view.Copy(d / 2 - squareMarked.width / 2, d / 2 - squareMarked.height / 2, squareMarked);
    // Puts the marker midway across the ring, half of RingWidth in from the rim: d = 300 gives 150
    // - 15 = 135 in a ring from 120 to 150, and d = 100 gives 50 - 9 = 41.
    const int radius = d / 10 < 18 ? d / 2 - 9 : d / 2 - d / 20;
    const double a = wheelAngle[activeSlot];
    DrawPickerMarker(view, d / 2 + static_cast<int>(radius * std::cos(a)),
                     d / 2 + static_cast<int>(radius * std::sin(a)));
}

// The drag target is chosen here and kept until release, so the pointer may leave the square or
// ring in mid-drag. The closing call to OnPointerMove makes the press itself pick a colour.
void CColorPickerModel::OnPointerPress(int x, int y, int button)
{
    initialised = true;
    draggingSquare = squareRect.Contains(x, y);
    if (pickerType == kTypeBar) {
        draggingHue = hueStripRect.Contains(x, y);
    } else {
        const int d = ringMask.width;
        const double dist = std::hypot(static_cast<double>(x - d / 2), static_cast<double>(y - ringMask.height / 2));
        // For d = 300 the ring is hit at distances between 121 and 151, both ends excluded.
        draggingHue = dist > d / 2 - RingWidth() + 1 && dist < d / 2 + 1;
    }
    OnPointerMove(x, y, button);
}

void CColorPickerModel::OnPointerMove(int x, int y, int)
{
    const int slot = activeSlot;
    if (pickerType == kTypeBar) {
        const int px = ClampInt(x - squareRect.x, 0, squareRect.width - 1);
        // Serves the hue strip too, which has the same top and height as the square.
        const int py = ClampInt(y - squareRect.y, 0, squareRect.height - 1);
        if (draggingSquare) {
            squareX[slot] = px;
            squareY[slot] = py;
            Redraw(false);
        }
        if (draggingHue) {
            hueRow[slot] = py;
            Redraw(true);
        }
        return;
    }
    if (draggingHue) {
        // Only the direction from the centre counts, so the pointer can be at any distance.
        wheelAngle[slot] = RingAngleAt(x, y);
        Redraw(true);
    }
    if (draggingSquare) {
        squareX[slot] = ClampInt(x - squareRect.x, 0, squareRect.width - 1);
        squareY[slot] = ClampInt(y - squareRect.y, 0, squareRect.height - 1);
        Redraw(false);
    }
}

void CColorPickerModel::OnPointerRelease(int, int, int)
{
    draggingSquare = false;
    draggingHue = false;
}

// Reads the unmarked square, as the marker's discs would otherwise change the result.
TBpp32 CColorPickerModel::GetSelectedColor() const
{
    return square.GetPixel(squareX[activeSlot], squareY[activeSlot]) | kOpaque;
}

// Tries every pixel; on a tie the first in row order stays. An empty image gives INT_MAX and
// leaves outX and outY unset.
int CColorPickerModel::NearestPixel(const CImage32& image, TBpp32 colour, int& outX, int& outY)
{
    const auto* want = reinterpret_cast<const std::uint8_t*>(&colour);
    int best = INT_MAX;
    for (int y = 0; y < image.height; ++y) {
        const TBpp32* row = image.ConstPixelPtrFast(0, y);
        for (int x = 0; x < image.width; ++x) {
            const int dist = ColorDistanceSq(reinterpret_cast<const std::uint8_t*>(row + x), want);
            if (dist < best) {
                best = dist;
                outX = x;
                outY = y;
            }
        }
    }
    return best;
}

// Finds the marker place whose pixel comes closest to the colour. The trials are painted in a
// separate picture, and the real square changes only in the final redraw.
void CColorPickerModel::LocateColor(TBpp32 colour)
{
    // Searched in a picture smaller than the square, the colour would be
    // placed at a corner: without one, the picker keeps where it was.
    CImage32 candidate;
    if (!candidate.Resize(square.width, square.height))
        return;
    initialised = true;
    const int slot = activeSlot;
    double hue = 0.0, saturation = 0.0, value = 0.0;
    RgbToHsv(colour, hue, saturation, value);
    if (pickerType == kTypeBar) {
        const int h = hueStripRect.height;
        if (h > 0) {
            const int centre = h - static_cast<int>(hue / 360.0 * h) - 1;
            const int column = std::min(1, hueStrip.width - 1);
            int best = INT_MAX;
            // Rounding can put the best hue a row or two away, so five rows are tried: for hue 90
            // and h = 180 the centre is 134, but row 135 is the exact one.
            for (int k = -2; k <= 2; ++k) {
                // Wraps round the strip, since both ends are the same hue: for hue 0 the centre is
                // the last row and k = 1 leads to row 0.
                const int row = ((centre + k) % h + h) % h;
                DrawSaturationValueSquare(hueStrip.GetPixel(column, row), candidate);
                int x = 0, y = 0;
                const int dist = NearestPixel(candidate, colour, x, y);
                if (dist < best) {
                    best = dist;
                    hueRow[slot] = row;
                    squareX[slot] = x;
                    squareY[slot] = y;
                }
            }
        }
    } else {
        wheelAngle[slot] = hue * kPi / 180.0;
        // Uses the same hue function as Redraw, so the position found here fits the square that is
        // painted next.
        DrawSaturationValueSquare(HueAtAngle(wheelAngle[slot]), candidate);
        int x = 0, y = 0;
        NearestPixel(candidate, colour, x, y);
        squareX[slot] = x;
        squareY[slot] = y;
    }
    Redraw(true);
}

} // namespace vorn
