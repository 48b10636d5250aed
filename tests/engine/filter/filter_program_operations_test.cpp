// The fs_ functions of filter programs reach this library's filters.
#include "engine/filter/filter_program.h"

#include "engine/filter/fast_gaussian_blur.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/morphology.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/perlin_filter.h"

#include "support/failing_allocations.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <functional>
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
    bool Run8(const char* text, const TFilterContext* context = nullptr)
    {
        return program.Load(text) && program.Run8(const_cast<TFilterContext*>(context), &grey, 600, nullptr, nullptr);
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
        {"function main() fs_opacity_lowcut(300) end", 0x2b102030u, 0x00000000u},
        {"function main() fs_opacity_lowcut(300) end", 0x2c102030u, 0x2c102030u},
        {"function main() fs_opacity_homogen(100) end", 0xff102030u, 0x64102030u},
        {"function main() fs_opacity_posterize(0.5) end", 0x01102030u, 0x7f102030u},
        {"function main() fs_opacity_posterize(0) end", 0x01102030u, 0x01102030u},
        {"function main() fs_opaque() end", 0x80000000u, 0xff7f7f7fu},
        {"function main() fs_transparent() end", 0xffc8c8c8u, 0x37000000u},
        {"function main() fs_gaussian_blur(2.5) end", 0x80402010u, 0x80402010u},
        {"function main() fs_mosaic(8) end", 0x80402010u, 0x80402010u},
        // Sizes far past the image: one window, one cell, no wrap.
        {"function main() fs_gaussian_blur(1e9) end", 0x80402010u, 0x80402010u},
        {"function main() fs_mosaic(65536) end", 0x80402010u, 0x80402010u},
        {"function main() fs_mosaic(2147483647) end", 0x80402010u, 0x80402010u},
        {"function main() fs_perlin(FS_PERLIN_WT_COPY, 0, 0) end", 0x80402010u, 0x80402010u},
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

// A layer with structure everywhere, so each filter's work shows.
void FillProgramPattern(TiledImage32& layer)
{
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            layer.SetPixel(x, y, static_cast<TBpp32>((x * 37 + y * 11) % 256) << 24 | static_cast<TBpp32>(x * 6) << 16
                                     | static_cast<TBpp32>(y * 8) << 8 | 0x40u);
}

TEST(FilterProgramOperations, FsFunctionsMatchTheirEngineFilters)
{
    struct TCase {
        const char* program;
        std::function<void(const TFilterContext&, TiledImage32&)> engine;
    };
    const TCase cases[] = {
        {"function main() fs_mosaic(8) end",
         [](const TFilterContext& c, TiledImage32& l) {
             TiledImage32 copy;
             ASSERT_TRUE(copy.Assign(l));
             Mosaic32(c, copy, l, 8, 8, true);
         }},
        {"function main() fs_gaussian_blur(2.5) end",
         [](const TFilterContext& c, TiledImage32& l) { FastGaussianBlurTiled32(c, l, 2.5); }},
        {"function main() fs_perlin(FS_PERLIN_WT_ALPHA, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         [](const TFilterContext& c, TiledImage32& l) {
             TPerlinParams p;
             p.writeMode = kPerlinAlpha;
             p.scaleX = 9;
             p.scaleY = 7;
             p.octaves = 3;
             p.persistence = 0.5;
             p.angle = 0.3;
             p.zValue = 2.5;
             PerlinNoise32(c, l, p);
         }},
        {"function main() fs_opacity_posterize(0.2) end",
         [](const TFilterContext& c, TiledImage32& l) { OpacityPosterize32(c, l, 0.2); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.program);
        TRun run;
        FillProgramPattern(run.layer);
        TiledImage32 expected;
        ASSERT_TRUE(expected.Resize(40, 30));
        FillProgramPattern(expected);
        TFilterContext whole;
        whole.work = TRect(0, 0, 40, 30);
        c.engine(whole, expected);
        ASSERT_TRUE(run.Run32(c.program)) << run.program.GetErrorText();
        int differing = 0;
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                differing += run.layer.GetPixel(x, y) != expected.GetPixel(x, y);
                changed += expected.GetPixel(x, y) != (static_cast<TBpp32>((x * 37 + y * 11) % 256) << 24
                                                       | static_cast<TBpp32>(x * 6) << 16
                                                       | static_cast<TBpp32>(y * 8) << 8 | 0x40u);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(changed, 100);
    }
}

TEST(FilterProgramOperations, MaskAndMorphologyReachTheirFilters)
{
    // fs_mask never acts on the layer itself (image 0): multiplying it by
    // the selection would clear every pixel outside the selection.
    TRun run;
    run.layer.Fill(0xff204060u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(40, 30));
    ASSERT_TRUE(mask.FillRect(0, 0, 10, 30, 128));
    ASSERT_TRUE(mask.FillRect(10, 0, 10, 30, 255));
    TFilterContext context;
    context.Setup32(run.layer, 0, 0, &mask, nullptr);
    context.work = TRect(0, 0, 5, 5);
    ASSERT_TRUE(run.Run32("function main() fs_mask() end", &context));
    EXPECT_EQ(run.layer.GetPixel(7, 20), 0xff204060u);
    EXPECT_EQ(run.layer.GetPixel(30, 20), 0xff204060u);

    // fs_dilation grows ink by n pixels; fs_erosion takes it back.
    TRun grey;
    grey.grey.SetPixel(20, 15, 255);
    ASSERT_TRUE(grey.Run8("function main() fs_dilation(2) end"));
    EXPECT_EQ(grey.grey.GetPixel(22, 13), 255);
    EXPECT_EQ(grey.grey.GetPixel(23, 15), 0);
    ASSERT_TRUE(grey.Run8("function main() fs_erosion(2) end"));
    EXPECT_EQ(grey.grey.GetPixel(20, 15), 255);
    EXPECT_EQ(grey.grey.GetPixel(21, 15), 0);
}

// A blur or a morphology pass that its work memory ran out for stopped
// nothing: the program ran on and the run reported success with the layer
// unblurred or half done. It now stops with the memory error, as an image
// past the cap does; every run either is whole or says memory ran out.
TEST(FilterProgramOperations, AFilterThatRanOutOfMemoryStopsTheProgram)
{
    struct TCase {
        const char* program;
        bool grey;
    };
    const TCase cases[] = {
        {"function main() fs_gaussian_blur(3) end", false},
        {"function main() fs_gaussian_blur(3) end", true},
        {"function main() fs_dilation(2) end", true},
        {"function main() fs_erosion(2) end", true},
    };
    const auto seed = [](TRun& run) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                run.layer.SetPixel(x, y, (x * 7 + y * 13) % 3 == 0 ? 0xff204060u : 0x80a0c0e0u);
                run.grey.SetPixel(x, y, (x * 5 + y * 11) % 4 == 0 ? 255 : 0);
            }
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << (c.grey ? ", 8-bit" : ", 32-bit"));
        const auto runOn = [&](TRun& run) { return c.grey ? run.Run8(c.program) : run.Run32(c.program); };
        TRun whole;
        seed(whole);
        ASSERT_TRUE(runOn(whole));
        const int used = test::CountAllocations(
            [&] {
                TRun run;
                seed(run);
                (void)runOn(run);
            },
            test::EAllocations::kChecked);
        ASSERT_GT(used, 0);
        for (const int at : test::RefusalPoints(used, 30)) {
            TRun run;
            seed(run);
            bool ran = false;
            const test::TRefusedRun refused =
                test::RunRefusing(at, 1, test::EAllocations::kChecked, [&] { ran = runOn(run); });
            SCOPED_TRACE(testing::Message() << "refused at " << at);
            ASSERT_FALSE(refused.threw);
            if (ran) {
                EXPECT_EQ(c.grey ? test::StoreDifferences(run.grey, whole.grey)
                                 : test::StoreDifferences(run.layer, whole.layer),
                          0)
                    << "reported run";
            } else {
                EXPECT_GT(refused.refused, 0);
                EXPECT_NE(run.program.GetErrorText().find("memory"), std::string::npos) << run.program.GetErrorText();
            }
        }
    }
}

