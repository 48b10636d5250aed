#pragma once
// The two panels of the brush-script editor: the test canvas that shows the
// sample stroke of the last run (the user does not draw on it), and the
// parameter panel with the test brush's Width and one row per parameter the
// script declares, a slider or a check box each.
#include "engine/image/image_view.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QSlider;

namespace vorn {
class CBrushInfo;
}

class WidgetBS : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBS(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    vorn::CImageView image;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The canvas only shows: pointer input changes nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The image takes the new size; its pixels wait for the next run.
    void resizeEvent(QResizeEvent* event) override;
};

class WidgetBSParam : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit WidgetBSParam(QWidget* parent = nullptr);

    void setFromBrush(const vorn::CBrushInfo& brush);
    // Width into the current size (not the stored one); every row's value.
    void writeToBrush(vorn::CBrushInfo& brush) const;
    void refreshValueLabels();
    // All but the title.
    void setControlsEnabled(bool enabled);

    // Runs when a slider is pressed or released or a check box clicked,
    // after the value labels were refreshed.
    std::function<void()> paramsChanged;

    struct Row {
        QLabel* name = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* check = nullptr;
        QLabel* value = nullptr;
    };

    QLabel* title = nullptr;
    QLabel* widthLabel = nullptr;
    QSlider* widthSlider = nullptr;
    QLabel* widthValue = nullptr;
    std::array<Row, kRows> rows;

public slots:
    void onControlChanging();
    void onControlChanged();
};
