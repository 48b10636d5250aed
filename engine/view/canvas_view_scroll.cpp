// The view's scroll bars, on-canvas buttons and brush cursor.
#include "engine/document/engine_settings.h"
#include "engine/view/brush_cursor.h"
#include "engine/view/canvas_view.h"
#include "engine/view/scroll_bars.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {
namespace {

constexpr int kMaxCursorDiameter = 512;

void SetIfChanged(IViewSlider& slider, int value)
{
    if (slider.Value() != value)
        slider.SetValue(value);
}

} // namespace

void CMangaView::SetScrollBars(IViewSlider* horizontal, IViewSlider* vertical)
{
    hScrollBar = horizontal;
    vScrollBar = vertical;
}

// Each range is two view sizes plus the zoomed size of the turned document: a view 800 wide and an
// unturned document 1000 wide at zoom 1 give 2600. The ranges must be set before SyncScrollBars,
// which places the sliders from their maximum.
void CMangaView::UpdateScrollBars()
{
    if (!hScrollBar || !vScrollBar)
        return;
    const CViewTransform& t = *transform;
    double rw = 0.0;
    double rh = 0.0;
    RotatedBounds(TRect(0, 0, DocWidth(), DocHeight()), t.angle, rw, rh);
    hScrollBar->SetRange(0, static_cast<int>(2 * viewWidth + t.zoom * rw));
    hScrollBar->SetPageStep(viewWidth);
    vScrollBar->SetRange(0, static_cast<int>(2 * viewHeight + t.zoom * rh));
    vScrollBar->SetPageStep(viewHeight);
    SyncScrollBars();
}

// Turns the scroll by -angle into the view's own axes, as DocToView does, and measures it back
// from the middle of each range. With a maximum of 2600 and ux = 100 the slider stands at 1200, or
// at 1400 when mirrored.
void CMangaView::SyncScrollBars()
{
    if (!hScrollBar || !vScrollBar)
        return;
    const CViewTransform& t = *transform;
    const double c = std::cos(-t.angle);
    const double s = std::sin(-t.angle);
    const double ux = t.scrollX * c - t.scrollY * s;
    const double uy = t.scrollX * s + t.scrollY * c;
    const int mh = hScrollBar->Maximum();
    const int mv = vScrollBar->Maximum();
    int h = static_cast<int>(mh / 2 - ux);
    if (t.IsMirrored())
        h = mh - h;
    SetIfChanged(*hScrollBar, h);
    SetIfChanged(*vScrollBar, static_cast<int>(mv / 2 - uy));
}

void CMangaView::SyncScrollBarsIfPresent()
{
    if (hScrollBar && vScrollBar)
        SyncScrollBars();
}

// The way back from SyncScrollBars: the distance from the middle, with the mirror taken off, is
// turned by +angle into scroll axes. A slider at 1200 of 2600 gives e = 100.
void CMangaView::OnScrollBarMoved()
{
    if (!hScrollBar || !vScrollBar)
        return;
    CViewTransform& t = *transform;
    double e = hScrollBar->Maximum() / 2 - hScrollBar->Value();
    if (t.IsMirrored())
        e = -e;
    const double f = vScrollBar->Maximum() / 2 - vScrollBar->Value();
    const double c = std::cos(t.angle);
    const double s = std::sin(t.angle);
    t.SetScroll(e * c - f * s, e * s + f * c);
    UpdateVectorLayers(-1);
}

// The first visible button in list order wins, whether or not it has an action. The pointer leads
// into the view's own list, so the caller does not own it.
TViewButton* CMangaView::HitViewButton(int x, int y)
{
    for (TViewButton& button : buttons) {
        if (button.visible && button.rect.Contains(x, y))
            return &button;
    }
    return nullptr;
}

void CMangaView::DrawButtons()
{
    TPaintOp32 op;
    op.mode = EPaintMode::kColourNormal;
    for (const TViewButton& button : buttons) {
        if (button.visible)
            (void)displayImage->Blit(op, button.rect.x, button.rect.y, button.image);
    }
}

