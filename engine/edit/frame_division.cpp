/*
 * Splits frames into smaller ones, along a drawn line, into a grid or in two at a point. On a
 * vector layer the pieces are vector objects; the line and grid commands otherwise work on the
 * layer's frame materials. A command first works out gaps, cuts and capacity while nothing has
 * changed, then makes the pieces inside CutWholeOrTakeBack, so that the division is recorded as
 * one step. The original frame becomes one of the pieces and only the others are added. Frame
 * pointers are held across those additions, so the lists must keep their objects in place.
 */
#include "engine/edit/frame_division.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/line.h"
#include "engine/support/units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorn {
namespace {

struct TGaps {
    int x = 0;
    int y = 0;
};

// Tenths turn millimetres into the centimetres CmToPixel takes: 5 mm goes in as 0.5.
int MmToPixels(int mm, int dpi)
{
    return CmToPixel(mm * 0.1, dpi);
}

// The fallback is static so that the returned reference stays good after the call.
const CToolSettings& ToolSettingsOf(const TEditContext& context)
{
    static const CToolSettings defaults;
    return context.toolSettings ? *context.toolSettings : defaults;
}

TGaps EngineGaps(const CMangaDocument& doc)
{
    static const CEngineSettings defaults;
    const CEngineSettings& e = doc.engineSettings ? *doc.engineSettings : defaults;
    // Unit 1 means the gaps are already in pixels; any other value is read as millimetres at the
    // document's resolution.
    if (e.frameGapUnit == 1)
        return TGaps{e.frameGapX, e.frameGapY};
    return TGaps{MmToPixels(e.frameGapX, doc.dpi), MmToPixels(e.frameGapY, doc.dpi)};
}

// Each axis has its own unit, so one gap may be converted while the other is not: unit 0 is
// pixels, any other millimetres. The context must have a document, since its dpi is read in either
// case.
TGaps ToolGaps(const TEditContext& context, bool convert)
{
    const CToolSettings& t = ToolSettingsOf(context);
    const int dpi = context.document->dpi;
    return TGaps{convert && t.divideUnitX != 0 ? MmToPixels(t.divideGapX, dpi) : t.divideGapX,
                 convert && t.divideUnitY != 0 ? MmToPixels(t.divideGapY, dpi) : t.divideGapY};
}

// Null stands for no document, no active layer or a layer of another kind. The dispatching
// commands use that null to choose the material route.
CMangaLayer* ActiveVectorLayer(const TEditContext& context)
{
    CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    return layer && layer->IsVector() ? layer : nullptr;
}

bool IsFrameKind(int kind)
{
    return kind == kVectorRectFrame || kind == kVectorFrame;
}

// A rectangle's corners start at (x, y) and go along x first, so edge 0 lies at y, edge 1 at x +
// width, edge 2 at y + height and edge 3 at x. Crossings and SplitPolygon number edges by this
// order.
TPointList FrameOutline(const CMangaVectorObject& o)
{
    if (o.kind != kVectorRectFrame)
        return o.points;
    TPointList p;
    const TRect& b = o.box;
    p.Push(b.x, b.y);
    p.Push(b.x + b.width, b.y);
    p.Push(b.x + b.width, b.y + b.height);
    p.Push(b.x, b.y + b.height);
    return p;
}

// edge is the index of the outline point where the crossed edge starts; the edge ends at the next
// point, and the last one wraps to point 0.
struct TCrossing {
    TPointD p;
    int edge = 0;
};

// The crossings of the cut with the outline's edges that lie on both, in
// edge order.
std::vector<TCrossing> Crossings(const TPointList& outline, const TLineD& cut)
{
    std::vector<TCrossing> out;
    const int n = static_cast<int>(outline.Size());
    for (int k = 0; k < n; ++k) {
        TLineD edge;
        edge.SetPoints(outline[static_cast<std::size_t>(k)], outline[static_cast<std::size_t>((k + 1) % n)]);
        TPointD p;
        if (edge.Intersect(cut, p) && cut.ProjectsInside(p) && edge.ProjectsInside(p))
            out.push_back(TCrossing{p, k});
    }
    return out;
}

void Refresh(CMangaVectorObject& o)
{
    o.UpdateIcon();
    (void)o.RenderImage();
}

// Records the layer and runs cut(), which gives whether every piece was
// had: a division that could not be had whole goes back with its step and
// ends the command as memory running out.
template <class TCut>
void CutWholeOrTakeBack(const TEditContext& context, CMangaLayer& layer, const char* undoName, TCut&& cut)
{
    // The layer is recorded before cut() touches it, and the && keeps cut() from running when the
    // recording failed. cut() may therefore return false half way through its pieces.
    WriteWholeOrTakeBack(context, [&] {
        return RecordedOrWithdrawn(*context.history,
                                   [&] {
                                       return context.history->RecordLayer(layer, context.document->ActiveIndex(),
                                                                           undoName);
                                   })
            && cut();
    });
}

// The two polygons of an oblique cut; the moved ends keep to their edges.
void SplitPolygon(const TPointList& pts, const TCrossing& c1, const TCrossing& c2, bool steep, int w,
                  TPointList& a, TPointList& b)
{
    // The crossings must come in edge order, c1 before c2. Piece a takes the points up to c1's
    // edge and those after c2's, piece b the points between, and each gets two new ends. A
    // four-point outline cut on edges 0 and 1 gives a five points and b three.
    const int n = static_cast<int>(pts.Size());
    const auto at = [&](int i) { return pts[static_cast<std::size_t>((i + n) % n)]; };
    // An edge without extent along the divisor gives slope 0 instead of a division by zero, and
    // the end then moves along one axis only.
    const auto slope = [&](int k, bool dyPerDx) {
        const TPointD p = at(k), q = at(k + 1);
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (dyPerDx)
            return dx == 0.0 ? 0.0 : dy / dx;
        return dy == 0.0 ? 0.0 : dx / dy;
    };
    const auto moved = [&](const TCrossing& c, double amount) {
        return steep ? TPointD{c.p.x + amount, c.p.y + amount * slope(c.edge, true)}
                     : TPointD{c.p.x + amount * slope(c.edge, false), c.p.y + amount};
    };
    // Piece a holds the start point of c1's edge, so its ends move towards that point. In a 100 by
    // 60 frame at the origin, a steep cut meets edge 0 at x 42.5 and edge 2 at 57.5. With w 5, toA
    // is -5: a ends at 37.5 and 52.5, b begins at 47.5 and 62.5.
    const bool beyond = steep ? c1.p.x > at(c1.edge).x : c1.p.y > at(c1.edge).y;
    const double toA = beyond ? -w : w;
    a.Clear();
    b.Clear();
    for (int i = 0; i <= c1.edge; ++i)
        a.Push(at(i));
    a.Push(moved(c1, toA));
    a.Push(moved(c2, toA));
    for (int i = c2.edge + 1; i < n; ++i)
        a.Push(at(i));
    b.Push(moved(c1, -toA));
    for (int i = c1.edge + 1; i <= c2.edge; ++i)
        b.Push(at(i));
    b.Push(moved(c2, -toA));
}

// Position and size each drop their fraction separately: x0 10.6 and x1 20.4 give x 10 and width
// 9.
TRect ItemBounds(const CMangaMaterial& item)
{
    const TMaterialState& s = item.state;
    return TRect(static_cast<int>(s.x0), static_cast<int>(s.y0), static_cast<int>(s.x1 - s.x0),
                 static_cast<int>(s.y1 - s.y0));
}

// Corners come in the same order as in FrameOutline, starting at (x0, y0) and going along x first.
TPointList ItemOutline(const CMangaMaterial& item)
{
    if (item.type != kMaterialFrameRect)
        return item.state.points;
    const TMaterialState& s = item.state;
    TPointList p;
    p.Push(s.x0, s.y0);
    p.Push(s.x1, s.y0);
    p.Push(s.x1, s.y1);
    p.Push(s.x0, s.y1);
    return p;
}

// Finds an object by identity, since its index can shift when others are added; -1 when the layer
// does not hold it.
int PositionOf(const CMangaLayer& layer, const CMangaVectorObject* object)
{
    for (int i = 0; i < layer.objects.Count(); ++i)
        if (layer.objects.Get(i) == object)
            return i;
    return -1;
}

// A grid cell size; not positive when the frame is too small.
int CellSize(int extent, int count, int gap)
{
    // The gaps between cells come off first, then the rest is shared out. An extent of 100 with 3
    // cells and gap 5 gives 90 / 3 = 30. The division rounds down, so an extent of 102 also gives
    // 30 and leaves 2 pixels unused at the far end. count must not be 0.
    return ((1 - count) * gap + extent) / count;
}

} // namespace

