/*
 * Builds a dialog's button box and wires its signals to the dialog's slots; the row variant reuses
 * the plain one and adds only the layout.
 */
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>

QDialogButtonBox* newOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDialogButtonBox* addOkCancelRow(QDialog* dialog, QBoxLayout* layout)
{
    QDialogButtonBox* buttons = newOkCancelButtons(dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(buttons);
    // The row joins the layout last, below whatever the caller added before.
    layout->addLayout(row);
    return buttons;
}
