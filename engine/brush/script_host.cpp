// The brush-script host: one sandboxed Lua state per stroke (and per
// configuration call), the script's "main" called for every dab candidate
// and "last" at the stroke's end. Errors never leave the host: a failed load
// leaves its message in scriptError and the stroke draws nothing; a failing
// "main" or "last" is skipped and the stroke goes on. A call stopped by the
// time budget or the memory cap ends the script for the rest of the stroke,
// so a looping or hoarding script costs one budget per stroke, not one per
// dab.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/file_system.h"
#include "engine/support/utf8.h"

#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace vorn {

namespace {

// Missing, unreadable and empty files all read as no text (an empty chunk).
bool ReadScriptText(const std::wstring& path, std::string& outText, std::string& outError)
{
    outText.clear();
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (file.size() > kMaxScriptFileBytes) {
        outError = "the script file is larger than 8 MiB";
        return false;
    }
    const QByteArray bytes = file.read(kMaxScriptFileBytes + 1);
    if (bytes.size() > kMaxScriptFileBytes) {
        outError = "the script file is larger than 8 MiB";
        return false;
    }
    outText.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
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

int TargetWidth(const CBrushRenderer& r)
{
    return r.depth == 32 && r.store32 ? r.store32->width
        : r.depth == 8 && r.store8    ? r.store8->width
        : r.depth == 1 && r.store1    ? r.store1->width
                                      : 0;
}

int TargetHeight(const CBrushRenderer& r)
{
    return r.depth == 32 && r.store32 ? r.store32->height
        : r.depth == 8 && r.store8    ? r.store8->height
        : r.depth == 1 && r.store1    ? r.store1->height
                                      : 0;
}

} // namespace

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
    scriptPolygon.Clear();
    scriptPath.Reset();
    if (TargetWidth(*this) > 0)
        scriptCells.Create(TargetWidth(*this), TargetHeight(*this), 128);

    scriptLoaded = false;
    scriptError.clear();
    scriptRunError.clear();
    scriptState = std::make_unique<CLuaSandbox>(scriptLimits);
    if (!scriptState->IsOpen()) {
        scriptState.reset();
        scriptError = "not enough memory";
        return;
    }
    lua_State* L = scriptState->State();
    RegisterBrushScriptFunctions(L);

    std::wstring name = brush ? brush->script : std::wstring();
    if (name.empty())
        return;
    if (!g_brushScriptFolder.empty() && name.find(L'\\') == std::wstring::npos
        && name.find(L'/') == std::wstring::npos)
        name = g_brushScriptFolder + name;
    std::string text;
    if (scriptText)
        text = *scriptText;
    else if (!ReadScriptText(name, text, scriptError))
        return;
    int status = scriptState->LoadText(text.c_str(), text.size());
    if (status == 0)
        status = scriptState->Call(0, LUA_MULTRET);
    if (status != 0)
        scriptError = LuaErrorText(L);
    else
        scriptLoaded = true;
    lua_settop(L, 0);
}

int CBrushRenderer::CallScript(int nargs, int nresults)
{
    const int status = scriptState->Call(nargs, nresults);
    if (status != 0 && scriptState->HitLimit()) {
        // Further calls would each spend the whole budget or fill the
        // memory cap again.
        scriptLoaded = false;
        scriptError = LuaErrorText(scriptState->State());
    }
    return status;
}

bool CBrushRenderer::TestScriptMain(TStrokePath& path)
{
    LoadScript(path);
    if (scriptLoaded) {
        lua_State* L = scriptState->State();
        lua_getglobal(L, "main");
        lua_pushnumber(L, 0.0);
        lua_pushnumber(L, 0.0);
        lua_pushnumber(L, 1.0);
        if (CallScript(3, 1) != 0) {
            scriptError = LuaErrorText(L);
            CloseScript();
            return false;
        }
    }
    const bool loaded = scriptLoaded;
    CloseScript();
    return loaded;
}

bool CBrushRenderer::CallUseBase(TStrokePath& path, bool& outUseBase)
{
    LoadScript(path);
    bool ok = false;
    if (scriptLoaded) {
        lua_State* L = scriptState->State();
        lua_getglobal(L, "use_base");
        if (CallScript(0, 1) == 0) {
            outUseBase = lua_toboolean(L, -1) != 0;
            ok = true;
        }
    }
    CloseScript();
    return ok;
}

