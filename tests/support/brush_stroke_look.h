#pragma once
// A horizontal mouse stroke drawn with the engine's current brush on a page
// of its own, as the canvas window draws it, and what it left in the middle
// column: how the brush dialogs and docks see that a brush changed.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/editor.h"
#include "engine/view/pointer_route_qt.h"
#include "engine/view/tool_controller.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace test_support {

struct StrokeLook {
    int rows = 0;      // painted rows in the middle column (alpha above half)
    int peakAlpha = 0; // most opaque pixel there
};

inline StrokeLook DrawBrushStroke()
{
    vorn::CMangaEditor editor;
    EXPECT_EQ(editor.NewDocument32(160, 100, 600), 600);
    editor.ResizeView(160, 100);
    vorn::TTabletState tablet;
    editor.Tools()->SetTabletState(&tablet);
    const auto mouse = [&](QEvent::Type type, double x) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QMouseEvent event(type, QPointF(x, 50), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                held, Qt::NoModifier);
        (void)vorn::DeliverMouseEvent(editor, event, 1.0);
    };
    mouse(QEvent::MouseButtonPress, 20);
    for (double x = 30; x <= 140; x += 10)
        mouse(QEvent::MouseMove, x);
    mouse(QEvent::MouseButtonRelease, 140);
    const vorn::CMangaLayer& layer = *editor.Document()->ActiveLayer();
    StrokeLook look;
    for (int y = 0; y < 100; ++y) {
        const int a = static_cast<int>(layer.store32.GetPixel(80, y) >> 24);
        look.rows += a > 127 ? 1 : 0;
        look.peakAlpha = std::max(look.peakAlpha, a);
    }
    return look;
}

} // namespace test_support
