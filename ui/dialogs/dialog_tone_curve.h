#pragma once
// Tone curve: a 256 x 256 editor of four curves (master "RGB", "R", "G",
// "B"), a combo choosing the curve being edited and "Reset". The canvas
// follows at every finished drag; OK maps the layer through the curves as
// one undo step. Every opening starts from identity curves. The curves also
// travel as settings presets ("datx" and "daty": the points' x and y values
// per curve).
#include "engine/filter/tone_curve_editor.h"
#include "engine/image/image_view.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

#include <QWidget>

class QComboBox;

class WidgetToneCurve : public QWidget {
    Q_OBJECT
public:
    explicit WidgetToneCurve(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    vorn::CToneCurveEditor editor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    vorn::CImageView picture;
};

class DialogToneCurve : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogToneCurve(QWidget* parent = nullptr);
    ~DialogToneCurve() override;

    // Points a preset's curve keeps, one per level at most; the rest of a
    // longer list is dropped.
    static constexpr int kMaxCurvePoints = 256;

    QString settingsKey() const override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject& object) override;

    WidgetToneCurve* curveWidget = nullptr;
    QComboBox* channelCombo = nullptr;

    static DialogToneCurve* current;
    static RememberedDialogPosition lastPosition;

public slots:
    void onComboSelect(int index);
    void onReset(bool checked);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;
    void showEvent(QShowEvent* event) override;
};
