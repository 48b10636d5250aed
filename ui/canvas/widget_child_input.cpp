// The canvas window's input: mouse and pen reach the editor through one
// press, move and release road (the pen's tablet events are accepted, so Qt
// makes no mouse copy of them); a gesture whose release went elsewhere ends
// where it was last seen; the wheel zooms in steps; keys the main window
// hands on drive the tool controller's key state; after each event the tool
// cursor follows the tool controller's cursor code.
#include "ui/canvas/widget_child.h"

#include "ui/canvas/tool_cursors.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "app/config_file.h"
#include "ui/kit/document_changes.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "engine/view/pointer_route.h"
#include "engine/view/pointer_route_qt.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/tool_cursor.h"
#include "platform/key_state.h"
#include "platform/wait_cursor.h"
#include "ui/kit/move_reach_notice.h"
#include "ui/kit/script_error_box.h"
#include "ui/canvas/widget_material_paste.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace {

// Wheel deltas left over in one window count in the next.
int wheelAccumulator = 0;
constexpr int kWheelStep = 120;
// A release must not carry pressure 0, which the stroke tool reads as no
// sample at all.
constexpr double kReleaseFloorPressure = 0.00001;

const MainOptions& optionsOf(WindowServices* window)
{
    static const MainOptions defaults;
    return window ? window->mainOptions() : defaults;
}

bool isOpenPressure(double p)
{
    return p > 0.0 && p < 1.0;
}

// The canvas window where the pointer gesture under way began. Qt hands a
// gesture's events to that window only until its release, so a gesture
// whose release went elsewhere waits there for the next event, in whichever
// window it comes, to end it.
QPointer<WidgetChild>& gestureWindow()
{
    static QPointer<WidgetChild> window;
    return window;
}

// Whether the pen touches. A pen record left by a window that closed under
// it is dropped: no stroke is left to end, and it would keep the mouse out.
bool penTouches()
{
    vorn::TTabletState& pen = lastTabletSample();
    if (pen.IsDown() && gestureWindow().isNull())
        pen.down = 0;
    return pen.IsDown();
}

// A pen event that shows the tip is not touching: a press (it touches down
// anew) or a move holding no button. A move holding only the tip's button
// at no pressure counts as well: a release that went to another program
// leaves the tip's button in the platform's record.
bool showsTipUp(const QTabletEvent& event)
{
    if (event.type() == QEvent::TabletPress)
        return true;
    if (event.type() != QEvent::TabletMove)
        return false;
    return event.buttons() == Qt::NoButton || (event.buttons() == Qt::LeftButton && event.pressure() <= 0.0);
}

// A mouse move Qt made from a pen event that no widget took, with no button
// held: a canvas window takes every pen event but a hover (unless told to
// ignore the tablet), so this is the pen hovering. It tells nothing of the
// mouse's own buttons.
bool penHovers(const QMouseEvent& event)
{
    return event.source() == Qt::MouseEventSynthesizedByQt && event.buttons() == Qt::NoButton;
}

} // namespace

// --- Shared press, move and release --------------------------------------------------------

void WidgetChild::afterInput(int flags, bool release)
{
    repaintDirtyArea();
    updateWindowTitle(QString());
    if (mainWindow) {
        mainWindow->updateStatusBar();
        if (release || flags != 0)
            mainWindow->updatePanels(flags);
    }
    updateToolCursor();
}

bool WidgetChild::divertToPaste(void (WidgetMaterialPaste::*step)(QPointF), double x, double y)
{
    if (!hasPendingMaterialPaste() || isViewCursor())
        return false;
    (WidgetMaterialPaste::programBar()->*step)(QPointF(x, y));
    updateToolCursor();
    return true;
}

void WidgetChild::canvasPress(double x, double y, Qt::MouseButton button, double pressure)
{
    if (rightButtonHeld)
        return;
    // Another button pressed during a drag is ignored with its release, as
    // the left button is during a right-button drag: taken as a new press it
    // would drop the stroke drawn so far and end the drag where it was.
    if (dragButton != Qt::NoButton && button != dragButton)
        return;
    if (divertToPaste(&WidgetMaterialPaste::onPointerPress, x, y))
        return;
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    if (tools.strokeTool->strokePending) {
        (void)tools.FinishPending();
        requestFullRepaint();
        return;
    }
    pressX = x;
    pressY = y;
    pointerX = x;
    pointerY = y;
    dragButton = button;
    gestureWindow() = this;
    int kind = vorn::kPointerButton;
    if (button == Qt::RightButton) {
        rightButtonHeld = true;
        kind = vorn::kPointerRightButton;
    }
    // A notice of the last move stays until the painter goes on.
    if (mainWindow)
        mainWindow->showStatusNotice(QString());
    const int flags = canvasEditor.OnPointerPress(x, y, pressure, vorn::kMousePointerId, kind);
    afterInput(flags, true);
}

