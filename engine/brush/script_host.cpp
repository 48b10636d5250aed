// The brush-script host: one sandboxed Lua state per stroke (and one for
// reading a brush's settings), the script's "main" called for every dab
// candidate and "last" at the stroke's end. Errors never leave the host: a
// failed load leaves its message in scriptError and the stroke draws
// nothing; an error or an overrun of "main" or "last" ends the script for the
// rest of the stroke with its message in scriptRunError, handed to the user
// once through TakeScriptFailure. A stroke's calls share one total budget,
// so a slow or looping script costs one budget per stroke, not one per dab.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/support/utf8.h"


#include <algorithm>
#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace vorn {

namespace {

int g_scriptLoadCount = 0;

// Missing, unreadable and empty files all read as no text (an empty chunk),
// as do a name that is no plain file (a pipe would hold the open until some
// program wrote to it) and a file cut short as it is read. What another
// program appends meanwhile is not read.
bool ReadScriptText(const std::wstring& path, std::string& outText, std::string& outError)
{
    outText.clear();
    CPlainFile file;
    if (!OpenPlainFile(file, ToQString(path)))
        return true;
    if (file.size() > kMaxScriptFileBytes) {
        outError = "the script file is larger than 8 MiB";
        return false;
    }
    QByteArray bytes;
    if (!ReadRestOfPlainFile(file, bytes))
        return true;
    outText.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// The brush's script file; a bare name lies in the script folder. Empty
// when the brush names no script.
std::wstring ScriptFilePath(const CBrushInfo* brush)
{
    std::wstring name = brush ? brush->script : std::wstring();
    if (!name.empty() && !g_brushScriptFolder.empty() && name.find(L'\\') == std::wstring::npos
        && name.find(L'/') == std::wstring::npos)
        name = g_brushScriptFolder + name;
    return name;
}

// Lua 5.1 on x86-64 truncates in lua_tointeger; scripts were written for
// round-to-nearest-even, so numbers are rounded here.
int RoundedInt(lua_State* L, int index)
{
    const double v = lua_tonumber(L, index);
    if (!(v == v))
        return 0;
    const double r = std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0));
    return static_cast<int>(r);
}

} // namespace

int ScriptLoadCount()
{
    return g_scriptLoadCount;
}

void CBrushRenderer::ScriptLog(const std::string& line)
{
    if (scriptLog.size() >= kScriptLogLines)
        scriptLog.erase(scriptLog.begin());
    scriptLog.push_back(line);
}

void CBrushRenderer::LoadScript(TStrokePath& path)
{
    CloseScript();
    SetCurrentScriptRenderer(this);
    g_brushScriptMode = 0;
    scriptWidth = scriptWidthMax = 1.0;
    scriptWidthMin = 0.5;
    scriptOpacity = 1.0;
    const CBrushInfo* brush = path.GetBrush();
    for (int i = 0; i < TBrushOptions::kCapacity; ++i)
        scriptParams[i] = brush ? brush->options.value[i] : 0;
    scriptPolygon = TPointList();
    scriptPath.Reset();
    if (const TSize target = TargetSize(); target.width > 0)
        scriptCells.Create(target.width, target.height, 128);

    scriptLoaded = false;
    scriptError.clear();
    scriptRunError.clear();
    if (scriptAdopted) {
        scriptState = std::move(scriptAdopted);
        scriptLoaded = true;
        // What the reading's renderer held went with it; the path's buffers
        // this renderer keeps from an earlier stroke count instead.
        (void)scriptState->SetHostBytes(ScriptListBytes(*this));
        return;
    }
    scriptState = std::make_unique<CLuaSandbox>(scriptLimits ? *scriptLimits : g_brushScriptLimits);
    if (!scriptState->IsOpen()
        || !scriptState->Setup(
            [](lua_State* L) {
                RegisterBrushScriptFunctions(L);
                return 0;
            },
            nullptr)) {
        scriptState.reset();
        scriptError = "not enough memory";
        return;
    }
    (void)scriptState->SetHostBytes(ScriptListBytes(*this));
    lua_State* L = scriptState->State();

    const std::wstring name = ScriptFilePath(brush);
    if (name.empty())
        return;
    std::string fileText;
    if (!scriptText && !ReadScriptText(name, fileText, scriptError))
        return;
    const std::string& text = scriptText ? *scriptText : fileText;
    ++g_scriptLoadCount;
    int status = scriptState->LoadText(text.c_str(), text.size());
    if (status == 0)
        status = scriptState->Call(0, LUA_MULTRET);
    if (status != 0)
        StopScript(scriptState->ErrorText(), false);
    else
        scriptLoaded = true;
    if (scriptState)
        lua_settop(L, 0);
}

