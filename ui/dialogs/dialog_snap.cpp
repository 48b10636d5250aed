#include "ui/dialogs/dialog_snap.h"

#include "app/interface_utils.h"
#include "ui/dialogs/dialog_placement.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

RememberedDialogPosition snapPosition;

} // namespace

DialogSnap::DialogSnap(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    nameEdit = new QLineEdit(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameEdit);
    layout->addLayout(nameRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
}

void DialogSnap::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, snapPosition);
}

void DialogSnap::hideEvent(QHideEvent* event)
{
    rememberDialogPosition(this, snapPosition);
    QDialog::hideEvent(event);
}