void WidgetChild::canvasMove(double x, double y, double pressure)
{
    if (divertToPaste(&WidgetMaterialPaste::onPointerMove, x, y))
        return;
    pointerX = x;
    pointerY = y;
    const int flags = canvasEditor.OnPointerMove(x, y, pressure, vorn::kMousePointerId);
    repaintDirtyArea();
    double docX = 0.0;
    double docY = 0.0;
    canvasEditor.View()->WidgetToDoc(x, y, docX, docY);
    if (vorn::TSnapSettings* snap = canvasEditor.Tools()->SnapSettings()) {
        if (!snap->editing) {
            snap->hoverX = static_cast<int>(docX);
            snap->hoverY = static_cast<int>(docY);
        }
    }
    updateWindowTitle(QString());
    if (mainWindow) {
        mainWindow->updateStatusBar();
        if (flags & UpdateFlags::BRUSH)
            mainWindow->updatePanels(flags);
    }
    updateToolCursor();
    // Also when the circle no longer belongs on screen (another tool, a
    // transform, a brush too large for it): the one drawn last goes.
    const bool circle = isBrushCircleShown();
    if (circle || !brushCircleRect.isEmpty()) {
        brushPreviewPending = circle;
        brushPreviewCentred = false;
        brushPreviewSize = 0.0;
        repaintBrushCircle();
    }
}

void WidgetChild::canvasRelease(double x, double y, Qt::MouseButton button, double pressure, ReleaseFrom from)
{
    if (button == Qt::LeftButton && rightButtonHeld)
        return;
    if (dragButton != Qt::NoButton && button != dragButton)
        return;
    dragButton = Qt::NoButton;
    if (divertToPaste(&WidgetMaterialPaste::onPointerRelease, x, y))
        return;
    if (button == Qt::RightButton)
        rightButtonHeld = false;
    const PendingMoveWatch moveWatch(*this);
    const int flags = canvasEditor.OnPointerRelease(x, y, pressure, vorn::kMousePointerId);
    moveWatch.tell(mainWindow);
    afterRelease(flags);
    if (from == ReleaseFrom::Pointer)
        placeNewText(x, y);
}

void WidgetChild::afterRelease(int flags)
{
    autoSave->TouchActivity();
    afterInput(flags, true);
    if (mainWindow && isTransformFloating())
        transformReleased();
    if (mainWindow) {
        mainWindow->snapStateChanged();
        mainWindow->documentChanges().publish(DocumentChanges::Changes(DocumentChanges::Navigator)
                                              | DocumentChanges::NavigatorControls);
    }
    clearViewCache();
    // A brush script stopped during the stroke: its message, once per stroke,
    // after the stroke is done.
    const std::string scriptFailure = canvasEditor.Tools()->strokeTool->renderer.TakeScriptFailure();
    if (!scriptFailure.empty())
        showScriptError(this, scriptFailure);
}

bool WidgetChild::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        if (e->type() == QEvent::TouchEnd) {
            const PendingMoveWatch moveWatch(*this);
            const int flags = vorn::DeliverTouchEvent(canvasEditor, *static_cast<QTouchEvent*>(e));
            moveWatch.tell(mainWindow);
            afterRelease(flags);
        } else {
            (void)vorn::DeliverTouchEvent(canvasEditor, *static_cast<QTouchEvent*>(e));
            repaintDirtyArea();
        }
        e->accept();
        return true;
    }
    case QEvent::TouchCancel:
        canvasEditor.pointers.clear();
        e->accept();
        return true;
    case QEvent::WindowDeactivate:
        endInterruptedGesture();
        return QWidget::event(e);
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
            endInterruptedGesture();
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

// --- Mouse ---------------------------------------------------------------------------------------

void WidgetChild::mousePressEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> running(inputRunning, true);
    // The pressed button, and every one no longer held, was let go unseen.
    mouseReleasesOwed &= event->buttons() & ~event->button();
    endGestureOverBy(*event);
    const double stored = storedPenPressure;
    const bool native = optionsOf(mainWindow).enableNativePressure;
    const double pressure = native && isOpenPressure(stored) ? stored : 1.0;
    canvasPress(event->localPos().x(), event->localPos().y(), event->button(), pressure);
}

