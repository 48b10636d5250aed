#pragma once
// Snap > Save Snap: the name under which the current drawing guide joins
// the document's list of saved snaps. The caller sets the text and the focus
// and stores the entry after OK.
#include "ui/dialogs/placed_dialog.h"

class QLineEdit;

class DialogSnap : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogSnap(QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr;
};
