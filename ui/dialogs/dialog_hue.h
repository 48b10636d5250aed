#pragma once
// Hue, saturation and brightness of a colour layer: the hue turns by -180
// to +180 degrees, saturation and brightness scale from none to twice their
// value. The canvas follows 50 ms after the sliders rest. Every opening
// starts neutral.
#include "ui/dialogs/dialog_stand_alone_filter.h"

class QLabel;
class QSlider;

class DialogHue : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogHue(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The decimal text of v - 100, "+" in front when positive.
    static QString signedText(int v);

    // What the sliders hand to the engine: the hue turn 0..359 degrees and
    // the two factors 0..2.
    double hueShift() const;
    double saturationFactor() const;
    double brightnessFactor() const;

    QSlider* hueSlider = nullptr;
    QSlider* saturationSlider = nullptr;
    QSlider* brightnessSlider = nullptr;
    QLabel* hueLabel = nullptr;
    QLabel* saturationLabel = nullptr;
    QLabel* brightnessLabel = nullptr;

    static RememberedDialogPosition lastPosition;

public slots:
    void onHueChange(int value);
    void onSChange(int value);
    void onVChange(int value);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;
};