void WidgetChild::mouseMoveEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> running(inputRunning, true);
    if (!penHovers(*event))
        mouseReleasesOwed &= event->buttons();
    endGestureOverBy(*event);
    // A mouse nudged while the pen draws steers neither its stroke nor the
    // pointer the stroke is drawn with.
    if (penTouches())
        return;
    const double stored = storedPenPressure;
    const bool native = optionsOf(mainWindow).enableNativePressure;
    const double pressure = native && isOpenPressure(stored) ? stored : 1.0;
    canvasMove(event->localPos().x(), event->localPos().y(), pressure);
}

void WidgetChild::mouseReleaseEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> running(inputRunning, true);
    if (mouseReleasesOwed & event->button()) {
        mouseReleasesOwed &= ~event->button();
        return;
    }
    if (penTouches() || endsGestureOfAnotherWindow(*event))
        return;
    canvasRelease(event->localPos().x(), event->localPos().y(), event->button(), mouseReleasePressure());
}

double WidgetChild::mouseReleasePressure() const
{
    if (!optionsOf(mainWindow).enableNativePressure)
        return 1.0;
    return storedPenPressure > 0.0 && storedPenPressure <= 1.0 ? storedPenPressure : kReleaseFloorPressure;
}

void WidgetChild::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QScopedValueRollback<bool> running(inputRunning, true);
    if (hasPendingMaterialPaste()) {
        WidgetMaterialPaste::programBar()->cancelPaste();
        return;
    }
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    if (editTextAtPointer())
        return;
    int flags = 0;
    if (event->button() == Qt::LeftButton)
        flags |= tools.OnDoubleClickRelease();
    flags |= tools.OnDoubleClickPress(1, event->localPos().x(), event->localPos().y(), 1.0);
    repaintDirtyArea();
    if (mainWindow)
        mainWindow->updatePanels(flags);
}

// --- Pen --------------------------------------------------------------------------------------------

void WidgetChild::setPenPressure(double pressure, bool eraserButton)
{
    vorn::CToolSettings& settings = *vorn::GetEngineContext()->tools;
    settings.penEraserActive = eraserButton && optionsOf(mainWindow).enableNativePressure;
    // A sample whose pressure could not be read carries none, never a
    // made-up full pressure.
    storedPenPressure = isOpenPressure(pressure) ? pressure : -1.0;
}

void WidgetChild::tabletEvent(QTabletEvent* event)
{
    const MainOptions& options = optionsOf(mainWindow);
    vorn::CToolSettings& settings = *vorn::GetEngineContext()->tools;
    settings.tabletCoordMode = options.brushCoord != 0;
    const bool eraser = event->pointerType() == QTabletEvent::Eraser;
    if (mainWindow)
        mainWindow->onPenTail(eraser);
    const QEvent::Type type = event->type();
    const bool sample = type == QEvent::TabletMove || type == QEvent::TabletPress || type == QEvent::TabletRelease;
    if (!sample || options.IgnoreTabletEvent) {
        event->ignore();
        return;
    }
    event->accept();
    const QScopedValueRollback<bool> running(inputRunning, true);
    if (type == QEvent::TabletRelease && penReleaseOwed) {
        penReleaseOwed = false;
        return;
    }
    if (type == QEvent::TabletRelease && endsGestureOfAnotherWindow(*event))
        return;
    endGestureOverBy(*event);
    if (showsTipUp(*event))
        penReleaseOwed = false;
    // Before the press reaches the tools, which may open a menu or a dialog
    // that interrupts the gesture it begins.
    if (type == QEvent::TabletPress)
        gestureWindow() = this;
    takePenSample(*event, ReleaseFrom::Pointer);
}

