// A filter that ignores the selection, run through the selection mask: only
// masked pixels take the result, partial mask values mix each channel.
#include "engine/filter/through_mask.h"

#include <gtest/gtest.h>

namespace filter_through_mask_test {

TEST(FilterThroughMask, OnlyMaskedPixelsChangeAndPartialValuesMixEveryChannel)
{
    vorn::TiledImage32 image;
    ASSERT_TRUE(image.Resize(40, 30));
    image.Fill(0x40200010u);
    vorn::TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(50, 40));
    // The layer sits at (5, 3) on the canvas: layer pixel (x, y) reads the
    // mask at (x + 5, y + 3).
    struct Case {
        int x, y;
        std::uint8_t mask;
        vorn::TBpp32 expected;
    } const cases[] = {
        {0, 0, 0, 0x40200010u},     {1, 0, 255, 0xc0a08090u}, {2, 0, 128, 0x80604050u},
        {39, 29, 255, 0xc0a08090u}, {10, 10, 1, 0x40200010u},
    };
    for (const Case& c : cases)
        mask.SetPixel(c.x + 5, c.y + 3, c.mask);
    vorn::TFilterContext context;
    context.Setup32(image, 5, 3, &mask, nullptr);
    context.work = vorn::TRect{0, 0, 40, 30};
    int runs = 0;
    vorn::RunThroughMask<vorn::CImage32>(context, image, [&runs](const vorn::TFilterContext& /*c*/, vorn::TiledImage32& target) {
        ++runs;
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x)
                target.SetPixel(x, y, target.GetPixel(x, y) + 0x80808080u);
    });
    EXPECT_EQ(runs, 1);
    for (const Case& c : cases)
        EXPECT_EQ(image.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y << " mask " << int(c.mask);
    EXPECT_EQ(image.GetPixel(20, 20), 0x40200010u) << "an unmasked pixel changed";

    // Without a mask the filter works on the image itself.
    vorn::TFilterContext whole;
    whole.Setup32(image, 0, 0, nullptr, nullptr);
    whole.work = vorn::TRect{0, 0, 40, 30};
    vorn::RunThroughMask<vorn::CImage32>(whole, image, [](const vorn::TFilterContext&, vorn::TiledImage32& target) {
        target.SetPixel(20, 20, 0xff000000u);
    });
    EXPECT_EQ(image.GetPixel(20, 20), 0xff000000u);
}

} // namespace filter_through_mask_test
