#pragma once
// Qt pointer events of a canvas window turned into the editor's calls:
// mouse buttons with pointer id -1 (kind 5 for the right button, else 3),
// touch contacts with their own ids (kind 0, pressure 1), and pen samples,
// which press, move and release through the editor like the mouse and also
// reach the tool controller as tablet samples (pressure, -1 for the eraser
// end). Positions are the events' widget positions, taken as view pixels.
// GUI thread only.
class QMouseEvent;
class QTabletEvent;
class QTouchEvent;

namespace vorn {

class CMangaEditor;
struct TTabletState;

// pressure: what the window holds for the mouse (1.0 for a plain mouse).
int DeliverMouseEvent(CMangaEditor& editor, const QMouseEvent& event, double pressure);

// Keeps state (the main window's tablet record, also linked to the tool
// controller) up to date; ended is set when the sample ended a stroke.
int DeliverTabletEvent(CMangaEditor& editor, TTabletState& state, const QTabletEvent& event,
                       bool& ended);

// Every touch point that was pressed, moved or released.
int DeliverTouchEvent(CMangaEditor& editor, const QTouchEvent& event);

} // namespace vorn