void WidgetChild::takePenSample(const QTabletEvent& event, ReleaseFrom from)
{
    const MainOptions& options = optionsOf(mainWindow);
    const QEvent::Type type = event.type();
    // A pen hovering without touching moves the pointer like the mouse.
    if (type == QEvent::TabletMove && event.buttons() == Qt::NoButton && !lastTabletSample().IsDown()) {
        canvasMove(event.posF().x(), event.posF().y(), 1.0);
        return;
    }
    if (type == QEvent::TabletPress && rightButtonHeld)
        return;
    if (options.triggerMouseOnTablet) {
        penAsPointer(event, options.brushCoord == 0, from);
        return;
    }
    // A pending material paste takes the pen as it takes the mouse.
    using PasteStep = void (WidgetMaterialPaste::*)(QPointF);
    const PasteStep pasteStep = type == QEvent::TabletPress  ? &WidgetMaterialPaste::onPointerPress
                                : type == QEvent::TabletMove ? &WidgetMaterialPaste::onPointerMove
                                                             : &WidgetMaterialPaste::onPointerRelease;
    if (divertToPaste(pasteStep, event.posF().x(), event.posF().y()))
        return;
    pointerX = event.posF().x();
    pointerY = event.posF().y();
    if (type == QEvent::TabletPress) {
        pressX = pointerX;
        pressY = pointerY;
    }
    bool ended = false;
    const int flags = vorn::DeliverTabletEvent(canvasEditor, lastTabletSample(), event, ended);
    const bool lifted = type == QEvent::TabletRelease || !isOpenPressure(event.pressure());
    storedPenPressure = lifted ? -1.0 : event.pressure();
    setDebugStatusLabel(2, QStringLiteral("tabletEvent: %1, %2, %3")
                               .arg(event.posF().x(), 0, 'g', 6)
                               .arg(event.posF().y(), 0, 'g', 6)
                               .arg(event.pressure(), 0, 'g', 6));
    if (type == QEvent::TabletMove) {
        repaintDirtyArea();
        if (mainWindow)
            mainWindow->updateStatusBar();
        updateToolCursor();
    } else if (type == QEvent::TabletRelease) {
        afterRelease(flags);
        // A tap of the text tool opens a new text, as a click does.
        if (from == ReleaseFrom::Pointer)
            placeNewText(pointerX, pointerY);
    } else {
        afterInput(flags, true);
    }
}

void WidgetChild::penAsPointer(const QTabletEvent& event, bool tabletPositions, ReleaseFrom from)
{
    const QEvent::Type type = event.type();
    const double x = event.posF().x();
    const double y = event.posF().y();
    // Only moves carry the pen's pressure; press and release carry none.
    const double pressure = type == QEvent::TabletMove ? event.pressure() : 0.0;
    const double sign = event.pointerType() == QTabletEvent::Eraser ? -1.0 : 1.0;
    vorn::TTabletState& state = lastTabletSample();
    state.valid = 1;
    state.pressure = pressure;
    state.penSign = sign;
    if (type == QEvent::TabletPress)
        state.down = 1;
    if (tabletPositions) {
        bool ended = false;
        if (canvasEditor.Tools()->OnTabletEvent(x, y, pressure, sign, ended) != 0 && mainWindow)
            mainWindow->updatePanels(0);
        repaintDirtyArea();
    }
    storedPenPressure = type == QEvent::TabletMove && isOpenPressure(pressure) ? pressure : -1.0;
    if (type == QEvent::TabletPress) {
        canvasPress(x, y, event.button(), pressure);
    } else if (type == QEvent::TabletMove) {
        canvasMove(x, y, pressure);
    } else {
        canvasRelease(x, y, event.button(), pressure, from);
        state.down = 0;
    }
}

void WidgetChild::onPenProximity(QEvent* event)
{
    vorn::CToolSettings& settings = *vorn::GetEngineContext()->tools;
    bool eraser = false;
    if (event->type() == QEvent::TabletEnterProximity) {
        settings.tabletCoordMode = optionsOf(mainWindow).brushCoord == 1;
        eraser = static_cast<QTabletEvent*>(event)->pointerType() == QTabletEvent::Eraser;
    } else if (event->type() == QEvent::TabletLeaveProximity) {
        // A pen that left while touching lifted where it was last seen, in
        // the window of its stroke; its record then describes no pen, so
        // nothing of it outlasts it: the next mouse gesture neither waits
        // for its release, nor takes its pressure, nor shows its eraser.
        if (penTouches())
            gestureWindow()->endGestureWhereLastSeen(false);
        lastTabletSample() = vorn::TTabletState();
        storedPenPressure = -1.0;
        rightButtonHeld = false;
    } else {
        return;
    }
    if (mainWindow)
        mainWindow->onPenTail(eraser);
}

