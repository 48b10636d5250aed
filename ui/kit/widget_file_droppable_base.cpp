#include "ui/kit/widget_file_droppable_base.h"

#include "app/app_context.h"
#include "ui/shell/main_window.h"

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
    if (MainWindow* window = AppContext::instance()->mainWindow)
        window->beginFileDrag(event);
}

void WidgetFileDroppableBase::dragMoveEvent(QDragMoveEvent* event)
{
    QWidget::dragMoveEvent(event);
    if (MainWindow* window = AppContext::instance()->mainWindow)
        window->moveFileDrag(event);
}

void WidgetFileDroppableBase::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    if (MainWindow* window = AppContext::instance()->mainWindow)
        window->endFileDrag();
}

void WidgetFileDroppableBase::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
    if (MainWindow* window = AppContext::instance()->mainWindow)
        window->endFileDrag();
}
