/*
 * Checks the two name tables of the brush types: the name used in files and the one used in lists,
 * which differ for three types. Ids outside 0 to 15 must give null.
 */
#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace brush_types_test {

TEST(BrushTypes_Names, FileAndListNamesOfEveryType)
{
    const char* const fileNames[] = {"pen",    "air",      "wc",      "erase",    "edge",
                                     "edge2",  "blur",     "finger",  "mix",      "program",
                                     "bitmap", "bitmapwc", "scatter", "scatterwc", "pattern",
                                     "roller"};
    for (int type = 0; type < kBrushTypeCount; ++type) {
        SCOPED_TRACE(type);
        // This stops the test on a null name, since building a std::string from null is undefined.
        ASSERT_NE(BrushTypeName(type), nullptr);
        EXPECT_EQ(std::string(BrushTypeName(type)), fileNames[type]);
        std::string listName = fileNames[type];
        if (type == kBrushWatercolor)
            listName = "water";
        else if (type == kBrushEraser)
            listName = "eraser";
        else if (type == kBrushBitmapWc)
            listName = "bitmapWc";
        EXPECT_EQ(std::string(BrushListTypeName(type)), listName);
    }
}

TEST(BrushTypes_Names, IdsOutsideTheRangeHaveNoName)
{
    // The ids just outside either end, -1 and 16, catch a bound that is off by one.
    for (int type : {-1, 16, 1000}) {
        EXPECT_FALSE(IsBrushType(type));
        EXPECT_EQ(BrushTypeName(type), nullptr);
        EXPECT_EQ(BrushListTypeName(type), nullptr);
    }
}

}  // namespace brush_types_test
} // namespace vorn
