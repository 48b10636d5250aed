#pragma once
// The brush editor: name, type, width, minimum width, the pressure, taper
// and soft-edge switches and the type's option rows of one brush, with a
// sample stroke above that follows the edits. It works on its own copy of
// the brush; the brush panels take the copy back on OK.
//
// Rendering the sample stroke runs the real brush engine, so it is held
// back while the user drags: the trackbars only update their texts until
// released, and option sliders redraw 500 ms after they stop moving.
#include "engine/brush/brush_info.h"
#include "engine/image/image_view.h"
#include "ui/dialogs/placed_dialog.h"
#include "ui/kit/brush_preview_redraw.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class WidgetTrackbarSimple;

class WidgetBrushEdit : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushEdit(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Draws the sample stroke of the brush and repaints at once; false when
    // memory ran out for it and it shows as not drawn.
    bool updateBrushPreview(const vorn::CBrushInfo& brush);

    vorn::CImageView image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DialogBrushEdit : public PlacedDialog {
    Q_OBJECT
public:
    static constexpr int kOptionRows = 10;
    // Option sliders redraw the sample this long after their last move.
    static constexpr int kSliderSettleMs = 500;

    explicit DialogBrushEdit(QWidget* parent = nullptr);
    ~DialogBrushEdit() override;

    void setBrush(const vorn::CBrushInfo& brush, bool selectName);
    const vorn::CBrushInfo& brush() const { return working; }

    struct OptionRow {
        QHBoxLayout* layout = nullptr;
        QLabel* name = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* check = nullptr;
        QLabel* value = nullptr;
    };

    WidgetBrushEdit* preview = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* typeList = nullptr;
    WidgetTrackbarSimple* widthTrackbar = nullptr;
    QLineEdit* widthEdit = nullptr;
    WidgetTrackbarSimple* minWidthTrackbar = nullptr;
    QLabel* minWidthLabel = nullptr;
    QCheckBox* sizeByPressure = nullptr;
    QCheckBox* opacityByPressure = nullptr;
    QCheckBox* forceFade = nullptr;
    QCheckBox* softEdge = nullptr;
    QGroupBox* optionsGroup = nullptr;
    std::array<OptionRow, kOptionRows> rows;
    // How many sample strokes were drawn (the preview is costly; tests watch it).
    int previewRenders = 0;
    // A sample stroke that could not be drawn waits for its next try.
    BrushPreviewRedraw previewRedraw;
    // The settle time's clock (vorn::ElapsedMs); a test may put its own.
    std::function<std::int64_t()> clock;

public slots:
    void onUpdateControl();
    void onSlideChanged(int value);
    void onTypeSelect();
    void onEditWidthUp();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::int64_t nowMs() const;
    void refreshTexts();
    void refreshValueLabels();
    void renderPreview();
    bool rowUsed(int i) const;

    vorn::CBrushInfo working;
    int timerId = 0;
    bool dirty = false;
    std::int64_t lastSlideMs = 0;
};

// The brush list's editor hook: edits the brush, true on OK.
bool runBrushEditDialog(QWidget* parent, vorn::CBrushInfo& brush);
