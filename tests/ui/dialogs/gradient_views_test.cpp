// The gradient editor's list and bar views: rows and the current frame,
// scrolling, the stop markers and their drag, which never moves the end
// stops and keeps every stop strictly between its neighbours.
#include "ui/dialogs/gradient_views.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/support/interface_style.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gradient_views_test {

vorn::TGradient BlackToWhite(std::vector<double> positions)
{
    vorn::TGradient gradient;
    for (std::size_t i = 0; i < positions.size(); ++i)
        gradient.AddColorStop(i == 0 ? 0xff000000u : 0xffffffffu, 1.0, 1, positions[i]);
    return gradient;
}

std::vector<double> Positions(const vorn::TGradient& gradient)
{
    std::vector<double> p;
    for (int i = 0; i < gradient.StopCount(); ++i)
        p.push_back(gradient.Stop(i)->position);
    return p;
}

TEST(GradientEditView_Drag, EndStopsNeverMoveInnerStopsStayBetween)
{
    vorn::CGradientEditView view;
    view.Resize(220, 30); // bar 200 pixels from x = 10
    vorn::TGradient two = BlackToWhite({0.0, 1.0});
    EXPECT_EQ(view.OnPointerPress(two, 10, 15), 0);
    view.OnPointerMove(two, 110, 15);
    EXPECT_EQ(Positions(two), (std::vector<double>{0.0, 1.0}));
    view.OnPointerRelease();
    EXPECT_EQ(view.OnPointerPress(two, 210, 15), 1);
    view.OnPointerMove(two, 60, 15);
    EXPECT_EQ(Positions(two), (std::vector<double>{0.0, 1.0}));

    vorn::TGradient three = BlackToWhite({0.0, 0.5, 1.0});
    EXPECT_EQ(view.OnPointerPress(three, 110, 15), 1);
    view.OnPointerMove(three, 60, 15);
    EXPECT_DOUBLE_EQ(three.Stop(1)->position, 0.25);
    view.OnPointerMove(three, 11, 15);
    EXPECT_DOUBLE_EQ(three.Stop(1)->position, 1.0 / 200.0);
    view.OnPointerMove(three, -50, 15);
    EXPECT_DOUBLE_EQ(three.Stop(1)->position, 1.0 / 200.0) << "0 is not strictly above the first stop";
    view.OnPointerRelease();
    EXPECT_EQ(view.dragged, -1);
    EXPECT_EQ(view.selected, 1) << "the selection stays";
    view.OnPointerMove(three, 150, 15);
    EXPECT_DOUBLE_EQ(three.Stop(1)->position, 1.0 / 200.0) << "no drag after the release";
}

TEST(GradientEditView_HitTest, WithinSevenPixelsTheFirstStopWins)
{
    vorn::CGradientEditView view;
    view.Resize(220, 30);
    vorn::TGradient g = BlackToWhite({0.0, 0.5, 0.52, 1.0}); // markers at 110 and 114
    EXPECT_EQ(view.HitTest(g, 112, 15), 1);
    EXPECT_EQ(view.HitTest(g, 117, 15), 1) << "within 7 of both: the first in stop order";
    EXPECT_EQ(view.HitTest(g, 120, 15), 2);
    EXPECT_EQ(view.HitTest(g, 110, 23), -1) << "8 pixels away";
    EXPECT_EQ(view.OnPointerPress(g, 60, 15), -1);
    EXPECT_EQ(view.dragged, -1);
}

TEST(GradientEditView_Paint, BarAndMarkers)
{
    vorn::CToolSettings settings;
    vorn::CGradientEditView view;
    view.Resize(220, 30);
    vorn::TGradient g = BlackToWhite({0.0, 0.5, 1.0});
    (void)view.OnPointerPress(g, 110, 15);
    view.OnPointerRelease();
    view.Paint(nullptr, settings, g, 0xff102030u, 0, 0);
    const vorn::CImageView& image = view.Image();
    EXPECT_EQ(image.GetPixel(3, 3), 0xff102030u) << "the margin shows the background";
    // Marker of stop 1 centred on column 110: black square, accent inside.
    EXPECT_EQ(image.GetPixel(106, 11), 0xff000000u);
    EXPECT_EQ(image.GetPixel(110, 15), vorn::ListAccentColor());
    EXPECT_EQ(image.GetPixel(10 + 200 + 2, 15), 0xffffffffu) << "the last stop's marker is white";
    // The bar ramps from black at its left end.
    EXPECT_LT(image.GetPixel(40, 2) & 0xffu, image.GetPixel(90, 2) & 0xffu);
}

TEST(GradientEditView_Paint, StoredPositionsOutsideTheBarKeepTheirMarkersOnIt)
{
    // A gradient read from a file may carry any position; markers stay on
    // the bar (NaN counts as 0) and nothing is converted out of range.
    vorn::CToolSettings settings;
    vorn::CGradientEditView view;
    view.Resize(220, 30);
    vorn::TGradient g = BlackToWhite({std::nan(""), 1.0e300, 0.5});
    view.Paint(nullptr, settings, g, 0xff102030u, 0, 0);
    EXPECT_EQ(view.Image().GetPixel(10, 15), vorn::ListAccentColor()) << "stop 0 at the left end, selected";
    EXPECT_EQ(view.Image().GetPixel(210, 15), 0xffffffffu) << "stop 1 at the right end";
    EXPECT_EQ(view.HitTest(g, 10, 15), 0);
    EXPECT_EQ(view.HitTest(g, 210, 15), 1);
}

TEST(GradientListView, RowsScrollingAndTheCurrentFrame)
{
    vorn::CToolSettings settings;
    std::vector<vorn::TGradient> list = {BlackToWhite({0.0, 1.0}), BlackToWhite({0.0, 1.0}),
                                         BlackToWhite({0.0, 1.0})};
    QScrollBar bar(Qt::Vertical);
    vorn::CGradientListView view;
    view.Attach(&list, &bar);
    view.Resize(100, 60);
    EXPECT_EQ(bar.maximum(), 30);
    EXPECT_EQ(bar.singleStep(), 30);
    view.SetCurrent(5);
    EXPECT_EQ(view.Current(), 0);
    view.SelectAt(3, 35);
    EXPECT_EQ(view.Current(), 1);
    view.SelectAt(3, 95);
    EXPECT_EQ(view.Current(), 1) << "below the list";

    view.SetCurrent(0);
    view.Paint(nullptr, settings, 0, 0);
    const vorn::CImageView& image = view.Image();
    EXPECT_EQ(image.GetPixel(50, 0), vorn::ListAccentColor());
    EXPECT_EQ(image.GetPixel(50, 2), 0xffffffffu);
    EXPECT_EQ(image.GetPixel(50, 30), vorn::ListAccentColor()) << "the frame's bottom on the shared border";
    EXPECT_EQ(image.GetPixel(50, 60 - 1) & 0xff000000u, 0xff000000u);

    // Scrolled by 15 pixels the first row's lower half is at the top; the
    // frame's bottom line moves to y 15.
    bar.setValue(15);
    view.Paint(nullptr, settings, 0, 0);
    EXPECT_EQ(image.GetPixel(50, 15), vorn::ListAccentColor());
    EXPECT_EQ(image.GetPixel(50, 45), 0xff404040u) << "the border between rows 2 and 3";
}

}  // namespace gradient_views_test
