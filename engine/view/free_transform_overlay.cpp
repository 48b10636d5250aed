/*
 * Draws the outline and handles of a floating transform into a 32-bit image, with nothing drawn
 * while no pixels float. The transform's mode picks one of three shapes, whose points are mapped
 * from document to view coordinates before any pixel is set. Lines and handles are plain filled
 * rectangles, so their size on screen does not follow the zoom.
 */
#include "engine/view/free_transform_overlay.h"

#include "engine/edit/free_transform.h"
#include "engine/image/image32.h"
#include "engine/view/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

constexpr TBpp32 kLineColour = 0xff202020u;
constexpr TBpp32 kHandleFill = 0xffffffffu;
constexpr TBpp32 kHandleEdge = 0xff202020u;
constexpr int kHandleHalf = 3;
// A frame far outside the view at a high zoom still ends in reasonable time.
constexpr int kMaxLineSteps = 1 << 16;

TPointD InView(const CMangaView& view, const TPointD& doc)
{
    TPointD v;
    view.DocToView(doc.x, doc.y, v.x, v.y);
    return v;
}

void Line(CImage32& target, const TPointD& a, const TPointD& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // One step per pixel of the longer axis leaves no gaps: from (0, 0) to (10, 4) takes 10 steps
    // and sets 11 pixels. Beyond the cap the dots spread apart.
    const int steps = std::min(kMaxLineSteps, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    for (int i = 0; i <= steps; ++i) {
        // Both ends may coincide, and then a single dot is drawn without dividing by zero.
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        (void)target.FillRect(static_cast<int>(std::floor(a.x + dx * t)), static_cast<int>(std::floor(a.y + dy * t)),
                              1, 1, kLineColour);
    }
}

void Handle(CImage32& target, const TPointD& p)
{
    // The dark square is 7 pixels wide and the light one 5, which leaves a one-pixel rim.
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    (void)target.FillRect(x - kHandleHalf, y - kHandleHalf, 2 * kHandleHalf + 1, 2 * kHandleHalf + 1, kHandleEdge);
    (void)target.FillRect(x - kHandleHalf + 1, y - kHandleHalf + 1, 2 * kHandleHalf - 1, 2 * kHandleHalf - 1,
                          kHandleFill);
}

// A closed polygon through the points with a handle at each listed one.
void Polygon(CImage32& target, const std::vector<TPointD>& points, const std::vector<TPointD>& handles)
{
    // The modulo joins the last point back to the first.
    for (std::size_t i = 0; i < points.size(); ++i)
        Line(target, points[i], points[(i + 1) % points.size()]);
    for (const TPointD& h : handles)
        Handle(target, h);
}

} // namespace

void DrawFreeTransformFrame(const CMangaView& view, CImage32& target)
{
    const CFreeTransform& t = *view.freeTransform;
    if (!t.IsFloating())
        return;
    if (t.IsIdle()) {
        TPointList outline;
        t.GetOutline(outline);
        std::vector<TPointD> corners, handles;
        for (const TPointD& p : outline)
            corners.push_back(InView(view, p));
        // Each corner is followed by the middle of its edge, so four corners give eight handles.
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const TPointD& a = corners[i];
            const TPointD& b = corners[(i + 1) % corners.size()];
            handles.push_back(a);
            handles.push_back(TPointD{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
        }
        Polygon(target, corners, handles);
    } else if (t.IsTransformMode()) {
        std::vector<TPointD> corners, handles;
        for (int i = 0; i < 4; ++i)
            corners.push_back(InView(view, t.GetCorner(i)));
        handles = corners;
        for (int i = 0; i < 4; ++i)
            handles.push_back(TPointD{(corners[i].x + corners[(i + 1) & 3].x) / 2.0,
                                      (corners[i].y + corners[(i + 1) & 3].y) / 2.0});
        Polygon(target, corners, handles);
    } else {
        for (int r = 0; r < t.meshRows; ++r)
            for (int c = 0; c < t.meshColumns; ++c) {
                // Each point draws only towards its right and lower neighbours, so no grid edge is
                // drawn twice.
                const TPointD p = InView(view, t.GetMeshPoint(c, r));
                if (c + 1 < t.meshColumns)
                    Line(target, p, InView(view, t.GetMeshPoint(c + 1, r)));
                if (r + 1 < t.meshRows)
                    Line(target, p, InView(view, t.GetMeshPoint(c, r + 1)));
            }
        // Handles come after all the lines, or later lines would cross them.
        for (const TPointD& p : t.mesh)
            Handle(target, InView(view, p));
    }
}

} // namespace vorn
