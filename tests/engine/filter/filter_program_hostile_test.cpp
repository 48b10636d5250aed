// Hostile filter programs: metatables on the globals where the host looks
// for main, slow and endless code, the C loops of the library, and every fs_
// function with huge, negative, tiny and not-a-number arguments on both
// image kinds. Each must end within two seconds with its error in Lua's
// [string "..."]:n: form and keep the memory it makes the program hold
// bounded; the layer keeps what the arguments say (unchanged where they are
// refused).
#include "engine/filter/filter_program.h"

#include "engine/support/clock.h"
#include "support/capped_child.h"
#include "support/one_of.h"
#include "support/peak_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn {
namespace filter_program_hostile_test {

void Quiet(const std::string&, int) {}

constexpr int kCallBudgetMs = 150;

struct TOutcome {
    bool ran = false;
    std::string error;
    std::int64_t ms = 0;
    long peakGrowthKiB = 0;
};

// One load and run of the text over the image (32- or 8-bit).
template <class TImage>
TOutcome RunProgram(const std::string& text, TImage& image, int callBudgetMs = kCallBudgetMs)
{
    CMangaFilterProgram program(&Quiet, 0);
    program.SetLimits(TLuaLimits{16u << 20, callBudgetMs, std::max(400, callBudgetMs)});
    TOutcome out;
    const long peak = ::test::peakResidentKb();
    const std::int64_t start = ElapsedMs();
    if (program.Load(text.c_str())) {
        if constexpr (std::is_same_v<TImage, TiledImage32>)
            out.ran = program.Run32(nullptr, &image, 600, nullptr, nullptr);
        else
            out.ran = program.Run8(nullptr, &image, 600, nullptr, nullptr);
    }
    out.ms = ElapsedMs() - start;
    out.peakGrowthKiB = ::test::peakResidentKb() - peak;
    out.error = program.GetErrorText();
    return out;
}

// limitMs: the budget stops hostile code within 2 s. The fs_ arguments only
// bound the filters' own work, which the budget cannot cut short: the
// coarsest halftone screen (any ruling below about two lines per inch)
// takes about a second to build, several under a sanitiser, so there the
// limit is a guard against hangs.
void ExpectStopped(const TOutcome& out, const std::string& message, std::int64_t limitMs = 2000)
{
    EXPECT_FALSE(out.ran);
    EXPECT_TRUE(test_support::HasOneOf(out.error, message)) << out.error;
    EXPECT_EQ(out.error.rfind("[string \"", 0), 0u) << out.error;
    EXPECT_LT(out.ms, limitMs);
    EXPECT_LT(out.peakGrowthKiB, 64 * 1024);
}

// Run over a uniform layer, the program must be stopped with `message`
// and leave the layer as it was.
void ExpectStoppedOnUniformLayer(const std::string& text, const std::string& message)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(40, 30));
    layer.Fill(0xff336699u);
    ExpectStopped(RunProgram(text, layer), message);
    EXPECT_EQ(layer.GetPixel(5, 5), 0xff336699u);
}

TEST(FilterProgram_Hostile, ProgramsAreStoppedAtLoadAndAtTheLookUpOfMain)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})", "no global main"},
        {"setmetatable(_G, {__index = function() while true do end end})", "time budget"},
        {"setmetatable(_G, {__index = function() local t = {} for i = 1, 1e9 do t[i] = i end end})",
         "not enough memory|time budget"},
        {"setmetatable(_G, {__index = function() return function() while true do end end end})", "time budget"},
        {"setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end}) local x = y", "no global y"},
        {"function main() local t = bs_ms end setmetatable(_G, {__newindex = function() while true do end end}) "
         "z = 1",
         "time budget"},
        {"function main() local t = os and 1 or 0 while true do t = t + 1 end end", "time budget"},
        {"function main() string.find(string.rep('a', 100000), '.-.-.-b') end", "pattern too costly"},
        {"function main() string.gsub(string.rep('a', 20000), 'a*a*b', '', 1) end", "pattern too costly"},
        {"function main() local t = {} for i = 1, 400000 do t[i] = (i * 7919) % 400009 end "
         "for k = 1, 100 do table.sort(t) end end",
         "time budget"},
        // Slow calls: the load and main share what is left of the total.
        {"local t = os and 0 or 0 local function busy() local s = 0 for i = 1, 2e6 do s = s + i end end "
         "for i = 1, 2 do busy() end function main() while true do busy() end end",
         "time budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectStoppedOnUniformLayer(c.text, c.message);
    }
}