void CBrushRenderer::StopScript(const std::string& message, bool inStroke)
{
    // The state goes at once: a script that failed would fail again, and a
    // hoarding one gives its memory back.
    scriptState.reset();
    scriptLoaded = false;
    if (!inStroke) {
        scriptError = message;
        return;
    }
    if (scriptRunError.empty())
        scriptRunError = message;
    scriptFailurePending = true;
}

int CBrushRenderer::CallScript(const char* name, std::initializer_list<double> args, int nresults, bool optional,
                               bool inStroke)
{
    const int status = scriptState->CallGlobal(name, args, nresults, optional);
    if (status != 0 && status != CLuaSandbox::kMissing)
        StopScript(scriptState->ErrorText(), inStroke);
    return status;
}

std::string CBrushRenderer::TakeScriptFailure()
{
    if (!scriptFailurePending)
        return std::string();
    scriptFailurePending = false;
    return scriptRunError.empty() ? scriptError : scriptRunError;
}

bool CBrushRenderer::TestScriptMain(TStrokePath& path)
{
    LoadScript(path);
    if (scriptLoaded && CallScript("main", {0.0, 0.0, 1.0}, 1, false, false) != 0) {
        CloseScript();
        return false;
    }
    const bool loaded = scriptLoaded;
    CloseScript();
    return loaded;
}

bool CBrushRenderer::ReadUseBase(bool& outUseBase)
{
    if (!scriptLoaded || CallScript("use_base", {}, 1, true, false) != 0)
        return false;
    lua_State* L = scriptState->State();
    outUseBase = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);
    return true;
}

void CBrushRenderer::ReadDefaultSize(double& size, double& minRatio)
{
    if (!scriptLoaded || CallScript("default_size", {}, 2, true, false) != 0)
        return;
    lua_State* L = scriptState->State();
    const double s = lua_tonumber(L, -2);
    const double m = lua_tonumber(L, -1);
    size = std::clamp(s == s ? s : 0.1, 0.1, 1000.0);
    minRatio = std::clamp(m == m ? m : 0.0, 0.0, 1.0);
    lua_settop(L, 0);
}

bool CBrushRenderer::ReadParam(int index, std::wstring& outName, int& outMin, int& outMax, int& outDefault)
{
    char name[24];
    std::snprintf(name, sizeof name, "param%d", index + 1);
    if (!scriptLoaded || CallScript(name, {}, 4, true, false) != 0)
        return false;
    lua_State* L = scriptState->State();
    outName = Utf8ToWide(LuaValueText(L, -4));
    int lo = RoundedInt(L, -3);
    int hi = RoundedInt(L, -2);
    outDefault = RoundedInt(L, -1);
    lua_settop(L, 0);
    if (hi < lo)
        std::swap(lo, hi);
    outMin = std::max(lo, 0);
    outMax = std::min(hi, 100);
    return true;
}

void CBrushRenderer::RunScriptMainIfScript(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    if (type == kBrushProgram)
        RunScriptMain(state, i, d, t, dabDrawn);
}

void CBrushRenderer::RunScriptMain(TDabState& state, int i, double d, double t, bool& dabDrawn)
{
    state.ownArea = true;
    if (!firstDab && d < 0.01)
        return;
    TStrokePath& path = *state.path;
    const double frac = t - std::trunc(t);
    double x = 0.0;
    double y = 0.0;
    double pressure = 0.0;
    double len = 0.0;
    path.Interpolate(i, frac, x, y, pressure, len);
    if (firstDab && !scriptLoadTried) {
        LoadScript(path);
        scriptLoadTried = true;
        scriptFailurePending = !scriptError.empty();
    }
    if (!scriptLoaded || !scriptState)
        return;
    SetCurrentScriptRenderer(this);

    const double f2 = (t + 0.01) - std::trunc(t + 0.01);
    const int i2 = frac > f2 ? i + 1 : i;
    double x2 = 0.0;
    double y2 = 0.0;
    double p2 = 0.0;
    path.Interpolate(i2, f2, x2, y2, p2, len);
    double dx = x2 - x;
    double dy = y2 - y;
    const double l = std::sqrt(dx * dx + dy * dy);
    if (l != 0.0 && l == l) {
        dx /= l;
        dy /= l;
    }
    dirX = dx;
    dirY = dy;
    constexpr double kQuarter = 3.141592653589793 / 2.0;
    normalX = dirX * std::cos(kQuarter) - dirY * std::sin(kQuarter);
    normalY = dirX * std::sin(kQuarter) + dirY * std::cos(kQuarter);

    const TStrokeDrawParams& params = *state.params;
    foreColour = params.colour;
    backColour = params.colour2;
    scriptOpacity = path.GetBrush() ? path.GetBrush()->alpha : 1.0;
    scriptAntiAlias = params.antiAlias;
    scriptWidth = 2.0 * state.radius;
    scriptWidthMax = 2.0 * state.maxRadius;
    scriptWidthMin = 2.0 * state.minRadius;
    scriptDirty.Clear();

    dabDrawn = true;
    if (CallScript("main", {x, y, pressure}, 1, false, true) == 0)
        lua_settop(scriptState->State(), 0);

    if (firstDab && scriptDirty.IsNull())
        scriptDirty = TRect(static_cast<int>(x), static_cast<int>(y), 1, 1);
    state.ownAreaRect.Unite(scriptDirty);
}