// The tolerance is one epsilon up to magnitude 1 and grows with the larger value above that: near
// 1000 it is about 2.2e-13. It absorbs rounding, not visible differences.
bool NearlyEqual(double a, double b)
{
    const double m = std::max(std::fabs(a), std::fabs(b));
    const double eps = std::numeric_limits<double>::epsilon();
    return std::fabs(a - b) <= (m > 1.0 ? eps * m : eps);
}

// Accepts four points whose sides follow the axes, whichever side comes first and whichever way
// round they run. The outputs are written only when the result is true.
bool PolygonToRect(const TPointList& points, double* x, double* y, double* width, double* height)
{
    if (points.Size() != 4)
        return false;
    const TPointD p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
    const auto same = [](double a, double b) { return a == b || NearlyEqual(a, b); };
    double w, h;
    // The first case has p0 to p1 along x, the second has it along y; w and h are signed distances
    // from p0 in both.
    if (same(p0.y, p1.y) && same(p2.y, p3.y) && same(p1.x, p2.x) && same(p3.x, p0.x)) {
        w = p1.x - p0.x;
        h = p3.y - p0.y;
    } else if (same(p1.x, p0.x) && same(p3.x, p2.x) && same(p2.y, p1.y) && same(p3.y, p0.y)) {
        w = p3.x - p0.x;
        h = p1.y - p0.y;
    } else {
        return false;
    }
    *x = p0.x;
    *y = p0.y;
    // p0 may be any corner. Starting at (100, 60) with the opposite corner at (0, 0) gives w -100
    // and h -60, which become x 0, y 0, width 100 and height 60.
    if (w < 0) {
        *x += w;
        w = -w;
    }
    if (h < 0) {
        *y += h;
        h = -h;
    }
    *width = w;
    *height = h;
    return true;
}

