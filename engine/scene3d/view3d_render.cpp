// Drawing a scene as perspective guides, and picking its objects. Edges are
// clipped at the near plane and projected; faces are never filled except the
// shadows. Faces whose corners do not name vertices of their object (a
// damaged mesh) are skipped wherever faces are walked.
#include "engine/blend/blend_kernels.h"
#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/line.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/support/point_queries.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vorn {

namespace {

// Label pixels of this value are left out by the key-colour blit in DrawAxisLabel, so the drawing
// shows through them.
constexpr TBpp32 kLabelKey = 0xff0000ffu;
constexpr std::uint8_t kHorizonOpacity = 96;
// White laid this strongly, 196 of 255, over the colour of an object that is not current leaves
// roughly a quarter of its own colour.
constexpr std::uint8_t kDimOpacity = 196;
constexpr std::uint8_t kDimShadowOpacity = 128;
constexpr std::uint8_t kTenthLineOpacity = 32;
// Two edges whose screen angles differ by less than this count as parallel; past it, CollectPair
// looks for their meeting point.
const double kParallelTolerance = DegToRad(0.1);

// Division lines to a pixel along a face's more stretched edge, a quarter
// of a pixel apart: close enough to leave no gap at any slope, so that more
// of them only cover again the pixels these cover.
constexpr int kLinesPerPixel = 4;
// What a line count is held to where a face's edges reach before the near
// plane, where their projection gives no measure; the drawing's allowance
// bounds those faces instead.
constexpr int kMaxVisibleDivisions = 1 << 20;

// The kernel writes into its first argument, so the colour is taken by value and the caller's own
// stays as it was.
TBpp32 Blended(TBpp32 colour, TBpp32 over, std::uint8_t opacity)
{
    BlendNormalKeepAlpha32(colour, over, opacity);
    return colour;
}

TVector3 Mix(const TVector3& a, const TVector3& b, double t)
{
    return TVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

TVector3 Minus(const TVector3& a, const TVector3& b)
{
    return TVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The comparison is exact on purpose: DrawObject uses it to tell a label edge that was never set
// from one that was.
bool IsZero(const TVector3& v)
{
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

// The corners of face f through m; false for a face that does not fit the
// object's vertex list.
bool FaceCorners(const C3DObject& object, const C3DFace& f, const TMatrix4& m, TVector3 out[4])
{
    // The check comes before any lookup, since GetVertex is dereferenced without a test below.
    // Only the first f.count entries of out are written, so callers must not read further.
    if (!f.IsValidFor(object.vertices.Count()))
        return false;
    for (int k = 0; k < f.count; ++k) {
        const C3DVertex& v = *object.vertices.GetVertex(f.idx[k]);
        m.TransformPoint(TVector3(v.x, v.y, v.z), out[k]);
    }
    return true;
}

int DominantAxisOf(const C3DVertex& a, const C3DVertex& b)
{
    return DominantAxis(b.x - a.x, b.y - a.y, b.z - a.z);
}

// Parallel on screen, or the meeting point of the two lines (p0, p1) and
// (p2, p3) taken as the receding edges of a face.
void CollectPair(const TPointD& p0, const TPointD& p1, const TPointD& p2, const TPointD& p3,
                 TPointList& vanishing, std::vector<double>& parallel)
{
    // Both directions of the second edge are compared, because edges taken round a face may run
    // opposite ways. With the first pointing right and the second left, a and b are half a turn
    // apart while a and b2 agree.
    const double a = Angle(p1.y - p0.y, p1.x - p0.x);
    const double b = Angle(p3.y - p2.y, p3.x - p2.x);
    const double b2 = Angle(p2.y - p3.y, p2.x - p3.x);
    if (std::fabs(a - b) < kParallelTolerance || std::fabs(a - b2) < kParallelTolerance) {
        parallel.push_back(a);
        return;
    }
    TLineD l1;
    TLineD l2;
    l1.SetPoints(p0, p1);
    l2.SetPoints(p2, p3);
    TPointD hit;
    if (l1.Intersect(l2, hit))
        vanishing.Push(hit);
}

} // namespace

// Draws the line twice, the second time one pixel across its main direction. From (0, 0) to (10,
// 2) the run is mostly sideways, so the copy goes from (0, 1) to (10, 3); a steep or exactly
// diagonal line is copied one pixel to the right. Both draws run before the results are joined, so
// success of the first never skips the second.
bool DrawBoldLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour,
                    std::uint8_t opacity)
{
    const bool first = DrawLine32(image, x0, y0, x1, y1, colour, opacity);
    const bool horizontal = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    const double ox = horizontal ? 0.0 : 1.0;
    const double oy = horizontal ? 1.0 : 0.0;
    const bool second = DrawLine32(image, x0 + ox, y0 + oy, x1 + ox, y1 + oy, colour, opacity);
    return first || second;
}

// Style 1 is a single line and 2 a bold one; with another value nothing is drawn.
void DrawGuideLine(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, int style,
                   std::uint8_t opacity)
{
    if (style == 1)
        (void)DrawLine32(image, x0, y0, x1, y1, colour, opacity);
    else if (style == 2)
        (void)DrawBoldLine32(image, x0, y0, x1, y1, colour, opacity);
}

// Signs do not matter, only sizes. Axis 0 or 1 must be strictly larger than both others to win, so
// a tie for the largest, or a zero vector, gives 2.
int DominantAxis(double dx, double dy, double dz)
{
    const double x = std::fabs(dx);
    const double y = std::fabs(dy);
    const double z = std::fabs(dz);
    if (x > y && x > z)
        return 0;
    if (x < y && y > z)
        return 1;
    return 2;
}

// The axis left over by the two given: 0 and 2 give 1. A pair of equal axes also ends at 1.
int ThirdAxis(int a, int b)
{
    if ((a == 0 && b == 1) || (a == 1 && b == 0))
        return 2;
    if ((a == 1 && b == 2) || (a == 2 && b == 1))
        return 0;
    return 1;
}

// Draws on one allowance shared by the lines and shadow faces of a whole drawing. A request that
// does not fit uses up the rest: with 2 left, a shadow face of 4 corners is refused and the count
// goes to the limit, so that later requests for one or more are refused as well.
bool C3DView::Spend(int segments)
{
    if (segmentsDrawn + segments > k3DMaxSegments) {
        segmentsDrawn = k3DMaxSegments;
        return false;
    }
    segmentsDrawn += segments;
    return true;
}

// The ends are copies because clipping moves them. The segment is paid for before it is clipped,
// so lines wholly before the near plane still count and cannot keep a long division loop running
// for free.
void C3DView::DrawSegment(CImage32& image, TVector3 a, TVector3 b, TBpp32 colour, int style)
{
    if (!Spend(1) || !ClipToNear(a, b))
        return;
    TPointD pa;
    TPointD pb;
    ProjectPoint(a, pa);
    ProjectPoint(b, pb);
    DrawGuideLine(image, pa.x, pa.y, pb.x, pb.y, colour, style);
}

// Pixels per whole segment at the rate of its nearer end, or -1 when an end lies before the near
// plane. For ends at depths 1 and 4 that project 100 pixels apart it gives 100 * 4 / 1 = 400. The
// negated test also sends a NaN depth to -1.
double C3DView::ProjectedStretch(const TVector3& a, const TVector3& b) const
{
    if (!(a.z >= nearZ && b.z >= nearZ))
        return -1.0;
    TPointD pa;
    TPointD pb;
    ProjectPoint(a, pa);
    ProjectPoint(b, pb);
    // The projection's rate along the segment goes as 1 / z squared, so its
    // length times the ratio of the ends' depths is the rate at the near end.
    return std::hypot(pb.x - pa.x, pb.y - pa.y) * std::max(a.z, b.z) / std::min(a.z, b.z);
}

// The number of parts beyond which more division lines add no new pixels. A larger stretch of
// 100.2 pixels gives 4 * 100.2 = 400.8, rounded up to 401, plus one: 402.
int C3DView::VisibleDivisions(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4) const
{
    const double s1 = ProjectedStretch(p1, p2);
    const double s2 = ProjectedStretch(p3, p4);
    const double pixels = std::max(s1, s2);
    // Stretches from 262144 pixels up, NaN, and the -1 of an unmeasured edge end here, which also
    // keeps the cast to int below within range.
    if (!(s1 >= 0.0 && s2 >= 0.0 && pixels < kMaxVisibleDivisions / kLinesPerPixel))
        return kMaxVisibleDivisions;
    // Two parts at least: a face whose stepped edges are seen end on still
    // shows the line its division lines all fall on.
    return std::max(2, static_cast<int>(std::ceil(kLinesPerPixel * pixels)) + 1);
}

// Joins points at equal fractions of the edges p1 to p2 and p3 to p4. Both edges must run the same
// way, or the lines would cross. With n = 4 the fractions are 0.25, 0.5 and 0.75: three lines,
// since the outer two are the face's own edges.
void C3DView::DrawDivisionLines(CImage32& image, const TVector3& p1, const TVector3& p2, const TVector3& p3,
                                const TVector3& p4, TBpp32 colour, int n)
{
    if (n <= 1)
        return;
    // The fractions are taken from the held count, so fewer lines still spread evenly over the
    // whole face.
    n = std::min(n, VisibleDivisions(p1, p2, p3, p4));
    const TBpp32 tenth = Blended(colour, kOpaqueBlack, kTenthLineOpacity);
    for (int i = 1; i < n && !SegmentsSpent(); ++i) {
        const double t = (1.0 / n) * i;
        DrawSegment(image, Mix(p1, p2, t), Mix(p3, p4, t), i % 10 == 0 ? tenth : colour, 1);
    }
}

void C3DView::DrawAxisLabel(CImage32& image, const TVector3& a, const TVector3& b, int axis) const
{
    // The label sits at the projected middle of the edge and is dropped when that middle is not
    // beyond the near plane, even if part of the edge can be seen.
    const TVector3 m = Mix(a, b, 0.5);
    if (!(m.z > nearZ))
        return;
    // A view that has no image for the axis simply draws no label.
    const CImage32* label = axis == 0 ? labelX : (axis == 1 ? labelY : labelZ);
    if (!label)
        return;
    TPointD p;
    ProjectPoint(m, p);
    TPaintOp32 op;
    op.mode = EPaintMode::kSkipKeyColour;
    op.opacity = 255;
    op.colour = kLabelKey;
    (void)image.Blit(op, SaturatingTruncToInt(p.x), SaturatingTruncToInt(p.y), *label);
}

// Each corner is charged as one segment. Polygons are not clipped: a single corner before the near
// plane drops the whole fill, and its charge is kept.
void C3DView::FillPolygon(CImage32& image, const TVector3* points, int count, TBpp32 colour)
{
    if (!Spend(count))
        return;
    TPointList list;
    for (int k = 0; k < count; ++k) {
        if (points[k].z < nearZ)
            return;
        TPointD p;
        ProjectPoint(points[k], p);
        list.Push(p);
    }
    TPolygonFill options;
    (void)FillPolygonPoints32(image, list, colour, 255, options);
}

// Reads four corners whatever the face, so it may be called for quads only; DrawObject has left
// the loop body for other faces by then.
void C3DView::CollectFaceGuides(const TVector3 c[4])
{
    TPointD p[4];
    for (int k = 0; k < 4; ++k)
        ProjectPoint(c[k], p[k]);
    // The lines through (p0, p1) and (p3, p2); then (p1, p2) and (p3, p0).
    CollectPair(p[0], p[1], p[3], p[2], vanishingPoints, parallelAngles);
    // In a parallelogram these two edges run opposite ways, which is the case the reversed angle
    // in CollectPair takes care of.
    CollectPair(p[1], p[2], p[3], p[0], vanishingPoints, parallelAngles);
}

// Draws each face's outline, then its division lines, and gathers guides from the quads of the
// current object. Axis labels wait until the faces are done so that no line is drawn over them.
// Cameras and hidden objects are passed over.
void C3DView::DrawObject(CImage32* image, const TRect& rect, const C3DObject& object, bool isCurrent)
{
    if (!image || !scene || !object.visible || object.type == k3DCamera)
        return;
    SetViewport(rect);
    TMatrix4 v;
    GetViewMatrix(v);
    TMatrix4 m;
    GetObjectMatrix(object, m);
    // Placement first, then the view: the corners come out in view space, where z is the depth
    // that clipping and projection work with.
    m.SetProduct(m, v);

    // One edge for each of the three axes. A slot that stays zero means that no face supplied an
    // edge, and no label is drawn for it.
    TVector3 labels[3][2];
    const C3DVertexList& list = object.vertices;
    TBpp32 colour = object.color;
    if (!isCurrent && dimUnselected)
        colour = Blended(colour, kOpaqueWhite, kDimOpacity);

    for (int i = 0; i < object.faces.Count() && !SegmentsSpent(); ++i) {
        const C3DFace& f = *object.faces.GetFace(i);
        TVector3 c[4];
        if (!FaceCorners(object, f, m, c))
            continue;
        const int n = f.count;
        // Which face carries the labels depends on the type: face 0 of a box gives axes 0 and 2
        // and its face 1 gives axis 1, while roofs and stairways use face 1 for axes 0 and 2. Each
        // quad of a plane qualifies, so the last one wins.
        if (isCurrent && n == 4) {
            const bool all = object.type == k3DPlane;
            const bool boxTop = object.type == k3DBox && i == 0;
            const bool side = (object.type == k3DRoof || object.type == k3DStairway) && i == 1;
            if (all || boxTop || side) {
                labels[0][0] = c[0];
                labels[0][1] = c[1];
                labels[2][0] = c[1];
                labels[2][1] = c[2];
            }
            if (object.type == k3DBox && i == 1) {
                labels[1][0] = c[0];
                labels[1][1] = c[1];
            }
        }
        // The turn of the first three projected corners tells which side of the face is seen.
        // Skipping a face also skips its division lines and guides, but not its labels, which were
        // chosen above.
        if (culling && (object.type == k3DBox || object.type == k3DRoof || object.type == k3DMesh)) {
            TPointList turn;
            for (int k = 0; k < 3; ++k) {
                TPointD p;
                ProjectPoint(c[k], p);
                turn.Push(p);
            }
            if (PolygonTurnSign(turn) == 1)
                continue;
        }
        const int style = object.type == k3DMesh ? 1 : 2;
        for (int k = 0; k < n; ++k)
            DrawSegment(*image, c[k], c[(k + 1) % n], colour, style);
        if (n != 4 || object.type == k3DMesh)
            continue;

        // The longer of two neighbouring edges is split by divlong and the shorter by divshort.
        // Edges of 4 and 2 with divlong 8 and divshort 4 give d1 = 8 and d2 = 4, parts of 0.5 both
        // ways.
        const double e1 = Minus(c[0], c[1]).Length();
        const double e2 = Minus(c[1], c[2]).Length();
        int d1 = e1 >= e2 ? object.divlong : object.divshort;
        int d2 = e1 >= e2 ? object.divshort : object.divlong;
        // Nearly equal edges have no longer one, so the object's proportions decide, and both
        // directions get the same count. t is the axis the face does not span. For a solid of 2 by
        // 1 by 2 the square face spans axes 0 and 2, so t is 1, the shortest, and divlong is used.
        if (std::fabs(e1 - e2) < 0.1) {
            const int a = DominantAxisOf(*list.GetVertex(f.idx[1]), *list.GetVertex(f.idx[2]));
            const int b = DominantAxisOf(*list.GetVertex(f.idx[2]), *list.GetVertex(f.idx[3]));
            const int t = ThirdAxis(a, b);
            if (list.flatAxis == -1 && list.longestAxis != t)
                d1 = d2 = t == list.shortestAxis ? object.divlong : object.divshort;
            else
                d1 = d2 = object.divshort;
        }
        // The opposite edge is passed as c[3] to c[2], against the order of the corners, so that
        // it runs the same way as c[0] to c[1].
        if (d1 > 1)
            DrawDivisionLines(*image, c[0], c[1], c[3], c[2], colour, d1);
        if (d2 > 1)
            DrawDivisionLines(*image, c[1], c[2], c[0], c[3], colour, d2);
        if (isCurrent && collectGuides)
            CollectFaceGuides(c);
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!IsZero(labels[axis][0]))
            DrawAxisLabel(*image, labels[axis][0], labels[axis][1], axis);
}

void C3DView::DrawObjectShadow(CImage32* shadowImage, const TRect& rect, const C3DObject& object, bool isCurrent)
{
    if (shadowImage && scene && object.visible && object.type != k3DCamera && !object.IsStage())
        DrawShadow(*shadowImage, rect, object, isCurrent);
}

void C3DView::DrawShadow(CImage32& shadowImage, const TRect& rect, const C3DObject& object, bool isCurrent)
{
    SetViewport(rect);
    TMatrix4 v;
    GetViewMatrix(v);
    TMatrix4 p;
    GetObjectMatrix(object, p);
    TMatrix4 flatten;
    // The flattening goes between placement and view. Earlier it would act along the object's own
    // turned axes, later along the camera's.
    flatten.SetFlattenY();
    p.SetProduct(p, flatten);
    p.SetProduct(p, v);
    TBpp32 colour = kOpaqueBlack;
    if (!isCurrent && dimUnselected)
        colour = Blended(colour, kOpaqueWhite, kDimShadowOpacity);
    for (const C3DFace& f : object.faces.faces) {
        if (SegmentsSpent())
            break;
        TVector3 c[4];
        if (FaceCorners(object, f, p, c))
            FillPolygon(shadowImage, c, f.count, colour);
    }
}

// Starts the allowance and the collected guides afresh, draws the horizon, then the objects from
// far to near. DrawObject only adds to the guide lists, so without the clearing here they would
// grow with each drawing.
void C3DView::DrawPerspectiveGuides(CImage32* image, CImage32* shadowImage, const TRect& rect)
{
    if (!scene)
        return;
    SetViewport(rect);
    segmentsDrawn = 0;
    if (collectGuides) {
        guideSegments.clear();
        vanishingPoints.Clear();
        parallelAngles.clear();
    }
    TMatrix4 v;
    GetViewMatrix(v);

    if (image) {
        TVector3 far;
        v.TransformPoint(TVector3(k3DFar, 0.0, k3DFar), far);
        // The far point is projected without roll to get the height of a level horizon. The roll
        // is then put back, as the objects drawn later need it, and is applied by hand to the
        // line's ends.
        const double savedRoll = roll;
        roll = 0.0;
        TPointD h;
        ProjectPoint(far, h);
        roll = savedRoll;
        // A horizon more than two image heights above the top, or two or more below it, is not
        // drawn.
        if (h.y >= -2.0 * image->height && h.y < 2.0 * image->height) {
            const int w = viewport.width;
            const int ht = viewport.height;
            const double cx = viewport.x + w / 2;
            const double cy = viewport.y + ht / 2;
            const double dy = h.y - cy;
            // The ends are turned about the viewport's centre. With no roll c is 1 and s is 0, so
            // both ends get the height cy + dy, which is h.y.
            const double c = std::cos(-roll);
            const double s = std::sin(-roll);
            const double x0 = cx + (-2.0 * w) * c - dy * s;
            const double y0 = cy + (-2.0 * w) * s + dy * c;
            const double x1 = cx + (2.0 * ht) * c - dy * s;
            const double y1 = cy + (2.0 * ht) * s + dy * c;
            DrawGuideLine(*image, x0, y0, x1, y1, kOpaqueBlack, 2, kHorizonOpacity);
        }
    }

    // Painter's order by the depth of each object's position point passed
    // through its own placement; the stage always first.
    std::vector<std::pair<double, const C3DObject*>> order;
    for (int i = 0; i < scene->Count(); ++i) {
        const C3DObject* o = scene->Get(i);
        double key = k3DFar;
        if (!o->IsStage()) {
            TMatrix4 m;
            GetObjectMatrix(*o, m);
            TVector3 p;
            m.TransformPoint(TVector3(o->px, o->py, o->pz), p);
            v.TransformPoint(p, p);
            key = p.z;
        }
        order.emplace_back(key, o);
    }
    const std::size_t n = order.size();
    // Neighbours are swapped until the largest depth comes first: 5, 9, 7 becomes 9, 7, 5 in one
    // pass. The strict comparison keeps objects of equal depth in scene order.
    for (std::size_t pass = 0; pass < n; ++pass)
        for (std::size_t k = 0; k + 1 < n; ++k)
            if (order[k].first < order[k + 1].first)
                std::swap(order[k], order[k + 1]);

    const C3DObject* current = scene->GetCurrent();
    for (const auto& entry : order) {
        const C3DObject& o = *entry.second;
        const bool isCurrent = &o == current;
        DrawObject(image, rect, o, isCurrent);
        // A mesh's own faces give no labels, division lines or guides, so a box round the current
        // mesh is drawn as current to supply them.
        if (isCurrent && o.type == k3DMesh) {
            double b[6] = {};
            o.vertices.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
            C3DObject bounds;
            bounds.px = o.px;
            bounds.py = o.py;
            bounds.pz = o.pz;
            bounds.rx = o.rx;
            bounds.ry = o.ry;
            bounds.rz = o.rz;
            bounds.color = o.color | kOpaqueBlack;
            bounds.billboard = o.billboard;
            // The bounds come from the unscaled vertices, so the mesh's scale is multiplied in
            // here; position and rotation were copied above.
            bounds.SetBoxFromBounds(b[0] * o.mesh.sx, b[1] * o.mesh.sx, b[2] * o.mesh.sy, b[3] * o.mesh.sy,
                                    b[4] * o.mesh.sz, b[5] * o.mesh.sz);
            DrawObject(image, rect, bounds, true);
        }
        if (shadowing)
            DrawObjectShadow(shadowImage, rect, o, isCurrent);
    }
}

// Returns the index of the object whose face under the point has the least mean corner depth, or
// what FindStage gives when no face is hit. The stage itself is left out of the search, so that it
// cannot hide what stands on it.
int C3DView::PickObject(const TRect& rect, double x, double y)
{
    if (!scene)
        return -1;
    SetViewport(rect);
    TMatrix4 v;
    GetViewMatrix(v);
    int best = -1;
    double bestDepth = k3DFar;
    for (int i = 0; i < scene->Count(); ++i) {
        const C3DObject& o = *scene->Get(i);
        if (o.type == k3DCamera || !o.visible || o.IsStage() || o.faces.Count() == 0)
            continue;
        TMatrix4 m;
        GetObjectMatrix(o, m);
        m.SetProduct(m, v);
        for (const C3DFace& f : o.faces.faces) {
            TVector3 c[4];
            if (!FaceCorners(o, f, m, c))
                continue;
            double depth = 0.0;
            TPointD t[4];
            for (int k = 0; k < f.count; ++k) {
                depth += c[k].z;
                ProjectPoint(c[k], t[k]);
            }
            depth /= f.count;
            // Faces that cannot beat the best so far are dropped before the costlier inside test.
            // At equal depth the earlier object stays.
            if (!(depth < bestDepth && depth >= nearZ))
                continue;
            int below = 0;
            int above = 0;
            for (int k = 0; k < f.count; ++k) {
                const TPointD& a = t[k];
                const TPointD& b = t[(k + 1) % f.count];
                // The sign tells on which side of the edge the point lies. In a square from (0, 0)
                // to (10, 10), the point (5, 5) gives 50 for all four edges and is inside; (15, 5)
                // gives 50 for the top edge but -50 for the right one. Either winding is accepted,
                // and a point exactly on an edge is a miss.
                const double s = (a.x - x) * (b.y - a.y) - (a.y - y) * (b.x - a.x);
                below += s < 0.0 ? 1 : 0;
                above += s > 0.0 ? 1 : 0;
            }
            if (below == f.count || above == f.count) {
                best = i;
                bestDepth = depth;
            }
        }
    }
    return best != -1 ? best : scene->FindStage();
}

} // namespace vorn
