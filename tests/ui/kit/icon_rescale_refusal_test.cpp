// An icon rescaled with its allocations refused from every point on: it is
// the rescaled icon, or (reported false) the icon as it was, never the 1 x 1
// a failed copy back leaves.
#include "ui/kit/panel_drawing.h"

#include "engine/image/image32.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

namespace icon_rescale_refusal_test {

vorn::CImage32 Icon(int w, int h)
{
    vorn::CImage32 icon(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            icon.SetPixel(x, y, 0xff000000u | static_cast<vorn::TBpp32>(x * 9 + y * 2311));
    return icon;
}

TEST(IconRescale_Refusal, TheIconIsRescaledOrAsItWas)
{
    const vorn::CImage32 before = Icon(16, 12);
    vorn::CImage32 whole(before);
    ASSERT_TRUE(vorn::RescaleIcon32(whole, 40, 30));
    const int used = vorn::test::CountAllocations([&] {
        vorn::CImage32 icon(before);
        (void)vorn::RescaleIcon32(icon, 40, 30);
    });
    for (const int at : vorn::test::RefusalPoints(used, 20)) {
        vorn::CImage32 icon(before);
        ASSERT_TRUE(icon.Equals(before));
        bool rescaled = false;
        (void)vorn::test::RunRefusingFrom(at, [&] { rescaled = vorn::RescaleIcon32(icon, 40, 30); });
        SCOPED_TRACE(testing::Message() << "refused from " << at);
        EXPECT_TRUE(icon.Equals(rescaled ? whole : before));
    }
}

} // namespace icon_rescale_refusal_test
