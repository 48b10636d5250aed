/*
 * Fixes the separator at three pixels wide and lets its height expand.
 */
#include "ui/kit/vertical_line.h"

WidgetVLine::WidgetVLine(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(3);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
}