void WidgetChild::liftPenWhereLastSeen()
{
    const QPointF at(pointerX, pointerY);
    const bool eraser = lastTabletSample().penSign < 0.0;
    const Qt::MouseButton button = dragButton != Qt::NoButton ? dragButton : Qt::LeftButton;
    const QTabletEvent lift(QEvent::TabletRelease, at, mapToGlobal(at.toPoint()), QTabletEvent::Stylus,
                            eraser ? QTabletEvent::Eraser : QTabletEvent::Pen, 0.0, 0, 0, 0.0, 0.0, 0, Qt::NoModifier,
                            0, button, Qt::NoButton);
    takePenSample(lift, ReleaseFrom::LostGesture);
}

// --- Gestures whose release went elsewhere ------------------------------------------------

void WidgetChild::endGestureOverBy(const QTabletEvent& event)
{
    WidgetChild* holder = gestureWindow();
    if (holder == nullptr || event.type() == QEvent::TabletRelease)
        return;
    if (penTouches()) {
        if (showsTipUp(event))
            holder->endGestureWhereLastSeen(false);
    } else if (holder->dragButton != Qt::NoButton) {
        // The pen takes over from the mouse, whose button may still be
        // down: its release, if it comes, ends nothing more.
        holder->endGestureWhereLastSeen(true);
    }
}

void WidgetChild::endGestureOverBy(const QMouseEvent& event)
{
    WidgetChild* holder = gestureWindow();
    if (holder == nullptr)
        return;
    const bool press = event.type() == QEvent::MouseButtonPress;
    const bool hover = penHovers(event);
    if (penTouches()) {
        // The pen hovering has its tip up. Otherwise the mouse takes over
        // from the pen only by a press: a mouse moved while the pen draws
        // is passed over.
        if (hover)
            holder->endGestureWhereLastSeen(false);
        else if (press)
            holder->endGestureWhereLastSeen(true);
        return;
    }
    // A press of another button while the drag's is held is ignored with
    // its release (canvasPress), so only the drag's own button counts. The
    // pen hovering takes over from the mouse, whose button may still be
    // down: its release, if it comes, ends nothing.
    const Qt::MouseButton held = holder->dragButton;
    if (held != Qt::NoButton && (!(event.buttons() & held) || (press && event.button() == held)))
        holder->endGestureWhereLastSeen(hover);
}

void WidgetChild::endGestureShownOverElsewhere(const QEvent& event)
{
    WidgetChild* holder = gestureWindow();
    // A handler of the gesture's window waiting on a dialog it opened is
    // still in the middle of the gesture's steps.
    if (holder == nullptr || holder->inputRunning)
        return;
    switch (event.type()) {
    case QEvent::TabletRelease:
        // The pen's own release, handed to the widget under the pen. When
        // that widget is a part of the canvas window, a copy of it goes on
        // to the window, which must end nothing more.
        if (penTouches())
            holder->endGestureWhereLastSeen(true);
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        holder->endGestureOverBy(static_cast<const QTabletEvent&>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        holder->endGestureOverBy(static_cast<const QMouseEvent&>(event));
        break;
    default:
        break;
    }
}

bool WidgetChild::endsGestureOfAnotherWindow(const QEvent& release)
{
    WidgetChild* holder = gestureWindow();
    if (holder == nullptr || holder == this || !(penTouches() || holder->dragButton != Qt::NoButton))
        return false;
    endGestureShownOverElsewhere(release);
    return true;
}

void WidgetChild::endGestureWhereLastSeen(bool releaseMayFollow)
{
    if (penTouches()) {
        liftPenWhereLastSeen();
        penReleaseOwed = releaseMayFollow;
    } else if (dragButton != Qt::NoButton) {
        const Qt::MouseButton button = dragButton;
        canvasRelease(pointerX, pointerY, button, mouseReleasePressure(), ReleaseFrom::LostGesture);
        if (releaseMayFollow)
            mouseReleasesOwed |= button;
    }
}

void WidgetChild::endInterruptedGesture()
{
    // Every canvas window hears of the interruption, the gesture's own
    // perhaps not (hidden behind another). A handler of the gesture's
    // window waiting on a dialog it opened is still in the middle of the
    // gesture's steps: the first event after it ends the gesture as a lost
    // release.
    WidgetChild* holder = gestureWindow();
    if (holder == nullptr || holder->inputRunning)
        return;
    holder->endGestureWhereLastSeen(true);
}

// --- Wheel ---------------------------------------------------------------------------------------------

void WidgetChild::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    if (angle.isNull() && pixels.isNull()) {
        event->ignore();
        return;
    }
    wheelAccumulator += angle.y() != 0 ? angle.y() : (angle.x() != 0 ? angle.x() : pixels.y());
    if (wheelAccumulator >= kWheelStep || wheelAccumulator <= -kWheelStep) {
        wheelZoomStep(wheelAccumulator < 0);
        wheelAccumulator = 0;
        updateWindowTitle(QString());
    }
    event->accept();
}

