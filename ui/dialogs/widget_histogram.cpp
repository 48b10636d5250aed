/*
 * Counts the pixel levels of the active layer into bins and paints a prepared image of them.
 * Counting, drawing and painting are separate steps: updateHistogram fills the bins and sets
 * colourLayer, drawHistogram renders them into image, and paintEvent only copies image, so they
 * have to run in that order. Mouse events reach the owner as callbacks without a position.
 */
#include "ui/dialogs/widget_histogram.h"

#include "ui/kit/panel_context.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

void clearBins(vorn::THistogramBins& bins)
{
    std::fill(std::begin(bins), std::end(bins), 0u);
}

void call(const WidgetHistogram::Callback& callback)
{
    if (callback)
        callback();
}

} // namespace

WidgetHistogram::WidgetHistogram(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetHistogram::sizeHint() const
{
    return QSize(1, 120);
}

void WidgetHistogram::updateHistogram()
{
    // Cleared before the early return, so a missing document or layer leaves zeros instead of the
    // previous layer's counts.
    for (vorn::THistogramBins* bins : {&combined, &red, &green, &blue})
        clearBins(*bins);
    colourLayer = false;
    vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer)
        return;
    if (layer->kind == vorn::kLayer32bpp) {
        colourLayer = true;
        vorn::HistogramRgbTiled32(red, green, blue, layer->store32);
        vorn::HistogramTiled32(combined, layer->store32);
    } else if (layer->kind == vorn::kLayer8bpp) {
        vorn::HistogramTiled8(combined, layer->store8);
    }
}

void WidgetHistogram::drawHistogram(int blackPoint, int whitePoint)
{
    if (colourLayer)
        vorn::DrawHistogram(red, green, blue, image, 1.0, blackPoint, whitePoint);
}

void WidgetHistogram::resizeEvent(QResizeEvent*)
{
    (void)image.Resize(width(), height());
}

void WidgetHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

void WidgetHistogram::mousePressEvent(QMouseEvent*)
{
    // repaint() runs paintEvent at once, before the callback, so a callback that redraws image has
    // to request another repaint.
    repaint();
    call(pressCallback);
}

void WidgetHistogram::mouseReleaseEvent(QMouseEvent*)
{
    repaint();
    call(releaseCallback);
}

void WidgetHistogram::mouseMoveEvent(QMouseEvent*)
{
    repaint();
    call(moveCallback);
}
