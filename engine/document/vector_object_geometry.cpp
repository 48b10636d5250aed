// Moving, scaling, turning and measuring vector objects.
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/image/tiled_turn.h"
#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

template <class F>
void ForEachPoint(CMangaVectorObject& o, F&& f)
{
    if (o.IsPolylineKind()) {
        for (TPointD& p : o.points)
            f(p.x, p.y);
    } else if (o.kind == kVectorStroke) {
        for (TPressurePoint& p : o.strokePoints)
            f(p.x, p.y);
    }
}

// Reference corner and scaling of one list of points.
template <class List>
void ScaleList(List& list, double fx, double fy, bool keepTopLeft)
{
    double x0 = 0.0;
    double y0 = 0.0;
    if (keepTopLeft) {
        x0 = list.begin()->x;
        y0 = list.begin()->y;
        for (const auto& p : list) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
        }
    }
    for (auto& p : list) {
        p.x = x0 + (p.x - x0) * fx;
        p.y = y0 + (p.y - y0) * fy;
    }
}

} // namespace

bool CMangaVectorObject::PreviewFollowsTurns() const
{
    // An image draws its preview anew from its turned pixels; a text keeps
    // its pixels, so its preview must not turn either.
    return kind != kVectorImage && kind != kVectorText;
}

void CMangaVectorObject::SetPosition(int x, int y)
{
    if (!IsBoxKind())
        return;
    box.x = x;
    box.y = y;
}

