#pragma once
// The pen-pressure curve control of the brush preferences: a square showing
// y = x ^ gamma; a click or horizontal drag sets gamma (left half softer,
// right half harder), a double-click resets it to linear. The owner reads
// and writes `gamma`; the control never touches the engine. GUI thread only.
#include "engine/image/image_view.h"

#include <QWidget>

class WidgetBrushGamma : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushGamma(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    void setGammaFromX(int x);
    void renderCurve();
    void applyPointerX(int x);
    void resizeView();

    vorn::CImageView view;
    double gamma = 1.0;
    // -1 until the first double-click.
    qint64 lastDoubleClickMs = -1;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
