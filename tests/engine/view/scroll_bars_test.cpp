// Scroll-bar ranges and values in step with the transform, on-canvas
// buttons and the brush cursor image.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/view/brush_cursor.h"
#include "engine/view/canvas_view.h"
#include "engine/view/scroll_bars.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace scroll_bars_test {

// Records what the view sends to a slider. The bounds and the page start at -1, so a missing
// SetRange or SetPageStep call fails the comparisons instead of passing on a default.
class TSlider : public IViewSlider {
public:
    int Maximum() const override { return maximum; }
    int Value() const override { return value; }
    void SetRange(int lo, int hi) override
    {
        minimum = lo;
        maximum = hi;
    }
    void SetPageStep(int step) override { page = step; }
    void SetValue(int v) override
    {
        // The value is kept as given, without clamping to the range, and the count rises even when
        // the value is unchanged, which is how RangesAndValues notices a needless set.
        value = v;
        ++valueSets;
    }
    int minimum = -1;
    int maximum = -1;
    int page = -1;
    int value = 0;
    int valueSets = 0;
};

class ScrollBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.Reset(1000, 500));
        view.SetDocument(&doc);
        view.Resize(800, 600);
        view.SetScrollBars(&h, &v);
    }
    CEngineSettings settings;
    // settings is declared before doc so that it is already built when doc receives its address,
    // and is destroyed after doc.
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
    TSlider h;
    TSlider v;
};

TEST_F(ScrollBarsTest, RangesAndValues)
{
    // Each range is the document's extent plus twice the view's: 1000 + 2 * 800 = 2600 and 500 + 2
    // * 600 = 1700. With no scroll the sliders rest in the middle, at 1300 and 850.
    view.UpdateScrollBars();
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 2600);
    EXPECT_EQ(h.page, 800);
    EXPECT_EQ(h.value, 1300);
    EXPECT_EQ(v.maximum, 1700);
    EXPECT_EQ(v.page, 600);
    EXPECT_EQ(v.value, 850);

    // The sliders already agree with the transform here, so a sync must not call SetValue on
    // either of them.
    const int sets = h.valueSets + v.valueSets;
    view.SyncScrollBars();
    EXPECT_EQ(h.valueSets + v.valueSets, sets);

    // A quarter turn swaps the document's extents on screen: its height of 500 now counts across
    // and its width of 1000 counts down.
    view.transform->SetAngle(kTwoPi / 4);
    view.UpdateScrollBars();
    EXPECT_EQ(h.maximum, 1600 + 500);
    EXPECT_EQ(v.maximum, 1200 + 1000);
}

TEST_F(ScrollBarsTest, SliderMovesBecomeTheScroll)
{
    view.UpdateScrollBars();
    // 1400 is 100 past the middle of 1300, and the scroll runs against the slider, giving -100.
    // Mirroring turns the sign round.
    h.value = 1400;
    view.OnScrollBarMoved();
    EXPECT_EQ(view.transform->scrollX, -100.0);
    EXPECT_EQ(view.transform->scrollY, 0.0);
    view.transform->mirrorX = -1.0;
    view.OnScrollBarMoved();
    EXPECT_EQ(view.transform->scrollX, 100.0);

    // A round trip through the sliders at any angle and mirror.
    for (double angle : {0.0, 0.5, 2.0, 4.5}) {
        for (double mirror : {1.0, -1.0}) {
            view.transform->SetAngle(angle);
            view.transform->mirrorX = mirror;
            view.transform->SetScroll(120.0, -40.0);
            view.UpdateScrollBars();
            view.OnScrollBarMoved();
            // The sliders hold whole numbers, so a scroll that maps to fractional positions comes
            // back slightly off.
            EXPECT_NEAR(view.transform->scrollX, 120.0, 1.5) << angle << " " << mirror;
            EXPECT_NEAR(view.transform->scrollY, -40.0, 1.5) << angle << " " << mirror;
        }
    }
    view.SetScrollBars(nullptr, nullptr);
    view.transform->SetScroll(7.0, 7.0);
    view.OnScrollBarMoved();
    EXPECT_EQ(view.transform->scrollX, 7.0);
}

int g_member = 0;
int g_plain = 0;

