// An on-canvas button given a new image while memory is refused at each of
// the copy's allocations in turn: it shows the new image centred where
// asked, or keeps its old image at its old place; never a 1 x 1 image at
// the old place, as a failed copy into its own image would leave.
#include "engine/view/canvas_view_buttons.h"

#include "tests/support/failing_allocations.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::test {
namespace canvas_view_buttons_test {

CImage32 Coded(int w, int h, std::uint32_t seed)
{
    CImage32 image(w, h);
    EXPECT_EQ(image.width, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, 0xff000000u | (static_cast<std::uint32_t>(x * 31 + y * 7) + seed) * 2654435761u >> 8);
    return image;
}

bool SameButton(const TViewButton& button, const CImage32& image, const TRect& rect)
{
    return button.image.Equals(image) && button.rect.x == rect.x && button.rect.y == rect.y
           && button.rect.width == rect.width && button.rect.height == rect.height;
}

TEST(CanvasViewButtons, AFailedCopyLeavesTheButtonAsItWas)
{
    const CImage32 oldImage = Coded(24, 16, 1);
    const CImage32 newImage = Coded(41, 33, 2);
    // Centred with integer halves: 41 / 2 = 20, 33 / 2 = 16.
    const TRect newRect(300 - 20, 200 - 16, 41, 33);
    const TRect oldRect(100 - 12, 50 - 8, 24, 16);
    const auto setUp = [&](TViewButton& button) {
        button.SetImage(100, 50, oldImage);
        ASSERT_TRUE(SameButton(button, oldImage, oldRect));
    };
    int used = 0;
    {
        TViewButton button;
        setUp(button);
        used = CountAllocations([&] { button.SetImage(300, 200, newImage); }, EAllocations::kChecked);
        ASSERT_TRUE(SameButton(button, newImage, newRect));
    }
    ASSERT_GT(used, 0);
    int kept = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (int at = 0; at < used; ++at) {
            TViewButton button;
            setUp(button);
            (void)RunRefusing(at, sweep.refusals, EAllocations::kChecked,
                              [&] { button.SetImage(300, 200, newImage); });
            if (SameButton(button, oldImage, oldRect)) {
                ++kept;
                continue;
            }
            EXPECT_TRUE(SameButton(button, newImage, newRect))
                << RefusalPoint(sweep.what, at, used) << ": the button shows a " << button.image.width << " x "
                << button.image.height << " image at (" << button.rect.x << ", " << button.rect.y << ")";
        }
    EXPECT_GT(kept, 0) << "no copy met a refusal";
}

} // namespace canvas_view_buttons_test
} // namespace vorn::test