void CMangaVectorObject::Offset(int dx, int dy)
{
    if (IsBoxKind()) {
        box.x += dx;
        box.y += dy;
        return;
    }
    ForEachPoint(*this, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

void CMangaVectorObject::Scale(double fx, double fy, bool keepTopLeft)
{
    if (IsBoxKind()) {
        if (!keepTopLeft) {
            box.x = SaturatingTruncToInt(box.x * fx);
            box.y = SaturatingTruncToInt(box.y * fy);
        }
        if (IsShapeBoxKind()) {
            box.width = SaturatingTruncToInt(box.width * fx);
            box.height = SaturatingTruncToInt(box.height * fy);
        } else if (kind == kVectorImage) {
            zoomx *= fx;
            zoomy *= fy;
        }
        return;
    }
    if (IsPolylineKind() && !points.Empty()) {
        ScaleList(points, fx, fy, keepTopLeft);
        if (kind == kVectorFrame || kind == kVectorLine)
            r = SaturatingTruncToInt(r * (fx + fy) / 2.0);
    } else if (kind == kVectorStroke && !strokePoints.empty()) {
        ScaleList(strokePoints, fx, fy, keepTopLeft);
        r = SaturatingTruncToInt(r * (fx + fy) / 2.0);
    }
}

void CMangaVectorObject::RotatePoints(double angle, double cx, double cy)
{
    if (IsPolylineKind())
        vorn::RotatePoints(points, cx, cy, angle);
    else if (kind == kVectorStroke)
        RotatePointsAbout(strokePoints, cx, cy, angle);
}

bool CMangaVectorObject::PrepareTurn(EStoreTurn turn, TVectorObjectTurn& out) const
{
    if (!document || kind == kVectorComicGuide)
        return true;
    if (kind == kVectorImage
        && !(TurnTiledInto(image32, out.image32, turn) && TurnTiledInto(image8, out.image8, turn)
             && TurnTiledInto(image1, out.image1, turn)))
        return false;
    return !PreviewFollowsTurns() || (out.preview.Assign(preview) && TurnImage32InPlace(out.preview, turn));
}

void CMangaVectorObject::CommitTurn(EStoreTurn turn, TVectorObjectTurn& turned) noexcept
{
    if (!document || kind == kVectorComicGuide)
        return;
    const double w = document->width;
    const double h = document->height;
    ForEachPoint(*this, [w, h, turn](double& x, double& y) {
        const double ox = x;
        switch (turn) {
        case EStoreTurn::kRight:
            x = h - y;
            y = ox;
            break;
        case EStoreTurn::kLeft:
            x = y;
            y = w - ox;
            break;
        case EStoreTurn::kHalf:
            x = w - x;
            y = h - y;
            break;
        case EStoreTurn::kMirrorX:
            x = w - x;
            break;
        case EStoreTurn::kMirrorY:
            y = h - y;
            break;
        }
    });
    if (IsBoxKind()) {
        // A picture covers its pixels at the document's resolution and its
        // zoom; other boxes their own size.
        const bool picture = kind == kVectorImage;
        const double sx = picture ? ResolutionRatio() * zoomx : 1.0;
        const double sy = picture ? ResolutionRatio() * zoomy : 1.0;
        const int right = SaturatingTruncToInt(w - (box.x + box.width * sx));
        const int bottom = SaturatingTruncToInt(h - (box.y + box.height * sy));
        switch (turn) {
        case EStoreTurn::kRight:
            box = TRect(bottom, box.x, box.height, box.width);
            break;
        case EStoreTurn::kLeft:
            box = TRect(box.y, right, box.height, box.width);
            break;
        case EStoreTurn::kHalf:
            box = TRect(right, bottom, box.width, box.height);
            break;
        case EStoreTurn::kMirrorX:
            box.x = right;
            break;
        case EStoreTurn::kMirrorY:
            box.y = bottom;
            break;
        }
        if (picture) {
            image32.SwapContent(turned.image32);
            image8.SwapContent(turned.image8);
            image1.SwapContent(turned.image1);
        }
    }
    if (PreviewFollowsTurns())
        preview.SwapPixels(turned.preview);
}

void CMangaVectorObject::RedrawTurnedPixels()
{
    if (kind == kVectorImage)
        (void)Update();
}

void CMangaVectorObject::CenterOnDocument()
{
    if (!document)
        return;
    const double cx = document->width / 2.0;
    const double cy = document->height / 2.0;
    if (IsBoxKind()) {
        box.x = SaturatingTruncToInt(cx - box.width / 2);
        box.y = SaturatingTruncToInt(cy - box.height / 2);
        return;
    }
    double mx = 0.0;
    double my = 0.0;
    if (IsPolylineKind()) {
        if (!PolygonCentroid(points, mx, my))
            return;
    } else if (kind == kVectorStroke && !strokePoints.empty()) {
        for (const TPressurePoint& p : strokePoints) {
            mx += p.x;
            my += p.y;
        }
        mx /= static_cast<double>(strokePoints.size());
        my /= static_cast<double>(strokePoints.size());
    } else {
        return;
    }
    const double dx = cx - mx;
    const double dy = cy - my;
    ForEachPoint(*this, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

TPointD CMangaVectorObject::GetHandle(int n) const
{
    const double x = box.x;
    const double y = box.y;
    double w = box.width;
    double h = box.height;
    if (kind == kVectorImage) {
        w = ResolutionRatio() * zoomx * box.width;
        h = ResolutionRatio() * zoomy * box.height;
    }
    switch (n) {
    case 0:
        return TPointD{x, y};
    case 1:
        return TPointD{x + w / 2, y};
    case 2:
        return TPointD{x + w, y};
    case 3:
        return TPointD{x + w, y + h / 2};
    case 4:
        return TPointD{x + w, y + h};
    case 5:
        return TPointD{x + w / 2, y + h};
    case 6:
        return TPointD{x, y + h};
    case 7:
        return TPointD{x, y + h / 2};
    default:
        return TPointD{};
    }
}

TRect CMangaVectorObject::GetHandleRect() const
{
    const TPointD h0 = GetHandle(0);
    const TPointD h4 = GetHandle(4);
    return TRect(SaturatingTruncToInt(h0.x), SaturatingTruncToInt(h0.y), SaturatingTruncToInt(h4.x - h0.x),
                 SaturatingTruncToInt(h4.y - h0.y));
}

TRect CMangaVectorObject::GetBounds() const
{
    TRect b;
    switch (kind) {
    case kVectorRect:
    case kVectorEllipse:
    case kVectorRectFrame:
    case kVectorText:
    case kVectorScene3D:
        b = box;
        break;
    case kVectorPolygon:
    case kVectorLine:
    case kVectorFrame:
        for (const TPointD& p : points)
            b.UnitePoint(SaturatingTruncToInt(p.x), SaturatingTruncToInt(p.y));
        if (kind == kVectorPolygon && round)
            b.Inflate(b.width / 8, b.height / 8);
        else if (kind == kVectorLine)
            b.Inflate(r, r);
        else if (kind == kVectorFrame && points.Empty())
            b = TRect(0, 0, 1, 1);
        break;
    case kVectorStroke:
        for (const TPressurePoint& p : strokePoints)
            b.UnitePoint(SaturatingTruncToInt(p.x), SaturatingTruncToInt(p.y));
        b.Inflate(r, r);
        break;
    case kVectorImage: {
        const double ratio = ResolutionRatio();
        b = TRect(box.x, box.y, SaturatingTruncToInt(ratio * zoomx * repeatx * box.width),
                  SaturatingTruncToInt(ratio * zoomy * repeaty * box.height));
        break;
    }
    case kVectorComicGuide:
        if (document)
            b = TRect(0, 0, document->width, document->height);
        break;
    default:
        break;
    }
    if (b.IsNull())
        return TRect(0, 0, 1, 1);
    if (b.width == 0)
        b.width = 1;
    if (b.height == 0)
        b.height = 1;
    return b;
}

void CMangaVectorObject::GetCenter(double* x, double* y) const
{
    const TRect b = GetBounds();
    if (x)
        *x = b.x + b.width / 2;
    if (y)
        *y = b.y + b.height / 2;
}

TPointList CMangaVectorObject::GetOutline() const
{
    TPointList list;
    const std::size_t n = outline.handles.Size();
    if (n == 0)
        return list;
    list.Reserve(2 * n);
    for (const TPointD& p : outline.handles)
        list.Push(p);
    for (std::size_t i = 0; i < n; ++i) {
        const TPointD& a = outline.handles[i];
        const TPointD& b = outline.handles[(i + 1) % n];
        list.Push((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    }
    return list;
}

} // namespace vorn
