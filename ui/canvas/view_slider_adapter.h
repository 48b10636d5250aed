#pragma once
// A canvas window's Qt scroll bar as the engine view sees it: range, page
// step and value. Setting them from the view emits no action of the bar, so
// the view is not told back about its own change.
#include "engine/view/scroll_bars.h"

#include <QScrollBar>
#include <QSignalBlocker>

class ViewSliderAdapter : public vorn::IViewSlider {
public:
    explicit ViewSliderAdapter(QScrollBar* bar) : bar(bar) {}

    int Maximum() const override { return bar->maximum(); }
    int Value() const override { return bar->value(); }
    void SetRange(int minimum, int maximum) override
    {
        const QSignalBlocker block(bar);
        bar->setRange(minimum, maximum);
    }
    void SetPageStep(int step) override
    {
        const QSignalBlocker block(bar);
        bar->setPageStep(step);
    }
    void SetValue(int value) override
    {
        const QSignalBlocker block(bar);
        bar->setValue(value);
    }

private:
    QScrollBar* bar;
};
