// The fs_ functions of filter programs reach this library's filters.
#include "engine/filter/filter_program.h"

#include "engine/filter/filter_context.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace filter_program_operations_test {

void Quiet(const std::string&, int) {}

struct TRun {
    CMangaFilterProgram program{&Quiet, 7};
    TiledImage32 layer;
    TiledImage8 grey;

    TRun()
    {
        program.SetLimits(TLuaLimits{16u << 20, 200});
        EXPECT_TRUE(layer.Resize(40, 30));
        EXPECT_TRUE(grey.Resize(40, 30));
    }
    bool Run32(const char* text, const TFilterContext* context = nullptr)
    {
        return program.Load(text) && program.Run32(const_cast<TFilterContext*>(context), &layer, 600, nullptr, nullptr);
    }
    bool Run8(const char* text)
    {
        return program.Load(text) && program.Run8(nullptr, &grey, 600, nullptr, nullptr);
    }
};

TEST(FilterProgramOperations, FsFunctionsChangePixelsThroughTheFilters)
{
    struct TCase {
        const char* program;
        TBpp32 before;
        TBpp32 after;
    };
    const TCase cases[] = {
        {"function main() fs_grayscale_y() end", 0xffff0000u, 0xff4c4c4cu},
        {"function main() fs_grayscale_avg() end", 0xff306090u, 0xff606060u},
        {"function main() fs_inverse() end", 0xff102030u, 0xffefdfcfu},
        {"function main() fs_binary(200) end", 0xff101010u, 0xff000000u},
        {"function main() fs_hsv(120, 1, 1) end", 0xffff0000u, 0xff00ff00u},
        {"function main() fs_level(1, 0, 255, 64, 192) end", 0xff808080u, 0xff7f7f7fu},
        {"function main() fs_posterize(2) end", 0xff8040c0u, 0xffff00ffu},
        {"function main() fs_extract_line() end", 0xffffffffu, 0x00000000u},
    };
    for (const TCase& c : cases) {
        TRun run;
        run.layer.Fill(c.before);
        ASSERT_TRUE(run.Run32(c.program)) << c.program << ": " << run.program.GetErrorText();
        EXPECT_EQ(run.layer.GetPixel(7, 9), c.after) << c.program;
    }
    TRun run;
    run.grey.Fill(100);
    ASSERT_TRUE(run.Run8("function main() fs_inverse() fs_binary(150) end"));
    EXPECT_EQ(run.grey.GetPixel(3, 3), 255);

    // With the program's selection only the selected part changes.
    TRun masked;
    masked.layer.Fill(0xffff0000u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(40, 30));
    ASSERT_TRUE(mask.FillRect(0, 0, 10, 30, 255));
    TFilterContext context;
    context.Setup32(masked.layer, 0, 0, &mask, nullptr);
    ASSERT_TRUE(masked.Run32("function main() fs_grayscale_y() end", &context));
    EXPECT_EQ(masked.layer.GetPixel(5, 5), 0xff4c4c4cu);
    EXPECT_EQ(masked.layer.GetPixel(20, 5), 0xffff0000u);
}

}  // namespace filter_program_operations_test
} // namespace vorn
