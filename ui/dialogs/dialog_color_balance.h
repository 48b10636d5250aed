#pragma once
// Colour balance of a colour layer: three sliders pull the colours between
// cyan and red, magenta and green, yellow and blue. The canvas follows
// 400 ms after the sliders rest; Reset returns all three to neutral and
// previews at once. Every opening starts neutral.
#include "engine/filter/colour_adjust.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

#include <array>

class QLabel;
class QSlider;

class DialogColorBalance : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogColorBalance(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The six non-negative amounts the sliders stand for, at most one of
    // each complementary pair non-zero.
    vorn::TColorBalance amounts() const;

    // Rows: cyan-red, magenta-green, yellow-blue.
    std::array<QSlider*, 3> sliders{};
    std::array<QLabel*, 3> valueLabels{};

    static RememberedDialogPosition lastPosition;

public slots:
    void onSlider1Change(int value);
    void onSlider2Change(int value);
    void onSlider3Change(int value);
    void onReset(bool checked);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;

private:
    void changed(int row, int value);
};