// Gives the first rectangular frame in list order whose box holds the point; polygon frames are
// not looked at. The far edges are excluded, so of two boxes that touch only one can be hit. index
// is -1 whenever the result is false.
bool FindFrameRectAt(const TEditContext& context, int x, int y, int* index)
{
    *index = -1;
    const CMangaLayer* layer = ActiveVectorLayer(context);
    if (!layer)
        return false;
    for (int i = 0; i < layer->objects.Count(); ++i) {
        const CMangaVectorObject& o = *layer->objects.Get(i);
        if (o.kind == kVectorRectFrame && x >= o.box.x && x < o.box.x + o.box.width && y >= o.box.y &&
            y < o.box.y + o.box.height) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool DivideFramesAlongLine(const TEditContext& context, int x0, int y0, int x1, int y1, bool noGap)
{
    // A line without length has no direction to cut along.
    if (EditingRefused(context) || (x0 == x1 && y0 == y1))
        return false;
    if (ActiveVectorLayer(context))
        return DivideFrameByLine(context, x0, y0, x1, y1, noGap);
    return DivideMaterialFrameByLine(context, x0, y0, x1, y1);
}

bool DivideFrameByLine(const TEditContext& context, int x0, int y0, int x1, int y1, bool noGap)
{
    if (EditingRefused(context))
        return false;
    CMangaLayer* layer = ActiveVectorLayer(context);
    if (!layer || !context.history)
        return false;
    CMangaDocument& doc = *context.document;
    const TGaps gaps = ToolSettingsOf(context).divideUseDefaultGaps ? EngineGaps(doc) : ToolGaps(context, true);
    // An odd gap is halved upwards and the spare pixel given back on the second piece. Gap 5 gives
    // half 3 and odd 1, so a cut at 50 ends one piece at 47 and starts the other at 52; gap 4
    // gives 48 and 52.
    const int oddX = gaps.x % 2, oddY = gaps.y % 2;
    const int halfX = noGap ? 0 : (gaps.x + 1) / 2, halfY = noGap ? 0 : (gaps.y + 1) / 2;
    // A steep cut parts a frame along x and uses the x gap, any other the y gap. A line at exactly
    // 45 degrees counts as not steep.
    const bool steep = std::abs(x0 - x1) < std::abs(y0 - y1);
    TLineD cut;
    cut.Set(x0, y0, x1, y1);

    struct TCut {
        CMangaVectorObject* frame;
        TCrossing c1, c2;
    };
    // The cuts are gathered before anything changes, so new pieces are not tested against the line
    // and the capacity check knows the full number.
    std::vector<TCut> cuts;
    for (int i = 0; i < layer->objects.Count(); ++i) {
        CMangaVectorObject* o = layer->objects.Get(i);
        if (!IsFrameKind(o->kind))
            continue;
        const std::vector<TCrossing> c = Crossings(FrameOutline(*o), cut);
        // Only a frame crossed exactly twice is divided. A line that ends inside a frame meets its
        // outline once and leaves it whole.
        if (c.size() == 2)
            cuts.push_back(TCut{o, c[0], c[1]});
    }
    // Each cut adds one object, because the frame itself stays as the other piece.
    if (cuts.empty() || layer->objects.Count() + static_cast<int>(cuts.size()) > kVectorObjectCapacity)
        return false;
    CutWholeOrTakeBack(context, *layer, "Div Frame", [&] {
        for (const TCut& c : cuts) {
            CMangaVectorObject& frame = *c.frame;
            const double width = frame.r;
            CMangaVectorObject* part = doc.AddVectorObject(layer, -1);
            // The new object becomes a copy of the frame first and gets its own shape afterwards;
            // in the other order Assign would undo the shape.
            if (!part || !part->Assign(frame, &doc))
                return false;
            // The comparison is exact, so a line that is off the axis by a fraction goes through
            // SplitPolygon.
            const bool straight = c.c1.p.x == c.c2.p.x || c.c1.p.y == c.c2.p.y;
            if (frame.kind == kVectorRectFrame && straight) {
                // The box is copied because the frame is reshaped before the second piece is
                // worked out from the same numbers.
                const TRect b = frame.box;
                if (std::fabs(c.c1.p.x - c.c2.p.x) > std::fabs(c.c1.p.y - c.c2.p.y)) {
                    const int at = static_cast<int>(c.c1.p.y);
                    frame.SetRectFrame(b.x, b.y, b.width, at - b.y - halfY, width);
                    // The size is the old far edge less the new start, which keeps the frame's
                    // outer border where it was.
                    part->SetRectFrame(b.x, at + halfY - oddY, b.width, b.y + b.height + oddY - at - halfY, width);
                } else {
                    const int at = static_cast<int>(c.c1.p.x);
                    frame.SetRectFrame(b.x, b.y, at - b.x - halfX, b.height, width);
                    part->SetRectFrame(at + halfX - oddX, b.y, b.x + b.width + oddX - at - halfX, b.height, width);
                }
            } else {
                TPointList a, bPart;
                // Both polygons are finished before either object changes, since the outline is
                // read from the frame itself.
                SplitPolygon(FrameOutline(frame), c.c1, c.c2, steep, steep ? halfX : halfY, a, bPart);
                frame.SetFrame(a, width);
                part->SetFrame(bPart, width);
            }
            Refresh(frame);
            Refresh(*part);
        }
        return true;
    });
    return true;
}

bool DivideMaterialFrameByLine(const TEditContext& context, int x0, int y0, int x1, int y1)
{
    // Refusing a line without length also keeps dirLength from being 0 as a divisor below.
    if (EditingRefused(context) || !context.history || (x0 == x1 && y0 == y1))
        return false;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    if (!layer)
        return false;
    const bool steep = std::abs(x0 - x1) < std::abs(y0 - y1);
    const TGaps gaps = ToolGaps(context, true);
    const int g = steep ? gaps.x : gaps.y, odd = g % 2, half = (g + 1) / 2;
    TLineD cut;
    cut.Set(x0, y0, x1, y1);
    const TPointD dir{static_cast<double>(x1 - x0), static_cast<double>(y1 - y0)};
    const double dirLength = std::hypot(dir.x, dir.y);

    struct TItemCrossing {
        TCrossing c;
        TPointD e; // unit edge direction
        double w;  // offset along the edge to the gutter's side
    };
    struct TCut {
        CMangaMaterial* item;
        TItemCrossing a, b;
    };
    CMangaMaterialList& list = layer->materials;
    std::vector<TCut> cuts;
    for (int i = 0; i < list.Count(); ++i) {
        CMangaMaterial* item = list.Get(i);
        if (item->type != kMaterialFrameRect && item->type != kMaterialFramePoly)
            continue;
        const TPointList outline = ItemOutline(*item);
        const int n = static_cast<int>(outline.Size());
        // A cut adds two points to a half; a frame past the most a file keeps
        // would not open again.
        if (n + 2 > kMaxFramePoints)
            continue;
        std::vector<TItemCrossing> found;
        for (int k = 0; k < n; ++k) {
            const TPointD p = outline[static_cast<std::size_t>(k)], q = outline[static_cast<std::size_t>((k + 1) % n)];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            // Doubled points make an edge without length, which has no direction and would divide
            // by zero.
            if (len == 0.0)
                continue;
            TLineD edge;
            edge.SetPoints(p, q);
            TPointD hit;
            if (!edge.Intersect(cut, hit) || !cut.ProjectsInside(hit) || !edge.ProjectsInside(hit))
                continue;
            const TPointD e{(q.x - p.x) / len, (q.y - p.y) / len};
            const double cosine = (dir.x * e.x + dir.y * e.y) / dirLength;
            // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents
            // that.
            const double sine = std::sin(std::acos(std::clamp(cosine, -1.0, 1.0)));
            // The shift runs along the edge, so it is lengthened to keep the distance from the cut
            // at half. With half 3 and an edge at 30 degrees to the cut, the sine is 0.5 and w is
            // 6.
            const double w = sine == 0.0 ? half : half / sine;
            // Both shifted ends must still lie on the edge. A crossing too near a corner is not
            // counted, which leaves the frame whole.
            if (!edge.ProjectsInside(TPointD{hit.x - w * e.x, hit.y - w * e.y}) ||
                !edge.ProjectsInside(TPointD{hit.x + w * e.x, hit.y + w * e.y}))
                continue;
            found.push_back(TItemCrossing{TCrossing{hit, k}, e, w});
        }
        if (found.size() == 2)
            cuts.push_back(TCut{item, found[0], found[1]});
    }
    if (cuts.empty() || list.Count() + static_cast<int>(cuts.size()) > kMaterialCapacity)
        return false;
    CutWholeOrTakeBack(context, *layer, "Div Frame (Material)", [&] {
        std::vector<CMangaMaterial*> changed;
        for (const TCut& c : cuts) {
            CMangaMaterial& item = *c.item;
            // The state is copied because item is overwritten below, while the new piece still
            // needs the colour and fw.
            const TMaterialState original = item.state;
            const bool straight = c.a.c.p.x == c.b.c.p.x || c.a.c.p.y == c.b.c.p.y;
            TMaterialState next;
            next.color = original.color;
            next.fw = original.fw;
            bool nextIsRect = true;
            if (item.type == kMaterialFrameRect && straight) {
                const TRect r = ItemBounds(item);
                // Both pieces start as the whole rectangle and then have one side pulled back from
                // the cut. With gap 5 and a cut at 50, item ends at 47 and next starts at 52.
                next.x0 = r.x;
                next.y0 = r.y;
                next.x1 = r.x + r.width;
                next.y1 = r.y + r.height;
                item.state.x0 = r.x;
                item.state.y0 = r.y;
                item.state.x1 = r.x + r.width;
                item.state.y1 = r.y + r.height;
                if (steep) {
                    const int at = static_cast<int>(c.a.c.p.x);
                    item.state.x1 = at - half;
                    next.x0 = at + half - odd;
                } else {
                    const int at = static_cast<int>(c.a.c.p.y);
                    item.state.y1 = at - half;
                    next.y0 = at + half - odd;
                }
            } else {
                const TPointList pts = ItemOutline(item);
                const int n = static_cast<int>(pts.Size());
                // s picks the direction along the edge: -1 towards its start point, 1 towards its
                // end point.
                const auto off = [](const TItemCrossing& x, double s) {
                    return TPointD{x.c.p.x + s * x.w * x.e.x, x.c.p.y + s * x.w * x.e.y};
                };
                TPointList a, b;
                for (int i = 0; i <= c.a.c.edge; ++i)
                    a.Push(pts[static_cast<std::size_t>(i)]);
                // Piece a keeps the start of the first crossed edge and the end of the second,
                // hence -1 and then 1; piece b takes the opposite signs.
                a.Push(off(c.a, -1));
                a.Push(off(c.b, 1));
                for (int i = c.b.c.edge + 1; i < n; ++i)
                    a.Push(pts[static_cast<std::size_t>(i)]);
                b.Push(off(c.a, 1));
                for (int i = c.a.c.edge + 1; i <= c.b.c.edge; ++i)
                    b.Push(pts[static_cast<std::size_t>(i)]);
                b.Push(off(c.b, -1));
                double x, y, w, h;
                // A piece that comes out with sides along the axes is stored as a rectangle again,
                // which DivideMaterialFrameGrid requires of the frames it divides.
                if (PolygonToRect(a, &x, &y, &w, &h)) {
                    item.type = kMaterialFrameRect;
                    item.state.x0 = x;
                    item.state.y0 = y;
                    item.state.x1 = x + w;
                    item.state.y1 = y + h;
                    item.state.points.Clear();
                } else {
                    item.type = kMaterialFramePoly;
                    item.state.points = a;
                }
                if (PolygonToRect(b, &x, &y, &w, &h)) {
                    next.x0 = x;
                    next.y0 = y;
                    next.x1 = x + w;
                    next.y1 = y + h;
                } else {
                    nextIsRect = false;
                    next.points = b;
                }
            }
            item.NormalizeFrame();
            const int count = list.Count();
            list.InsertFrame(-1, next, nextIsRect, false);
            // Success is read from the count, which must have grown by exactly one. The line after
            // relies on the inserted frame being the current one.
            if (list.Count() != count + 1)
                return false;
            list.GetCurrent()->NormalizeFrame();
        }
        // Rendering happens once, after the last cut, and its result decides whether the whole
        // division stands.
        return list.RenderWhole();
    });
    doc.MarkModified();
    NotifyLayerChanged(doc, *layer, true);
    return true;
}

// Without an active vector layer the point and the gap arguments play no part: the layer's current
// material frame is divided, with the tool settings' gaps.
bool DivideFrameAt(const TEditContext& context, int x, int y, int rows, int columns, int gapX, int gapY,
                   bool gapsInPixels)
{
    if (EditingRefused(context))
        return false;
    if (ActiveVectorLayer(context))
        return DivideFrameGrid(context, x, y, rows, columns, gapX, gapY, gapsInPixels);
    return DivideMaterialFrameGrid(context, rows, columns);
}

bool DivideFrameGrid(const TEditContext& context, int x, int y, int rows, int columns, int gapX, int gapY,
                     bool gapsInPixels)
{
    if (EditingRefused(context))
        return false;
    int index = -1;
    // FindFrameRectAt succeeds only on an active vector layer, so the layer can be dereferenced
    // below without another test. Positive counts are needed before CellSize divides by them.
    if (!context.history || !FindFrameRectAt(context, x, y, &index) || rows <= 0 || columns <= 0)
        return false;
    CMangaDocument& doc = *context.document;
    CMangaLayer& layer = *doc.ActiveLayer();
    CMangaVectorObject* found = layer.objects.Get(index);
    if (!gapsInPixels) {
        gapX = MmToPixels(gapX, doc.dpi);
        gapY = MmToPixels(gapY, doc.dpi);
    }
    // The box is copied because found is itself the first cell and is resized before the others
    // are placed.
    const TRect b = found->box;
    const int cw = CellSize(b.width, columns, gapX), ch = CellSize(b.height, rows, gapY);
    if (cw <= 0 || ch <= 0)
        return false;
    // The found frame serves as the first cell, so 3 rows of 4 columns add 11 objects.
    if (layer.objects.Count() + rows * columns - 1 > kVectorObjectCapacity)
        return false;
    CutWholeOrTakeBack(context, layer, "Div Frame (Vector)", [&] {
        const double width = found->r;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                CMangaVectorObject* cell = found;
                if (i != 0 || j != 0) {
                    // The position is looked up afresh for each cell, as the objects added so far
                    // may have moved found along the list.
                    cell = doc.AddVectorObject(&layer, PositionOf(layer, found));
                    if (!cell || !cell->Assign(*found, &doc))
                        return false;
                }
                // Cells step by size plus gap: from x 10 with width 30 and gap 5 they start at 10,
                // 45 and 80.
                cell->SetRectFrame(b.x + i * (cw + gapX), b.y + j * (ch + gapY), cw, ch, width);
                Refresh(*cell);
            }
        }
        return true;
    });
    NotifyLayerChanged(doc, layer, true);
    return true;
}

