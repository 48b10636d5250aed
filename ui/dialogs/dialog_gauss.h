#pragma once
// Gaussian blur: one non-linear radius slider (0.5 to 300 pixels) and a
// "Preview" check box. The canvas shows the blur once the slider has rested
// for half a second; applyFilter blurs the whole layer under the selection
// as one undo step, with the busy indicator for long runs.
#include "engine/filter/slider_curve.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/filter_dialog_support.h"

class QCheckBox;
class QLabel;
class QSlider;

class DialogGauss : public DialogSettingRestorableBase {
    Q_OBJECT
public:
    explicit DialogGauss(QWidget* parent = nullptr);

    // The radius in document pixels for the slider's position.
    double radius() const;
    void applyFilter();
    void updatePreview();

    QString settingsKey() const override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject& object) override;
    QSize sizeHint() const override;

    QSlider* valueSlider = nullptr;
    QLabel* valueLabel = nullptr;
    QCheckBox* previewCheck = nullptr;

    // Kept for the run of the program: where the dialog was and its slider.
    static filter_dialog::RememberedPosition lastPosition;
    static int lastValue;

public slots:
    void onValueChange(int value);
    void onPreviewChecked(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void updateValueLabel();

    vorn::TSliderCurve radiusCurve;
    bool constructed = false;
    filter_dialog::StillnessTimer stillness;
};
