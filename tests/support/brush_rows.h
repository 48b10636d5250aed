#pragma once
// A click on a row of the brush list as the user makes it: a press and a
// release inside the row (rows are 20 pixels high at the UI scale of tests).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace test {

inline void clickListAt(QWidget* list, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, list->mapToGlobal(p), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, list->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &release);
}

inline void clickBrushRow(QWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    clickListAt(list, QPoint(60, row * 20 + 5), button);
}

} // namespace test