bool DivideMaterialFrameGrid(const TEditContext& context, int rows, int columns)
{
    if (EditingRefused(context) || !context.history)
        return false;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    if (!layer)
        return false;
    CMangaMaterialList& list = layer->materials;
    CMangaMaterial* item = list.GetCurrent();
    // The frame to divide is the list's current item, not one found by a point, and it has to be a
    // rectangle.
    if (!item || item->type != kMaterialFrameRect || rows <= 0 || columns <= 0)
        return false;
    const TGaps gaps = ToolGaps(context, true);
    const TRect b = ItemBounds(*item);
    const int cw = CellSize(b.width, columns, gaps.x), ch = CellSize(b.height, rows, gaps.y);
    if (cw <= 0 || ch <= 0 || list.Count() + rows * columns - 1 > kMaterialCapacity)
        return false;
    CutWholeOrTakeBack(context, *layer, "Div Frame (Vector)", [&] {
        // Inserted cells start from a default state, so the colour and fw are kept here and
        // written into each of them.
        const TBpp32 colour = item->state.color;
        const int fw = item->state.fw;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                CMangaMaterial* cell = item;
                if (i != 0 || j != 0) {
                    const int count = list.Count();
                    // The insert position follows the current index, which moves on as each new
                    // cell becomes the current one.
                    list.InsertFrame(list.items.CurrentIndex(), TMaterialState{}, true, false);
                    if (list.Count() != count + 1)
                        return false;
                    cell = list.GetCurrent();
                }
                cell->state.x0 = b.x + i * (cw + gaps.x);
                cell->state.y0 = b.y + j * (ch + gaps.y);
                cell->state.x1 = cell->state.x0 + cw;
                cell->state.y1 = cell->state.y0 + ch;
                cell->state.fw = fw;
                cell->state.color = colour;
            }
        }
        return list.RenderWhole();
    });
    NotifyLayerChanged(doc, *layer, true);
    return true;
}

