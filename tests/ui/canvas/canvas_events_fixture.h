#pragma once
// A canvas window driven as the application drives it: a new document laid
// out in a window of a given size, mouse events at document points, keys
// through the key-state filter first, and the name of the newest undo step.
#include "ui/canvas/widget_child.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "platform/key_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <string>

namespace canvas_events_fixture {

// Public, so that tables of cases can reach the window through the test.
class CanvasEventsTest : public ::testing::Test {
public:
    // Keys held by an earlier test would turn clicks into other gestures.
    static void releaseKeys()
    {
        vorn::ClearHeldKeys();
        vorn::KeyStateService().Clear();
    }

    void openDocument(int docW, int docH, int windowW, int windowH)
    {
        ASSERT_TRUE(window.newDocument(docW, docH, 72, 2));
        window.resize(windowW, windowH);
        window.setReady(true);
        window.updateLayout();
    }

    vorn::CMangaDocument& doc() { return *window.document(); }
    vorn::CMangaLayer& layer() { return *doc().ActiveLayer(); }
    const vorn::CMangaHistory& history() { return *window.editor().History(); }
    std::string lastStep()
    {
        const vorn::CMangaHistory& h = history();
        return h.count > 0 ? h.undo[vorn::CMangaHistory::Slot(h.writeIndex - 1)].name : std::string();
    }

    // The window pixel of a document point.
    QPoint at(double docX, double docY)
    {
        double vx = 0.0;
        double vy = 0.0;
        window.editor().View()->DocToView(docX, docY, vx, vy);
        return QPoint(static_cast<int>(vx), static_cast<int>(vy));
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, p, window.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    void deliverKey(QKeyEvent& event)
    {
        QObject target;
        vorn::CKeyStateFilter filter(vorn::KeyStateService());
        filter.eventFilter(&target, &event);
        if (event.type() == QEvent::KeyPress)
            window.onKeyPress(&event);
        else
            window.onKeyRelease(&event);
    }

    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, qtKey, modifiers);
        deliverKey(event);
    }

    WidgetChild window{nullptr};
};

} // namespace canvas_events_fixture
