#pragma once
// Chromatic aberration on a colour layer: red from pixels shifted by
// (dx, dy), blue from pixels shifted by (-dx, dy), for colour fringes at
// edges. The canvas follows half a second after the sliders rest; the
// offsets stay for the program's run, also after Cancel.
#include "ui/dialogs/dialog_stand_alone_filter.h"

class QLabel;
class QSlider;

class DialogChromaticAbe : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogChromaticAbe(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The reduced level the preview reads for a zoom and its scale; -1 when
    // the zoom is below every level.
    static int sourceLevel(double zoom, double& scale);

    QSlider* offsetXSlider = nullptr;
    QSlider* offsetYSlider = nullptr;
    QLabel* offsetXLabel = nullptr;
    QLabel* offsetYLabel = nullptr;

    static int lastOffsetX;
    static int lastOffsetY;
    static RememberedDialogPosition lastPosition;

public slots:
    void onValueChange(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;
    bool applyWanted() const override;

private:
    void updateLabels();
};
