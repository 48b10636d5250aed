// What a brush script makes the host build for it (its polygon and path, the
// outlines and edge lists of its fills, the text handed back to the host)
// counts against the script's memory cap together with its Lua heap. Each
// hostile script below makes the host exceed the cap a different way; it
// must be refused with the memory error, in a child process whose address
// space allows the cap and some room, and the child's peak growth must stay
// within that room. The bundled scripts, which draw within their caps, are
// run by script_hostile_test.cpp.
#include "script_folder.h"
#include "stroke_rig.h"
#include "support/capped_child.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::test {
namespace script_memory_test {

constexpr std::size_t kCap = 4u << 20;
// The child's address space beyond what it holds at the fork, and the
// growth of its resident peak allowed: the cap and the program's working
// room (the layer, its work planes, Lua's own start). Before the charge, the
// fill cases alone made the host take about 55 MiB.
constexpr std::int64_t kChildRoom = 96ll << 20;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds what is freed (the garbage Lua collects) a while.
constexpr long kPeakRoomKiB = 40 * 1024;
#else
constexpr long kPeakRoomKiB = 16 * 1024;
#endif

enum class ERoute { kStroke, kSettings };

struct TCase {
    const char* what;
    std::string script;
    // The script line where the cap refuses.
    int line = 0;
    // Where the script raises: at load (both routes) or in main (the stroke).
    std::vector<ERoute> routes;
};

struct TResult {
    bool reported = false;
    // The cap's error at the expected line.
    bool memoryError = false;
    bool positioned = false;
    bool layerUnchanged = false;
    std::int64_t messageBytes = 0;
    long peakKiB = -1;
    std::string message;
};

// Runs the script's stroke, or the reading of its settings, in a capped
// child; the message's first bytes come back through the child's report.
TResult RunInChild(const std::wstring& script, ERoute route, int line = 0)
{
    const std::string refusal = "\"]:" + std::to_string(line) + ": not enough memory: a script may hold at most "
        + std::to_string(kCap >> 20) + " MiB";
    ::test::TOneThreadScope oneThread;
    const ::test::ChildRun run = ::test::runCapped(kChildRoom, [&] {
        TStrokeRig rig(200, 64);
        rig.store32.Fill(0x80406080u);
        rig.SetType(kBrushProgram);
        rig.brush.script = script;
        const std::uint64_t before = rig.Checksum();
        std::string message;
        if (route == ERoute::kStroke) {
            rig.Draw({{10, 30, 1.0}, {120, 35, 1.0}, {190, 30, 1.0}});
            rig.renderer.RunScriptLast(rig.path, rig.params, 190, 30, 1.0);
            message = rig.renderer.TakeScriptFailure();
        } else {
            message = LoadScriptBrushParams(rig.brush, true);
        }
        ::test::ChildValues values{};
        values[0] = static_cast<std::int64_t>(message.size());
        values[1] = (message.find(refusal) != std::string::npos ? 1 : 0) | (message.rfind("[string \"", 0) == 0 ? 2 : 0)
            | (rig.Checksum() == before ? 4 : 0);
        std::memcpy(&values[2], message.data(), std::min<std::size_t>(message.size(), 16));
        return values;
    });
    TResult r;
    r.reported = run.reported;
    r.messageBytes = run.values[0];
    r.memoryError = (run.values[1] & 1) != 0;
    r.positioned = (run.values[1] & 2) != 0;
    r.layerUnchanged = (run.values[1] & 4) != 0;
    r.peakKiB = run.peakKb;
    r.message.assign(reinterpret_cast<const char*>(&run.values[2]),
                     static_cast<std::size_t>(std::min<std::int64_t>(r.messageBytes, 16)));
    return r;
}

class BrushScriptMemory : public ::testing::Test {
public:
    void SetUp() override
    {
        old_ = g_brushScriptLimits;
        g_brushScriptLimits.memoryBytes = kCap;
        g_brushScriptLimits.timeBudgetMs = 4000;
        g_brushScriptLimits.totalBudgetMs = 8000;
    }
    void TearDown() override { g_brushScriptLimits = old_; }
    std::wstring Write(const std::string& text)
    {
        return folder_.Write(text, L"memory" + std::to_wstring(++n_) + L".lua");
    }

private:
    ScriptFolder folder_;
    TLuaLimits old_;
    int n_ = 0;
};

const char* RouteName(ERoute route)
{
    return route == ERoute::kStroke ? "stroke" : "settings";
}

// About `mib` MiB of Lua strings kept alive at the top level, made 64 KiB
// at a time (string.rep would take twice its result while it works).
std::string Hoard(int mib)
{
    return "hoard = {} for i = 1, " + std::to_string(mib * 16)
        + " do hoard[i] = string.rep('h', 65500) .. i end\n";
}

TEST_F(BrushScriptMemory, WhatTheHostBuildsForAScriptCountsAgainstItsCap)
{
    const std::string main = "function main(x, y, p) end\n";
    const TCase cases[] = {
        // 100000 points hold 2 MiB: over a cap already half taken.
        {"a full polygon beside a large heap",
         Hoard(2) + "for i = 1, 100000 do bs_polygon(i, i % 7) end\n" + main, 2, {ERoute::kStroke, ERoute::kSettings}},
        // 100000 segments hold 8 MiB.
        {"a full path",
         "bs_bezier_begin(0, 0) for i = 1, 100000 do bs_bezier_l(i, i % 3) end\n" + main, 1,
         {ERoute::kStroke, ERoute::kSettings}},
        {"a full path of cubics",
         "bs_bezier_begin(0, 0) for i = 1, 100000 do bs_bezier_c(i, 1, i, 2, i, 3) end\n" + main, 1,
         {ERoute::kStroke, ERoute::kSettings}},
        // The host's lists leave the heap no room: Lua's own allocation is
        // refused.
        {"a heap grown after a path",
         "bs_bezier_begin(0, 0) for i = 1, 20000 do bs_bezier_l(i, i % 3) end\n" + Hoard(2) + main, 2,
         {ERoute::kStroke, ERoute::kSettings}},
        // Short cubics on two rows flatten to about half a million points,
        // each an edge the fill keeps in its lists: some 50 MiB of work
        // lists from a path of 2 MiB.
        {"a fill of half a million short edges",
         "function main(x, y, p)\n"
         "  bs_bezier_begin(0, 10)\n"
         "  for i = 1, 30000 do local s = (i % 2) * 0.9 bs_bezier_c(i % 200, 10 + s, (i + 1) % 200, 10.9 - s, "
         "i % 200, 10.5) end\n"
         "  bs_fill(0, 0, 0, 255)\n"
         "end\n",
         4, {ERoute::kStroke}},
        // The polygon's 2 MiB fit; the edges of its fill do not.
        {"a fill of a polygon of short edges",
         "function main(x, y, p)\n"
         "  for i = 1, 90000 do bs_polygon(i % 200, 10 + (i % 2) * 0.5) end\n"
         "  bs_fill(0, 0, 0, 255)\n"
         "end\n",
         3, {ERoute::kStroke}},
    };
    for (const TCase& c : cases) {
        for (ERoute route : c.routes) {
            SCOPED_TRACE(std::string(c.what) + " via " + RouteName(route));
            const TResult r = RunInChild(Write(c.script), route, c.line);
            ASSERT_TRUE(r.reported) << "the child died";
            EXPECT_TRUE(r.memoryError) << r.message << "... (" << r.messageBytes << " bytes)";
            EXPECT_TRUE(r.positioned) << r.message;
            EXPECT_TRUE(r.layerUnchanged);
            if (r.peakKiB >= 0) {
                EXPECT_LT(r.peakKiB, kPeakRoomKiB);
            }
        }
    }
}

// Text the host keeps after the script's state is gone (the message of its
// error, the names of its settings) cannot be charged to that state: it is
// bounded by length instead, however long the script's string.
TEST_F(BrushScriptMemory, TextHandedBackIsBounded)
{
    // The cause of an error raised through nested calls is at its end.
    const std::wstring bigError = Write("error(string.rep('e', 524288) .. ' the cause')\n");
    TStrokeRig rig(200, 64);
    rig.SetType(kBrushProgram);
    rig.brush.script = bigError;
    rig.Draw({{10, 30, 1.0}, {120, 35, 1.0}});
    CBrushInfo settings;
    settings.SetType(kBrushProgram);
    settings.script = bigError;
    for (const std::string& message : {rig.renderer.TakeScriptFailure(), LoadScriptBrushParams(settings, true)}) {
        EXPECT_EQ(message.rfind("[string \"error(string.rep(", 0), 0u) << message.substr(0, 80);
        EXPECT_NE(message.find("\"]:1: eeee"), std::string::npos) << message.substr(0, 80);
        EXPECT_GT(message.size(), kMaxScriptTextBytes / 2);
        EXPECT_LE(message.size(), kMaxScriptTextBytes);
        EXPECT_NE(message.find("eee ... eee"), std::string::npos);
        EXPECT_EQ(message.substr(message.size() - 10), " the cause");
    }

    // A name cut in the middle of a three-byte character keeps whole ones.
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = Write("function main() end\n"
                         "function param1() return 'a' .. string.rep('\\227\\129\\130', 174762), 0, 100, 50 end\n"
                         "function param2() return 'width', 0, 100, 20 end\n");
    EXPECT_EQ(LoadScriptBrushParams(brush, true), "");
    ASSERT_EQ(brush.options.count, 2);
    const std::wstring& name = brush.options.name[0];
    EXPECT_GT(WideToUtf8(name).size(), kMaxScriptTextBytes - 8);
    EXPECT_LE(WideToUtf8(name).size(), kMaxScriptTextBytes);
    EXPECT_EQ(name.substr(0, 3), L"a\u3042\u3042");
    EXPECT_EQ(name.find_first_not_of(L"a\u3042 ."), std::wstring::npos);
    EXPECT_EQ(brush.options.name[1], L"width");
}

// Scripts well inside the cap keep drawing: a polygon, a path, an ellipse
// outline and their fills at every dab, with the heap in use.
TEST_F(BrushScriptMemory, ScriptsWithinTheCapDraw)
{
    const std::wstring script = Write(Hoard(1) + "function main(x, y, p)\n"
                                                 "  for i = 0, 63 do local a = i / 64 * 6.2832\n"
                                                 "    bs_polygon(x + 8 * math.cos(a), y + 8 * math.sin(a)) end\n"
                                                 "  bs_fill(255, 0, 0, 255)\n"
                                                 "  bs_bezier_begin(x, y)\n"
                                                 "  bs_bezier_c(x + 9, y, x + 9, y + 9, x, y + 9)\n"
                                                 "  bs_bezier_l(x - 5, y + 4) bs_fill(0, 0, 255, 255)\n"
                                                 "  bs_ellipse(x, y, 10, 30, 0.3, 0, 255, 0, 255)\n"
                                                 "  return 1\n"
                                                 "end\n");
    TStrokeRig rig(200, 64);
    rig.SetType(kBrushProgram);
    rig.brush.script = script;
    const std::uint64_t before = rig.Checksum();
    rig.Draw({{10, 30, 1.0}, {120, 35, 1.0}, {190, 30, 1.0}});
    rig.renderer.RunScriptLast(rig.path, rig.params, 190, 30, 1.0);
    EXPECT_EQ(rig.renderer.TakeScriptFailure(), "");
    EXPECT_NE(rig.Checksum(), before);
}

} // namespace script_memory_test
} // namespace vorn::test
