#pragma once
// The canvas benchmarks' window: shown at the benchmark's size, ready for
// input, its page zoomed to fit.
#include "ui/canvas/widget_child.h"

#include <QCoreApplication>

namespace bench_support {

inline void ShowFitted(WidgetChild& window, int width, int height)
{
    window.resize(width, height);
    window.setReady(true);
    window.show();
    QCoreApplication::processEvents();
    window.zoomToFit();
}

} // namespace bench_support
