// Filter programs: loading and running, the sandbox, the image list, the
// argument and log contract of the fs_ functions.
#include "engine/filter/filter_program.h"

#include "engine/support/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace filter_program_test {

// Log of the current rig's program, in call order. The TProgramRig constructor empties it, so a
// test has to read its lines before it builds another rig.
std::vector<std::string> g_lines;

// Log callback handed to the program. It also checks that the number given to the program's
// constructor, 7, comes back unchanged with each line.
void Collect(const std::string& line, int argument)
{
    EXPECT_EQ(argument, 7);
    g_lines.push_back(line);
}

// A program wired to Collect, with one blank 40 x 30 layer of each kind. Runs on the same rig keep
// adding to g_lines; only a new rig starts the log afresh.
struct TProgramRig {
    CMangaFilterProgram program{&Collect, 7};
    TiledImage32 layer32;
    TiledImage8 layer8;

    TProgramRig()
    {
        g_lines.clear();
        // The sandbox cases rely on these limits to end their endless loops and growing strings
        // with an error rather than a hang.
        program.SetLimits(TLuaLimits{16u << 20, 200});
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the enclosing
        // function and cannot be used in a constructor.
        EXPECT_TRUE(layer32.Resize(40, 30));
        EXPECT_TRUE(layer8.Resize(40, 30));
    }
    // Loads the text anew on each call, so a test about globals kept between runs must call
    // program.Run32 directly. False means that either the load or the run failed; the program's
    // error text tells which.
    bool Run32(const std::string& text)
    {
        if (!program.Load(text.c_str()))
            return false;
        // The alpha here is zero, yet the fs_perlin case expects 4279246896, which is 0xff102030:
        // the script side sees the fore colour as opaque. The back colour is opaque already and
        // arrives as 4294967295.
        const TBpp32 fore = 0x00102030u;
        const TBpp32 back = 0xffffffffu;
        return program.Run32(nullptr, &layer32, 600, &fore, &back);
    }
    bool Run8(const std::string& text)
    {
        if (!program.Load(text.c_str()))
            return false;
        // The 350 comes back as the fourth result of fs_size in the image list test. No colours
        // are given to an 8-bit run.
        return program.Run8(nullptr, &layer8, 350, nullptr, nullptr);
    }
};

TEST(FilterProgram_Host, LoadAndRunOutcomes)
{
    TProgramRig rig;
    EXPECT_FALSE(rig.program.Run32(nullptr, &rig.layer32, 600, nullptr, nullptr));
    EXPECT_EQ(rig.program.GetErrorText(), "no filter program is loaded");

    EXPECT_FALSE(rig.program.Load("x = = 1"));
    // The statuses are Lua's own codes: 3 is a syntax error, and 2, expected below, is an error
    // raised while running.
    EXPECT_EQ(rig.program.GetLastStatus(), 3);
    EXPECT_EQ(rig.program.GetErrorText(), "[string \"x = = 1\"]:1: unexpected symbol near '='");
    EXPECT_FALSE(rig.program.IsLoaded());

    // Load also executes the top level of the text, so an error raised outside any function
    // already fails here, before a run is tried.
    EXPECT_FALSE(rig.program.Load("error('top')"));
    EXPECT_EQ(rig.program.GetLastStatus(), 2);
    EXPECT_EQ(rig.program.GetErrorText(), "[string \"error('top')\"]:1: top");

    // No main: loads, then the run says so and changes nothing.
    EXPECT_TRUE(rig.program.Load("x = 1"));
    EXPECT_FALSE(rig.program.Run32(nullptr, &rig.layer32, 600, nullptr, nullptr));
    EXPECT_EQ(rig.program.GetErrorText(), "function 'main' is not defined");
    // The layer was sized but never drawn on, so having no tiles shows that the refused run wrote
    // nothing to it.
    EXPECT_FALSE(rig.layer32.HasTiles());

    // Globals survive from one run of a loaded program to the next.
    ASSERT_TRUE(rig.program.Load("n = 0 function main() n = n + 1 if n == 2 then error('second') end end"));
    // n goes from 0 to 1 here and the run succeeds. The next run makes it 2 and raises the error,
    // which could not happen if the globals were reset between runs.
    EXPECT_TRUE(rig.program.Run32(nullptr, &rig.layer32, 600, nullptr, nullptr));
    EXPECT_FALSE(rig.program.Run32(nullptr, &rig.layer32, 600, nullptr, nullptr));
    EXPECT_NE(rig.program.GetErrorText().find("second"), std::string::npos);
    EXPECT_EQ(rig.program.GetLastStatus(), 2);
}

