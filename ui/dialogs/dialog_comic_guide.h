#pragma once
// The settings of a document's comic-page guide: the finish (trim) frame and
// the safe frame in centimetres, the bleed and the spine of a spread in
// millimetres. Filled from the document; written back by the caller on OK
// after it recorded the undo step, which also switches the guide on.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QLineEdit;

namespace vorn {
class CMangaDocument;
}

class DialogComicGuide : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogComicGuide(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The guide as stored when it was ever set, else values proposed from
    // the canvas size and resolution.
    void readGuide(const vorn::CMangaDocument& document);
    // Text that is no number reads as 0.
    void writeGuide(vorn::CMangaDocument& document) const;

    QLineEdit* finishWidth = nullptr;
    QLineEdit* finishHeight = nullptr;
    QLineEdit* safeWidth = nullptr;
    QLineEdit* safeHeight = nullptr;
    QLineEdit* bleed = nullptr;
    QCheckBox* spread = nullptr;
    QLineEdit* spine = nullptr;
};