// The other fs_ operations dropped what their filter could not do: a tile
// the filter could not make stayed as it was, a copy or scratch image that
// could not be had left the image untouched, and the program went on to
// report success. Every operation that changes pixels is swept here on a
// layer whose outer tiles are held as fill values (as a filled layer is
// kept), so the filter must make tiles as it goes; some also under a
// selection placed at an offset, which the filters move into the layer's
// grid first. Each run either gives what the whole run gives or stops with
// the memory error; an operation that does not apply to the image's kind
// still leaves it alone and runs on.
TEST(FilterProgramOperations, EveryOperationThatCouldNotRunStopsTheProgram)
{
    struct TCase {
        const char* program;
        bool grey;
        bool movedSelection = false;
    };
    const TCase cases[] = {
        {"function main() fs_grayscale_avg() end", false},
        {"function main() fs_grayscale_y() end", false},
        {"function main() fs_transparent() end", false},
        {"function main() fs_opaque() end", false},
        {"function main() fs_inverse() end", false},
        {"function main() fs_inverse() end", true},
        {"function main() fs_binary_auto() end", false},
        {"function main() fs_binary_auto() end", true},
        {"function main() fs_binary(100) end", false},
        {"function main() fs_binary(100) end", true},
        {"function main() fs_binary_halftone(FS_BINARY_HT_CIRCLE, 60) end", false},
        {"function main() fs_binary_halftone(FS_BINARY_HT_XLINE, 60) end", true},
        {"function main() fs_hsv(40, 0.5, 1) end", false},
        {"function main() fs_level(1.5, 0, 255, 30, 220) end", false},
        {"function main() fs_level(1.5, 0, 255, 30, 220) end", true},
        {"function main() fs_extract_line(1, 0, 255, 30, 220) end", false},
        {"function main() fs_posterize(3) end", false},
        {"function main() fs_opacity_lowcut(150) end", false},
        {"function main() fs_opacity_lowcut(150) end", true},
        {"function main() fs_opacity_homogen(100) end", false},
        {"function main() fs_opacity_homogen(100) end", true},
        {"function main() fs_opacity_posterize(0.3) end", false},
        {"function main() fs_opacity_posterize(0.3) end", true},
        {"function main() fs_mosaic(5) end", false},
        {"function main() fs_mosaic(5) end", true},
        {"function main() fs_bilateral(4, 8, 1, FS_BILATERAL_CH_RGB) end", false},
        {"function main() fs_bilateral(4, 8, 1) end", true},
        {"function main() fs_perlin(FS_PERLIN_WT_ALPHA, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         false},
        {"function main() fs_perlin(FS_PERLIN_WT_NORMAL, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         true},
        {"function main() fs_duplicate() fs_inverse() fs_blend() end", false},
        {"function main() fs_duplicate() fs_inverse() fs_blend() end", true},
        // Not for this kind: the image stays as it is and the program runs on.
        {"function main() fs_hsv(40, 0.5, 1) fs_inverse() end", true},
        {"function main() fs_grayscale_y() fs_inverse() end", true},
        {"function main() fs_posterize(3) fs_inverse() end", true},
        {"function main() fs_extract_line(1, 0, 255, 30, 220) fs_inverse() end", true},
        // Under a selection at an offset.
        {"function main() fs_inverse() end", false, true},
        {"function main() fs_inverse() end", true, true},
        {"function main() fs_binary_halftone(FS_BINARY_HT_CIRCLE, 60) end", false, true},
        {"function main() fs_binary_halftone(FS_BINARY_HT_YLINE, 60) end", true, true},
        {"function main() fs_perlin(FS_PERLIN_WT_ALPHA, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         false, true},
        {"function main() fs_perlin(FS_PERLIN_WT_NORMAL, FS_PERLIN_ZT_FIXED, 9, 7, 1, 0, 3, 0.5, 0.3, 2.5) end",
         true, true},
        {"function main() fs_level(1.5, 0, 255, 30, 220) end", false, true},
        {"function main() fs_mosaic(5) end", true, true},
        {"function main() fs_duplicate() fs_inverse() fs_mask() fs_blend() end", false, true},
        {"function main() fs_duplicate() fs_inverse() fs_blend() end", true, true},
    };
    // The selection: a band across the layer, read 20 pixels right and 10
    // down of each layer pixel.
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(340, 230));
    ASSERT_TRUE(selection.FillRect(20, 40, 300, 120, 255));
    // 300 x 200: six tiles, of which only the top left one is held; the
    // others read as fill values until a filter writes them.
    const auto seed = [](TRun& run) {
        ASSERT_TRUE(run.layer.Resize(300, 200));
        ASSERT_TRUE(run.grey.Resize(300, 200));
        run.layer.Fill(0x9060a0d0u);
        run.grey.Fill(90);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                run.layer.SetPixel(x, y, (x * 7 + y * 13) % 3 == 0 ? 0xff204060u : 0x40a0c0e0u);
                run.grey.SetPixel(x, y, static_cast<TBpp8>((x * 5 + y * 11) % 256));
            }
    };
    int wrongRuns = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << (c.grey ? ", 8-bit" : ", 32-bit")
                                        << (c.movedSelection ? ", moved selection" : ""));
        const auto runOn = [&](TRun& run) {
            TFilterContext context;
            if (c.grey)
                context.Setup8(run.grey, 20, 10, &selection, nullptr);
            else
                context.Setup32(run.layer, 20, 10, &selection, nullptr);
            const TFilterContext* given = c.movedSelection ? &context : nullptr;
            return c.grey ? run.Run8(c.program, given) : run.Run32(c.program, given);
        };
        TRun whole;
        seed(whole);
        ASSERT_TRUE(runOn(whole)) << whole.program.GetErrorText();
        TRun untouched;
        seed(untouched);
        EXPECT_GT(c.grey ? test::StoreDifferences(whole.grey, untouched.grey)
                         : test::StoreDifferences(whole.layer, untouched.layer),
                  0);
        const int used = test::CountAllocations(
            [&] {
                TRun run;
                seed(run);
                (void)runOn(run);
            },
            test::EAllocations::kChecked);
        for (const test::TRefusalSweep& sweep : test::kRefusalSweeps)
            for (const int at : test::RefusalPoints(used, 30)) {
                TRun run;
                seed(run);
                bool ran = false;
                const test::TRefusedRun refused =
                    test::RunRefusing(at, sweep.refusals, test::EAllocations::kChecked, [&] { ran = runOn(run); });
                SCOPED_TRACE(testing::Message() << sweep.what << ": " << at);
                // A bad_alloc that crossed the script's frames.
                EXPECT_FALSE(refused.threw);
                if (refused.threw)
                    ++wrongRuns;
                else if (ran) {
                    const int differences = c.grey ? test::StoreDifferences(run.grey, whole.grey)
                                                   : test::StoreDifferences(run.layer, whole.layer);
                    EXPECT_EQ(differences, 0) << "reported run";
                    wrongRuns += differences != 0;
                } else {
                    EXPECT_GT(refused.refused, 0);
                    EXPECT_NE(run.program.GetErrorText().find("memory"), std::string::npos)
                        << run.program.GetErrorText();
                }
            }
    }
    EXPECT_EQ(wrongRuns, 0);
}

}  // namespace filter_program_operations_test
} // namespace vorn
