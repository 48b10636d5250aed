// The brush-script host: loading, the sandbox against hostile scripts, the
// bs_ functions, the parameter calls, and strokes drawn by scripts.
#include "script_folder.h"
#include "stroke_rig.h"

#include "engine/brush/brush_preview.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/clock.h"
#include "engine/support/file_system.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <lua.h>
}

namespace vorn::test {
namespace script_host_test {

// Runs Lua brush scripts through the renderer and checks their return values, error texts, drawn
// pixels and load counts. UseScript writes the text to the temporary folder, makes the rig's brush
// a script brush and sets tight limits; LoadScript or Draw then reads the file. Evaluate goes
// through UseScript and fetches numbers from the Lua state, and ExpectEvaluates compares them with
// a list. The ScriptFolder has to stay alive until the last load, since g_brushScriptFolder points
// into it. Its destructor also sets g_brushScriptMode to 0, which undoes a script's bs_setmode.
void UseScript(TStrokeRig& rig, ScriptFolder& folder, const std::string& text)
{
    rig.SetType(kBrushProgram);
    rig.brush.script = folder.Write(text);
    // 150 ms and 400 ms keep a script that never ends from holding up the run, and 16u << 20 is 16
    // MiB, low enough for the memory cases to reach their limit.
    TLuaLimits limits;
    limits.timeBudgetMs = 150;
    limits.totalBudgetMs = 400;
    limits.memoryBytes = 16u << 20;
    rig.renderer.scriptLimits = limits;
}

const std::vector<TRecordedSample> kWave = {
    {10, 30, 0.5}, {20, 25, 0.7}, {30, 32, 1.0}, {40, 38, 0.8}, {50, 30, 0.4}};

// About 200 dab candidates: a script that cost its time budget at every
// candidate would take 30 s here instead of one budget.
const std::vector<TRecordedSample> kLongStroke = {
    {10, 30, 1.0}, {70, 25, 1.0}, {130, 35, 1.0}, {190, 30, 1.0}, {250, 25, 1.0}, {310, 35, 1.0}, {370, 30, 1.0}};

// Runs a chunk at load time and returns the numbers of its global table R;
// "statements | expressions" runs the statements first.
std::vector<double> Evaluate(TStrokeRig& rig, ScriptFolder& folder, const std::string& calls)
{
    const std::size_t bar = calls.find(" | ");
    const std::string statements = bar == std::string::npos ? "" : calls.substr(0, bar);
    const std::string expressions = bar == std::string::npos ? calls : calls.substr(bar + 3);
    // In a Lua table constructor a call in the last place contributes all its results, one before
    // it just the first: { bs_base() } yields two numbers, { f(), g() } one from f. A call that
    // returns nothing needs "or 0" to give an entry.
    UseScript(rig, folder, statements + "\nR = { " + expressions + " }");
    rig.renderer.LoadScript(rig.path);
    EXPECT_TRUE(rig.renderer.scriptLoaded) << rig.renderer.scriptError;
    std::vector<double> out;
    if (!rig.renderer.scriptState)
        return out;
    lua_State* L = rig.renderer.scriptState->State();
    lua_getglobal(L, "R");
    // If R is not a table the loop does not start. The first nil ends the list, so a nil among the
    // results would hide those behind it, and lua_tonumber turns a boolean into 0, which is why
    // the tests write "and 1 or 0".
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        out.push_back(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
}

// The chunk's numbers are `expected`, one by one.
void ExpectEvaluates(TStrokeRig& rig, ScriptFolder& folder, const std::string& calls,
                     const std::vector<double>& expected)
{
    SCOPED_TRACE(calls);
    const std::vector<double> r = Evaluate(rig, folder, calls);
    ASSERT_EQ(r.size(), expected.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_NEAR(r[i], expected[i], 1e-9) << i;
}

// Each script gets its own folder and rig, so one that was stopped cannot affect the next. The
// stroke is drawn over a filled layer, and a case passes when the error text fits, the checksum is
// unchanged and the time stays bounded.
TEST(ScriptHost_Sandbox, HostileScriptsEndWithAMessageAndLeaveTheLayer)
{
    struct TCase {
        const char* what;
        const char* script;
        // One text, or two joined by a bar of which either will do.
        const char* message;
    };
    const TCase cases[] = {
        {"endless loop in main", "function main(x, y, p) while true do end end", "time budget"},
        {"endless loop at load", "while true do end", "time budget"},
        {"loop hidden in pcall", "function main() while true do pcall(function() while true do end end) end end",
         "time budget"},
        {"loop in a coroutine",
         "function main() local c = coroutine.create(function() while true do end end) "
         "while true do coroutine.resume(c) end end",
         "time budget"},
        // On a busy machine the budget may end these before the limit they test.
        {"deep recursion", "local function f(n) return 1 + f(n + 1) end function main() f(1) end",
         "stack overflow|time budget"},
        {"2 GB string", "function main() local s = string.rep('x', 2^31) end", "larger than the script may hold"},
        {"doubling bomb", "function main() local s = 'x' while true do s = s .. s end end",
         "not enough memory|time budget"},
        {"table bomb", "function main() local t = {} for i = 1, 1e9 do t[i] = i end end",
         "not enough memory|time budget"},
        {"empty string.rep", "function main() for i = 1, 1e9 do string.rep('', 2^31) end end", "time budget"},
        {"reading /etc/passwd", "function main() io.open('/etc/passwd') end", "attempt to index global 'io'"},
        {"dofile", "function main() dofile('/etc/passwd') end", "attempt to call global 'dofile'"},
        {"loadfile", "function main() loadfile('/etc/passwd') end", "attempt to call global 'loadfile'"},
        {"os.execute", "function main() os.execute('true') end", "attempt to index global 'os'"},
        {"require", "function main() require('os') end", "attempt to call global 'require'"},
        {"debug library", "function main() debug.sethook() end", "attempt to index global 'debug'"},
        {"string.dump", "function main() string.dump(main) end", "attempt to call field 'dump'"},
        {"backtracking pattern",
         "function main() string.find(string.rep('a', 30000), string.rep('a*', 30) .. 'b') end", "pattern too costly"},
        {"backtracking via method",
         "function main() local s = string.rep('a', 5000) s:match('a-a-a-b') end", "pattern too costly"},
        {"finaliser", "function main() local p = newproxy(true) getmetatable(p).__gc = function() while true do end end end",
         "attempt to call global 'newproxy'"},
        {"bytecode via loadstring", "function main() assert(loadstring('\\27Lua\\81\\0')) end", "binary chunks"},
        {"bytecode via load",
         "function main() local s = '\\27Lua\\81' assert(load(function() local r = s s = nil return r end)) end",
         "binary chunks"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptFolder folder;
        TStrokeRig rig(400, 64);
        rig.store32.Fill(0x80406080u);
        UseScript(rig, folder, c.script);
        const std::uint64_t before = rig.Checksum();
        const std::int64_t start = ElapsedMs();
        rig.Draw(kLongStroke);
        const std::int64_t took = ElapsedMs() - start;
        // A load failure or a stopped script is the load error; any other
        // failure of "main" is the stroke's run error.
        const std::string text = rig.renderer.scriptError + "\n" + rig.renderer.scriptRunError;
        const std::string expected = c.message;
        const std::size_t bar = expected.find('|');
        const bool matched = text.find(expected.substr(0, bar)) != std::string::npos
            || (bar != std::string::npos && text.find(expected.substr(bar + 1)) != std::string::npos);
        EXPECT_TRUE(matched) << text;
        EXPECT_EQ(rig.Checksum(), before);
        // A guard against hangs, not a speed goal: one budget per stroke
        // passes it with a wide margin even under a sanitiser.
        EXPECT_LT(took, 15000);
    }
}

TEST(ScriptHost_Sandbox, SafeLibraryPartsStillWork)
{
    ScriptFolder folder;
    TStrokeRig rig(16, 16);
    const std::vector<double> ok = Evaluate(rig, folder,
                                            "math.floor(2.5), #string.rep('ab', 3), select('#', pcall(error, 'x')), "
                                            "loadstring('return 7')(), table.getn({1, 2, 3}), "
                                            "string.find('brush 42', '%d+'), #(('x'):rep(50000):gsub('x', 'yy'))");
    // string.find stands before another expression, so its start, 7, is kept and its end dropped.
    // The parentheses around gsub leave just the string, whose 50000 characters have doubled to
    // 100000. pcall gives false and the message, which select counts as 2.
    EXPECT_EQ(ok, (std::vector<double>{2, 6, 2, 7, 3, 7, 100000}));
    // The guarded library functions keep their meaning: sort with and
    // without an order, anchors, plain finds, gmatch, load from a reader,
    // and the trimming idiom on a line of text.
    const std::vector<double> guarded = Evaluate(
        rig, folder,
        "local t = {3, 1, 2} table.sort(t) local u = {3, 1, 2} table.sort(u, function(a, b) return a > b end) "
        "local n = 0 for w in ('a b c'):gmatch('%a') do n = n + 1 end "
        "local parts = {'return ', '5'} local reader = function() return table.remove(parts, 1) end "
        "local line = string.rep(' ', 40) .. 'x y' .. string.rep(' ', 40) "
        "| t[1] * 100 + t[2] * 10 + t[3], u[1] * 100 + u[2] * 10 + u[3], select(2, string.gsub('aaa', '^a', 'b')), "
        "string.find('a.b', '.', 1, true), n, load(reader)(), #line:match('^%s*(.-)%s*$'), "
        "select(2, ('k=v, k2=v2'):gsub('(%w+)=(%w+)', '%2=%1'))");
    // 123 and 321 each pack a sorted table into one number. gsub returns the string and a count,
    // so select(2, ...) gives the count: 1 for the anchored pattern, 2 for the two pairs. The
    // reader returns nothing once parts is empty, which ends the chunk 'return 5'; trimming leaves
    // 'x y', length 3.
    EXPECT_EQ(guarded, (std::vector<double>{123, 321, 1, 2, 3, 5, 3, 2}));
}

// loadstring reports a refusal by returning nil and a message, so the outer script itself loads
// and keeps the message in the global E. The string is 8 MiB plus one byte.
TEST(ScriptHost_Sandbox, ChunksLargerThanAScriptFileAreRefused)
{
    ScriptFolder folder;
    TStrokeRig rig(8, 8);
    UseScript(rig, folder, "local f, e = loadstring(string.rep(' ', 8 * 1024 * 1024 + 1)) E = e");
    // Building that string could use up the 16 MiB from UseScript and end in a memory error; with
    // 64 MiB the size check is what answers. The dereference relies on UseScript having set the
    // limits.
    TLuaLimits roomy = *rig.renderer.scriptLimits;
    roomy.memoryBytes = 64u << 20;
    rig.renderer.scriptLimits = roomy;
    rig.renderer.LoadScript(rig.path);
    ASSERT_TRUE(rig.renderer.scriptLoaded) << rig.renderer.scriptError;
    lua_State* L = rig.renderer.scriptState->State();
    lua_getglobal(L, "E");
    EXPECT_EQ(LuaValueText(L, -1), "the chunk is larger than a script may be");
    lua_settop(L, 0);
}

// An error names its chunk by the first line of the source, with "..." when more lines follow,
// while the line number counts through the whole text: 'boom' on the second line is reported as 2.
TEST(ScriptHost_Load, ErrorTextsHaveTheStringChunkForm)
{
    struct TCase {
        const char* script;
        const char* expected;
    };
    const TCase cases[] = {
        {"local x = = 1", "[string \"local x = = 1\"]:1: unexpected symbol near '='"},
        {"-- brush\nerror('boom')", "[string \"-- brush...\"]:2: boom"},
        {"x = 1\ny = 2\nz = nil + 1", "[string \"x = 1...\"]:3: attempt to perform arithmetic on a nil value"},
    };
    const QString lua = QStandardPaths::findExecutable("lua5.1");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptFolder folder;
        TStrokeRig rig(8, 8);
        UseScript(rig, folder, c.script);
        rig.renderer.LoadScript(rig.path);
        EXPECT_FALSE(rig.renderer.scriptLoaded);
        EXPECT_EQ(rig.renderer.scriptError, c.expected);
        if (lua.isEmpty())
            continue;
        // The interpreter loading the same text as a string chunk says the same.
        QProcess p;
        // The one variable e ends up with either message: loadstring's when f is nil, else the one
        // pcall returns. The arguments go to the process as a list, so no shell touches the
        // quotes, and io.write adds no newline that would spoil the comparison.
        p.start(lua, {"-e", "local f, e = loadstring(io.read('*a')) if f then _, e = pcall(f) end io.write(e)"});
        p.write(c.script);
        // io.read('*a') reads to the end of input, so without closing the channel the interpreter
        // would wait on and the test would run into its 10 s limit.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.expected);
    }
    if (lua.isEmpty())
        GTEST_SKIP() << "lua5.1 is not installed; compared with the expected texts only";
}

TEST(ScriptHost_Load, MissingEmptyAndUnnamedScripts)
{
    ScriptFolder folder;
    TStrokeRig rig(8, 8);
    rig.SetType(kBrushProgram);
    rig.brush.script.clear();
    rig.renderer.LoadScript(rig.path);
    EXPECT_FALSE(rig.renderer.scriptLoaded);
    EXPECT_EQ(rig.renderer.scriptError, "");

    // A missing file loads as an empty chunk; "main" then fails.
    rig.brush.script = L"absent.lua";
    EXPECT_FALSE(rig.renderer.TestScriptMain(rig.path));
    EXPECT_NE(rig.renderer.scriptError.find("attempt to call a nil value"), std::string::npos);

    rig.brush.script = folder.Write("function main(x, y, p) end");
    EXPECT_TRUE(rig.renderer.TestScriptMain(rig.path));
    // Even after a successful run TestScriptMain keeps neither a Lua state nor a current renderer.
    EXPECT_EQ(rig.renderer.scriptState, nullptr);
    EXPECT_EQ(CurrentScriptRenderer(), nullptr);
}

// The renderer's fields are set by hand so that the answers are known. The layer offset is taken
// off the base point: 15 - 5 and 17 - 7 give the 10, 10 of bs_base, and option slots 0 and 2 feed
// bs_param1 and bs_param3.
TEST(ScriptFunctions_Values, TableOfCalls)
{
    ScriptFolder folder;
    TStrokeRig rig(32, 32);
    rig.SetType(kBrushProgram);
    rig.brush.options.value[0] = 0;
    rig.brush.options.value[2] = 42;
    rig.renderer.SetLayerOffset(5, 7);
    rig.renderer.baseX = 15.0;
    rig.renderer.baseY = 17.0;
    rig.Begin();
    rig.renderer.foreColour = 0xff102030u;
    rig.renderer.backColour = 0xffa0b0c0u;
    struct TCase {
        const char* calls;
        std::vector<double> expected;
    };
    const double pi = 3.141592653589793;
    // bs_atan takes x before y: (0, -2) points along negative y and gives -pi / 2. A region is x,
    // y, width and height, with -1, -1 as the size when there are no points. For the Bezier path
    // it encloses the control points too: x from 0 to 8 and y from 1 to 5 give 0, 1, 8, 4. In
    // bs_polygon(9, 1, 2) the leading 9 is ignored.
    const TCase cases[] = {
        {"bs_distance(3, 4), bs_distance(0, 0)", {5, 0}},
        {"bs_atan(0, 0), bs_atan(0, -2), bs_atan(1, 0)", {0, -pi / 2, 0}},
        {"bs_rotate(2, 0, math.pi / 2)", {2 * std::cos(pi / 2), 2}},
        {"bs_param3(), bs_param1()", {42, 0}},
        {"bs_canvas_width(), bs_canvas_height(), bs_canvas_dpi(), bs_canvas_angle()", {32, 32, 600, 0}},
        {"bs_base()", {10, 10}},
        {"bs_width(), bs_width_max(), bs_width_min(), bs_opaque(), bs_opacity()", {1, 1, 0.5, 1, 1}},
        {"bs_polygon(9, 1, 2) bs_polygon(4, 6) | bs_polygon_region()", {1, 2, 3, 4}},
        {"bs_polygon_region()", {0, 0, -1, -1}},
        {"bs_bezier_begin(1, 1) bs_bezier_c(0, 5, 8, 2, 4, 4) | bs_bezier_region()", {0, 1, 8, 4}},
        {"bs_rotate(1)", {0, 0}},
        {"bs_forebg(1)", {0x10, 0x20, 0x30}},
        {"bs_forebg(0)", {0xa0, 0xb0, 0xc0}},
        {"bs_fore()", {0x10, 0x20, 0x30}},
        {"bs_setmode(1) or 0, bs_preview() and 1 or 0", {0, 0}},
    };
    for (const TCase& c : cases)
        ExpectEvaluates(rig, folder, c.calls, c.expected);
    // The polygon was filled nowhere: the region functions only look.
    EXPECT_EQ(rig.Checksum(), TStrokeRig(32, 32).Checksum());
}

TEST(ScriptFunctions_Values, GeometryPixelsAndDrawingCalls)
{
    ScriptFolder folder;
    TStrokeRig rig(64, 64);
    rig.Begin();
    rig.store32.SetPixel(3, 4, 0x80112233u);
    rig.renderer.dirX = 0.6;
    rig.renderer.dirY = 0.8;
    rig.renderer.normalX = -0.8;
    rig.renderer.normalY = 0.6;
    struct TCase {
        const char* calls;
        std::vector<double> expected;
    };
    // 257 is stored as its low byte, 1. Moving (1, 1) and (3, 5) to their centre subtracts (2, 3)
    // and gives the box -1, -2, 2, 4. Turning (2, 0) by pi and scaling by 3 and 2 gives (-6, 0), a
    // single point with width and height 0, while an empty polygon has -1.
    const TCase cases[] = {
        {"bs_dir()", {0.6, 0.8}},
        {"bs_normal()", {-0.8, 0.6}},
        {"bs_grand(7, 0)", {7}},
        {"bs_ms() >= 0 and 1 or 0, bs_count() >= 0 and 1 or 0", {1, 1}},
        {"bs_pixel_get(3, 4)", {0x11, 0x22, 0x33, 0x80}},
        {"bs_pixel_get_alpha(3, 4), bs_pixel_get_alpha(-5, 4)", {0x80, 0}},
        {"bs_pixel_set(10, 10, 1, 2, 3, 255) | bs_pixel_get(10, 10)", {1, 2, 3, 255}},
        {"bs_pixel_set(10, 11, 257, 2, 3, 255) | bs_pixel_get(10, 11)", {1, 2, 3, 255}},
        {"bs_rect(20, 20, 4, 4, 9, 8, 7, 255) | bs_pixel_get(21, 21)", {9, 8, 7, 255}},
        {"bs_air(40, 40, 10, 2, 0, 0, 0, 255) | bs_pixel_get_alpha(40, 40) > 0 and 1 or 0", {1}},
        {"bs_polygon(1, 1) bs_polygon(3, 5) bs_polygon_move(1, 1) | bs_polygon_region()", {2, 2, 2, 4}},
        {"bs_polygon(1, 1) bs_polygon(3, 5) bs_polygon_move_center() | bs_polygon_region()", {-1, -2, 2, 4}},
        {"bs_polygon(2, 0) bs_polygon_rotate(math.pi) bs_polygon_mul(3, 2) | bs_polygon_region()", {-6, 0, 0, 0}},
        {"bs_polygon(2, 0) bs_polygon_clear() | bs_polygon_region()", {0, 0, -1, -1}},
        {"bs_bezier_begin(0, 0) bs_bezier_l(4, 2) bs_bezier_move(1, 1) | bs_bezier_region()", {1, 1, 4, 2}},
        {"bs_bezier_begin(0, 0) bs_bezier_l(4, 2) bs_bezier_move_center() | bs_bezier_region()", {-2, -1, 4, 2}},
        {"bs_bezier_begin(0, 0) bs_bezier_v(2, 2, 4, 0) bs_bezier_mul(2, 1) | bs_bezier_region()", {0, 0, 8, 2}},
        {"bs_bezier_begin(0, 0) bs_bezier_y(2, 2, 4, 0) bs_bezier_rotate(math.pi) | bs_bezier_region()",
         {-4, -2, 4, 2}},
        {"bs_bezier_begin(0, 0) bs_bezier_l(4, 2) bs_bezier_clear() | bs_bezier_region()", {0, 0, -1, -1}},
        // One fill draws the polygon and the path and leaves both empty.
        {"bs_polygon(30, 30) bs_polygon(40, 30) bs_polygon(40, 40) bs_polygon(30, 40) "
         "bs_bezier_begin(50, 50) bs_bezier_m(50, 50) bs_bezier_l(60, 50) bs_bezier_l(60, 60) bs_bezier_l(50, 60) "
         "bs_fill(0, 0, 0, 255) | bs_pixel_get_alpha(35, 35), bs_pixel_get_alpha(55, 55), "
         "select(3, bs_polygon_region()), select(3, bs_bezier_region())",
         {255, 255, -1, -1, -1}},
        {"bs_fill(0, 0, 0, 255) | bs_pixel_get_alpha(1, 60)", {0}},
    };
    // The fill case has four expressions but five numbers: select(3, ...) gives width and height,
    // which is cut to the width in the middle of the list and kept whole at its end.
    for (const TCase& c : cases)
        ExpectEvaluates(rig, folder, c.calls, c.expected);
}

// Sizes 1000 and 1001 sit on either side of the switch, and the dirty area tells which way was
// taken. The dab of 1000 spans 100 to 1100 and marks 99 to 1101; the outline of 1001 spans 99.5 to
// 1100.5 and marks 97 to 1103.
TEST(ScriptFunctions_Values, EllipseIsADabUpTo1000AndAnOutlineBeyond)
{
    ScriptFolder folder;
    for (double size : {1000.0, 1001.0}) {
        SCOPED_TRACE(size);
        TStrokeRig rig(1200, 1200);
        rig.Begin();
        const std::string d = std::to_string(size);
        Evaluate(rig, folder, "bs_ellipse(600, 600, " + d + ", " + d + ", 0, 0, 0, 0, 255) | 0");
        EXPECT_EQ(rig.store32.GetPixel(600, 600), 0xff000000u);
        // (150, 150) is inside the bounding box but about 636 from the centre, beyond the radius
        // of 500, so it stays clear if the shape is round.
        EXPECT_EQ(rig.store32.GetPixel(150, 150), 0u);
        // The round dab marks its box, the outline fill its points' bounds.
        EXPECT_EQ(rig.renderer.scriptDirty, size > 1000.0 ? TRect(97, 97, 1006, 1006) : TRect(99, 99, 1002, 1002));
    }
}

TEST(ScriptFunctions_Values, BaseWithoutPointAndLanguage)
{
    ScriptFolder folder;
    TStrokeRig rig(8, 8);
    rig.renderer.SetLayerOffset(5, 7);
    const std::string oldLanguage = g_languageCode;
    // The language code is a global, put back by hand at the end; the checks between are EXPECTs,
    // which do not leave the test early. An empty code reads as 'en'.
    g_languageCode.clear();
    // Without a base point bs_base answers -1, -1 as it is: taking off the layer offset would have
    // given -6, -8.
    EXPECT_EQ(Evaluate(rig, folder, "bs_base()"), (std::vector<double>{-1, -1}));
    EXPECT_EQ(Evaluate(rig, folder, "bs_lang() == 'en' and 1 or 0"), (std::vector<double>{1}));
    g_languageCode = "ja";
    EXPECT_EQ(Evaluate(rig, folder, "bs_lang() == 'ja' and 1 or 0"), (std::vector<double>{1}));
    g_languageCode = oldLanguage;
}

TEST(ScriptFunctions_Arguments, TooFewArgumentsAreLoggedNoOps)
{
    ScriptFolder folder;
    TStrokeRig rig(32, 32);
    rig.Begin();
    const std::vector<double> r =
        Evaluate(rig, folder, "bs_rect(1, 2, 3) or 0, bs_fill(1) or 0, bs_polygon(1) or 0, bs_pixel_get(1)");
    // Seven zeros come from four calls: three return nothing and take the "or 0", while
    // bs_pixel_get stands last and answers with its four channels, zero here.
    EXPECT_EQ(r, (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(rig.renderer.scriptPolygon.Empty());
    EXPECT_EQ(rig.Checksum(), TStrokeRig(32, 32).Checksum());
    ASSERT_GE(rig.renderer.scriptLog.size(), 4u);
    EXPECT_EQ(rig.renderer.scriptLog[0], "bs_rect: called with 3 arguments, needs 8; ignored");

    // Extra leading arguments are ignored: the last ones count.
    EXPECT_EQ(Evaluate(rig, folder, "bs_distance(99, 3, 4)"), (std::vector<double>{5}));
    // Integers round to nearest, ties to even.
    rig.renderer.scriptLog.clear();
    // 1.5 lies halfway between 1 and 2 and takes the even 2. The call changes the global mode,
    // which stays 2 until the folder's destructor sets it to 0.
    Evaluate(rig, folder, "bs_setmode(1.5) or 0");
    EXPECT_EQ(g_brushScriptMode, 2);
}

// A parameter function returns a name, two limits and a default. The limits may come in either
// order, 80, 20 becoming 20 to 80, and are held within 0 to 100. default_size returns a size and a
// minimum, held to 0.1 to 1000 and 0 to 1: the script's 0, 5 becomes 0.1 and 1.
TEST(ScriptHost_Params, ParameterFunctionsFillTheOptionBlock)
{
    ScriptFolder folder;
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = folder.Write("function param1() return 'Dichte', 80, 20, 50 end\n"
                                "function param3() return 'Wide', -5, 150, 120 end\n"
                                "function use_base() return 1 end\n"
                                "function default_size() return 0, 5 end\n");
    EXPECT_EQ(LoadScriptBrushParams(brush, true), "");
    // count tells how many parameters are defined, not the highest slot: param3 fills slot 2
    // although there is no param2.
    EXPECT_EQ(brush.options.count, 2);
    EXPECT_EQ(brush.options.name[0], L"Dichte");
    EXPECT_EQ(brush.options.min[0], 20);
    EXPECT_EQ(brush.options.max[0], 80);
    EXPECT_EQ(brush.options.value[0], 50);
    EXPECT_EQ(brush.options.min[2], 0);
    EXPECT_EQ(brush.options.max[2], 100);
    // The default is clamped only with the other values afterwards.
    EXPECT_EQ(brush.options.value[2], 100);
    EXPECT_TRUE(brush.useBase);
    EXPECT_DOUBLE_EQ(brush.size, 0.1);
    EXPECT_DOUBLE_EQ(brush.R, 0.1);
    EXPECT_DOUBLE_EQ(brush.minR, 1.0);

    brush.script = folder.Write("function default_size() return 5000, -1 end", L"big.lua");
    LoadScriptBrushParams(brush, true);
    EXPECT_DOUBLE_EQ(brush.size, 1000.0);
    EXPECT_DOUBLE_EQ(brush.minR, 0.0);
    EXPECT_FALSE(brush.useBase);

    brush.script = folder.Write("syntax error here", L"bad.lua");
    EXPECT_NE(LoadScriptBrushParams(brush, true).find("[string \"syntax error here\"]:1:"), std::string::npos);
    EXPECT_EQ(brush.options.count, 0);

    // A looping parameter function costs one budget, not a hang.
    brush.script = folder.Write("function param1() while true do end end", L"loop.lua");
    const std::int64_t start = ElapsedMs();
    LoadScriptBrushParams(brush, false);
    EXPECT_LT(ElapsedMs() - start, 30000);
    EXPECT_EQ(brush.options.count, 0);
}

// Each of the twelve readings of a brush's settings loads the script into a
// fresh state, and the preview is handed one more, made the same way.
constexpr int kSettingReadings = TBrushOptions::kCapacity + 2;

// Loads are counted against a starting value, since ScriptLoadCount keeps rising. There are 12
// readings, so the first call makes 13 loads: 12 for the settings and one for the state returned
// in loaded.
TEST(ScriptHost_Params, ChoosingABrushReadsEachSettingAfreshAndHandsThePreviewAFreshState)
{
    ScriptFolder folder;
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = folder.Write("function param1() return 'Ink', 0, 100, 70 end\n"
                                "function param2() return 'Gap', 0, 10, 4 end\n"
                                "function use_base() return true end\n"
                                "function default_size() return 9, 0.5 end\n"
                                "function main(x, y, p) bs_rect(x, y, 3, 3, 0, 0, 0, bs_param1()) end\n");
    CImage32 fresh;
    CImage32 shared;
    ASSERT_TRUE(fresh.Resize(100, 40));
    ASSERT_TRUE(shared.Resize(100, 40));

    int loads = ScriptLoadCount();
    std::unique_ptr<CLuaSandbox> loaded;
    EXPECT_EQ(LoadScriptBrushParams(brush, true, &loaded), "");
    EXPECT_EQ(ScriptLoadCount(), loads + kSettingReadings + 1) << "one load per reading and one for the preview";
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(brush.options.count, 2);
    EXPECT_TRUE(brush.useBase);
    EXPECT_DOUBLE_EQ(brush.size, 9.0);

    // std::move gives the state up to the preview and leaves loaded empty. Rendering into shared
    // adds no load, and the second picture, made without a state, adds one; equal pixels show that
    // the handed-over state behaves like a fresh one.
    EXPECT_EQ(RenderBrushPreview(brush, shared, 3, true, 0, nullptr, nullptr, std::move(loaded)), "");
    EXPECT_EQ(ScriptLoadCount(), loads + kSettingReadings + 1) << "the preview runs on the state handed over";
    EXPECT_EQ(RenderBrushPreview(brush, fresh, 3, true, 0), "");
    EXPECT_EQ(ScriptLoadCount(), loads + kSettingReadings + 2);
    int differing = 0;
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            differing += fresh.GetPixel(x, y) != shared.GetPixel(x, y) ? 1 : 0;
            dark += (shared.GetPixel(x, y) & 0xffu) < 0x80 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0) << "the same picture as a fresh load";
    EXPECT_GT(dark, 50);

    // A script that fails in its settings hands out no state to run again.
    brush.script = folder.Write("function param2() error('bad gap') end", L"bad.lua");
    // A failed setting cancels the extra load for the preview as well: 11 loads in place of 13.
    loads = ScriptLoadCount();
    EXPECT_NE(LoadScriptBrushParams(brush, false, &loaded).find("bad gap"), std::string::npos);
    EXPECT_EQ(loaded, nullptr);
    // Without resetValues default_size is not read.
    EXPECT_EQ(ScriptLoadCount(), loads + kSettingReadings - 1);

    // A script that does not load is loaded once, not once per reading.
    brush.script = folder.Write("syntax error here", L"broken.lua");
    loads = ScriptLoadCount();
    EXPECT_NE(LoadScriptBrushParams(brush, true, &loaded), "");
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(ScriptLoadCount(), loads + 1);
}

// What one setting's function leaves behind (a global, the polygon) must
// not reach the next: each reads as from a fresh load.
TEST(ScriptHost_Params, EachSettingStartsFromAFreshState)
{
    ScriptFolder folder;
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    // Each function tells in `seen` how many calls it found before its own
    // and whether the polygon held a point, then leaves one of each.
    const std::string body = "local _, _, w = bs_polygon_region() "
                             "local seen = (calls or 0) * 100 + (w >= 0 and 10 or 0) "
                             "calls = (calls or 0) + 1 bs_polygon(5, 5) ";
    // One call left over from an earlier function would make seen 1 * 100 + 10 = 110, as a region
    // of one point has width 0 and an empty one -1. A fresh state gives 0 throughout, so the
    // values are 0, use_base is false and the size is exactly 10.
    std::string script;
    for (int i = 1; i <= TBrushOptions::kCapacity; ++i)
        script += "function param" + std::to_string(i) + "() " + body + "return 'p', 0, 100, seen end\n";
    script += "function use_base() " + body + "return seen ~= 0 end\n";
    script += "function default_size() " + body + "return 10 + seen, 0.5 end\n";
    brush.script = folder.Write(script);
    EXPECT_EQ(LoadScriptBrushParams(brush, true), "");
    EXPECT_EQ(brush.options.count, TBrushOptions::kCapacity);
    for (int i = 0; i < TBrushOptions::kCapacity; ++i)
        EXPECT_EQ(brush.options.value[i], 0) << "param" << i + 1;
    EXPECT_FALSE(brush.useBase);
    EXPECT_DOUBLE_EQ(brush.size, 10.0);
}

// MODE is replaced by a number before the script is written. Each call of "main" draws a filled
// triangle, a rectangle and two ellipses in opaque ink, taking in the paths that have to agree
// between the modes; "last" adds one rectangle at the end of the stroke.
const char* kDrawingScript =
    "function main(x, y, p)\n"
    "  bs_setmode(MODE)\n"
    "  local dx, dy = bs_dir()\n"
    "  local nx, ny = bs_normal()\n"
    "  local w = bs_width() * 0.5\n"
    "  bs_polygon(x + nx * w, y + ny * w) bs_polygon(x + dx * w, y + dy * w)\n"
    "  bs_polygon(x - nx * w, y - ny * w)\n"
    "  local r, g, b = bs_fore()\n"
    "  bs_fill(r, g, b, 255)\n"
    "  bs_rect(x - 1, y - 1, 2, 2, r, g, b, 255)\n"
    "  bs_ellipse(x, y + 3, 6, 6, 0, r, g, b, 255)\n"
    "  bs_ellipse(x, y - 6, 9, 4, 0.3, r, g, b, 255)\n"
    "  return 0\n"
    "end\n"
    "function last(x, y, p) local r, g, b = bs_fore() bs_rect(x, y, 4, 4, r, g, b, 255) end\n";

// Draws the wave with the script in the given mode, runs "last" at the final sample and returns
// the checksum. Anti-aliasing stays off, as mode 1 keeps the maximum of overlapping coverage:
// partly covered edge pixels could come out differently from painting them one over another in
// mode 0.
std::uint64_t DrawWithMode(int mode, int depth)
{
    ScriptFolder folder;
    TStrokeRig rig(64, 64);
    rig.depth = depth;
    rig.params.antiAlias = false;
    std::string script = kDrawingScript;
    script.replace(script.find("MODE"), 4, std::to_string(mode));
    UseScript(rig, folder, script);
    rig.Draw(kWave);
    const TRecordedSample& l = kWave.back();
    rig.renderer.RunScriptLast(rig.path, rig.params, l.x, l.y, l.pressure);
    // A script that fails the same way twice would also give equal checksums, so both error texts
    // have to be empty.
    EXPECT_EQ(rig.renderer.scriptError + rig.renderer.scriptRunError, "");
    return rig.Checksum();
}

TEST(ScriptHost_Stroke, ModesZeroAndOneDrawTheSamePixels)
{
    for (int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        const std::uint64_t direct = DrawWithMode(0, depth);
        // The direct picture must differ from a blank rig, or two strokes that drew nothing would
        // pass as equal.
        EXPECT_NE(direct, TStrokeRig(64, 64).Checksum());
        EXPECT_EQ(DrawWithMode(1, depth), direct);
    }
}

TEST(ScriptHost_Stroke, ReplayGivesIdenticalChecksums)
{
    const std::uint64_t first = DrawWithMode(0, 32);
    EXPECT_EQ(DrawWithMode(0, 32), first);
    const std::uint64_t coverage = DrawWithMode(1, 32);
    EXPECT_EQ(DrawWithMode(1, 32), coverage);
}

// The script draws in mode 1 and defines no "last". RunScriptLast then leaves the picture as the
// stroke made it, although it is given a point and pressure of its own.
TEST(ScriptHost_Stroke, LastWithoutItModeOneLeavesTheLastRectOut)
{
    ScriptFolder folder;
    TStrokeRig rig(64, 64);
    UseScript(rig, folder, "function main(x, y, p) bs_setmode(1) bs_rect(x, y, 3, 3, 0, 0, 0, 255) end");
    rig.Draw(kWave);
    const std::uint64_t drawn = rig.Checksum();
    EXPECT_NE(drawn, TStrokeRig(64, 64).Checksum());
    rig.renderer.RunScriptLast(rig.path, rig.params, 1, 1, 1);
    EXPECT_EQ(rig.Checksum(), drawn);
}

// The counter rises once per stroke, not once per call of "main", which a stroke of five samples
// may run many times. It is not tied to a rig, so the test compares with the value after the first
// stroke.
TEST(ScriptHost_Stroke, StrokeCountRisesPerScriptStroke)
{
    ScriptFolder folder;
    TStrokeRig rig(32, 32);
    UseScript(rig, folder, "N = 0 function main(x, y, p) N = bs_count() end");
    rig.Draw(kWave);
    const int first = ScriptStrokeCount();
    rig.Draw(kWave);
    EXPECT_EQ(ScriptStrokeCount(), first + 1);
}

// The script draws nothing unless bs_preview() is true, so the dark pixels prove that the flag is
// set during the preview, and the check after them that it is cleared again.
TEST(ScriptHost_Preview, PreviewFlagErrorsAndPicture)
{
    ScriptFolder folder;
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = folder.Write("function main(x, y, p)\n"
                                "  if bs_preview() then bs_rect(x, y, 3, 3, 0, 0, 0, 255) end\n"
                                "end\n");
    CImage32 image;
    ASSERT_TRUE(image.Resize(100, 40));
    EXPECT_EQ(RenderBrushPreview(brush, image, 3, true, 0), "");
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            dark += image.GetPixel(x, y) == 0xff000000u ? 1 : 0;
    EXPECT_GT(dark, 50);
    EXPECT_FALSE(g_brushScriptPreview);

    // The preview reports load errors; a failing "main" is for TestScriptMain.
    brush.script = folder.Write("function main() error('no ink') end", L"bad.lua");
    // The text is empty although "main" raises an error when called; the syntax error below stops
    // the load and is reported with its chunk name and line.
    EXPECT_EQ(RenderBrushPreview(brush, image, 3, true, 0), "");
    brush.script = folder.Write("function main( end", L"worse.lua");
    EXPECT_NE(RenderBrushPreview(brush, image, 3, true, 0).find("[string \"function main( end\"]:1:"),
              std::string::npos);
}

}  // namespace script_host_test
} // namespace vorn::test
