// The 60 bs_ functions of brush scripts. Each acts on the renderer of the
// running script. A function reads the last n values of its call (extra
// leading arguments are ignored); called with fewer than it needs, or with
// no running script, it changes nothing, returns its usual number of results
// as zeros and, when a renderer is there, logs the refusal. Integers are
// rounded to nearest (ties to even); any number is safe to pass.
//
// The Lua errors they raise are a bound of the host reached (the points of
// the polygon or the path, what one fill may cost): such a script would
// otherwise grow the host's memory or hold the program in C, where the time
// budget cannot stop it; the memory cap's error, since what the host holds
// for the script (its polygon and path) and what one fill works with count
// against the cap with its Lua heap, charged before the host allocates;
// and the budget's own stop, which the functions that draw or walk the
// whole polygon or path check before they start, since a loop of them would
// otherwise run far past the budget between two of the count hook's looks
// at the clock. Any of them ends the script like any other error.
//
// Lua errors unwind by longjmp: nothing here keeps an object with a
// destructor alive across a Lua call that can raise.
#include "engine/brush/brush_renderer.h"

#include "engine/blend/blend_kernels.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/clock.h"
#include "engine/support/numeric.h"
#include "engine/support/random.h"

#include <algorithm>
#include <cmath>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace vorn {

extern bool g_brushScriptPreview;

namespace {

// The call's arguments: value k (0-based) of the n the function takes.
struct TArgs {
    lua_State* L = nullptr;
    int base = 1;
    double Num(int k) const { return lua_tonumber(L, base + k); }
    int Int(int k) const
    {
        const double v = lua_tonumber(L, base + k);
        if (!(v == v))
            return 0;
        return static_cast<int>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
    }
};

// The renderer and the arguments when the call can act; otherwise pushes
// `results` zeros and gives null.
CBrushRenderer* Begin(lua_State* L, const char* name, int needed, int results, TArgs& args)
{
    CBrushRenderer* r = CurrentScriptRenderer();
    const int top = lua_gettop(L);
    if (r && top >= needed) {
        args.L = L;
        args.base = top - needed + 1;
        return r;
    }
    if (r) {
        r->ScriptLog(std::string(name) + ": called with " + std::to_string(top) + " arguments, needs "
                     + std::to_string(needed) + "; ignored");
    }
    for (int i = 0; i < results; ++i)
        lua_pushnumber(L, 0.0);
    return nullptr;
}

// Begin for a function whose one call can take milliseconds: a spent
// budget stops the script before it starts.
CBrushRenderer* BeginCostly(lua_State* L, const char* name, int needed, int results, TArgs& args)
{
    CLuaSandbox::Poll(L);
    return Begin(L, name, needed, results, args);
}

TBpp32 ColourOf(int r, int g, int b)
{
    return 0xff000000u | static_cast<TBpp32>(r & 255) << 16 | static_cast<TBpp32>(g & 255) << 8
        | static_cast<TBpp32>(b & 255);
}

int PushColour(lua_State* L, TBpp32 c)
{
    lua_pushinteger(L, static_cast<lua_Integer>((c >> 16) & 255));
    lua_pushinteger(L, static_cast<lua_Integer>((c >> 8) & 255));
    lua_pushinteger(L, static_cast<lua_Integer>(c & 255));
    return 3;
}

template <int N>
int Param(lua_State* L)
{
    TArgs a;
    CBrushRenderer* r = Begin(L, "bs_param", 0, 1, a);
    if (r)
        lua_pushinteger(L, r->scriptParams[N - 1]);
    return 1;
}

int SetMode(lua_State* L)
{
    TArgs a;
    if (Begin(L, "bs_setmode", 1, 0, a))
        g_brushScriptMode = a.Int(0);
    return 0;
}

int Preview(lua_State* L)
{
    lua_pushboolean(L, g_brushScriptPreview ? 1 : 0);
    return 1;
}

int Lang(lua_State* L)
{
    lua_pushstring(L, g_languageCode.empty() ? "en" : g_languageCode.c_str());
    return 1;
}

// Queries of one renderer value without arguments.
template <class TGet>
int Query(lua_State* L, const char* name, TGet&& get)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, name, 0, 1, a))
        lua_pushnumber(L, get(*r));
    return 1;
}