void CMangaView::SetBrushCursorSize(int d)
{
    // Past the limit the image shrinks to one pixel, so its width no longer matches a real
    // diameter and the next smaller brush is drawn afresh.
    if (d > kMaxCursorDiameter) {
        cursorValid = 0;
        if (cursorImage.Resize(1, 1))
            cursorImage.Fill(0);
        return;
    }
    cursorValid = 1;
    // The width doubles as a record of the diameter last drawn, so an unchanged size costs
    // nothing.
    if (cursorImage.width == d + 2)
        return;
    if (!cursorImage.Resize(d + 2, d + 2)) {
        cursorValid = 0;
        return;
    }
    cursorImage.Fill(0);
    DrawCursorCircle(cursorImage, d / 2, d / 2, d / 2.0);
}

// The cursor is painted on the clean copy and not on the display image, so copying pixels from the
// display image takes the old cursor off.
void CMangaView::DrawBrushCursor(std::uint8_t alpha, bool twin, int dx, int dy)
{
    const TRect rect(commands->cursorX - cursorImage.width / 2, commands->cursorY - cursorImage.height / 2,
                     cursorImage.width, cursorImage.height);
    // Old and new cursor places together, so that one patch both erases and draws.
    TRect area = rect;
    area.Unite(lastCursorRect);
    area.Inflate(2, 2);
    // Leaving here keeps lastCursorRect, so a later call still knows which place to erase.
    if (!cursorValid || !pointerInside)
        return;
    // The second cursor can lie outside the area, so twin forces level 0: the whole image is
    // queued, and copied whole if the extra view image is in use.
    const int level = twin ? 0 : alpha;
    const bool keep = Settings().useExtraViewImage;
    // A clean copy of another size than the display image was lost to a
    // failed copy: restoring the area would leave the rest of it wrong, so it
    // is taken whole again.
    if (((level > 0 && !lastCursorRect.IsNull()) || level > 1) && (!keep || CleanCopyFits())) {
        (void)cleanCopy->CopyRect(area.x, area.y, *displayImage, area.x, area.y, area.width, area.height);
    } else if (keep && !cleanCopy->Assign(*displayImage)) {
        // Nothing to draw the cursor over: the picture is shown without it,
        // the old cursor taken off, and the next call tries again.
        lastCursorRect = TRect();
        if (level > 0)
            QueuePatch(displayImage.get(), area.x, area.y, area.width, area.height);
        else
            QueueImagePatch(displayImage.get());
        return;
    }
    TPaintOp32 op;
    op.mode = EPaintMode::kColourNormal;
    (void)cleanCopy->Blit(op, rect.x, rect.y, cursorImage);
    if (twin) {
        // Set only after the main cursor is drawn, so just the second one is half opaque. Its
        // offset is scaled by the zoom: dx = 10 at zoom 2 lands 20 pixels to the right.
        op.opacity = 128;
        const double z = transform->zoom;
        (void)cleanCopy->Blit(op, static_cast<int>(rect.x + z * dx), static_cast<int>(rect.y + z * dy), cursorImage);
    }
    lastCursorRect = rect;
    if (level > 0)
        QueuePatch(cleanCopy.get(), area.x, area.y, area.width, area.height);
    else
        QueueImagePatch(cleanCopy.get());
}

void CMangaView::DrawBrushSizePreview(double size)
{
    if (Settings().useExtraViewImage && !cleanCopy->Assign(*displayImage)) {
        // The picture is shown without the preview rather than a clean copy
        // lost to the failed copy; the next preview tries again.
        QueueImagePatch(displayImage.get());
        return;
    }
    // Radius in view pixels; below 2 no circle is drawn. Size 10 at zoom 0.5 gives 2.5 and shows,
    // size 6 gives 1.5 and does not.
    const double r = size * 0.5 * transform->zoom;
    if (r >= 2.0)
        DrawCursorCircle(*cleanCopy, cleanCopy->width / 2, cleanCopy->height / 2, r);
    QueueImagePatch(cleanCopy.get());
}

} // namespace vorn
