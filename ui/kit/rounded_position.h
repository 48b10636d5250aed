#pragma once
// A mouse position in whole widget pixels, halves rounded up, the way every
// control of the program reads a press, a drag and a release.
#include <QMouseEvent>
#include <QPoint>

#include <cmath>

inline QPoint roundedPosition(const QMouseEvent* event)
{
    return QPoint(static_cast<int>(std::floor(event->localPos().x() + 0.5)),
                  static_cast<int>(std::floor(event->localPos().y() + 0.5)));
}