int CanvasWidth(lua_State* L)
{
    return Query(L, "bs_canvas_width", [](CBrushRenderer& r) { return r.canvasWidth; });
}
int CanvasHeight(lua_State* L)
{
    return Query(L, "bs_canvas_height", [](CBrushRenderer& r) { return r.canvasHeight; });
}
int CanvasDpi(lua_State* L)
{
    return Query(L, "bs_canvas_dpi", [](CBrushRenderer& r) { return r.canvasDpi; });
}
int CanvasAngle(lua_State* L)
{
    return Query(L, "bs_canvas_angle", [](CBrushRenderer& r) { return r.viewAngle; });
}
int Width(lua_State* L)
{
    return Query(L, "bs_width", [](CBrushRenderer& r) { return r.scriptWidth; });
}
int WidthMax(lua_State* L)
{
    return Query(L, "bs_width_max", [](CBrushRenderer& r) { return r.scriptWidthMax; });
}
int WidthMin(lua_State* L)
{
    return Query(L, "bs_width_min", [](CBrushRenderer& r) { return r.scriptWidthMin; });
}
int Opaque(lua_State* L)
{
    return Query(L, "bs_opaque", [](CBrushRenderer& r) { return r.scriptOpacity; });
}
int Opacity(lua_State* L)
{
    return Query(L, "bs_opacity", [](CBrushRenderer& r) { return r.scriptOpacity; });
}
int Ms(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(ElapsedMs()));
    return 1;
}
int Count(lua_State* L)
{
    lua_pushinteger(L, ScriptStrokeCount());
    return 1;
}

int Distance(lua_State* L)
{
    TArgs a;
    if (Begin(L, "bs_distance", 2, 1, a))
        lua_pushnumber(L, Length(a.Num(0), a.Num(1)));
    return 1;
}

int Grand(lua_State* L)
{
    TArgs a;
    if (Begin(L, "bs_grand", 2, 1, a))
        lua_pushnumber(L, RandomGauss(a.Num(0), a.Num(1)));
    return 1;
}

int Atan(lua_State* L)
{
    TArgs a;
    if (Begin(L, "bs_atan", 2, 1, a))
        lua_pushnumber(L, Angle(a.Num(1), a.Num(0)));
    return 1;
}

int Rotate(lua_State* L)
{
    TArgs a;
    if (Begin(L, "bs_rotate", 3, 2, a)) {
        const double x = a.Num(0);
        const double y = a.Num(1);
        const double t = a.Num(2);
        lua_pushnumber(L, x * std::cos(t) - y * std::sin(t));
        lua_pushnumber(L, x * std::sin(t) + y * std::cos(t));
    }
    return 2;
}

int Base(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_base", 0, 2, a)) {
        if (r->baseX == -1.0 && r->baseY == -1.0) {
            lua_pushnumber(L, -1.0);
            lua_pushnumber(L, -1.0);
        } else {
            lua_pushnumber(L, r->baseX - r->layerOffsetX);
            lua_pushnumber(L, r->baseY - r->layerOffsetY);
        }
    }
    return 2;
}

int Fore(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_fore", 0, 3, a))
        PushColour(L, r->foreColour);
    return 3;
}

int Bg(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_bg", 0, 3, a))
        PushColour(L, r->backColour);
    return 3;
}

int ForeBg(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_forebg", 1, 3, a)) {
        // The amount is taken as a 16-bit integer of which the blend sees
        // only the low byte, so amounts above 1 wrap.
        const double amount = a.Num(0) * 255.0;
        const long long v = amount == amount ? static_cast<long long>(std::clamp(amount, -1e15, 1e15)) : 0;
        const std::uint8_t op = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xff);
        TBpp32 c = r->backColour;
        BlendNormalKeepAlpha32(c, r->foreColour, op);
        PushColour(L, c);
    }
    return 3;
}

int PixelGet(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_pixel_get", 2, 4, a)) {
        const TBpp32 c = r->PixelGet(a.Int(0), a.Int(1));
        PushColour(L, c);
        lua_pushinteger(L, static_cast<lua_Integer>(c >> 24));
    }
    return 4;
}

int PixelGetAlpha(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_pixel_get_alpha", 2, 1, a))
        lua_pushinteger(L, r->PixelGetAlpha(a.Int(0), a.Int(1)));
    return 1;
}

int PixelSet(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_pixel_set", 6, 0, a))
        r->PixelSet(a.Int(0), a.Int(1), a.Int(2) & 255, a.Int(3) & 255, a.Int(4) & 255, a.Int(5) & 255);
    return 0;
}

