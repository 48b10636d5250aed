#pragma once
// Unsharp mask: the radius (0.5 to 300 pixels on the blur dialog's scale)
// and the amount in percent. The canvas follows half a second after the
// sliders rest while "Preview" is checked; OK sharpens the whole
// layer under the selection as one undo step, with the busy indicator.
#include "engine/filter/slider_curve.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

class QLabel;
class QSlider;

class DialogUnsharpMask : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogUnsharpMask(QWidget* parent = nullptr);

    double radius() const;
    int amount() const;
    QSize sizeHint() const override;

    QSlider* radiusSlider = nullptr;
    QLabel* radiusLabel = nullptr;
    QSlider* amountSlider = nullptr;
    QLabel* amountLabel = nullptr;

    // Kept for the run of the program.
    static RememberedDialogPosition lastPosition;
    static int lastAmount;
    static int lastRadiusPosition;

public slots:
    void onValueChange(int value);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;

private:
    void updateLabels();

    vorn::TSliderCurve radiusCurve;
};
