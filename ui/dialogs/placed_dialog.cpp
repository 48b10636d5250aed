#include "ui/dialogs/placed_dialog.h"

PlacedDialog::PlacedDialog(RememberedDialogPosition* memory, QWidget* parent) : QDialog(parent), memory_(memory)
{
}

void PlacedDialog::showEvent(QShowEvent* event)
{
    // Moving first spares QDialog its own placement next to the parent; it
    // still places the dialog when there is no screen to centre it on.
    placeDialog(this, memory_ ? *memory_ : RememberedDialogPosition{});
    QDialog::showEvent(event);
}

void PlacedDialog::hideEvent(QHideEvent* event)
{
    if (memory_)
        rememberDialogPosition(this, *memory_);
    QDialog::hideEvent(event);
}
