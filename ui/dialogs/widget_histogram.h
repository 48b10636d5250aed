#pragma once
// The red, green and blue histograms of the active layer as overlapping
// bars, the levels outside the chosen input range washed out. The owner
// (the levels dialog) counts once with updateHistogram and draws with
// drawHistogram whenever its input points move, and again after a resize.
#include "engine/filter/histogram.h"
#include "engine/image/image_view.h"

#include <QWidget>

#include <functional>

class WidgetHistogram : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit WidgetHistogram(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Recounts from the active layer of the active document; all bins 0
    // without one or for a layer kind without pixels. Does not draw.
    void updateHistogram();
    // Draws a 32-bit colour layer's histograms; other kinds leave the image
    // as it is. The caller repaints.
    void drawHistogram(int blackPoint, int whitePoint);

    Callback pressCallback;
    Callback releaseCallback;
    Callback moveCallback;
    vorn::CImageView image;
    // Red, green and blue pooled (32-bit), or the grey values (8-bit).
    vorn::THistogramBins combined{};
    vorn::THistogramBins red{};
    vorn::THistogramBins green{};
    vorn::THistogramBins blue{};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool colourLayer = false;
};
