#pragma once
// The OK / Cancel buttons at the foot of a dialog: OK calls the dialog's
// accept(), Cancel its reject(), overrides included.
#include <QDialogButtonBox>

class QBoxLayout;
class QDialog;

// A new box owned by the dialog, for the caller to lay out.
QDialogButtonBox* newOkCancelButtons(QDialog* dialog);

// A new box in a row of its own, added at the end of `layout`.
QDialogButtonBox* addOkCancelRow(QDialog* dialog, QBoxLayout* layout);
