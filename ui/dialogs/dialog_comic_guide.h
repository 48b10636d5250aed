#pragma once
// The settings of a document's comic-page guide: the finish (trim) frame and
// the safe frame in centimetres, the bleed and the spine of a spread in
// millimetres. Filled from the document; on OK the caller hands the guide it
// gives to the engine's comic-guide command, one undo step.
#include "ui/dialogs/placed_dialog.h"

#include "engine/support/comic_guide.h"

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
    // The guide as typed, shown and in use. Text that is no number reads as 0.
    vorn::TComicGuide guide() const;

    QLineEdit* finishWidth = nullptr;
    QLineEdit* finishHeight = nullptr;
    QLineEdit* safeWidth = nullptr;
    QLineEdit* safeHeight = nullptr;
    QLineEdit* bleed = nullptr;
    QCheckBox* spread = nullptr;
    QLineEdit* spine = nullptr;
};