bool DivideFrameRectAt(const TEditContext& context, int x, int y, bool horizontalCut)
{
    int index = -1;
    if (EditingRefused(context) || !context.history || !FindFrameRectAt(context, x, y, &index))
        return false;
    CMangaDocument& doc = *context.document;
    CMangaLayer& layer = *doc.ActiveLayer();
    CMangaVectorObject* found = layer.objects.Get(index);
    static const CEngineSettings defaultEngine;
    const CEngineSettings& engine = doc.engineSettings ? *doc.engineSettings : defaultEngine;
    const TGaps gaps = ToolSettingsOf(context).divideUseDefaultGaps ? EngineGaps(doc) : ToolGaps(context, false);
    const int halfX = gaps.x / 2, halfY = gaps.y / 2;
    const TRect b = found->box;
    const int lw = found->r;
    // On both sides of the cut the piece, less half the gap, must be longer than twice the line
    // width. With width 3 and gap 10, a distance of 12 passes (12 - 6 - 5 = 1) and 11 is refused.
    if (horizontalCut ? (y - b.y) - 2 * lw - halfY <= 0 || (b.y + b.height - y) - 2 * lw - halfY <= 0
                      : (x - b.x) - 2 * lw - halfX <= 0 || (b.x + b.width - x) - 2 * lw - halfX <= 0)
        return false;
    if (layer.objects.Count() >= kVectorObjectCapacity)
        return false;
    // first is the distance from the frame's near edge to the cut. Halving an odd gap drops a
    // pixel, which comes off here: with an engine gap of 5, a frame at 0 and a cut at 50, first is
    // 49, so one piece ends at 47 and the other starts at 52.
    int first = horizontalCut ? y - b.y : x - b.x;
    if (engine.frameGapUnit == 1 && (horizontalCut ? engine.frameGapY : engine.frameGapX) % 2 != 0)
        --first;
    CutWholeOrTakeBack(context, layer, "Div Frame", [&] {
        // index is not used after this, since adding an object may shift it; found still points to
        // the frame.
        CMangaVectorObject* part = doc.AddVectorObject(&layer, index);
        if (!part || !part->Assign(*found, &doc))
            return false;
        if (horizontalCut) {
            found->SetRectFrame(b.x, b.y, b.width, first - halfY, lw);
            // The far edge stays put: a frame from 0 to 100 cut at 50 with half gap 2 gives a
            // second piece at 52 with height 48.
            part->SetRectFrame(b.x, y + halfY, b.width, (b.y + b.height - y) - halfY, lw);
        } else {
            found->SetRectFrame(b.x, b.y, first - halfX, b.height, lw);
            part->SetRectFrame(x + halfX, b.y, (b.x + b.width - x) - halfX, b.height, lw);
        }
        Refresh(*found);
        Refresh(*part);
        return true;
    });
    NotifyLayerChanged(doc, layer, true);
    return true;
}

} // namespace vorn
