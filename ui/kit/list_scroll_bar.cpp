/*
 * Sets a slider's range and steps from a list's height in pixels, with one helper that keeps the
 * end of the range between 0 and INT32_MAX.
 */
#include "ui/kit/list_scroll_bar.h"

#include <QAbstractSlider>

#include <algorithm>
#include <cstdint>

namespace {

// Products are taken in 64 bits: a list of many tall rows must not wrap.
int rangeEnd(std::int64_t total, int page)
{
    // A list of 300 pixels on a page of 500 gives -200, raised to 0.
    const std::int64_t end = std::max<std::int64_t>(0, total - page);
    return static_cast<int>(std::min<std::int64_t>(end, INT32_MAX));
}

} // namespace

void setScrollBarRange(QAbstractSlider* bar, int count, int step, int page)
{
    if (!bar)
        return;
    // Widened before multiplying: 100000 rows of 30000 pixels make 3000000000, which rangeEnd caps
    // at 2147483647.
    bar->setMaximum(rangeEnd(std::int64_t{count} * step, page));
    bar->setMinimum(0);
    bar->setPageStep(page);
    bar->setSingleStep(step);
}

void setScrollBarRangeTotal(QAbstractSlider* bar, int total, int page)
{
    if (!bar)
        return;
    bar->setMaximum(rangeEnd(total, page));
    bar->setMinimum(0);
    bar->setPageStep(page);
    bar->setSingleStep(10);
}

int scrollBarValue(const QAbstractSlider* bar)
{
    return bar ? bar->value() : 0;
}

void scrollToMaximum(QAbstractSlider* bar)
{
    if (bar && bar->isEnabled())
        bar->setValue(bar->maximum());
}