// Places where Lua runs script code on its own account: error handlers
// (called with hooks off for the budget's own error), coroutines,
// finalisers and conversions of error objects.
TEST(FilterProgram_Hostile, ErrorHandlersCoroutinesAndFinalisersMeetTheBudget)
{
    const std::string loop = "function() while true do end end";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"function main() xpcall(function() error('x') end, " + loop + ") end", "time budget"},
        {"function main() xpcall(" + loop + ", " + loop + ") end", "time budget"},
        {"xpcall(function() error('x') end, " + loop + ") function main() end", "time budget"},
        {"function main() while true do xpcall(error, error) end end", "time budget"},
        {"function main() while true do xpcall(" + loop + ", function() return 'fine' end) end end", "time budget"},
        {"function main() xpcall(function() xpcall(" + loop + ", " + loop + ") end, " + loop + ") end",
         "time budget"},
        {"function main() xpcall(" + loop + ", function() coroutine.wrap(" + loop + ")() end) end", "time budget"},
        {"function main() coroutine.wrap(" + loop + ")() end", "time budget"},
        {"function main() local c = coroutine.create(" + loop + ") while true do coroutine.resume(c) end end",
         "time budget"},
        {"local c = coroutine.wrap(function() coroutine.yield() while true do end end) c() function main() c() end",
         "time budget"},
        {"function main() local p = newproxy(true) getmetatable(p).__gc = " + loop + " p = nil collectgarbage() end",
         "newproxy"},
        {"function main() setmetatable({}, {__gc = " + loop + "}) collectgarbage() error('reached') end", "reached"},
        {"function main() local ok, e = pcall(error, setmetatable({}, {__tostring = " + loop
             + "})) error(tostring(e)) end",
         "time budget"},
        {"function main() xpcall(function() error('x') end, function(m) return setmetatable({}, {__concat = " + loop
             + "}) .. m end) end",
         "time budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectStoppedOnUniformLayer(c.text, c.message);
    }
}

// Every fs_ function with each hostile value in every argument it reads,
// over a 32-bit and an 8-bit image; the program then raises its own error,
// which shows that the calls returned. Its budget lets four of the coarsest
// halftone screens be built in a row, which a spent budget would stop.
TEST(FilterProgram_Hostile, HugeTinyAndNotANumberArgumentsToEveryFunction)
{
    const char* values[] = {"0/0", "1/0", "-1/0", "2^31", "-2^31 - 1", "1e308", "-1e308", "1e-300", "-1", "0"};
    const char* calls[] = {
        "fs_param1(V) fs_size(V) fs_create(V)",
        "fs_duplicate(V) fs_remove(V) fs_blend(V) fs_blend(V, V) fs_create() fs_blend(1, V) fs_blend(V, 0)",
        "fs_grayscale_avg(V) fs_grayscale_y(V) fs_transparent(V) fs_opaque(V) fs_inverse(V) fs_binary_auto(V) "
        "fs_mask(V)",
        "fs_binary(V)",
        "fs_posterize(V)",
        "fs_opacity_lowcut(V) fs_opacity_homogen(V)",
        "fs_opacity_posterize(V)",
        "fs_hsv(V, V, V) fs_hsv(90, V, 1) fs_hsv(90, 1, V)",
        "fs_level(V, V, V, V, V) fs_level(V) fs_level(1, V, 255, V, 255) fs_extract_line(V, V, V, V, V) "
        "fs_extract_line(V)",
        "fs_binary_halftone(V, V) fs_binary_halftone(1, V) fs_binary_halftone(2, V) fs_binary_halftone(3, V)",
        "fs_bilateral(V, V, V, V) fs_bilateral(V) fs_bilateral(16, V) fs_bilateral(16, 24, V) "
        "fs_bilateral(4, 4, 1, V)",
        "fs_perlin(V, V, V, V, V, V, V, V, V, V) fs_perlin(1, 1, V, V, V, V, V, V, 0, 1) "
        "fs_perlin(1, 0, 1, 1, 1, V, V, V, 0.5, 1) fs_perlin(4, 1, 3, 3, V, 0, 2, 0.5, V, V)",
        "fs_mosaic(V)",
        "fs_gaussian_blur(V)",
        "fs_dilation(V) fs_erosion(V)",
    };
    for (const char* call : calls) {
        for (const char* value : values) {
            std::string body = call;
            for (std::size_t at = body.find('V'); at != std::string::npos; at = body.find('V', at))
                body.replace(at, 1, std::string("(") + value + ")");
            SCOPED_TRACE(body);
            const std::string text = "function main()\n" + body + "\nerror('reached')\nend";
            TiledImage32 layer;
            ASSERT_TRUE(layer.Resize(40, 30));
            layer.Fill(0xc0336699u);
            ExpectStopped(RunProgram(text, layer, 10000), "reached", 10000);
            TiledImage8 grey;
            ASSERT_TRUE(grey.Resize(40, 30));
            grey.Fill(90);
            ExpectStopped(RunProgram(text, grey, 10000), "reached", 10000);
        }
    }
}