int Rect(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_rect", 8, 0, a))
        r->DrawRect(a.Int(0), a.Int(1), a.Int(2), a.Int(3), ColourOf(a.Int(4), a.Int(5), a.Int(6)), a.Int(7) & 255);
    return 0;
}

// The room a list of n elements grown one at a time holds: its buffer
// doubles as it fills.
std::size_t Room(std::size_t n)
{
    std::size_t room = n > 0 ? 1 : 0;
    while (room < n)
        room *= 2;
    return room;
}

} // namespace

std::size_t ScriptListBytes(const CBrushRenderer& r, std::size_t morePoints, std::size_t moreSegments)
{
    // The polygon is given up whenever it is emptied, so its buffer is the
    // room of its points; the path keeps its buffers, which show.
    const CCurvePath& path = r.scriptPath;
    const std::size_t segments =
        std::max(path.XSegments().capacity(), Room(static_cast<std::size_t>(path.SegmentCount()) + moreSegments));
    return Room(r.scriptPolygon.Size() + morePoints) * sizeof(TPointD) + segments * 2 * sizeof(TCubicSegment)
        + std::max(path.CornerFlags().capacity(), segments) / 8;
}

namespace {

// Charges the polygon and path with room for what the call adds, and
// `work` bytes the call is about to work with; past the memory cap,
// charges what they hold and stops the script with the cap's error. Call
// before anything with a destructor is alive.
void Charge(lua_State* L, const CBrushRenderer& r, std::size_t morePoints, std::size_t moreSegments,
            std::size_t work)
{
    if (CLuaSandbox::ChargeHost(L, ScriptListBytes(r, morePoints, moreSegments) + work))
        return;
    (void)CLuaSandbox::ChargeHost(L, ScriptListBytes(r));
    CLuaSandbox::RaiseMemoryError(L);
}

int FillTooLarge(lua_State* L, const char* name)
{
    return luaL_error(L, "%s: the shape is too large to fill (more than %d points, or more than %d pixels and "
                         "edge rows inside the layer)",
                      name, static_cast<int>(kMaxScriptFillPoints), static_cast<int>(kMaxScriptFillWork));
}

int Ellipse(lua_State* L)
{
    TArgs a;
    CBrushRenderer* r = BeginCostly(L, "bs_ellipse", 9, 0, a);
    if (!r)
        return 0;
    const double x = a.Num(0);
    const double y = a.Num(1);
    const double w = a.Num(2);
    const double h = a.Num(3);
    const TBpp32 colour = ColourOf(a.Int(5), a.Int(6), a.Int(7));
    const int alpha = a.Int(8) & 255;
    bool filled = true;
    bool fits = true;
    if (w == h && w <= 1000.0) {
        r->DrawEllipseDab(x, y, w * 0.5, colour, alpha, true, 1.0);
    } else {
        TPointList outline;
        outline.MakeEllipse(x, y, w, h, a.Num(4));
        const std::size_t work = Room(outline.Size()) * sizeof(TPointD)
            + ScriptFillWorkBytes(outline.Size(), r->TargetSize().width);
        fits = CLuaSandbox::ChargeHost(L, ScriptListBytes(*r) + work);
        if (fits)
            filled = r->FillPath(outline, colour, alpha);
    }
    // The outline is gone: the charge of its fill ends, or is refused.
    Charge(L, *r, 0, 0, 0);
    if (!fits)
        CLuaSandbox::RaiseMemoryError(L);
    return filled ? 0 : FillTooLarge(L, "bs_ellipse");
}

int Air(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_air", 8, 0, a))
        r->DrawEllipseDab(a.Num(0), a.Num(1), a.Num(2) * 0.5, ColourOf(a.Int(4), a.Int(5), a.Int(6)),
                          a.Int(7) & 255, false, a.Num(3));
    return 0;
}

int Dir(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_dir", 0, 2, a)) {
        lua_pushnumber(L, r->dirX);
        lua_pushnumber(L, r->dirY);
    }
    return 2;
}

int Normal(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_normal", 0, 2, a)) {
        lua_pushnumber(L, r->normalX);
        lua_pushnumber(L, r->normalY);
    }
    return 2;
}

