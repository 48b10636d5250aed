#pragma once
// The base of every dialog that comes back where the user last left one of
// its kind: placed on showing, its position remembered on hiding (see
// dialog_placement.h). A subclass that does more on showing or hiding calls
// the PlacedDialog handler too.
#include "ui/dialogs/dialog_placement.h"

#include <QDialog>

class PlacedDialog : public QDialog {
    Q_OBJECT
public:
    // `memory` belongs to the dialog class and outlives every dialog of it;
    // null centres the dialog at every showing and remembers nothing.
    PlacedDialog(RememberedDialogPosition* memory, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    RememberedDialogPosition* memory_ = nullptr;
};