void WidgetChild::wheelZoomStep(bool backward)
{
    if (hasPendingMaterialPaste())
        return;
    const vorn::CWaitCursorScope wait;
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    const bool wheelSetting = canvasEditor.View()->Settings().invertWheel;
    const int flags = backward != wheelSetting ? tools.WheelZoomIn() : tools.WheelZoomOut();
    canvasEditor.View()->UpdateScrollBars();
    requestFullRepaint();
    if (mainWindow) {
        mainWindow->updatePanels(flags | UpdateFlags::NAVI);
        mainWindow->updateStatusBar();
    }
}

// --- Keys -------------------------------------------------------------------------------------------------

void WidgetChild::onKeyPress(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const QScopedValueRollback<bool> running(inputRunning, true);
    const int key = event->key();
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    WidgetMaterialPaste* pasteBar = hasPendingMaterialPaste() ? WidgetMaterialPaste::programBar() : nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        applyTransform();
        if (pasteBar)
            pasteBar->applyPaste();
    }
    const bool transformDropped = key == Qt::Key_Escape && isTransformFloating();
    int endFlags = 0;
    if (transformDropped)
        finishTransform(false);
    else if (key == Qt::Key_Escape && pasteBar)
        pasteBar->cancelPaste();
    else if (key == Qt::Key_Escape) {
        rightButtonHeld = false;
        dragButton = Qt::NoButton;
        storedPenPressure = -1.0;
        if (mainWindow)
            mainWindow->onPenTail(false);
        vorn::GetEngineContext()->tools->penEraserActive = false;
        // The drag ends here as a release of its own button would end it;
        // the button, still down, then only hovers. Its entry leaves the
        // pointer table, so that the next press is not taken for it.
        if (tools.shapeTools->pointerDown != 0) {
            endFlags = tools.ReleaseShapeTool(tools.shapeTools->button, 0.0, 0.0, 0.0);
            repaintDirtyArea();
        }
        canvasEditor.RemovePointer(vorn::kMousePointerId);
        if (tools.strokeTool->strokePending)
            (void)tools.FinishPending();
    }
    if (key == Qt::Key_Semicolon && vorn::IsKeyHeld(vorn::kVkControl)) {
        zoomIn();
        return;
    }
    const int flags = endFlags | tools.OnKeyDown(vorn::QtKeyToVk(key, event->modifiers()));
    if (mainWindow)
        mainWindow->updatePanels(flags);
    updateToolCursor();
    emit heldKeysChanged(true, canvasEditor.View());
    updateWindowTitle(QString());
    if (mainWindow)
        mainWindow->updateStatusBar();
}

void WidgetChild::onKeyRelease(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    const int flags = tools.OnKeyUp(vorn::QtKeyToVk(event->key(), event->modifiers()));
    if (mainWindow) {
        mainWindow->updatePanels(flags);
        mainWindow->snapStateChanged();
    }
    updateToolCursor();
    emit heldKeysChanged(false, canvasEditor.View());
    updateWindowTitle(QString());
    if (mainWindow)
        mainWindow->updateStatusBar();
}

// --- Cursor -------------------------------------------------------------------------------------------------

bool WidgetChild::hasPendingMaterialPaste() const
{
    const WidgetMaterialPaste* bar = WidgetMaterialPaste::programBar();
    return bar && bar->target() == this;
}

bool WidgetChild::isViewCursor() const
{
    return vorn::IsViewCursor(canvasEditor.Tools()->ChooseCursor());
}

void WidgetChild::updateToolCursor()
{
    if (hasPendingMaterialPaste() && !isViewCursor()) {
        setCursor(materialMoveCursor());
        return;
    }
    const vorn::CMangaToolController& tools = *canvasEditor.Tools();
    const int code = tools.ChooseCursor();
    const bool pressed = canvasEditor.PointerCount() != 0;
    const QCursor chosen = toolCursorFor(code, pressed, tools.HandleDirection());
    if (cursor().shape() != chosen.shape() || chosen.shape() == Qt::BitmapCursor)
        setCursor(chosen);
}
