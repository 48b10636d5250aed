// Turning a vector object into target polygons and filling them.
#include "engine/document/vector_object.h"
#include "engine/image/line_draw.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/image/tiled_draw.h"
#include "engine/scene3d/scene3d.h"
#include "engine/support/box_corners.h"
#include "engine/support/clock.h"
#include "engine/support/curve_path.h"
#include "engine/support/line.h"
#include "engine/support/point_queries.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The copies along one axis of an image's repeats that can reach a target of
// that extent: copy k covers origin + k * cell to origin + (k + 1) * cell,
// give or take the pixel its position is floored to. The repeat counts come
// from files and are any int, so only these are drawn; copies narrower than
// a target pixel are taken one per pixel, as the others land on the same
// pixels. Either way an axis costs no more than the target's extent.
struct TCopySpan {
    int first = 0;
    int end = 0;
    int step = 1;
};

TCopySpan CopiesMeeting(double origin, double cell, int count, int extent)
{
    if (!(cell > 0.0) || !std::isfinite(cell) || !std::isfinite(origin))
        return TCopySpan{0, std::min(count, 1), 1};
    const auto within = [count](double k) { return k <= 0.0 ? 0 : k >= count ? count : static_cast<int>(k); };
    TCopySpan span;
    span.first = within(std::floor((-1.0 - origin) / cell) - 1.0);
    span.end = within(std::ceil((extent + 1.0 - origin) / cell) + 1.0);
    span.step = cell >= 1.0 ? 1 : std::max(1, within(std::ceil(1.0 / cell)));
    return span;
}

constexpr TBpp32 kGuideRed = 0xffff0000u;
constexpr std::uint8_t kGuideLineOpacity = 128;
constexpr std::uint8_t kGapOpacity = 48;
constexpr TBpp32 kSceneGround = 0xffffffffu;
// Shadow pixels still this colour were not shaded.
constexpr TBpp32 kShadowKey = 0xffff0000u;

struct TTargetBox {
    double x0 = 0.0;
    double y0 = 0.0;
    double w = 0.0;
    double h = 0.0;
};

TTargetBox MapBox(const TRect& box, const TVectorRenderParams& p)
{
    TTargetBox t;
    t.x0 = p.offsetX + p.scaleX * (box.x + p.dx);
    t.y0 = p.offsetY + p.scaleY * (box.y + p.dy);
    t.w = p.scaleX * box.width;
    t.h = p.scaleY * box.height;
    return t;
}

void MapPoints(const TPointList& points, const TVectorRenderParams& p, TPointList& out)
{
    out.Clear();
    out.Reserve(points.Size());
    for (const TPointD& q : points)
        out.Push(p.offsetX + p.scaleX * (q.x + p.dx), p.offsetY + p.scaleY * (q.y + p.dy));
}

void FullWidthLine(CImage32& target, double y)
{
    (void)DrawLine32(target, 0, y, target.width, y, kGuideRed, kGuideLineOpacity);
}

void FullHeightLine(CImage32& target, double x)
{
    (void)DrawLine32(target, x, 0, x, target.height, kGuideRed, kGuideLineOpacity);
}

} // namespace

bool GetAxisAlignedRect(const TPointList& points, double& x, double& y, double& width, double& height)
{
    if (points.Size() != 4)
        return false;
    const TPointD& p0 = points[0];
    const TPointD& p1 = points[1];
    const TPointD& p2 = points[2];
    const TPointD& p3 = points[3];
    double w = 0.0;
    double h = 0.0;
    if (p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x) {
        w = p1.x - p0.x;
        h = p3.y - p0.y;
    } else if (p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y) {
        w = p3.x - p0.x;
        h = p1.y - p0.y;
    } else {
        return false;
    }
    x = p0.x;
    y = p0.y;
    OrderBoxCorners(x, y, w, h);
    width = w;
    height = h;
    return true;
}

