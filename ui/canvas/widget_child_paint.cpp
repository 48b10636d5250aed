// The canvas window's painting: the paint handler only blits what the view
// rendered (the patches of the last pointer sample, or the whole display
// image) and draws the overlays; the repaint entry points ask for the least
// area that shows the change, synchronously, so a stroke's new patch is on
// screen before the next pointer sample is handled.
#include "ui/canvas/widget_child.h"

#include "app/debug_log.h"
#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "ui/kit/document_changes.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/widget_central.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int kScrollBarThickness = 20;
// The brush circle's repaint square grows by this on every side, for the
// antialiased edge of the circle.
constexpr int kBrushCircleMargin = 8;
// Where the logo button sits, from the window's right and top edges.
constexpr int kLogoRightMargin = 27;
constexpr int kLogoTop = 8;

QColor overlayColour(vorn::TBpp32 c)
{
    return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
}

// Rounded half away from zero, then made odd.
int oddDiameter(double d)
{
    int n = static_cast<int>(std::lround(d));
    if (n % 2 == 0)
        ++n;
    return n;
}

} // namespace

// --- Repaint entry points ------------------------------------------------------------

void WidgetChild::requestFullRepaint()
{
    fullRedraw = true;
    repaint();
}

void WidgetChild::requestPartialRepaint()
{
    partialRedraw = true;
    requestFullRepaint();
}

void WidgetChild::invalidateView()
{
    canvasEditor.View()->InvalidateTiles();
    requestFullRepaint();
}

void WidgetChild::clearViewCache()
{
    const int serial = canvasEditor.History()->serial;
    if (serial == cacheSerial)
        return;
    canvasEditor.View()->InvalidateTiles();
    cacheSerial = serial;
    appendDebugLog(QStringLiteral("Cache Cleared"));
}

void WidgetChild::repaintDirtyArea()
{
    vorn::TRect r;
    if (!canvasEditor.PendingPaintBounds(r))
        return;
    lastDirtyRect = QRect(r.x, r.y, r.width, r.height);
    repaint(lastDirtyRect);
    setDebugStatusLabel(1, QStringLiteral("repaint ( %1, %2, %3, %4 )").arg(r.x).arg(r.y).arg(r.width).arg(r.height));
}

void WidgetChild::showBrushSizePreview(double size, bool centred)
{
    brushPreviewPending = true;
    brushPreviewSize = size;
    brushPreviewCentred = centred;
    if (centred)
        requestFullRepaint();
    else
        repaintBrushCircle();
}

void WidgetChild::repaintBrushCircle()
{
    QRect square;
    if (brushPreviewPending) {
        const vorn::CBrushInfo* brush = vorn::GetEngineContext()->tools->CurrentBrush();
        const double zoom = canvasEditor.View()->transform->zoom;
        const int d = oddDiameter(zoom * (brush ? brush->PressureSize(1.0) : 1.0));
        square = QRect(static_cast<int>(pointerX) - d / 2, static_cast<int>(pointerY) - d / 2, d, d);
        square.adjust(-kBrushCircleMargin, -kBrushCircleMargin, kBrushCircleMargin, kBrushCircleMargin);
    } else {
        // Only the old circle goes: the picture and the overlay marks are
        // blitted again, nothing is rendered, no circle is drawn.
        partialRedraw = true;
    }
    fullRedraw = true;
    repaint(square.united(brushCircleRect));
    // An area wholly off the window gets no paint event; these requests must
    // not linger into the next paint, which would skip the render and draw a
    // circle at a pointer that has left.
    brushPreviewPending = false;
    partialRedraw = false;
    brushCircleRect = square;
}

// --- Layout ------------------------------------------------------------------------------

void WidgetChild::updateLayout()
{
    const vorn::CMangaDocument* doc = canvasEditor.Document();
    if (doc && doc->documentLock)
        return;
    if (mainWindow && mainWindow->isProcessing()) {
        canvasEditor.View()->QueueFullDirty();
        return;
    }
    const int w = width();
    const int h = height();
    vScrollBar->setGeometry(w - kScrollBarThickness, 0, kScrollBarThickness, std::max(h - kScrollBarThickness, 0));
    hScrollBar->setGeometry(0, h - kScrollBarThickness, w, kScrollBarThickness);
    vorn::CMangaView& view = *canvasEditor.View();
    if (!view.buttons.empty()) {
        vorn::TViewButton& logo = view.buttons.back();
        logo.rect = vorn::TRect(w - 1 - logo.image.width - kLogoRightMargin, kLogoTop, logo.image.width,
                                logo.image.height);
    }
    view.commands->Resize(std::max(w - kScrollBarThickness, 1), std::max(h - kScrollBarThickness, 1));
    view.UpdateScrollBars();
    view.Redraw();
    // The repaint shows this render instead of making the same one again;
    // a repaint that does not come at once renders when it comes.
    displayJustRendered = true;
    requestFullRepaint();
    displayJustRendered = false;
}

