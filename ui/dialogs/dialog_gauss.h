#pragma once
// Gaussian blur: one non-linear radius slider (0.5 to 300 pixels) and a
// "Preview" check box. The canvas shows the blur once the slider has rested
// for half a second; OK blurs the whole layer under the selection
// as one undo step, with the busy indicator for long runs.
#include "engine/filter/slider_curve.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

class QLabel;
class QSlider;

class DialogGauss : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogGauss(QWidget* parent = nullptr);

    // The radius in document pixels for the slider's position.
    double radius() const;

    QString settingsKey() const override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject& object) override;
    QSize sizeHint() const override;

    QSlider* valueSlider = nullptr;
    QLabel* valueLabel = nullptr;

    // Kept for the run of the program: where the dialog was and its slider.
    static RememberedDialogPosition lastPosition;
    static int lastValue;

public slots:
    void onValueChange(int value);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;

private:
    void updateValueLabel();

    vorn::TSliderCurve radiusCurve;
};