// Bounding box of points as (left, top, width, height); (0, 0, -1, -1)
// when there are none.
struct TBox {
    bool any = false;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    void Add(double x, double y)
    {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    int Push(lua_State* L) const
    {
        lua_pushnumber(L, any ? x0 : 0.0);
        lua_pushnumber(L, any ? y0 : 0.0);
        lua_pushnumber(L, any ? x1 - x0 : -1.0);
        lua_pushnumber(L, any ? y1 - y0 : -1.0);
        return 4;
    }
};

int ListFull(lua_State* L, const char* name, const char* list)
{
    return luaL_error(L, "%s: the %s already holds %d points, the most a script may build", name, list,
                      static_cast<int>(kMaxScriptPoints));
}

int Polygon(lua_State* L)
{
    TArgs a;
    CBrushRenderer* r = Begin(L, "bs_polygon", 2, 0, a);
    if (!r)
        return 0;
    if (r->scriptPolygon.Size() >= kMaxScriptPoints)
        return ListFull(L, "bs_polygon", "polygon");
    Charge(L, *r, 1, 0, 0);
    r->scriptPolygon.Push(a.Num(0), a.Num(1));
    return 0;
}

int PolygonMove(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_polygon_move", 2, 0, a)) {
        const double dx = a.Num(0);
        const double dy = a.Num(1);
        for (TPointD& p : r->scriptPolygon) {
            p.x += dx;
            p.y += dy;
        }
    }
    return 0;
}

int PolygonMoveCenter(lua_State* L)
{
    TArgs a;
    CBrushRenderer* r = BeginCostly(L, "bs_polygon_move_center", 0, 0, a);
    if (!r || r->scriptPolygon.Empty())
        return 0;
    double sx = 0.0;
    double sy = 0.0;
    for (const TPointD& p : r->scriptPolygon) {
        sx += p.x;
        sy += p.y;
    }
    const double n = static_cast<double>(r->scriptPolygon.Size());
    for (TPointD& p : r->scriptPolygon) {
        p.x -= sx / n;
        p.y -= sy / n;
    }
    return 0;
}

int PolygonRotate(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_polygon_rotate", 1, 0, a)) {
        const double c = std::cos(a.Num(0));
        const double s = std::sin(a.Num(0));
        for (TPointD& p : r->scriptPolygon) {
            const double x = p.x;
            p.x = x * c - p.y * s;
            p.y = x * s + p.y * c;
        }
    }
    return 0;
}

int PolygonMul(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_polygon_mul", 2, 0, a)) {
        for (TPointD& p : r->scriptPolygon) {
            p.x *= a.Num(0);
            p.y *= a.Num(1);
        }
    }
    return 0;
}

int PolygonRegion(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_polygon_region", 0, 4, a)) {
        TBox box;
        for (const TPointD& p : r->scriptPolygon)
            box.Add(p.x, p.y);
        box.Push(L);
    }
    return 4;
}

int PolygonClear(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_polygon_clear", 0, 0, a)) {
        r->scriptPolygon = TPointList();
        Charge(L, *r, 0, 0, 0);
    }
    return 0;
}

// A path command that adds a segment, refused once the path is full.
template <class TAdd>
int GrowPath(lua_State* L, const char* name, int needed, TAdd&& add)
{
    TArgs a;
    CBrushRenderer* r = Begin(L, name, needed, 0, a);
    if (!r)
        return 0;
    if (static_cast<std::size_t>(r->scriptPath.SegmentCount()) >= kMaxScriptPoints)
        return ListFull(L, name, "path");
    Charge(L, *r, 0, 1, 0);
    add(r, a);
    return 0;
}

int BezierBegin(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_bezier_begin", 2, 0, a)) {
        r->scriptPath.Reset();
        r->scriptPath.SetCurrentPoint(a.Num(0), a.Num(1));
    }
    return 0;
}

int BezierM(lua_State* L)
{
    return GrowPath(L, "bs_bezier_m", 2, [](CBrushRenderer* r, const TArgs& a) {
        r->scriptPath.MoveTo(a.Num(0), a.Num(1));
    });
}

int BezierC(lua_State* L)
{
    return GrowPath(L, "bs_bezier_c", 6, [](CBrushRenderer* r, const TArgs& a) {
        r->scriptPath.CubicTo(a.Num(0), a.Num(1), a.Num(2), a.Num(3), a.Num(4), a.Num(5));
    });
}

int BezierV(lua_State* L)
{
    return GrowPath(L, "bs_bezier_v", 4, [](CBrushRenderer* r, const TArgs& a) {
        r->scriptPath.CurveToStartHandle(a.Num(0), a.Num(1), a.Num(2), a.Num(3));
    });
}

