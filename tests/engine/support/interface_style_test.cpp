/*
 * Sets the UI and view scales to requests inside and outside their limits, reads them back, then
 * scales a point and undoes it. Both factors outlive the test, so it ends by setting them to 1.0.
 */
#include "engine/support/interface_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace interface_style_test {

TEST(InterfaceStyle_Scale, FactorsStayInTheirLimits)
{
    struct Case {
        double requested, ui, view;
    };
    // A request of 5 separates the two upper limits, 3.0 and 10.0; NaN gives the lower limit.
    for (const Case& c : {Case{1.5, 1.5, 1.5}, Case{0.05, 0.1, 0.1}, Case{20, 3.0, 10.0}, Case{5, 3.0, 5.0},
                          Case{-2, 0.1, 0.1}, Case{std::nan(""), 0.1, 0.1}}) {
        SetUiScale(c.requested);
        SetViewScale(c.requested);
        EXPECT_EQ(UiScale(), c.ui) << c.requested;
        EXPECT_EQ(ViewScale(), c.view) << c.requested;
    }

    SetViewScale(2.0);
    double x = 3.0, y = -5.0;
    ApplyViewScale(x, y);
    EXPECT_EQ(x, 6.0);
    EXPECT_EQ(y, -10.0);
    RemoveViewScale(x, y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, -5.0);

    SetUiScale(1.0);
    SetViewScale(1.0);
}

}  // namespace interface_style_test
} // namespace vorn