int g_logLines = 0;

void CountLine(const std::string&, int)
{
    ++g_logLines;
}

// One filter call can take seconds on a large layer, one call of the
// library's string.upper or collectgarbage most of one, and the count hook
// looks at the clock only every thousand instructions: a loop of filters
// ran some forty budgets past the program's, a loop of string.upper a
// hundred. With no budget at all, a top level of twenty calls fits before
// the hook's first look (main itself is refused before it starts): every
// fs_ function and each such library function must stop the program
// itself, before it logs or works.
TEST(FilterProgram_Hostile, CostlyCallsStopOnceTheBudgetIsSpent)
{
    const char* calls[] = {
        "fs_param1()", "fs_size()", "fs_create()", "fs_duplicate()", "fs_remove()", "fs_blend()",
        "fs_grayscale_avg()", "fs_grayscale_y()", "fs_transparent()", "fs_opaque()", "fs_inverse()",
        "fs_binary_auto()", "fs_mask()", "fs_binary(100)", "fs_posterize(4)", "fs_opacity_lowcut(100)",
        "fs_opacity_homogen(100)", "fs_opacity_posterize(0.5)", "fs_hsv(90, 1, 1)", "fs_level(2, 0, 255, 0, 255)",
        "fs_extract_line(2, 0, 255, 0, 255)", "fs_binary_halftone(1, 60)", "fs_bilateral(16, 24, 1)",
        "fs_perlin(0, 0, 8, 8, 1, 0, 2, 0.5, 0, 0)", "fs_mosaic(4)", "fs_gaussian_blur(3)", "fs_dilation(2)",
        "fs_erosion(2)",
        "string.upper('a')", "('a'):lower()", "string.reverse('a')", "string.rep('a', 2)",
        "table.concat({'a'})", "table.insert({}, 1)", "table.remove({1})", "table.maxn({})", "collectgarbage()",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        const std::string text =
            std::string("function main() end\nfor i = 1, 20 do ") + call + " end\nerror('reached')\n";
        CMangaFilterProgram program(&CountLine, 0);
        program.SetLimits(TLuaLimits{16u << 20, 0, 400});
        g_logLines = 0;
        EXPECT_FALSE(program.Load(text.c_str()));
        EXPECT_TRUE(test_support::HasOneOf(program.GetErrorText(), "ran longer than its time budget of 0 ms"))
            << program.GetErrorText();
        EXPECT_EQ(program.GetErrorText().rfind("[string \"", 0), 0u) << program.GetErrorText();
        EXPECT_EQ(g_logLines, 0);
    }
}

TEST(FilterProgram_Hostile, MorphologyAndBilateralArgumentsAreBounded)
{
    // A radius past the image grows or shrinks by the whole image, quickly
    // and in little memory.
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(300, 200));
    grey.SetPixel(150, 100, 200);
    const TOutcome dilated = RunProgram("function main() fs_dilation(1e9) end", grey);
    EXPECT_TRUE(dilated.ran) << dilated.error;
    EXPECT_LT(dilated.peakGrowthKiB, 64 * 1024);
    EXPECT_EQ(grey.GetPixel(0, 0), 200);
    EXPECT_EQ(grey.GetPixel(299, 199), 200);
    const TOutcome eroded = RunProgram("function main() fs_erosion(2^31) end", grey);
    EXPECT_TRUE(eroded.ran) << eroded.error;
    EXPECT_EQ(grey.GetPixel(150, 100), 0);

    // Steps whose margin overflowed an int, more passes than the filter
    // allows, and grids far larger than the bound are refused: the image
    // stays as it was. A call is held to the budget when it ends too, and a
    // refusal copies the layer first: the budget leaves room for a
    // sanitiser build, the bound on the time stays.
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(1500, 1500));
    layer.Fill(0xff808080u);
    ASSERT_TRUE(layer.FillRect(0, 0, 700, 1500, 0xff101010u));
    for (const char* call : {"fs_bilateral(2^31 - 1, 2^31 - 1, 1)", "fs_bilateral(2^30, 24, 1, 0)",
                             "fs_bilateral(16, 24, 1e9)", "fs_bilateral(1, 1, 1, 2)"}) {
        SCOPED_TRACE(call);
        const TOutcome out = RunProgram(std::string("function main() ") + call + " end", layer, 1500);
        EXPECT_TRUE(out.ran) << out.error;
        EXPECT_LT(out.ms, 2000);
        EXPECT_LT(out.peakGrowthKiB, 128 * 1024);
        EXPECT_EQ(layer.GetPixel(650, 10), 0xff101010u);
        EXPECT_EQ(layer.GetPixel(750, 10), 0xff808080u);
    }
}

