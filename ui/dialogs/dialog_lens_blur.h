#pragma once
// Lens blur: a non-linear radius slider (1 to 300 pixels) and a brightness
// slider (2.00 to 4.00). The blur is too slow to redo on every change, so
// the dialog owns an incremental job: 300 ms after the sliders rest it
// restarts on the canvas preview, and every 50 ms tick lets it work for
// 100 ms and shows what it has, so the blur fills in while the dialog stays
// responsive. OK runs the same job to the end on the layer as one undo step.
#include "engine/filter/lens_blur.h"
#include "engine/filter/slider_curve.h"
#include "ui/dialogs/filter_dialog_support.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;

class DialogLensBlur : public QDialog {
    Q_OBJECT
public:
    explicit DialogLensBlur(QWidget* parent = nullptr);

    void applyFilter();
    void restartPreview();
    void advancePreview();
    double radius() const;
    double brightness() const;
    // The filter OK applies, at full size.
    vorn::TLensBlurFilter filterValue() const;
    QSize sizeHint() const override;
    // The job has work left on the preview.
    bool isRunning() const { return running; }
    // The preview shows the blur of the current values to its last row: no
    // restart waits for the sliders to rest and the job has no rows left.
    bool previewFinished() const { return !running && !stillness.dirty; }

    QSlider* radiusSlider = nullptr;
    QLabel* radiusLabel = nullptr;
    QSlider* brightnessSlider = nullptr;
    QLabel* brightnessLabel = nullptr;
    QCheckBox* previewCheck = nullptr;

    static RememberedDialogPosition lastPosition;
    static int lastRadiusValue;

public slots:
    // Applies the filter once, then closes.
    void accept() override;
    void onValueChange(int value);
    void onPreviewChecked(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void updateValueLabels();
    void step();

    vorn::CLensBlur job;
    vorn::TSliderCurve radiusCurve;
    bool running = false;
    bool constructed = false;
    int previewTimerId = 0;
    filter_dialog::StillnessTimer stillness;
};