int CMangaVectorObject::BuildOutline(TVectorOutline& out, int targetWidth, int targetHeight,
                                     const TVectorRenderParams& params) const
{
    out.polygon.Clear();
    for (TPointList& contour : out.contours)
        contour.Clear();
    if (params.collectHandles)
        out.handles.Clear();

    const TTargetBox t = MapBox(box, params);
    const double cx = t.x0 + t.w / 2;
    const double cy = t.y0 + t.h / 2;
    switch (kind) {
    case kVectorRect:
        if (round) {
            TPolygon shape;
            shape.MakeRoundRect(cx, cy, t.w, t.h, rot, roundRate);
            out.polygon = shape.points;
        } else {
            out.polygon.MakeRect(cx, cy, t.w, t.h, rot);
        }
        break;
    case kVectorEllipse:
        out.polygon.MakeEllipse(cx, cy, t.w, t.h, rot);
        break;
    case kVectorPolygon: {
        TPointList mapped;
        MapPoints(points, params, mapped);
        if (!round) {
            out.polygon = mapped;
        } else if (mapped.Size() >= 3) {
            CCurvePath path;
            path.SetSmoothThrough(mapped, roundRate);
            path.FlattenForTarget(out.polygon, targetWidth, targetHeight);
        }
        break;
    }
    case kVectorLine: {
        TPointList mapped;
        MapPoints(points, params, mapped);
        if (mapped.Size() >= 2) {
            TPolygon stroke;
            stroke.MakeStrokeOutline2(mapped, params.scaleX * r);
            out.polygon = stroke.points;
        }
        break;
    }
    case kVectorFrame:
    case kVectorRectFrame: {
        TPointList mapped;
        if (kind == kVectorFrame) {
            MapPoints(points, params, mapped);
        } else {
            TPointList corners;
            corners.Push(box.x, box.y);
            corners.Push(box.x + box.width, box.y);
            corners.Push(box.x + box.width, box.y + box.height);
            corners.Push(box.x, box.y + box.height);
            MapPoints(corners, params, mapped);
        }
        const double w = std::max(1.0, params.scaleX * r);
        MakeOffsetOutlines(out.contours, mapped, w, 1);
        break;
    }
    default:
        break;
    }

    if (params.collectHandles) {
        if (IsBoxKind()) {
            for (int n = 0; n <= kHandleCount; ++n) {
                const TPointD h = GetHandle(n % kHandleCount);
                out.handles.Push(h.x + params.dx, h.y + params.dy);
            }
        } else if (IsPolylineKind()) {
            for (const TPointD& p : points)
                out.handles.Push(p.x + params.dx, p.y + params.dy);
            if (kind != kVectorLine && !points.Empty())
                out.handles.Push(points[0].x + params.dx, points[0].y + params.dy);
        }
    }
    return 1;
}

