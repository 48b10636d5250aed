/*
 * Builds a one-line name prompt with OK and Cancel, leaving its placement to the base class.
 */
#include "ui/dialogs/dialog_snap.h"

#include "app/interface_utils.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Outlives each dialog, which receives its address, so a stored position can carry over to the
// next one.
RememberedDialogPosition snapPosition;

} // namespace

DialogSnap::DialogSnap(QWidget* parent) : PlacedDialog(&snapPosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    nameEdit = new QLineEdit(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameEdit);
    layout->addLayout(nameRow);

    addOkCancelRow(this, layout);
}