int BezierY(lua_State* L)
{
    return GrowPath(L, "bs_bezier_y", 4, [](CBrushRenderer* r, const TArgs& a) {
        r->scriptPath.CurveToEndHandle(a.Num(0), a.Num(1), a.Num(2), a.Num(3));
    });
}

int BezierL(lua_State* L)
{
    return GrowPath(L, "bs_bezier_l", 2, [](CBrushRenderer* r, const TArgs& a) {
        r->scriptPath.LineTo(a.Num(0), a.Num(1));
    });
}

int BezierMove(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_bezier_move", 2, 0, a))
        r->scriptPath.Translate(a.Num(0), a.Num(1));
    return 0;
}

int BezierMoveCenter(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_bezier_move_center", 0, 0, a))
        r->scriptPath.Normalize();
    return 0;
}

int BezierRotate(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_bezier_rotate", 1, 0, a))
        r->scriptPath.Rotate(a.Num(0));
    return 0;
}

int BezierMul(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_bezier_mul", 2, 0, a))
        r->scriptPath.Scale(a.Num(0), a.Num(1));
    return 0;
}

int BezierRegion(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = BeginCostly(L, "bs_bezier_region", 0, 4, a)) {
        TBox box;
        const auto& xs = r->scriptPath.XSegments();
        const auto& ys = r->scriptPath.YSegments();
        for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
            box.Add(xs[i].p0, ys[i].p0);
            box.Add(xs[i].p1, ys[i].p1);
            box.Add(xs[i].p2, ys[i].p2);
            box.Add(xs[i].p3, ys[i].p3);
        }
        box.Push(L);
    }
    return 4;
}

int BezierClear(lua_State* L)
{
    TArgs a;
    if (CBrushRenderer* r = Begin(L, "bs_bezier_clear", 0, 0, a))
        r->scriptPath.Reset();
    return 0;
}

// Points the path flattens to; counted before anything is made, since a
// long segment flattens to a million points.
std::size_t FlattenedPoints(const CCurvePath& path)
{
    std::size_t points = 1;
    for (int i = 0; i < path.SegmentCount(); ++i) {
        const bool straight = path.XSegments()[static_cast<std::size_t>(i)].IsStraight()
            && path.YSegments()[static_cast<std::size_t>(i)].IsStraight();
        points += straight ? 1 : static_cast<std::size_t>(path.SampleCount(i));
    }
    return points;
}

// The polygon and the path, whose kind is set and which flattens to
// pathPoints points, filled; false when one of them was too large (both are
// emptied all the same).
bool FillPolygonAndPath(CBrushRenderer& r, TBpp32 colour, int alpha, std::size_t pathPoints)
{
    bool filled = true;
    if (!r.scriptPolygon.Empty())
        filled = r.FillPath(r.scriptPolygon, colour, alpha);
    r.scriptPolygon = TPointList();
    CCurvePath& path = r.scriptPath;
    if (filled && path.SegmentCount() > 0) {
        if (pathPoints > kMaxScriptFillPoints) {
            filled = false;
        } else if (path.HasCorner()) {
            std::vector<TPointList> lists;
            path.FlattenSubpaths(lists);
            filled = r.FillPolygon(lists, colour, alpha);
        } else {
            TPointList list;
            list.Reserve(pathPoints);
            path.Flatten(list);
            filled = r.FillPath(list, colour, alpha);
        }
    }
    path.Reset();
    return filled;
}

// What a fill of the polygon and then of the path works with at most, the
// path's flattened outlines included (nothing for a path past the fill's
// bound, which is refused before it is flattened).
std::size_t FillBytes(const CBrushRenderer& r, std::size_t pathPoints)
{
    const int width = r.TargetSize().width;
    std::size_t work = ScriptFillWorkBytes(r.scriptPolygon.Size(), width);
    if (pathPoints > 0 && pathPoints <= kMaxScriptFillPoints) {
        // One list per sub-path, each grown by doubling, unless it is the
        // only one.
        const CCurvePath& path = r.scriptPath;
        const std::size_t lists = path.HasCorner() ? static_cast<std::size_t>(path.SegmentCount()) + 1 : 1;
        const std::size_t outlines =
            (lists > 1 ? 2 : 1) * pathPoints * sizeof(TPointD) + 2 * lists * sizeof(TPointList);
        work = std::max(work, outlines + ScriptFillWorkBytes(pathPoints, width));
    }
    return work;
}

