// Hostile brush scripts at every place the host enters Lua: the stroke (its
// load, "main" at every dab, "last" at the end), the reading of a brush's
// settings when it is chosen, and the brush panel's test call. Each case must
// stop within two seconds, keep the memory it makes the program hold
// bounded, report its error once in Lua's [string "..."]:n: form, and leave
// the layer as it was. The limits are shortened for the tests, as the host
// allows.
#include "script_folder.h"
#include "stroke_rig.h"
#include "support/one_of.h"
#include "support/peak_memory.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/clock.h"
#include "engine/support/file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::test {
namespace script_hostile_test {

constexpr int kCallBudgetMs = 150;
constexpr int kStrokeBudgetMs = 400;

TLuaLimits ShortLimits()
{
    TLuaLimits limits;
    limits.timeBudgetMs = kCallBudgetMs;
    limits.totalBudgetMs = kStrokeBudgetMs;
    limits.memoryBytes = 16u << 20;
    return limits;
}

// About 200 dab candidates.
const std::vector<TRecordedSample> kLongStroke = {
    {10, 30, 1.0}, {50, 25, 1.0}, {90, 35, 1.0}, {130, 30, 1.0}, {170, 25, 1.0}, {190, 35, 1.0}};

// Shortened process-wide limits and a script folder of its own.
class HostileBrushScripts : public ::testing::Test {
public:
    void SetUp() override
    {
        oldLimits_ = g_brushScriptLimits;
        g_brushScriptLimits = ShortLimits();
    }
    void TearDown() override { g_brushScriptLimits = oldLimits_; }
    std::wstring Write(const std::string& text)
    {
        return folder_.Write(text, L"hostile" + std::to_wstring(++written_) + L".lua");
    }

private:
    ScriptFolder folder_;
    TLuaLimits oldLimits_;
    int written_ = 0;
};

enum class ERoute { kStroke, kSettings, kTestCall };

const char* RouteName(ERoute route)
{
    return route == ERoute::kStroke ? "stroke" : route == ERoute::kSettings ? "settings" : "test call";
}

struct TOutcome {
    std::string message;
    std::int64_t ms = 0;
    long peakGrowthKiB = 0;
    bool layerUnchanged = false;
    // A second look at the stroke's failure finds nothing: it is handed out
    // once.
    bool reportedOnce = true;
};

TOutcome Run(ERoute route, const std::wstring& script)
{
    TStrokeRig rig(200, 64);
    rig.store32.Fill(0x80406080u);
    rig.SetType(kBrushProgram);
    rig.brush.script = script;
    const std::uint64_t before = rig.Checksum();
    TOutcome out;
    const long peak = ::test::peakResidentKb();
    const std::int64_t start = ElapsedMs();
    switch (route) {
    case ERoute::kStroke:
        rig.Draw(kLongStroke);
        rig.renderer.RunScriptLast(rig.path, rig.params, 190, 35, 1.0);
        out.message = rig.renderer.TakeScriptFailure();
        out.reportedOnce = rig.renderer.TakeScriptFailure().empty();
        break;
    case ERoute::kSettings:
        out.message = LoadScriptBrushParams(rig.brush, true);
        break;
    case ERoute::kTestCall:
        if (!rig.renderer.TestScriptMain(rig.path))
            out.message = rig.renderer.scriptError;
        break;
    }
    out.ms = ElapsedMs() - start;
    out.peakGrowthKiB = ::test::peakResidentKb() - peak;
    out.layerUnchanged = rig.Checksum() == before;
    return out;
}

struct TCase {
    std::string what;
    std::string script;
    std::vector<ERoute> routes;
    // Alternatives, '|'-separated.
    std::string message;
};

void Check(HostileBrushScripts& fixture, const TCase& c)
{
    for (ERoute route : c.routes) {
        SCOPED_TRACE(c.what + " via " + RouteName(route));
        const TOutcome out = Run(route, fixture.Write(c.script));
        EXPECT_TRUE(test_support::HasOneOf(out.message, c.message)) << out.message;
        EXPECT_EQ(out.message.rfind("[string \"", 0), 0u) << out.message;
        EXPECT_TRUE(out.reportedOnce);
        EXPECT_TRUE(out.layerUnchanged);
        EXPECT_LT(out.ms, 2000);
        EXPECT_LT(out.peakGrowthKiB, 64 * 1024);
    }
}

const std::vector<ERoute> kAllRoutes = {ERoute::kStroke, ERoute::kSettings, ERoute::kTestCall};

TEST_F(HostileBrushScripts, MetatablesOnTheGlobalsAreStoppedWhereverTheHostLooks)
{
    // "main" exists, so only the names the host looks up without finding
    // them ("last", "param1", ...) reach __index; at load, any undefined
    // global does.
    const std::string main = "function main(x, y, p) end\n";
    const TCase cases[] = {
        {"__index raising", main + "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})",
         {ERoute::kStroke, ERoute::kSettings}, "no global last|no global param1"},
        {"__index looping", main + "setmetatable(_G, {__index = function() while true do end end})",
         {ERoute::kStroke, ERoute::kSettings}, "time budget"},
        {"__index hoarding",
         main + "setmetatable(_G, {__index = function() local t = {} for i = 1, 1e9 do t[i] = i end end})",
         {ERoute::kStroke, ERoute::kSettings}, "not enough memory|time budget"},
        {"__index raising at load",
         "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})\n"
         "local x = undefined\n" + main,
         kAllRoutes, "no global undefined"},
        {"__newindex looping at load",
         "setmetatable(_G, {__newindex = function() while true do end end})\n" + main, kAllRoutes,
         "time budget"},
        {"__index raising inside main",
         "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})\n"
         "function main(x, y, p) return missing end",
         {ERoute::kStroke, ERoute::kTestCall}, "no global missing"},
    };
    for (const TCase& c : cases)
        Check(*this, c);
}

TEST_F(HostileBrushScripts, SlowCallsAreStoppedByTheCallAndTheStrokeBudget)
{
    // 90 % of a call's budget per call: every call alone is allowed, the
    // stroke's calls together are not.
    const std::string busy = "local function busy() local t = bs_ms() while bs_ms() - t < "
        + std::to_string(kCallBudgetMs * 9 / 10) + " do end end\n";
    const TCase cases[] = {
        {"slow main", busy + "function main(x, y, p) busy() end", {ERoute::kStroke}, "together"},
        {"slow settings", busy + "function main(x, y, p) end\nfor i = 1, 10 do _G['param' .. i] = function() "
                                 "busy() return 'p', 0, 100, 50 end end",
         {ERoute::kSettings}, "together"},
        {"endless main", "function main(x, y, p) while true do end end", {ERoute::kStroke, ERoute::kTestCall},
         "ran longer than its time budget"},
        {"endless load", "while true do end", {ERoute::kStroke, ERoute::kTestCall}, "ran longer than its time budget"},
        // Reading the settings shares one call's budget among all its
        // calls: when compiling the chunk took a millisecond of it, what is
        // left of the shared budget is what stops the endless top level.
        {"endless load", "while true do end", {ERoute::kSettings},
         "ran longer than its time budget|ran longer than their time budget of " + std::to_string(kCallBudgetMs)
             + " ms together"},
        {"endless last", "function main(x, y, p) end\nfunction last(x, y, p) while true do end end",
         {ERoute::kStroke}, "time budget"},
    };
    for (const TCase& c : cases)
        Check(*this, c);
}

// Places where Lua runs script code on its own account: an error handler
// (which Lua calls with hooks off when the budget's own error raised it), a
// coroutine (a thread of its own), finalisers and the conversions of error
// objects. None may outlast the budget or swallow its error.
TEST_F(HostileBrushScripts, ErrorHandlersCoroutinesAndFinalisersMeetTheBudget)
{
    const std::string loop = "function() while true do end end";
    const TCase cases[] = {
        {"xpcall handler looping", "function main() xpcall(function() error('x') end, " + loop + ") end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"xpcall handler looping after a loop", "function main() xpcall(" + loop + ", " + loop + ") end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"xpcall handler looping in a setting",
         "function main() end\nfunction param1() xpcall(function() error('x') end, " + loop + ") end",
         {ERoute::kSettings}, "time budget"},
        {"xpcall handler looping at load", "xpcall(function() error('x') end, " + loop + ")\nfunction main() end",
         kAllRoutes, "time budget"},
        {"xpcall handler raising", "function main() while true do xpcall(error, error) end end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"xpcall handler swallowing the budget",
         "function main() while true do xpcall(" + loop + ", function() return 'fine' end) end end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"nested xpcall handlers",
         "function main() xpcall(function() xpcall(" + loop + ", " + loop + ") end, " + loop + ") end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"handler resuming a looping coroutine",
         "function main() xpcall(" + loop + ", function() coroutine.wrap(" + loop + ")() end) end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"coroutine looping", "function main() coroutine.wrap(" + loop + ")() end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"coroutine resumed in a loop",
         "function main() local c = coroutine.create(" + loop + ") while true do coroutine.resume(c) end end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"coroutine made at load, looping later",
         "local c = coroutine.wrap(function() coroutine.yield() while true do end end) c()\n"
         "function main() c() end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"coroutines nested deep",
         "local function deep(n) if n == 0 then while true do end end coroutine.wrap(deep)(n - 1) end\n"
         "function main() deep(150) end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget|C stack overflow"},
        {"finaliser of a proxy", "function main() local p = newproxy(true) getmetatable(p).__gc = " + loop
                                     + " p = nil collectgarbage() end",
         {ERoute::kStroke, ERoute::kTestCall}, "newproxy"},
        {"finaliser of a table", "function main() setmetatable({}, {__gc = " + loop
                                     + "}) collectgarbage() error('reached') end",
         {ERoute::kStroke, ERoute::kTestCall}, "reached"},
        {"error object converted by a looping __tostring",
         "function main() local ok, e = pcall(error, setmetatable({}, {__tostring = " + loop
             + "})) error(tostring(e)) end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
        {"looping __concat in a handler",
         "function main() xpcall(function() error('x') end, function(m) return setmetatable({}, {__concat = "
             + loop + "}) .. m end) end",
         {ERoute::kStroke, ERoute::kTestCall}, "time budget"},
    };
    for (const TCase& c : cases)
        Check(*this, c);
}

TEST_F(HostileBrushScripts, LibraryLoopsInCMeetTheBudget)
{
    const TCase cases[] = {
        {"backtracking find", "function main() string.find(string.rep('a', 100000), '.-.-.-b') end",
         {ERoute::kStroke, ERoute::kTestCall}, "pattern too costly"},
        {"backtracking gsub with a count", "function main() string.gsub(string.rep('a', 20000), 'a*a*b', '', 1) end",
         {ERoute::kStroke}, "pattern too costly"},
        {"backtracking gmatch", "function main() for w in string.rep('a', 20000):gmatch('a*a*b') do end end",
         {ERoute::kStroke}, "pattern too costly"},
        {"plain find of a long needle",
         "function main() local s = string.rep('a', 1000000) string.find(s, s:sub(1, 500000) .. 'b', 1, true) "
         "end",
         {ERoute::kStroke}, "pattern too costly"},
        {"pattern deeper than the C stack", "function main() string.find('', string.rep('a?', 100000)) end",
         {ERoute::kStroke}, "pattern too complex"},
        {"sort of a large table", "function main() local t = {} for i = 1, 400000 do t[i] = (i * 7919) % 400009 end "
                                  "for k = 1, 100 do table.sort(t) table.sort(t, function(a, b) return a > b end) end "
                                  "end",
         {ERoute::kStroke}, "time budget"},
        {"string.rep past the memory cap", "function main() local s = string.rep('x', 2^31) end", {ERoute::kStroke},
         "larger than the script may hold"},
    };
    for (const TCase& c : cases)
        Check(*this, c);
}

TEST_F(HostileBrushScripts, HostListsAndFillsHaveBounds)
{
    // Growing a list to its bound takes a while under a sanitiser; these
    // cases are about the bounds, not the clock.
    g_brushScriptLimits.timeBudgetMs = 1000;
    g_brushScriptLimits.totalBudgetMs = 1500;
    const TCase cases[] = {
        {"polygon in one call", "function main() for i = 1, 1e7 do bs_polygon(i, i) end end", {ERoute::kStroke},
         "bs_polygon: the polygon already holds 100000 points"},
        {"polygon across dabs", "function main(x, y) for i = 1, 30000 do bs_polygon(x, y) end end",
         {ERoute::kStroke}, "bs_polygon: the polygon already holds"},
        {"path across dabs", "function main(x, y) for i = 1, 30000 do bs_bezier_l(x, y) end end", {ERoute::kStroke},
         "bs_bezier_l: the path already holds"},
        {"cubic path", "function main() bs_bezier_begin(0, 0) for i = 1, 1e7 do bs_bezier_c(1, 1, 2, 2, 3, 3) end end",
         {ERoute::kStroke}, "bs_bezier_c: the path already holds"},
        {"huge bezier fill",
         "function main() bs_bezier_begin(0, 0) bs_bezier_c(0, 1e9, 1e9, 1e9, 1e9, 0) bs_fill(0, 0, 0, 255) end",
         {ERoute::kStroke}, "bs_fill: the shape is too large to fill"},
        {"many long sub-paths",
         "function main() bs_bezier_begin(0, 0) for i = 1, 2000 do bs_bezier_m(0, 0) "
         "bs_bezier_c(0, 4e4, 4e4, 4e4, 4e4, 0) end bs_fill(0, 0, 0, 255) end",
         {ERoute::kStroke}, "bs_fill: the shape is too large to fill"},
        {"zigzag over every row",
         "function main() for i = 1, 99999 do bs_polygon(i % 200, (i % 2) * 1e6 - 5e5) end bs_fill(0, 0, 0, 255) "
         "end",
         {ERoute::kStroke}, "bs_fill: the shape is too large to fill"},
    };
    for (const TCase& c : cases)
        Check(*this, c);
}

// The count hook looks at the clock only every thousand instructions, room
// for a loop to make a hundred drawing calls (each up to a fill's bound) or
// walks of a full polygon or path in between. With no budget at all, a top
// level of twenty such calls fits before the hook's first look (only calls
// of a global the host looks up are refused before they start): each
// function must stop the script itself, before it works.
TEST_F(HostileBrushScripts, CostlyCallsStopOnceTheBudgetIsSpent)
{
    g_brushScriptLimits.timeBudgetMs = 0;
    const std::string shapes = "bs_polygon(1, 1) bs_polygon(60, 1) bs_polygon(30, 60) "
                               "bs_bezier_begin(1, 1) bs_bezier_l(60, 1) bs_bezier_l(30, 60)\n";
    const char* calls[] = {
        "bs_rect(10, 10, 20, 20, 0, 0, 0, 255)",
        "bs_ellipse(30, 30, 20, 20, 0, 0, 0, 0, 255)",
        "bs_ellipse(30, 30, 20, 1500, 0, 0, 0, 0, 255)",
        "bs_air(30, 30, 20, 1, 0, 0, 0, 255)",
        "bs_fill(0, 0, 0, 255)",
        "bs_polygon_move(1, 1)",
        "bs_polygon_move_center()",
        "bs_polygon_rotate(1)",
        "bs_polygon_mul(2, 2)",
        "bs_polygon_region()",
        "bs_bezier_move(1, 1)",
        "bs_bezier_move_center()",
        "bs_bezier_rotate(1)",
        "bs_bezier_mul(2, 2)",
        "bs_bezier_region()",
    };
    for (const char* call : calls) {
        const TCase c{call,
                      "function main(x, y, p) end\n" + shapes + "for i = 1, 20 do " + call
                          + " end\nerror('reached')\n",
                      kAllRoutes, "ran longer than its time budget of 0 ms"};
        Check(*this, c);
    }
}

// Every drawing and geometry function with each of its number arguments at
// a hostile value. The shapes are moved far away before they are filled,
// so nothing may land on the layer; the script then raises its own error,
// which shows that the call returned.
TEST_F(HostileBrushScripts, HugeAndNotANumberArgumentsToEveryFunction)
{
    const char* values[] = {"0/0", "1/0", "-1/0", "2^31", "-2^31 - 1", "2^53", "1e308", "-1e308"};
    const char* calls[] = {
        "bs_pixel_set(V, V, V, V, V, V)",
        "bs_pixel_get(V, V) bs_pixel_get_alpha(V, V)",
        "bs_rect(V, V, V, V, V, V, V, V)",
        "bs_ellipse(V, V, V, V, V, V, V, V, V)",
        "bs_air(V, V, V, V, V, V, V, V)",
        "bs_setmode(V) bs_ellipse(1e9, 1e9, 5, 5, 0, 0, 0, 0, 255) bs_setmode(0)",
        "bs_forebg(V) bs_distance(V, V) bs_grand(V, V) bs_atan(V, V) bs_rotate(V, V, V)",
        "bs_polygon(V, V) bs_polygon(V, 1) bs_polygon(1, V) bs_polygon_region() bs_fill(V, V, V, V)",
        "bs_polygon(1, 1) bs_polygon(9, 1) bs_polygon(5, 9) bs_polygon_move_center() bs_polygon_mul(V, V) "
        "bs_polygon_rotate(V) bs_polygon_move(V, V) bs_polygon_move(1e300, 1e300) bs_fill(0, 0, 0, 255)",
        "bs_bezier_begin(V, V) bs_bezier_c(V, V, V, V, V, V) bs_bezier_v(V, V, V, V) bs_bezier_y(V, V, V, V) "
        "bs_bezier_l(V, V) bs_bezier_m(V, V) bs_bezier_l(V, 1) bs_bezier_region() bs_fill(0, 0, 0, 255)",
        "bs_bezier_begin(1, 1) bs_bezier_l(9, 1) bs_bezier_c(9, 5, 5, 9, 1, 1) bs_bezier_move_center() "
        "bs_bezier_mul(V, V) bs_bezier_rotate(V) bs_bezier_move(V, V) bs_bezier_move(1e300, 1e300) "
        "bs_fill(0, 0, 0, 255)",
    };
    for (const char* call : calls) {
        for (const char* value : values) {
            std::string body = call;
            for (std::size_t at = body.find('V'); at != std::string::npos; at = body.find('V', at))
                body.replace(at, 1, std::string("(") + value + ")");
            TCase c{body, "function main(x, y, p)\n" + body + "\nerror('reached')\nend", {ERoute::kStroke},
                    // A shape grown past the fill's bounds is stopped there.
                    "reached|too large to fill"};
            Check(*this, c);
        }
    }
}

// Choosing a brush reads each setting from a fresh load, and all the loads
// and readings share one call's budget: a script whose top level takes most
// of that budget is stopped after about one budget, not twelve, with the
// shared budget's error, and the setting read before it stays.
TEST_F(HostileBrushScripts, SettingsReadingsShareOneBudget)
{
    const int loadMs = kCallBudgetMs * 2 / 3;
    std::string script = "local t = bs_ms() while bs_ms() - t < " + std::to_string(loadMs) + " do end\n";
    for (int i = 1; i <= 10; ++i)
        script += "function param" + std::to_string(i) + "() return 'p" + std::to_string(i) + "', 0, 100, "
            + std::to_string(i) + " end\n";
    script += "function use_base() return true end\nfunction default_size() return 42, 0.25 end\n";
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = Write(script);
    const int loads = ScriptLoadCount();
    const std::int64_t start = ElapsedMs();
    const std::string error = LoadScriptBrushParams(brush, true);
    EXPECT_LT(ElapsedMs() - start, 6 * loadMs);
    EXPECT_NE(error.find("together"), std::string::npos) << error;
    EXPECT_EQ(ScriptLoadCount(), loads + 2) << "no load after the budget was spent";
    EXPECT_EQ(brush.options.count, 1);
    EXPECT_EQ(brush.options.name[0], L"p1");
    EXPECT_EQ(brush.options.value[0], 1);
    EXPECT_FALSE(brush.useBase);
    EXPECT_DOUBLE_EQ(brush.size, 10.0);
}

// The bounds are far beyond what brushes draw: the scripts that come with
// the program draw a long stroke at every depth without meeting any.
TEST_F(HostileBrushScripts, BuiltInScriptsMeetNoBound)
{
    g_brushScriptLimits = TLuaLimits();
    for (const char* folder : {"/bs/", "/bs_samples/"}) {
        const QString dir = QString(VORN_TEST_DATA_DIR) + "/../../resources" + folder;
        g_brushScriptFolder = dir.toStdWString();
        const QStringList names = QDir(dir).entryList({"*.bs"}, QDir::Files, QDir::Name);
        EXPECT_FALSE(names.isEmpty()) << dir.toStdString();
        for (const QString& name : names) {
            for (int depth : {32, 8, 1}) {
                SCOPED_TRACE(name.toStdString() + " at depth " + std::to_string(depth));
                TStrokeRig rig(300, 120);
                rig.depth = depth;
                rig.params.size = 40;
                rig.SetType(kBrushProgram);
                rig.brush.script = name.toStdWString();
                EXPECT_EQ(LoadScriptBrushParams(rig.brush, true), "");
                rig.Draw({{20, 60, 0.2}, {80, 40, 0.6}, {160, 80, 1.0}, {280, 60, 0.4}});
                rig.renderer.RunScriptLast(rig.path, rig.params, 280, 60, 0.4);
                EXPECT_EQ(rig.renderer.TakeScriptFailure(), "");
                EXPECT_EQ(rig.renderer.scriptError + rig.renderer.scriptRunError, "");
            }
        }
    }
}

} // namespace script_hostile_test
} // namespace vorn::test