void WidgetChild::resizeEvent(QResizeEvent*)
{
    updateLayout();
}

void WidgetChild::finishViewCommand(int flags)
{
    canvasEditor.View()->UpdateScrollBars();
    requestFullRepaint();
    if (mainWindow) {
        mainWindow->updatePanels(flags);
        // The navigator's buttons and angle bar show the view's state.
        mainWindow->documentChanges().publish(DocumentChanges::NavigatorControls);
    }
}

void WidgetChild::zoomToFit()
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->FitToWindow();
    canvasEditor.View()->Redraw();
    finishViewCommand(UpdateFlags::NAVI | UpdateFlags::BRUSH);
}

void WidgetChild::zoomIn()
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->ZoomIn();
    finishViewCommand(UpdateFlags::NAVI | UpdateFlags::BRUSH);
}

void WidgetChild::zoomOut()
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->ZoomOut();
    finishViewCommand(UpdateFlags::NAVI | UpdateFlags::BRUSH);
}

void WidgetChild::zoom100()
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->SetZoom(1.0);
    finishViewCommand(UpdateFlags::NAVI | UpdateFlags::BRUSH);
}

void WidgetChild::zoom200()
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->SetZoom(2.0);
    finishViewCommand(UpdateFlags::NAVI | UpdateFlags::BRUSH);
}

void WidgetChild::flipView()
{
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->ToggleMirror();
    finishViewCommand(UpdateFlags::NAVI_R);
}

void WidgetChild::resetViewRotation()
{
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->commands->ResetRotation();
    finishViewCommand(UpdateFlags::NAVI_R);
}

void WidgetChild::rotateViewRight()
{
    rotateViewStep(vorn::CMangaToolController::kRotateViewRight);
}

void WidgetChild::rotateViewLeft()
{
    rotateViewStep(vorn::CMangaToolController::kRotateViewLeft);
}

void WidgetChild::rotateViewStep(int direction)
{
    int flags = 0;
    {
        const vorn::CWaitCursorScope wait;
        flags = canvasEditor.Tools()->RotateViewStep(direction, canvasEditor.View()->Settings().rotateStep);
    }
    finishViewCommand(flags);
}

void WidgetChild::onScrollBarX(int)
{
    scrollBarMoved();
}

void WidgetChild::onScrollBarY(int)
{
    scrollBarMoved();
}

void WidgetChild::scrollBarMoved()
{
    canvasEditor.View()->OnScrollBarMoved();
    requestFullRepaint();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::NAVI);
}

void WidgetChild::setPointerOverView(bool over)
{
    mouseInside = over;
    canvasEditor.View()->SetPointerInside(over);
}

void WidgetChild::enterEvent(QEvent*)
{
    setPointerOverView(true);
    requestFullRepaint();
    updateCursor();
}

void WidgetChild::leaveEvent(QEvent*)
{
    setPointerOverView(false);
    requestFullRepaint();
    brushCircleRect = QRect();
    updateCursor();
}

