#pragma once
// A painted value bar whose value follows a breakpoint scale of (fraction
// of the bar's width, value) pairs: the brush size bar, where the visible
// bar reaches 150 and dragging on past its right end reaches 1000. A drag
// sets the value from the pointer's x (never left of the bar) without the
// minimum; a value set by program is raised to the minimum and puts the
// thumb at its position on the scale, which may lie beyond the bar.
#include "ui/kit/brush_control_model.h"

#include "engine/image/image_view.h"

#include <QWidget>

#include <functional>

class WidgetTrackbarSimple2 : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit WidgetTrackbarSimple2(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    void setValue(double value);
    double value() const { return value_; }
    // The thumb's position as a fraction of the bar's width.
    double position() const { return position_; }
    // The value a pointer at widget column x gives.
    double valueAtX(int x) const;
    // A button pressed on the bar and not yet released.
    bool isDragging() const { return dragging_; }

    vorn::CBreakpointScale scale;
    double minimumValue = 999999.0;
    Callback pressCallback;
    Callback moveCallback;
    Callback releaseCallback;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setFromPointer(QMouseEvent* event);

    vorn::CImageView image_;
    double value_ = 0.0;
    double position_ = 0.0;
    bool dragging_ = false;
};
