#pragma once
// Levels (mode 0: input black, middle and white points and the output
// range) and line extraction (mode 1: the input points over the layer's
// histogram; a colour layer becomes line art, a grey one is remapped by
// levels). The canvas follows every thumb event at once. Every opening
// starts at 0 / 128 / 255 and 0 / 255; presets keep the points.
#include "engine/filter/tone_tables.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

class WidgetHistogram;
class WidgetLevelTrackbar;

class DialogLevel : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogLevel(int mode, QWidget* parent = nullptr);

    // 1 with the middle point within one level of the centre; below it 0..1,
    // above it 1..5.
    double gamma() const;
    // The points as the engine takes them.
    vorn::TLevel levelParams() const;

    QString settingsKey() const override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject& object) override;
    QString defaultPresetNote() const override;

    WidgetHistogram* histogram = nullptr;
    WidgetLevelTrackbar* inputBar = nullptr;
    WidgetLevelTrackbar* outputBar = nullptr;
    const int mode;

    static RememberedDialogPosition lastPosition;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;

private:
    void onTrackbarChanged();
    void updateHistogramRange();
};
