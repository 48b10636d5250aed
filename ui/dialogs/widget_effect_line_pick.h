#pragma once
// The square beside an effect-line dialog's sliders where a point is
// picked: the concentration lines' centre, the speed lines' direction from
// the middle. The point is kept as fractions of the square's size in the
// dialog's remembered pick, so it comes back at the next opening whatever
// size the square then has; the square repaints while dragged and asks for
// a preview when let go.
#include "engine/image/image_view.h"

#include <QWidget>

#include <functional>

class WidgetEffectLinePick : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;

protected:
    // `pickX` and `pickY` outlive the widget; `released` runs after the
    // button is let go and the pick is stored.
    WidgetEffectLinePick(double& pickX, double& pickY, std::function<void()> released, QWidget* parent);

    // Draws the current pick into `surface`, which has the widget's size.
    virtual void drawPick(vorn::CImageView& surface) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pickFromEvent(const QMouseEvent& event);

    double& pickX;
    double& pickY;
    std::function<void()> released;
    vorn::CImageView surface;
    bool pressed = false;
};