bool WidgetChild::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll bar is a child widget: moving onto it gives this window no
    // leave event, yet the pointer has left the view, and the circle at its
    // last position over the view must go. Moving off it, the pointer is
    // over the view again, or leaves the window, whose own leave follows.
    if (watched == hScrollBar || watched == vScrollBar) {
        if (event->type() == QEvent::Enter) {
            setPointerOverView(false);
            repaintBrushCircle();
            updateCursor();
        } else if (event->type() == QEvent::Leave) {
            setPointerOverView(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetChild::updateCursor()
{
    globalCursorPos = QCursor::pos();
    localCursorPos = mapFromGlobal(globalCursorPos);
    const vorn::CMangaView& view = *canvasEditor.View();
    const bool inside = localCursorPos.x() >= 0 && localCursorPos.x() < view.GetWidth() && localCursorPos.y() >= 0 &&
                        localCursorPos.y() < view.GetHeight();
    if (localCursorPos.y() >= view.GetHeight() || (!inside && cursorInView)) {
        if (cursorInView || localCursorPos.y() >= view.GetHeight())
            setCursor(Qt::ArrowCursor);
        cursorInView = false;
    }
    if (inside)
        cursorInView = true;
}

// --- Paint handler -------------------------------------------------------------------------

bool WidgetChild::isBrushCircleShown() const
{
    const vorn::CMangaView& view = *canvasEditor.View();
    // A drag that sizes the brush shows the circle also with View > Brush
    // Size off.
    const vorn::CShapeTools* shapes = canvasEditor.Tools()->shapeTools.get();
    const bool option = view.Settings().showBrushSize || (shapes && shapes->sizeDragActive != 0);
    return option && !isTransformFloating() && vorn::GetCurrentTool()->ShowsBrushSize() && view.IsPointerInside() &&
           view.cursorImage.width > 1;
}

void WidgetChild::drawBrushCircle(QPainter& painter, bool centred)
{
    const vorn::CMangaView& view = *canvasEditor.View();
    const double zoom = view.transform->zoom;
    int d = 0;
    int x = 0;
    int y = 0;
    if (centred) {
        d = static_cast<int>(zoom * brushPreviewSize);
        x = view.GetWidth() / 2 - d / 2;
        y = view.GetHeight() / 2 - d / 2;
    } else {
        const vorn::CBrushInfo* brush = vorn::GetEngineContext()->tools->CurrentBrush();
        d = oddDiameter(zoom * (brush ? brush->size : 1.0));
        x = static_cast<int>(pointerX) - d / 2;
        y = static_cast<int>(pointerY) - d / 2;
    }
    painter.setBrush(Qt::NoBrush);
    if (d > 0) {
        painter.setPen(QColor(0, 0, 0, 255));
        painter.drawEllipse(x - 1, y - 1, d, d);
    }
    if (d - 2 > 0) {
        painter.setPen(QColor(255, 255, 255, 255));
        painter.drawEllipse(x, y, d - 2, d - 2);
    }
}

void WidgetChild::paintEvent(QPaintEvent* event)
{
    if (!ready)
        return;
    QPainter painter(this);
    const std::int64_t start = vorn::ElapsedMs();
    vorn::CMangaView& view = *canvasEditor.View();
    const QRect r = event->rect();
    const auto blitDisplay = [&] {
        if (view.displayImage)
            view.displayImage->DrawRect(&painter, r.x(), r.y(), r.x(), r.y(), r.width(), r.height());
    };
    // The corner below the vertical scroll bar and right of the view.
    painter.fillRect(QRect(view.GetWidth(), view.GetHeight(), width(), height()), palette().window());

    const vorn::CMangaDocument* doc = canvasEditor.Document();
    if ((doc && doc->documentLock) || vorn::GetEngineBusy()) {
        if (view.displayImage)
            view.displayImage->DrawRect(&painter, 0, 0, 0, 0, view.GetWidth(), view.GetHeight());
        view.patches.Clear();
        return;
    }
    const bool circle = isBrushCircleShown();
    if (fullRedraw) {
        fullRedraw = false;
        if (!partialRedraw && !brushPreviewPending && !displayJustRendered) {
            vorn::TRedrawOptions options = vorn::MakeRedrawOptions(false, false, true, true, true, true);
            view.RedrawWithOptions(options);
        }
        blitDisplay();
        if (brushPreviewPending) {
            brushPreviewPending = false;
            drawBrushCircle(painter, brushPreviewCentred);
        } else if (partialRedraw) {
            partialRedraw = false;
            // A large outline is drawn into the view's clean copy rather
            // than queued point by point.
            if (view.commands->outlineDrawnDirect && view.cleanCopy) {
                view.cleanCopy->DrawRect(&painter, r.x(), r.y(), r.x(), r.y(), r.width(), r.height());
            } else {
                for (const vorn::TOverlayPoint& p : vorn::GetOverlayQueue().points) {
                    painter.setPen(overlayColour(static_cast<vorn::TBpp32>(p.value)));
                    painter.drawPoint(p.x, p.y);
                }
            }
            if (circle)
                drawBrushCircle(painter, false);
        }
        view.patches.Clear();
        return;
    }
    if (view.patches.Count() != 0) {
        vorn::PaintPatches(&painter, view.patches);
        view.patches.Clear();
        vorn::TOverlayQueue& overlay = vorn::GetOverlayQueue();
        for (const vorn::TOverlayShape& line : overlay.lines) {
            painter.setPen(overlayColour(line.colour));
            painter.drawLine(line.x0, line.y0, line.x1, line.y1);
        }
        painter.setBrush(Qt::NoBrush);
        for (const vorn::TOverlayShape& e : overlay.ellipses) {
            painter.setPen(overlayColour(e.colour));
            painter.drawEllipse(QRect(QPoint(e.x0, e.y0), QPoint(e.x1 - 1, e.y1 - 1)));
        }
        overlay.Clear();
        if (circle && canvasEditor.Tools()->strokeTool->strokePending)
            drawBrushCircle(painter, false);
        paintTimeMs = static_cast<int>(vorn::ElapsedMs() - start);
        return;
    }
    blitDisplay();
}
