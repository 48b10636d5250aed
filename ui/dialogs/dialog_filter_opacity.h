#pragma once
// The one-value filters on the filter dialog frame: uniform opacity,
// colour posterization, opacity grading and the low-opacity cut. Each keeps
// its value for the program's run (also after Cancel) and starts the next
// dialog of its class from it; each previews 100 ms after the last change.
#include "ui/dialogs/dialog_filter_base.h"

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

class DialogFilterOpacityUniform : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogFilterOpacityUniform(QWidget* parent = nullptr);

    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;
    QLineEdit* opacityEdit = nullptr;
    QLineEdit* percentEdit = nullptr;

    static int lastOpacity;

protected:
    bool canApply() const override;
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onValueChanged();

private:
    // The slider and both fields show v; `typing` keeps its text.
    void showValue(int v, QObject* typing);
};

class DialogFilterColorPosterization : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogFilterColorPosterization(QWidget* parent = nullptr);

    QLabel* levelsLabel = nullptr;
    QSpinBox* levelsSpin = nullptr;

    static int lastLevels;

protected:
    bool canApply() const override;
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onValueChanged();
};

class DialogFilterOpacityGrading : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogFilterOpacityGrading(QWidget* parent = nullptr);

    QLabel* stepLabel = nullptr;
    QSpinBox* stepSpin = nullptr;

    static double lastFraction;

protected:
    bool canApply() const override;
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onValueChanged();
};

class DialogFilterOpacityLowCut : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogFilterOpacityLowCut(QWidget* parent = nullptr);

    QLabel* descriptionLabel = nullptr;
    QLabel* thresholdLabel = nullptr;
    QSpinBox* thresholdSpin = nullptr;
    QLabel* percentLabel = nullptr;

    static int lastThreshold;

protected:
    bool canApply() const override;
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onValueChanged();
};
