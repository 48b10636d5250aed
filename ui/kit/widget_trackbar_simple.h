#pragma once
// A painted one-thumb value bar (the layer panel's opacity, the brush
// panel's sliders): the widget forwards the pointer to its model, repaints
// at once and calls its owner's callbacks. Owners reach the model directly
// (range, value, enabled).
#include "ui/kit/trackbar_model.h"

#include <QWidget>

#include <functional>

class WidgetTrackbarSimple : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // One thumb at 255 on the range 0..255.
    explicit WidgetTrackbarSimple(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Called after the model changed and the widget repainted; empty ones
    // are skipped.
    Callback pressCallback;
    Callback releaseCallback;
    Callback moveCallback;
    vorn::CTrackbarModel model;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
