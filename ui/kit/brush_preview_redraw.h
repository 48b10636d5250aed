#pragma once
// A brush's sample stroke that memory ran out for shows as not drawn (see
// vorn::RenderBrushPreview); whoever shows it draws it again once the moment,
// often a stroke on the canvas, is past. One try waits at a time. GUI thread
// only.
#include <QObject>
#include <QTimer>

#include <new>
#include <utility>

class BrushPreviewRedraw {
public:
    static constexpr int kDelayMs = 500;

    // After a sample was drawn or not: when not, and no try is waiting yet,
    // redraw() runs kDelayMs later, unless owner is gone by then. Without
    // even the timer the next change that draws the sample draws it.
    template <class TRedraw>
    void follow(bool drawn, QObject* owner, TRedraw redraw)
    {
        if (drawn || pending)
            return;
        try {
            QTimer::singleShot(kDelayMs, owner, [this, redraw = std::move(redraw)] {
                pending = false;
                redraw();
            });
            pending = true;
        } catch (const std::bad_alloc&) {
        }
    }

    // A try is waiting.
    bool pending = false;
};
