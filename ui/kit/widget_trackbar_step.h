#pragma once
// Painted value bars that are not a single filled bar: the step bar (a row
// of cells for a small whole-number range) and the level bar (two or three
// triangle thumbs, the middle one of three following the midpoint of the
// outer two while they are dragged). Each forwards the pointer to its
// model, repaints at once and calls its owner's callbacks.
#include "ui/kit/trackbar_model.h"
#include "ui/kit/trackbar_step_model.h"

#include <QWidget>

#include <functional>

class WidgetTrackbarStep : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit WidgetTrackbarStep(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    Callback pressCallback;
    Callback releaseCallback;
    Callback moveCallback;
    vorn::CTrackbarStepModel model;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class WidgetLevelTrackbar : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // Mode 2: thumbs 0 and 255; mode 3: 0, 128 and 255; else none.
    explicit WidgetLevelTrackbar(int thumbMode, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    int thumbMode = 2;
    Callback pressCallback;
    Callback releaseCallback;
    Callback moveCallback;
    vorn::CTrackbarModel model;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void keepMiddleCentred();
};
