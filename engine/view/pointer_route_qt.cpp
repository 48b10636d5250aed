/*
 * Turns Qt mouse, pen and touch events into press, move and release calls on the editor and passes
 * the returned flags back to the window. A pen sample takes two routes, to the editor as a pointer
 * and to the tool controller as a tablet sample, and the flags of both are combined. The order of
 * the two differs between press and release.
 */
#include "engine/view/pointer_route_qt.h"

#include "engine/view/editor.h"
#include "engine/view/pointer_route.h"
#include "engine/view/tool_controller.h"

#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>

namespace vorn {

int DeliverMouseEvent(CMangaEditor& editor, const QMouseEvent& event, double pressure)
{
    const double x = event.localPos().x();
    const double y = event.localPos().y();
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        // Every button but the right one, the middle one included, arrives as kPointerButton.
        const int kind = event.button() == Qt::RightButton ? kPointerRightButton : kPointerButton;
        return editor.OnPointerPress(x, y, pressure, kMousePointerId, kind);
    }
    case QEvent::MouseMove:
        return editor.OnPointerMove(x, y, pressure, kMousePointerId);
    case QEvent::MouseButtonRelease:
        return editor.OnPointerRelease(x, y, pressure, kMousePointerId);
    default:
        return 0;
    }
}

int DeliverTabletEvent(CMangaEditor& editor, TTabletState& state, const QTabletEvent& event,
                       bool& ended)
{
    ended = false;
    const double x = event.posF().x();
    const double y = event.posF().y();
    // A release counts as pressure 0 whatever the event carries.
    const double pressure = event.type() == QEvent::TabletRelease ? 0.0 : event.pressure();
    const double sign = event.pointerType() == QTabletEvent::Eraser ? -1.0 : 1.0;
    // The record is filled before any call goes out, because the tool controller is linked to it
    // as well.
    state.valid = 1;
    state.pressure = pressure;
    state.penSign = sign;
    CMangaToolController& tools = *editor.Tools();
    int flags = 0;
    switch (event.type()) {
    case QEvent::TabletPress: {
        state.down = 1;
        const int kind = event.button() == Qt::RightButton ? kPointerRightButton : kPointerButton;
        // The press reaches the editor first and the tool controller second; move and release go
        // the other way round.
        flags |= editor.OnPointerPress(x, y, pressure, kMousePointerId, kind);
        flags |= tools.OnTabletEvent(x, y, pressure, sign, ended);
        break;
    }
    case QEvent::TabletMove:
        // A hovering pen moves the pointer in the editor but sends no tablet sample.
        if (state.down != 0)
            flags |= tools.OnTabletEvent(x, y, pressure, sign, ended);
        flags |= editor.OnPointerMove(x, y, pressure, kMousePointerId);
        break;
    case QEvent::TabletRelease:
        flags |= tools.OnTabletEvent(x, y, 0.0, sign, ended);
        flags |= editor.OnPointerRelease(x, y, 0.0, kMousePointerId);
        // Cleared last, so the record still reads as down during both release calls.
        state.down = 0;
        break;
    default:
        break;
    }
    return flags;
}

int DeliverTouchEvent(CMangaEditor& editor, const QTouchEvent& event)
{
    // One event can carry several contacts, so their flags are merged; contacts that did not move
    // fall to the default case.
    int flags = 0;
    for (const QTouchEvent::TouchPoint& point : event.touchPoints()) {
        const double x = point.pos().x();
        const double y = point.pos().y();
        switch (point.state()) {
        case Qt::TouchPointPressed:
            flags |= editor.OnPointerPress(x, y, 1.0, point.id(), kPointerTouch);
            break;
        case Qt::TouchPointMoved:
            flags |= editor.OnPointerMove(x, y, 1.0, point.id());
            break;
        case Qt::TouchPointReleased:
            flags |= editor.OnPointerRelease(x, y, 1.0, point.id());
            break;
        default:
            break;
        }
    }
    return flags;
}

} // namespace vorn