// The images a program makes are held outside Lua's allocator but, beyond
// room for three copies of the layer, count against the same cap: a program
// that keeps making copies of a full layer stops with the cap's memory error
// once they pass it (not at ten times the layer), whether it catches the
// error or not, and the layer keeps its pixels; a program within the cap
// runs.
TEST(FilterProgram_Hostile, ImagesTheProgramMakesCountAgainstItsMemoryCap)
{
    // 4 MiB of tiles: three copies are free, four more pass the 16 MiB cap.
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(1024, 1024));
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            layer.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 2654435761u ^ y * 40503u));
    const auto kept = [&layer] { return layer.GetPixel(5, 7) == (0xff000000u | (5 * 2654435761u ^ 7 * 40503u)); };
    const char* const refused[] = {
        "function main() for i = 1, 9 do fs_duplicate(0) end end",
        // Empty when made, each image grows as the layer is blended into it.
        "function main() for i = 1, 9 do fs_blend(0, fs_create()) end end",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        const TOutcome out = RunProgram(text, layer, 2000);
        ExpectStopped(out, "not enough memory: a script may hold at most 16 MiB");
        EXPECT_TRUE(kept());
    }

    // Caught by pcall, each refused copy is dropped before the error: the
    // program goes on with the six copies that fit. (Budgets for a
    // sanitiser build: these runs are not about time.)
    const TOutcome caught = RunProgram("function main() local n = 0 for i = 1, 9 do "
                                       "if pcall(fs_duplicate, 0) then n = n + 1 end end "
                                       "if n ~= 6 then error('copies kept: ' .. n) end end",
                                       layer, 20000);
    EXPECT_TRUE(caught.ran) << caught.error;
    EXPECT_TRUE(kept());

    const TOutcome fits = RunProgram(
        "function main() local i = fs_duplicate(0) fs_gaussian_blur(2) fs_blend(i, 0) fs_remove(i) "
        "fs_duplicate(0) fs_inverse() end",
        layer, 20000);
    EXPECT_TRUE(fits.ran) << fits.error;
}

// A copy is charged before it is made: in a process with room for the
// layer's free copies and little more, the copy past the cap is refused with
// the cap's error instead of being made (and failing, or ending the
// process) first.
TEST(FilterProgram_Hostile, ACopyPastTheCapIsRefusedBeforeItIsMade)
{
    // 16 MiB of tiles: three copies are free, a fourth passes the 16 MiB cap.
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(2048, 2048));
    // A dot in every tile: every tile is held.
    for (int y = 0; y < layer.height; y += 64)
        for (int x = 0; x < layer.width; x += 64)
            layer.SetPixel(x, y, 0xff336699u);
    const std::int64_t copyBytes = std::int64_t{2048} * 2048 * 4;
    ::test::TOneThreadScope oneThread;
    const ::test::ChildRun run = ::test::runCapped(3 * copyBytes + (8ll << 20), [&] {
        const TOutcome out = RunProgram("function main() for i = 1, 9 do fs_duplicate(0) end end", layer, 20000);
        ::test::ChildValues values{};
        values[0] = out.ran ? 1 : 0;
        values[1] = out.error.find("]:1: not enough memory: a script may hold at most 16 MiB") != std::string::npos;
        return values;
    });
    ASSERT_TRUE(run.reported) << "the child died";
    EXPECT_EQ(run.values[0], 0);
    EXPECT_EQ(run.values[1], 1);
}

// Error text is kept to kMaxScriptTextBytes, its start and its cause.
TEST(FilterProgram_Hostile, ALongErrorIsKeptShort)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(8, 8));
    const TOutcome out = RunProgram("function main() error(string.rep('e', 1000000) .. ' the cause') end", layer);
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(out.error.rfind("[string \"function main() error(", 0), 0u) << out.error.substr(0, 80);
    EXPECT_LE(out.error.size(), kMaxScriptTextBytes);
    EXPECT_GT(out.error.size(), kMaxScriptTextBytes - 8);
    EXPECT_EQ(out.error.substr(out.error.size() - 10), " the cause");
}

} // namespace filter_program_hostile_test
} // namespace vorn
