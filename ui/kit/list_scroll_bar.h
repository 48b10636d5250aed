#pragma once
// The scroll range of the painted list panels in one place: a list is
// scrolled by the pixel offset of its top, and its range ends where the
// last page becomes fully visible. The bar is any QAbstractSlider (the
// panels pass their QScrollBar); a null bar is ignored. The maximum is set
// before the minimum, so a value beyond the new end is clamped by Qt and
// announced through valueChanged like a user scroll. GUI thread only.
class QAbstractSlider;

// The width of the bar beside a painted list.
constexpr int kScrollBarWidth = 20;

// count items of `step` pixels in a view of `page` pixels: maximum
// max(0, count x step - page), minimum 0, page step `page`, single step
// `step`.
void setScrollBarRange(QAbstractSlider* bar, int count, int step, int page);
// A list `total` pixels tall: maximum max(0, total - page), single step 10.
void setScrollBarRangeTotal(QAbstractSlider* bar, int total, int page);
// The pixel offset of the list's top; 0 without a bar.
int scrollBarValue(const QAbstractSlider* bar);
// Scrolls to the end while the bar is enabled.
void scrollToMaximum(QAbstractSlider* bar);
