// The two rulers of the view: centimetres along the document's axes, drawn
// into 20-pixel strips that the render copies over the top and left edges
// of the display image.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/image/line_draw.h"
#include "engine/support/pixel_values.h"
#include "engine/support/units.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {

constexpr TBpp32 kPointerRed = 0xffff0000u;
// Ticks closer than this to the last one drawn are left out, except the
// label ticks.
constexpr int kTickGap = 5;
// Along the ruler the base lines sit on the last two rows (or columns).
constexpr int kBase = kRulerThickness - 1;

int TickLength(int i)
{
    return i % 10 == 0 ? 15 : i % 5 == 0 ? 10 : 5;
}

// One ruler's ticks: position(i) is the pixel along the ruler of tick i
// (millimetres from the document's origin), tick(at, length) draws one,
// count the millimetres of the document. Two passes away from the origin.
template <class Position, class Tick>
void DrawTicks(int count, double pixelsPerCm, Position position, Tick tick)
{
    const int labelStep = count <= 999 ? 10 : count < 10000 ? 100 : 1000;
    // At small scales only whole centimetres are drawn.
    const auto hidden = [&](int i) { return i % 10 != 0 && pixelsPerCm < 50.0; };
    for (const int direction : {1, -1}) {
        int last = 0;
        for (int k = 0; k <= count; ++k) {
            const int i = direction * k;
            const int at = position(i);
            const bool label = i % labelStep == 0;
            if (!(i == 0 || (label && !hidden(i)) || (std::abs(at - last) >= kTickGap && !hidden(i))))
                continue;
            tick(at, TickLength(i));
            if (i % (10 * labelStep) == 0)
                tick(at + 1, TickLength(i));
            last = at;
        }
    }
}

} // namespace

void CSnapOverlay::DrawRulers()
{
    const CViewTransform& t = *view->transform;
    const bool mirrored = t.IsMirrored();
    CImage32& top = *horizontalRuler;
    CImage32& left = *verticalRuler;
    const TBpp32 topGround = mirrored ? kOpaqueBlack : kOpaqueWhite;
    const TBpp32 topInk = mirrored ? kOpaqueWhite : kOpaqueBlack;
    const TBpp32 topPointer = mirrored ? kOpaqueWhite : kPointerRed;
    top.Fill(topGround);
    left.Fill(kOpaqueWhite);
    const CMangaDocument* document = view->document;
    if (view->Settings().rulerTicksOff != 0 || document == nullptr)
        return;
    const int dpi = document->dpi;
    const double pixelsPerCm = t.zoom * CmToPixelF(1.0, dpi);
    double x0 = 0.0;
    double y0 = 0.0;
    view->DocToView(0.0, 0.0, x0, y0);
    // A turned or mirrored view shows more of the document along each edge.
    const auto millimetres = [&](int pixels) {
        const int n = static_cast<int>(PixelToCm(pixels * 10.0, dpi));
        return t.IsTransformed() ? static_cast<int>(n * 1.5) : n;
    };

    (void)DrawLine32(top, 0, kBase, top.width, kBase, topInk, 255);
    (void)DrawLine32(top, 0, kBase - 1, top.width, kBase - 1, topInk, 255);
    const double along = mirrored ? -1.0 : 1.0;
    DrawTicks(
        millimetres(view->DocWidth()), pixelsPerCm,
        [&](int i) { return static_cast<int>(std::floor(x0 + along * pixelsPerCm * i / 10.0)); },
        [&](int x, int length) { (void)DrawLine32(top, x, kBase - length, x, kBase, topInk, 255); });
    const int pointerX = view->commands->cursorX;
    (void)DrawLine32(top, pointerX, 0, pointerX, kRulerThickness, topPointer, 128);

    (void)DrawLine32(left, kBase, 0, kBase, left.height, kOpaqueBlack, 255);
    (void)DrawLine32(left, kBase - 1, 0, kBase - 1, left.height, kOpaqueBlack, 255);
    DrawTicks(
        millimetres(view->DocHeight()), pixelsPerCm,
        [&](int i) { return static_cast<int>(std::floor(y0 + pixelsPerCm * i / 10.0)); },
        [&](int y, int length) { (void)DrawLine32(left, kBase - length, y, kBase, y, kOpaqueBlack, 255); });
    const int pointerY = view->commands->cursorY;
    (void)DrawLine32(left, 0, pointerY, kRulerThickness, pointerY, kPointerRed, 128);
}

} // namespace vorn
