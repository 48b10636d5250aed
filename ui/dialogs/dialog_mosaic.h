#pragma once
// Mosaic: one spin box sets the cell size (2 to 256 pixels). The canvas
// follows every change at once; OK pixelates the colour or grey layer under
// the selection as one undo step. The size is kept for the next opening.
#include "ui/dialogs/dialog_stand_alone_filter.h"

class QSpinBox;

class DialogMosaic : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogMosaic(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QSpinBox* sizeSpin = nullptr;

    static RememberedDialogPosition lastPosition;
    static int lastSize;

public slots:
    void onSpinChange(int value);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;
    // Whole cells: the selection's area widened to the cell grid.
    void hideEvent(QHideEvent* event) override;

private:
    // With a selection, a cell is replaced whole or not at all.
    bool perCell = false;
};