int Fill(lua_State* L)
{
    TArgs a;
    CBrushRenderer* r = BeginCostly(L, "bs_fill", 4, 0, a);
    if (!r)
        return 0;
    const TBpp32 colour = ColourOf(a.Int(0), a.Int(1), a.Int(2));
    const int alpha = a.Int(3) & 255;
    r->scriptPath.SetKind(1);
    const std::size_t pathPoints = r->scriptPath.SegmentCount() > 0 ? FlattenedPoints(r->scriptPath) : 0;
    // Charged before either fill starts, so a refused fill draws nothing.
    if (!CLuaSandbox::ChargeHost(L, ScriptListBytes(*r) + FillBytes(*r, pathPoints))) {
        r->scriptPolygon = TPointList();
        r->scriptPath.Reset();
        Charge(L, *r, 0, 0, 0);
        CLuaSandbox::RaiseMemoryError(L);
    }
    const bool filled = FillPolygonAndPath(*r, colour, alpha, pathPoints);
    Charge(L, *r, 0, 0, 0);
    return filled ? 0 : FillTooLarge(L, "bs_fill");
}

struct TEntry {
    const char* name;
    lua_CFunction function;
};

const TEntry kFunctions[] = {
    {"bs_param1", Param<1>},
    {"bs_param2", Param<2>},
    {"bs_param3", Param<3>},
    {"bs_param4", Param<4>},
    {"bs_param5", Param<5>},
    {"bs_param6", Param<6>},
    {"bs_param7", Param<7>},
    {"bs_param8", Param<8>},
    {"bs_param9", Param<9>},
    {"bs_param10", Param<10>},
    {"bs_setmode", SetMode},
    {"bs_preview", Preview},
    {"bs_lang", Lang},
    {"bs_canvas_width", CanvasWidth},
    {"bs_canvas_height", CanvasHeight},
    {"bs_canvas_dpi", CanvasDpi},
    {"bs_canvas_angle", CanvasAngle},
    {"bs_width", Width},
    {"bs_width_max", WidthMax},
    {"bs_width_min", WidthMin},
    {"bs_opaque", Opaque},
    {"bs_opacity", Opacity},
    {"bs_distance", Distance},
    {"bs_grand", Grand},
    {"bs_atan", Atan},
    {"bs_rotate", Rotate},
    {"bs_ms", Ms},
    {"bs_count", Count},
    {"bs_base", Base},
    {"bs_fore", Fore},
    {"bs_bg", Bg},
    {"bs_forebg", ForeBg},
    {"bs_pixel_get", PixelGet},
    {"bs_pixel_get_alpha", PixelGetAlpha},
    {"bs_pixel_set", PixelSet},
    {"bs_rect", Rect},
    {"bs_ellipse", Ellipse},
    {"bs_air", Air},
    {"bs_dir", Dir},
    {"bs_normal", Normal},
    {"bs_polygon", Polygon},
    {"bs_polygon_move", PolygonMove},
    {"bs_polygon_move_center", PolygonMoveCenter},
    {"bs_polygon_rotate", PolygonRotate},
    {"bs_polygon_mul", PolygonMul},
    {"bs_polygon_region", PolygonRegion},
    {"bs_polygon_clear", PolygonClear},
    {"bs_bezier_begin", BezierBegin},
    {"bs_bezier_m", BezierM},
    {"bs_bezier_c", BezierC},
    {"bs_bezier_v", BezierV},
    {"bs_bezier_y", BezierY},
    {"bs_bezier_l", BezierL},
    {"bs_bezier_move", BezierMove},
    {"bs_bezier_move_center", BezierMoveCenter},
    {"bs_bezier_rotate", BezierRotate},
    {"bs_bezier_mul", BezierMul},
    {"bs_bezier_region", BezierRegion},
    {"bs_bezier_clear", BezierClear},
    {"bs_fill", Fill},
};

static_assert(sizeof kFunctions / sizeof kFunctions[0] == 60, "scripts see exactly 60 bs_ functions");

} // namespace

void RegisterBrushScriptFunctions(lua_State* L)
{
    for (const TEntry& e : kFunctions) {
        lua_pushcclosure(L, e.function, 0);
        lua_setfield(L, LUA_GLOBALSINDEX, e.name);
    }
}

} // namespace vorn