void CBrushRenderer::RunScriptLast(TStrokePath& path, const TStrokeDrawParams& params, double x, double y,
                                   double pressure)
{
    if (firstDab) {
        LoadScript(path);
        scriptFailurePending = !scriptError.empty();
    }
    if (const CBrushInfo* brush = path.GetBrush()) {
        scriptWidth = scriptWidthMax = brush->PressureSize(1.0);
        scriptWidthMin = brush->PressureSize(0.0);
        scriptOpacity = brush->alpha;
    }
    foreColour = params.colour;
    backColour = params.colour2;
    scriptAntiAlias = params.antiAlias;
    if (!scriptLoaded || !scriptState)
        return;
    SetCurrentScriptRenderer(this);
    const int status = CallScript("last", {x, y, pressure}, 1, true, true);
    if (status == CLuaSandbox::kMissing)
        return;
    if (status == 0)
        lua_settop(scriptState->State(), 0);
    if (g_brushScriptMode != 1 || scriptDirty.IsNull() || !path.GetBrush())
        return;
    const CBrushInfo& brush = *path.GetBrush();
    if (depth == 32)
        CompositeStroke32(brush, params, scriptDirty);
    else if (depth == 8)
        CompositeStroke8(brush, params, scriptDirty);
    else if (depth == 1)
        CompositeStroke1(brush, params, scriptDirty);
}

std::string LoadScriptBrushParams(CBrushInfo& brush, bool resetValues, std::unique_ptr<CLuaSandbox>* keepLoaded,
                                  const std::string* scriptText)
{
    if (brush.type != kBrushProgram)
        return std::string();
    brush.options.count = 0;
    std::string text;
    std::string result;
    bool loadFailed = false;
    if (scriptText)
        text = *scriptText;
    else
        loadFailed = !ReadScriptText(ScriptFilePath(&brush), text, result);
    TStrokePath path;
    path.SetBrush(&brush);
    CBrushRenderer renderer;
    renderer.scriptText = &text;
    // Every reading runs the script in a fresh state, as every stroke does:
    // a global or a polygon that one setting's function leaves never reaches
    // the next. All of them share one call's budget, so choosing a brush
    // costs its script one budget at most however many settings it has.
    std::int64_t spentMs = 0;
    TLuaLimits limits = BrushScriptChoiceLimits();
    limits.sharedSpentMs = &spentMs;
    renderer.scriptLimits = limits;
    // The first error is the one reported. A script that fails to load fails
    // the same way for every reading, and once the budget is spent every load
    // would be stopped: neither is loaded again.
    const auto loadFresh = [&] {
        if (loadFailed || (spentMs >= limits.totalBudgetMs && !result.empty()))
            return false;
        renderer.LoadScript(path);
        if (!renderer.scriptLoaded) {
            loadFailed = true;
            if (result.empty())
                result = renderer.scriptError;
        }
        return renderer.scriptLoaded;
    };
    const auto noteError = [&] {
        if (result.empty())
            result = renderer.scriptError;
    };
    for (int index = 0; index < TBrushOptions::kCapacity; ++index) {
        std::wstring name;
        int lo = 0;
        int hi = 0;
        int def = 0;
        if (loadFresh() && renderer.ReadParam(index, name, lo, hi, def)) {
            brush.options.name[index] = name;
            brush.options.min[index] = lo;
            brush.options.max[index] = hi;
            ++brush.options.count;
            if (resetValues)
                brush.options.value[index] = def;
        }
        noteError();
    }
    brush.options.ClampValues();
    bool useBase = false;
    brush.useBase = loadFresh() && renderer.ReadUseBase(useBase) ? useBase : false;
    noteError();
    if (resetValues) {
        double size = 10.0;
        double minRatio = 0.0;
        if (loadFresh())
            renderer.ReadDefaultSize(size, minRatio);
        noteError();
        brush.size = size;
        brush.R = size;
        brush.minR = minRatio;
    }
    renderer.CloseScript();
    if (keepLoaded && result.empty() && !loadFailed) {
        // The preview stroke's state: fresh, its top level run and nothing
        // else, under a budget of its own as the preview's own load would be.
        renderer.scriptLimits = BrushScriptChoiceLimits();
        renderer.LoadScript(path);
        if (renderer.scriptLoaded)
            *keepLoaded = std::move(renderer.scriptState);
        renderer.CloseScript();
    }
    return result;
}

} // namespace vorn