int CMangaVectorObject::Render(CImage32& target, const TVectorRenderParams& params, TVectorOutline& out, int slot)
{
    const std::int64_t start = ElapsedMs();
    bool antiAlias = params.aaMode == 1 ? true : params.aaMode == 2 ? false : aa;
    TPolygonFill fill;
    fill.SetQuality(1);
    fill.antialias = antiAlias;
    fill.supersample = antiAlias;

    switch (kind) {
    case kVectorRect:
        if (rot == 0.0 && !round) {
            const TTargetBox t = MapBox(box, params);
            TFillOp32 op;
            op.mode = alpha == 255 ? kFillSet : kFillOver;
            op.opacity = 255;
            op.value = (static_cast<TBpp32>(alpha) << 24) | (color & 0x00ffffffu);
            (void)target.FillRectOp(op, static_cast<int>(std::floor(t.x0)), static_cast<int>(std::floor(t.y0)),
                                    static_cast<int>(std::ceil(t.w)), static_cast<int>(std::ceil(t.h)));
        } else {
            (void)FillPolygonPoints32(target, out.polygon, color, alpha, fill);
        }
        break;
    case kVectorEllipse:
        (void)FillPolygonPoints32(target, out.polygon, color, alpha, fill);
        break;
    case kVectorPolygon:
        if (oddEven)
            (void)FillPolygonPoints32(target, out.polygon, color, alpha, fill);
        else
            (void)FillPolygonPointsNonZero32(target, out.polygon, color, alpha, fill);
        break;
    case kVectorLine:
    case kVectorStroke:
        (void)FillPolygonPointsNonZero32(target, out.polygon, color, alpha, fill);
        break;
    case kVectorFrame:
    case kVectorRectFrame: {
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        // Axis-parallel borders fall on whole pixels; smoothing would only
        // blur them.
        if (kind == kVectorRectFrame || GetAxisAlignedRect(points, x, y, w, h)) {
            fill.antialias = false;
            fill.supersample = false;
        }
        if (params.frameGuides && out.contours.size() >= 2)
            DrawFrameGuides(target, params, out.contours[1]);
        (void)FillPointsImage32(target, out.contours, color, alpha, fill);
        break;
    }
    case kVectorImage:
        RenderImageCopies(target, params, out, slot);
        break;
    case kVectorText:
        if (!params.skipText)
            RenderImageCopies(target, params, out, slot);
        break;
    case kVectorComicGuide:
        RenderComicGuide(target, params);
        break;
    case kVectorScene3D:
        if (slot == -1 && !params.plain && !RenderSceneArea(target, params))
            return 0;
        break;
    default:
        break;
    }
    renderTimeMs.store(static_cast<std::int32_t>(ElapsedMs() - start), std::memory_order_relaxed);
    return 1;
}

bool CMangaVectorObject::RenderSceneArea(CImage32& target, const TVectorRenderParams& params)
{
    sceneOriginX = box.x + params.dx;
    sceneOriginY = box.y + params.dy;
    const TRect area(static_cast<int>(params.scaleX * sceneOriginX + params.offsetX),
                     static_cast<int>(params.scaleY * sceneOriginY + params.offsetY),
                     static_cast<int>(box.width * params.scaleX), static_cast<int>(box.height * params.scaleY));
    TRect visible;
    visible.SetIntersection(area, TRect(0, 0, target.width, target.height));
    if (visible.width <= 0 || visible.height <= 0)
        return false;
    CImage32 ground;
    CImage32 shadow;
    if (!ground.Resize(visible.width, visible.height) || !shadow.Resize(visible.width, visible.height))
        return true;
    ground.Fill(kSceneGround);
    shadow.Fill(kShadowKey);
    sceneClipX = area.x < 0 ? area.x : 0;
    sceneClipY = area.y < 0 ? area.y : 0;
    const int copyX = area.x < 0 ? 0 : area.x;
    const int copyY = area.y < 0 ? 0 : area.y;
    if (scene) {
        view3d.SetScene(scene.get());
        view3d.UpdateEye();
        view3d.DrawPerspectiveGuides(&ground, &shadow,
                                     TRect(static_cast<int>(sceneClipX), static_cast<int>(sceneClipY), area.width,
                                           area.height));
        TPaintOp32 shade;
        shade.mode = EPaintMode::kSkipKeyColour;
        shade.opacity = 16;
        shade.colour = kShadowKey;
        (void)ground.Blit(shade, 0, 0, shadow);
    }
    (void)target.FillRect(visible.x, visible.y, visible.width, visible.height, kSceneGround);
    TPaintOp32 op;
    op.mode = EPaintMode::kColourNormal;
    op.opacity = alpha;
    (void)target.Blit(op, copyX, copyY, ground);
    sceneRect = TRect(copyX, copyY, ground.width, ground.height);
    return true;
}

int CMangaVectorObject::Draw(CImage32& target, const TVectorRenderParams& params)
{
    // A level that memory left incomplete holds the picture from before a
    // change, or nothing where a tile is missing.
    (void)MendLevels();
    (void)BuildOutline(outline, target.width, target.height, params);
    return Render(target, params, outline, -1);
}