TEST(FilterProgram_Sandbox, HostilePrograms)
{
    const struct {
        const char* text;
        // Text the error must contain. A '|' separates two accepted alternatives, for a program
        // that may reach either the memory or the time limit first.
        const char* message;
    } cases[] = {
        {"function main() while true do end end", "time budget"},
        {"while true do end", "time budget"},
        {"function main() local s = 'x' while true do s = s .. s end end", "not enough memory|time budget"},
        {"function main() return string.rep('x', 2^31) end", "larger than the script may hold"},
        {"function main() io.open('/etc/passwd') end", "attempt to index global 'io'"},
        {"function main() dofile('/etc/passwd') end", "attempt to call global 'dofile'"},
        {"function main() assert(loadstring('\\27Lua')) end", "binary chunks"},
        {"function main() os.exit(1) end", "attempt to index global 'os'"},
        {"function main() debug.getregistry() end", "attempt to index global 'debug'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TProgramRig rig;
        rig.layer32.Fill(0xff336699u);
        const std::int64_t start = ElapsedMs();
        // Covers failures at both stages: the bare endless loop is stopped inside Load, while the
        // programs that define main get as far as the run.
        EXPECT_FALSE(rig.Run32(c.text));
        // A guard against hangs only.
        EXPECT_LT(ElapsedMs() - start, 30000);
        const std::string expected = c.message;
        // For "not enough memory|time budget" the bar is at 17, giving the halves 0 to 16 and 18
        // onwards. Without a bar, find gives npos and substr(0, npos) is the whole message.
        const std::size_t bar = expected.find('|');
        const std::string& text = rig.program.GetErrorText();
        EXPECT_TRUE(text.find(expected.substr(0, bar)) != std::string::npos
                    || (bar != std::string::npos && text.find(expected.substr(bar + 1)) != std::string::npos))
            << text;
        EXPECT_EQ(rig.layer32.GetPixel(5, 5), 0xff336699u);
    }
}

// The layer is image 0 and the list holds ten images, so eleven creates give 1 to 9 and then -1
// twice. Removing image 0 is refused and the count stays 10; fs_remove without an argument takes
// the last image, 9, and leaves nine.
TEST(FilterProgram_Functions, ImageListAndLogLines)
{
    TProgramRig rig;
    ASSERT_TRUE(rig.Run8("function main()\n"
                         "  fs_size()\n"
                         "  local r = {}\n"
                         "  for i = 1, 11 do r[i] = fs_create() end\n"
                         "  R = r\n"
                         "  fs_remove(0)\n"
                         "  fs_duplicate(-1)\n"
                         "  fs_remove()\n"
                         "end"));
    const std::vector<std::string> expected = {
        "fs_size called",
        "fs_size returns: 40, 30, 8, 350",
    };
    // Must stay fatal and come first: the range built on the next line would run past the end of a
    // shorter log.
    ASSERT_GE(g_lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(g_lines.begin(), g_lines.begin() + 2), expected);
    std::vector<std::string> creates;
    // Keeps just the results of fs_create. The prefix is 19 characters long, so substr(19) leaves
    // the bare number.
    for (const std::string& l : g_lines)
        if (l.rfind("fs_create returns: ", 0) == 0)
            creates.push_back(l.substr(19));
    EXPECT_EQ(creates, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "-1", "-1"}));
    // The last three calls write two lines each, one for the call and one for the result, hence
    // six.
    const std::vector<std::string> tail(g_lines.end() - 6, g_lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"fs_remove called with: 0", "fs_remove returns: 10",
                                              "fs_duplicate called with: -1", "fs_duplicate returns: -1",
                                              "fs_remove called with: 9", "fs_remove returns: 9"}));
}

