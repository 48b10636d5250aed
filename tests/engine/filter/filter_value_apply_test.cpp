// A filter value applied to a store: the stores and parameters it refuses
// leave the store as it was (a colour-only filter never reaches an 8-bit
// store's missing colour planes), and the ones it takes change it.
#include "engine/filter/filter_value_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace filter_value_apply_test {

TLevel StretchLevel()
{
    TLevel level;
    level.inBlack = 40;
    level.inWhite = 200;
    return level;
}

template <class TStore>
auto PixelsOf(const TStore& image)
{
    std::vector<decltype(image.GetPixel(0, 0))> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

TEST(FilterValueApply, RefusedValuesLeaveTheStoreAndTakenOnesChangeIt)
{
    struct TCase {
        const char* name;
        TFilterValue value;
        bool grey;
        bool applies;
    };
    const TCase cases[] = {
        {"HSV on grey", THsvFilter{90.0, 1.0, 1.0}, true, false},
        {"posterize on grey", TPosterizeFilter{2}, true, false},
        {"gradient map on grey", TGradientMapFilter{}, true, false},
        {"extract line on grey, no levels", TExtractLineFilter{StretchLevel(), false}, true, false},
        {"extract line on grey, levels", TExtractLineFilter{StretchLevel(), true}, true, true},
        {"levels on grey", TLevelsFilter{StretchLevel()}, true, true},
        {"mosaic without cells", TMosaicFilter{0, 0, true}, false, false},
        {"mosaic without cells on grey", TMosaicFilter{0, 4, true}, true, false},
        {"mosaic", TMosaicFilter{5, 3, true}, false, true},
        {"mosaic on grey", TMosaicFilter{5, 3, true}, true, true},
        {"pattern", TPatternFilter{}, false, false},
        {"effect lines", TEffectLinesFilter{}, false, false},
        {"HSV", THsvFilter{90.0, 1.0, 1.0}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiledImage32 colour;
        TiledImage8 grey;
        ASSERT_TRUE(colour.Resize(40, 30));
        ASSERT_TRUE(grey.Resize(40, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                colour.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 6) << 16 | static_cast<TBpp32>(y * 8));
                grey.SetPixel(x, y, static_cast<TBpp8>(x * 3 + y * 4));
            }
        TFilterContext context;
        context.work = TRect(0, 0, 40, 30);
        if (c.grey) {
            const auto before = PixelsOf(grey);
            EXPECT_EQ(ApplyFilterValue(c.value, context, grey), c.applies);
            EXPECT_EQ(PixelsOf(grey) != before, c.applies);
        } else {
            const auto before = PixelsOf(colour);
            EXPECT_EQ(ApplyFilterValue(c.value, context, colour), c.applies);
            EXPECT_EQ(PixelsOf(colour) != before, c.applies);
        }
    }
}

} // namespace filter_value_apply_test
} // namespace vorn