void CMangaVectorObject::DrawFrameGuides(CImage32& target, const TVectorRenderParams& params,
                                         const TPointList& inner) const
{
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    if (GetAxisAlignedRect(inner, x, y, w, h)) {
        for (const double gx : {x - 1, x, x + w, x + w - 1})
            FullHeightLine(target, gx);
        for (const double gy : {y - 1, y, y + h, y + h - 1})
            FullWidthLine(target, gy);
        TFillOp32 op;
        op.mode = kFillOver;
        op.opacity = kGapOpacity;
        op.value = kGuideRed;
        (void)target.FillRectOp(op, static_cast<int>(x - params.gapX), static_cast<int>(y - params.gapY),
                                static_cast<int>(w + 2 * params.gapX), static_cast<int>(h + 2 * params.gapY));
        return;
    }
    const int n = static_cast<int>(inner.Size());
    if (params.highlightVertex >= 0 && params.highlightVertex < n) {
        const TPointD& v = inner[static_cast<std::size_t>(params.highlightVertex)];
        FullHeightLine(target, v.x);
        FullHeightLine(target, v.x + 1);
        FullWidthLine(target, v.y);
        FullWidthLine(target, v.y + 1);
    }
    double mx = 0.0;
    double my = 0.0;
    if (!PolygonCentroid(inner, mx, my))
        return;
    std::vector<TLineD> edges(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        TPointD a = inner[static_cast<std::size_t>(k)];
        TPointD b = inner[static_cast<std::size_t>((k + 1) % n)];
        const double midX = (a.x + b.x) / 2;
        const double midY = (a.y + b.y) / 2;
        if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y)) {
            const double d = my > midY ? -params.gapY : params.gapY;
            a.y += d;
            b.y += d;
        } else {
            const double d = mx > midX ? -params.gapX : params.gapX;
            a.x += d;
            b.x += d;
        }
        edges[static_cast<std::size_t>(k)].SetPoints(a, b);
    }
    TPointList gap;
    for (int k = 0; k < n; ++k) {
        TPointD p;
        if (!edges[static_cast<std::size_t>(k)].Intersect(edges[static_cast<std::size_t>((k + 1) % n)], p))
            return;
        gap.Push(p);
    }
    TPolygonFill fill;
    (void)FillPolygonPoints32(target, gap, kGuideRed, kGapOpacity, fill);
}

double CMangaVectorObject::CopyScale(double zoom, double viewScale) const
{
    return zoom * (kind == kVectorImage ? ResolutionRatio() : 1.0) * viewScale;
}

int CMangaVectorObject::CopyLevel(const TVectorRenderParams& params) const
{
    // The smallest reduced level that still has the pixels the scale needs.
    const double zx = CopyScale(zoomx, params.scaleX);
    if (zx > 0.5)
        return 0;
    for (int n = 1; n <= 6; ++n)
        if (zx > std::ldexp(1.0, -(n + 1)))
            return n;
    return -1;
}

bool CMangaVectorObject::RendersFromIncompleteLevels(const TVectorRenderParams& params) const
{
    const bool copies = kind == kVectorImage || (kind == kVectorText && !params.skipText);
    if (!copies || CopyLevel(params) <= 0)
        return false;
    switch (bpp) {
    case 32:
        return levels32.base && levels32.incomplete;
    case 8:
        return levels8.base && levels8.incomplete;
    case 1:
        return levels1.base && levels1.incomplete;
    default:
        return false;
    }
}