int CBrushRenderer::CallDefaultSize(TStrokePath& path, double& size, double& minRatio)
{
    LoadScript(path);
    if (scriptLoaded) {
        lua_State* L = scriptState->State();
        lua_getglobal(L, "default_size");
        if (CallScript(0, 2) == 0) {
            const double s = lua_tonumber(L, -2);
            const double m = lua_tonumber(L, -1);
            size = std::clamp(s == s ? s : 0.1, 0.1, 1000.0);
            minRatio = std::clamp(m == m ? m : 0.0, 0.0, 1.0);
        }
    }
    CloseScript();
    return 0;
}

bool CBrushRenderer::CallParam(TStrokePath& path, int index, std::wstring& outName, int& outMin, int& outMax,
                               int& outDefault)
{
    LoadScript(path);
    if (!scriptLoaded) {
        CloseScript();
        return false;
    }
    lua_State* L = scriptState->State();
    char name[24];
    std::snprintf(name, sizeof name, "param%d", index + 1);
    lua_getglobal(L, name);
    if (CallScript(0, 4) != 0) {
        CloseScript();
        return false;
    }
    const int t = lua_type(L, -4);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -4, &len);
        outName = Utf8ToWide(std::string(s, len));
    } else {
        outName.clear();
    }
    int lo = RoundedInt(L, -3);
    int hi = RoundedInt(L, -2);
    outDefault = RoundedInt(L, -1);
    lua_pop(L, 4);
    if (hi < lo)
        std::swap(lo, hi);
    outMin = std::max(lo, 0);
    outMax = std::min(hi, 100);
    CloseScript();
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
    lua_State* L = scriptState->State();
    lua_getglobal(L, "main");
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, pressure);
    if (CallScript(3, 1) != 0 && scriptRunError.empty())
        scriptRunError = LuaErrorText(L);
    lua_settop(L, 0);

    if (firstDab && scriptDirty.IsNull())
        scriptDirty = TRect(static_cast<int>(x), static_cast<int>(y), 1, 1);
    state.ownAreaRect.Unite(scriptDirty);
}

void CBrushRenderer::RunScriptLast(TStrokePath& path, const TStrokeDrawParams& params, double x, double y,
                                   double pressure)
{
    if (firstDab)
        LoadScript(path);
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
    lua_State* L = scriptState->State();
    lua_getglobal(L, "last");
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, 0);
        return;
    }
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, pressure);
    if (CallScript(3, 1) != 0 && scriptRunError.empty())
        scriptRunError = LuaErrorText(L);
    lua_settop(L, 0);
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

std::string LoadScriptBrushParams(CBrushInfo& brush, bool resetValues, const std::string* scriptText)
{
    std::string result;
    if (brush.type != kBrushProgram)
        return result;
    brush.options.count = 0;
    TStrokePath path;
    path.SetBrush(&brush);
    CBrushRenderer renderer;
    renderer.scriptText = scriptText;
    for (int index = 0; index < TBrushOptions::kCapacity; ++index) {
        std::wstring name;
        int lo = 0;
        int hi = 0;
        int def = 0;
        if (renderer.CallParam(path, index, name, lo, hi, def)) {
            brush.options.name[index] = name;
            brush.options.min[index] = lo;
            brush.options.max[index] = hi;
            ++brush.options.count;
            if (resetValues)
                brush.options.value[index] = def;
        }
        result = renderer.scriptError;
        // A script that does not load fails every later call the same way;
        // stop rather than spend its time budget a dozen times.
        if (!result.empty() && index == 0 && brush.options.count == 0)
            break;
    }
    brush.options.ClampValues();
    const bool unloadable = !result.empty() && brush.options.count == 0;
    bool useBase = false;
    brush.useBase = !unloadable && renderer.CallUseBase(path, useBase) ? useBase : false;
    if (resetValues) {
        double size = 10.0;
        double minRatio = 0.0;
        if (!unloadable)
            renderer.CallDefaultSize(path, size, minRatio);
        brush.size = size;
        brush.R = size;
        brush.minR = minRatio;
    }
    return result;
}

} // namespace vorn
