#pragma once
// The brush controls dock: size bar and size edit, opacity bar and percent
// label, and up to ten option rows (sliders or check boxes) for the brush
// type's options or a script brush's parameters. Every change is written
// straight into the current brush (the eraser record while the eraser is
// on); the list, the preview and, for sizes, the canvas's brush circle then
// follow. Slider moves are applied on release, on a check box click, or
// half a second after the last keyboard or wheel change. GUI thread only.
#include <QWidget>

#include <array>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class WidgetTrackbarSimple;
class WidgetTrackbarSimple2;

namespace vorn {
class CBrushInfo;
}

class WidgetBrushControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOptionRows = 10;

    explicit WidgetBrushControl(QWidget* parent = nullptr);
    ~WidgetBrushControl() override;

    QSize sizeHint() const override;

    // The brush the controls edit, or null.
    static vorn::CBrushInfo* currentBrush();

    void checkOptionTimeout();
    void setBrushSize(double size);
    void updateOptions();
    void stepBrushSize(bool down);
    void applyUiScale();
    double editedSize() const;
    int opacityPercent() const;
    void setOpacityPercent(double percent);

    // The bars' callbacks (they reach the panel through activeBrushControl).
    static void onSizeTrackbar();
    static void onSizeReleased();
    static void onOpacityTrackbar();
    static void onOpacityReleased();

    static WidgetBrushControl* activeBrushControl;

    WidgetTrackbarSimple2* sizeTrackbar = nullptr;
    WidgetTrackbarSimple* opacityTrackbar = nullptr;
    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;
    bool optionChangePending = false;
    qint64 optionChangeTime = 0;
    QLineEdit* sizeEdit = nullptr;
    QLabel* opacityLabel = nullptr;
    QScrollArea* optionsArea = nullptr;
    QVBoxLayout* optionsLayout = nullptr;
    QWidget* optionsWidget = nullptr;
    std::array<QHBoxLayout*, kOptionRows> rowLayouts{};
    std::array<QLabel*, kOptionRows> nameLabels{};
    std::array<QSlider*, kOptionRows> sliders{};
    std::array<QCheckBox*, kOptionRows> checkBoxes{};
    std::array<QLabel*, kOptionRows> valueLabels{};
    QLabel* basePointNote = nullptr;

signals:
    // The brush's size or opacity changed: the list repaints, the preview
    // redraws its discs, and its stroke too when the tip changed.
    void brushValuesChanged(bool tipChanged);
    // The tip changed (a size or opacity drag ended, an option changed):
    // the preview draws its stroke again.
    void tipChanged();

public slots:
    void updateControl();
    void onEditChange();
    void onSlider(int value);
    void onOption();
    void onOption(int value);
    void increaseBrushSize();
    void decreaseBrushSize();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateOptionValueLabels();
    void applyOptionValues();

    static int wheelAccumulator;
};