void CMangaVectorObject::RenderImageCopies(CImage32& target, const TVectorRenderParams& params, TVectorOutline& out,
                                           int slot) const
{
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    op.opacity = alpha;
    op.coverageColour = bpp == 32 ? 0 : color;
    op.workerSlot = slot;

    const int nx = kind == kVectorText ? 1 : std::max(1, static_cast<int>(repeatx));
    const int ny = kind == kVectorText ? 1 : std::max(1, static_cast<int>(repeaty));
    const double zx = CopyScale(zoomx, params.scaleX);
    const double zy = CopyScale(zoomy, params.scaleY);

    int w = 0;
    int h = 0;
    if (bpp == 32) {
        w = image32.width;
        h = image32.height;
    } else if (bpp == 8) {
        w = image8.width;
        h = image8.height;
    } else if (bpp == 1) {
        w = image1.width;
        h = image1.height;
    }

    const int level = CopyLevel(params);
    const TiledImage32* l32 = nullptr;
    const TiledImage8* l8 = nullptr;
    if (level == 0 && bpp == 32 && levels32.base) {
        l32 = levels32.base;
    } else if (level > 0 && bpp == 32 && levels32.base) {
        l32 = levels32.levels[level - 1];
    } else if (level == 0 && bpp == 8 && levels8.base) {
        l8 = levels8.base;
    } else if (level > 0 && bpp == 8 && levels8.base) {
        l8 = levels8.levels[level - 1];
    } else if (level > 0 && bpp == 1 && levels1.base) {
        l8 = levels1.levels[level - 1];
    }
    const int lw = l32 ? l32->width : l8 ? l8->width : 0;
    const int lh = l32 ? l32->height : l8 ? l8->height : 0;
    const double kx = zx * std::ldexp(1.0, level);
    const double ky = zy * std::ldexp(1.0, level);
    const bool asItIs = kx == 1.0 && ky == 1.0;

    const TTargetBox t = MapBox(box, params);
    const double cellW = l32 || l8 ? lw * kx : w * zx;
    const double cellH = l32 || l8 ? lh * ky : h * zy;
    const TCopySpan columns = CopiesMeeting(t.x0, cellW, nx, target.width);
    const TCopySpan rows = CopiesMeeting(t.y0, cellH, ny, target.height);
    for (int j = rows.first; j < rows.end; j += rows.step) {
        for (int i = columns.first; i < columns.end; i += columns.step) {
            if (l32 || l8) {
                if (asItIs) {
                    const int px = static_cast<int>(std::floor(t.x0 + i * lw));
                    const int py = static_cast<int>(std::floor(t.y0 + j * lh));
                    if (l32)
                        (void)BlitTiled32ToImage32(op, target, px, py, *l32, 0, 0, lw, lh);
                    else
                        (void)BlitTiled8ToImage32(op, target, px, py, *l8, 0, 0, lw, lh);
                } else {
                    const double px = std::floor(t.x0 + i * lw * kx);
                    const double py = std::floor(t.y0 + j * lh * ky);
                    if (l32)
                        (void)StretchTiled32ToImage32(op, target, px, py, lw * kx, lh * ky, *l32, 0, 0, lw, lh);
                    else
                        (void)StretchTiled8ToImage32(op, target, px, py, lw * kx, lh * ky, *l8, 0, 0, lw, lh);
                }
            } else if (w > 0 && h > 0) {
                const double px = std::floor(t.x0 + i * w * zx);
                const double py = std::floor(t.y0 + j * h * zy);
                if (bpp == 32)
                    (void)StretchTiled32ToImage32(op, target, px, py, w * zx, h * zy, image32, 0, 0, w, h);
                else if (bpp == 8)
                    (void)StretchTiled8ToImage32(op, target, px, py, w * zx, h * zy, image8, 0, 0, w, h);
                else
                    (void)StretchTiled1ToImage32(op, target, px, py, w * zx, h * zy, image1, 0, 0, w, h);
            }
        }
    }

    // The frame of the first copy.
    const double fw = w * zx;
    const double fh = h * zy;
    out.polygon.Push(t.x0, t.y0);
    out.polygon.Push(t.x0 + fw / 2, t.y0);
    out.polygon.Push(t.x0 + fw, t.y0);
    out.polygon.Push(t.x0 + fw, t.y0 + fh / 2);
    out.polygon.Push(t.x0 + fw, t.y0 + fh);
    out.polygon.Push(t.x0 + fw / 2, t.y0 + fh);
    out.polygon.Push(t.x0, t.y0 + fh);
    out.polygon.Push(t.x0, t.y0 + fh / 2);
    out.polygon.Push(t.x0, t.y0);
}

} // namespace vorn