TEST(FilterProgram_Functions, ArgumentsDefaultsAndRefusals)
{
    struct TCase {
        const char* call;
        // The complete log expected from the call, showing the values after defaults and
        // conversion. Surplus arguments are dropped from the front, so fs_binary(3, 77.5) uses
        // 77.5 and rounds it to 78. Opacities wrap at 256: 300 becomes 44. fs_level fills in its
        // last two values when given three, but falls back to all its defaults when given six.
        std::vector<std::string> lines;
    };
    const TCase cases[] = {
        {"fs_param1()", {"fs_param1 called", "fs_param1 finished"}},
        {"fs_binary()", {"fs_binary called with: 128", "fs_binary finished"}},
        {"fs_binary(3, 77.5)", {"fs_binary called with: 78", "fs_binary finished"}},
        {"fs_opacity_lowcut(300)", {"fs_opacity_lowcut called with: 44", "fs_opacity_lowcut finished"}},
        {"fs_opacity_homogen(1, 2, 257)", {"fs_opacity_homogen called with: 1", "fs_opacity_homogen finished"}},
        {"fs_level(0.5, 0, 255)", {"fs_level called with: 0.5, 0, 255, 0, 255, ", "fs_level finished"}},
        {"fs_level(1, 2, 3, 4, 5, 6)", {"fs_level called with: 1, 0, 255, 0, 255, ", "fs_level finished"}},
        {"fs_extract_line()", {"fs_extract_line called with: 1, 0, 255, 0, 255, ", "fs_extract_line finished"}},
        {"fs_bilateral(8, 12)", {"fs_bilateral called with: 8, 12, 1, 2", "fs_bilateral finished"}},
        {"fs_hsv(10, 0.25, 1)", {"fs_hsv called with: 10, 0.25, 1", "fs_hsv finished"}},
        {"fs_binary_halftone(FS_BINARY_HT_XLINE, 60)",
         {"fs_binary_halftone called with: 2, 60", "fs_binary_halftone finished"}},
        {"fs_gaussian_blur(2.5)", {"fs_gaussian_blur called with: 2.5", "fs_gaussian_blur finished"}},
        {"fs_mosaic(8)", {"fs_mosaic called with: 8", "fs_mosaic finished"}},
        {"fs_dilation()", {"fs_dilation called with: 1", "fs_dilation finished"}},
        {"fs_erosion(3)", {"fs_erosion called with: 3", "fs_erosion finished"}},
        {"fs_perlin(FS_PERLIN_WT_ALPHA, 0, 2, 3, 1, 4, 2, 0.5, 0.25, 7)",
         {"fs_perlin called with: 4, 0, 2, 3, 1, 4, 2, 0.5, 0.25, 7, 4279246896, 4294967295, ",
          "fs_perlin finished"}},
        // Too few arguments: nothing is read below the call, both lines are written.
        {"fs_hsv(1, 2)", {"fs_hsv called with 2 arguments, needs 3; ignored", "fs_hsv finished"}},
        {"fs_posterize()", {"fs_posterize called with 0 arguments, needs 1; ignored", "fs_posterize finished"}},
        {"fs_binary_halftone(1)",
         {"fs_binary_halftone called with 1 arguments, needs 2; ignored", "fs_binary_halftone finished"}},
        {"fs_blend()", {"fs_blend called with: 0, -1", "fs_blend finished"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.call);
        TProgramRig rig;
        // A call ignored for having too few arguments must still let the run succeed; it shows up
        // in the log alone.
        ASSERT_TRUE(rig.Run32(std::string("function main() ") + c.call + " end")) << rig.program.GetErrorText();
        EXPECT_EQ(g_lines, c.lines);
    }
}

// During Load there is no image to work on, so sizes are 0 and fs_create gives -1, without an
// error. Five calls at two lines each make the ten lines.
TEST(FilterProgram_Functions, CallsAtLoadTimeAreSafeNoOps)
{
    TProgramRig rig;
    ASSERT_TRUE(rig.program.Load("a, b, c, d = fs_size() e = fs_create() fs_blend(1) fs_remove() fs_binary(3)"));
    EXPECT_EQ(g_lines.front(), "fs_size called");
    EXPECT_EQ(g_lines[1], "fs_size returns: 0, 0, 0, 0");
    EXPECT_EQ(g_lines[3], "fs_create returns: -1");
    EXPECT_EQ(g_lines.size(), 10u);
}

TEST(FilterProgram_Functions, BlendCombinesImages)
{
    TProgramRig rig;
    rig.layer32.Fill(0xff0000ffu);
    ASSERT_TRUE(rig.Run32("function main()\n"
                          "  local i = fs_duplicate(0)\n"
                          "  fs_blend(i, 0)\n"
                          "end"));
    // The duplicate is an identical opaque copy, so blending it with the layer has to leave the
    // colour as it was.
    EXPECT_EQ(rig.layer32.GetPixel(3, 3), 0xff0000ffu);

    // An operation from the table acts on the last image; blending it back
    // brings the change into the layer.
    // The table is process-wide: the library's entry goes back afterwards.
    const auto libraryInvert = FilterProgramOperations().invert32;
    FilterProgramOperations().invert32 = [](const TFilterContext*, TiledImage32& image) {
        image.Fill(0xffffff00u);
        return true;
    };
    // The result is kept and checked only after the table entry is restored. A failing ASSERT_TRUE
    // leaves the test at once and would let the replacement leak into later tests.
    const bool ran = rig.Run32("function main() fs_duplicate() fs_inverse() fs_blend() end");
    FilterProgramOperations().invert32 = libraryInvert;
    ASSERT_TRUE(ran);
    EXPECT_EQ(rig.layer32.GetPixel(3, 3), 0xffffff00u);

    // 8-bit from 8-bit replaces the values of rows with content.
    TProgramRig rig8;
    // Only rows 0 to 9 get content; the pixel checked at the end, (5, 5), lies among them.
    ASSERT_TRUE(rig8.layer8.FillRect(0, 0, 40, 10, 90));
    ASSERT_TRUE(rig8.Run8("function main()\n"
                          "  local i = fs_create()\n"
                          "  fs_blend(0, i)\n"
                          "  fs_blend(i, 0)\n"
                          "end"));
    EXPECT_EQ(rig8.layer8.GetPixel(5, 5), 90);
}

}  // namespace filter_program_test
} // namespace vorn
