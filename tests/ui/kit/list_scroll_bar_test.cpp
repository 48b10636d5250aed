// The scroll range of the painted lists: it ends where the last page
// becomes fully visible.
#include "ui/kit/list_scroll_bar.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace list_scroll_bar_test {

TEST(ListScrollBar, RangeEndsAtTheLastFullPage)
{
    // The maximum is count * step - page, held between 0 and the largest int: 20 * 24 - 300 = 180,
    // while 10 * 24 = 240 fits in the page and gives 0. The last case needs 40,000,000,000, which
    // overflows an int unless computed wider.
    const struct {
        int count;
        int step;
        int page;
        int maximum;
    } kCases[] = {{10, 24, 300, 0}, {20, 24, 300, 180}, {0, 24, 300, 0}, {1000000, 40000, 10, 2147483647}};
    for (const auto& c : kCases) {
        QScrollBar bar(Qt::Vertical);
        setScrollBarRange(&bar, c.count, c.step, c.page);
        EXPECT_EQ(bar.maximum(), c.maximum) << c.count;
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.pageStep(), c.page);
        EXPECT_EQ(bar.singleStep(), c.step);
    }
    QScrollBar bar(Qt::Vertical);
    setScrollBarRange(&bar, 20, 24, 300);
    bar.setValue(180);
    setScrollBarRange(&bar, 10, 24, 300);
    EXPECT_EQ(scrollBarValue(&bar), 0) << "a value past the new end is clamped";
    // Takes the total length directly: 500 - 200 = 300.
    setScrollBarRangeTotal(&bar, 500, 200);
    EXPECT_EQ(bar.maximum(), 300);
    EXPECT_EQ(bar.singleStep(), 10);
    // A null bar is accepted and reads as 0.
    setScrollBarRange(nullptr, 5, 5, 5);
    EXPECT_EQ(scrollBarValue(nullptr), 0);
}

}  // namespace list_scroll_bar_test
