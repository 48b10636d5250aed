#pragma once
// The bilateral filter, an edge-preserving smoothing of a colour or grey
// layer, on the filter dialog frame: circumference and colour extents, the
// colour classification and the number of passes. Every opening starts
// from the defaults; the canvas follows half a second after a change that
// gives other parameters.
#include "engine/filter/bilateral_grid.h"
#include "ui/dialogs/dialog_filter_base.h"

class QComboBox;
class QSpinBox;
class WidgetSpinSlider;

class DialogBilateral : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogBilateral(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The four controls as parameters, each at least 1.
    void readParams(vorn::TBilateralParams& p) const;
    const vorn::TBilateralParams& parameters() const { return params; }

    QComboBox* colorMethodCombo = nullptr;
    QSpinBox* iterationsSpin = nullptr;
    WidgetSpinSlider* rangeSlider = nullptr;
    WidgetSpinSlider* spatialSlider = nullptr;

protected:
    bool canApply() const override;
    int previewMargin() const override { return 128; }
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onValueChanged();

private:
    vorn::TBilateralParams params;
};
