/*
 * Runs the box in a nested event loop and returns once dismissed.
 */
#include "ui/kit/warning_box.h"

#include <QMessageBox>

void showWarningBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}
