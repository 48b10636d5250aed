/*
 * Passes drag events on to the window's services after the QWidget handler has run. Enter begins a
 * drag, move updates it, and leave and drop both end it; without services nothing is forwarded.
 */
#include "ui/kit/widget_file_droppable_base.h"

#include "ui/kit/window_services.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

WidgetFileDroppableBase::WidgetFileDroppableBase(QWidget* parent) : QWidget(parent)
{
}

void WidgetFileDroppableBase::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
    if (WindowServices* window = windowServices())
        window->beginFileDrag(event);
}

void WidgetFileDroppableBase::dragMoveEvent(QDragMoveEvent* event)
{
    QWidget::dragMoveEvent(event);
    if (WindowServices* window = windowServices())
        window->moveFileDrag(event);
}

void WidgetFileDroppableBase::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    if (WindowServices* window = windowServices())
        window->endFileDrag();
}

void WidgetFileDroppableBase::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
    // Qt sends no leave event after a drop, so the drag has to be ended here as well.
    if (WindowServices* window = windowServices())
        window->endFileDrag();
}