TEST(ViewButtonsTest, HitAndInvoke)
{
    CMangaView view;
    CImage32 picture(10, 6);
    picture.Fill(0xff00ff00u);
    view.buttons.resize(3);
    for (TViewButton& b : view.buttons)
        b.SetImage(50, 50, picture);
    // The picture is centred on the given point: 50 - 10 / 2 = 45 and 50 - 6 / 2 = 47.
    EXPECT_EQ(view.buttons[0].rect, TRect(45, 47, 10, 6));
    view.buttons[1].visible = 1;
    view.buttons[2].visible = 1;
    // The three buttons overlap. Button 0 was not made visible and is passed over, and of the two
    // visible ones the earlier wins.
    EXPECT_EQ(view.HitViewButton(50, 50), &view.buttons[1]);
    EXPECT_EQ(view.HitViewButton(44, 50), nullptr);

    TViewButton& b = view.buttons[1];
    EXPECT_FALSE(b.HasAction());
    b.Invoke();
    b.action.plainCallback = [](int data) { g_plain += data; };
    b.action.userData = 5;
    b.Invoke();
    EXPECT_EQ(g_plain, 5);
    // With both callbacks set, only the member one runs, so g_plain stays at 5.
    b.action.memberCallback = [](TViewButton&) { ++g_member; };
    b.Invoke();
    EXPECT_EQ(g_member, 1);
    EXPECT_EQ(g_plain, 5);
}

TEST(BrushCursorTest, SizesAndShapes)
{
    CMangaView view;
    view.SetBrushCursorSize(600);
    EXPECT_EQ(view.cursorValid, 0);
    EXPECT_EQ(view.cursorImage.width, 1);

    view.SetBrushCursorSize(8);
    EXPECT_EQ(view.cursorValid, 1);
    ASSERT_EQ(view.cursorImage.width, 10);
    // Small sizes: a white dot with a black rim about (4, 4).
    EXPECT_EQ(view.cursorImage.GetPixel(4, 4), 0xffffffffu);
    EXPECT_EQ(view.cursorImage.GetPixel(0, 0), 0u);
    bool rim = false;
    for (int x = 0; x < 10; ++x)
        rim = rim || (view.cursorImage.GetPixel(x, 4) >> 24 != 0 && (view.cursorImage.GetPixel(x, 4) & 0xffffff) == 0);
    EXPECT_TRUE(rim);
    // The marked pixel survives only if asking for the same size again keeps the image instead of
    // redrawing it.
    view.cursorImage.SetPixel(4, 4, 0xff123456u);
    view.SetBrushCursorSize(8);
    EXPECT_EQ(view.cursorImage.GetPixel(4, 4), 0xff123456u);

    // Larger: a black ring of the radius around a white one, empty inside.
    view.SetBrushCursorSize(40);
    ASSERT_EQ(view.cursorImage.width, 42);
    EXPECT_EQ(view.cursorImage.GetPixel(20, 20), 0u);
    // Only pure black and pure white pixels are counted, so blended edges fall in neither group.
    // The circumferences, about 126 and 119 pixels, leave room for that above the limits of 100
    // and 90.
    int black = 0;
    int white = 0;
    for (int y = 0; y < 42; ++y) {
        for (int x = 0; x < 42; ++x) {
            const TBpp32 p = view.cursorImage.GetPixel(x, y);
            if (p == 0xff000000u) {
                ++black;
                EXPECT_NEAR(std::hypot(x + 0.5 - 20.5, y + 0.5 - 20.5), 20.0, 1.5);
            } else if (p == 0xffffffffu) {
                ++white;
                EXPECT_NEAR(std::hypot(x + 0.5 - 20.5, y + 0.5 - 20.5), 19.0, 1.5);
            }
        }
    }
    EXPECT_GT(black, 100);
    EXPECT_GT(white, 90);
}

TEST(BrushCursorTest, DiscCoverage)
{
    CImage32 image(20, 20);
    image.Fill(0);
    DrawAntialiasedDisc(image, TDiscStyle{}, 10.0, 10.0, 5.0);
    EXPECT_EQ(image.GetPixel(10, 10), 0xff000000u);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    // Taken as a unit square, this pixel reaches from about 4.5 to 5.8 away from the centre, so
    // the radius of 5 crosses it and its alpha must be partial.
    const TBpp32 edge = image.GetPixel(14, 12);
    EXPECT_GT(edge >> 24, 0u);
    EXPECT_LT(edge >> 24, 255u);
    // Without anti-aliasing every pixel is all or nothing.
    CImage32 hard(20, 20);
    hard.Fill(0);
    TDiscStyle style;
    style.antiAlias = false;
    DrawAntialiasedDisc(hard, style, 10.0, 10.0, 5.0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_TRUE(hard.GetPixel(x, y) >> 24 == 0 || hard.GetPixel(x, y) >> 24 == 255);
}

}  // namespace scroll_bars_test
} // namespace vorn
