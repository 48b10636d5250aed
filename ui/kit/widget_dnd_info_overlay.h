#pragma once
// A drop hint over one file-drop target: while the target would take the data
// being dragged (its showDropHint flag), the overlay covers the target and
// shows the target's hint text. The flag is polled every 200 ms, so the hint
// appears and disappears within that time of a change. The overlay never
// takes mouse input.
#include <QWidget>

class WidgetFileDroppableBase;

class WidgetDnDInfoOverlay : public QWidget {
public:
    WidgetDnDInfoOverlay(WidgetFileDroppableBase* target, QWidget* parent);

    WidgetFileDroppableBase* target = nullptr; // not owned

    // What a tick does: follow the target's flag (and its place on screen).
    void followTarget();

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
