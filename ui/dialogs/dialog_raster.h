#pragma once
// File > Rasterize: the depth of the flattened copy (colour, grayscale or
// two-tone), whether 1- and 8-bit layer colours become black or white,
// whether text layers are left out, and which area of a shown comic page the
// copy covers. The dialog keeps nothing between uses.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace vorn {
class CMangaDocument;
}

class DialogRaster : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogRaster(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {250, 1}; }

    // The area choice is open only for a document with a shown comic guide
    // and nothing selected.
    void setDocument(const vorn::CMangaDocument* document);

    QComboBox* output = nullptr;
    QCheckBox* forceBlackOrWhite = nullptr;
    QCheckBox* excludeText = nullptr;
    QLabel* areaLabel = nullptr;
    QComboBox* area = nullptr;
};
