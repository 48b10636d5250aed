/*
 * Edits four tone curves by pointer and draws them. Each curve holds its control points plus two
 * things derived from them: a 256-entry table, which Draw reads, and a path, which hit testing
 * reads. After points change, UpdateTable has to run, or picture and hit tests show the old curve.
 * A press picks, inserts or removes a point, moves drag the selected one, and the release ends the
 * drag. When the master was dragged, the release also copies the first curve over the other three.
 */
#include "engine/filter/tone_curve_editor.h"

#include "engine/image/line_draw.h"
#include "engine/support/catmull_rom.h"
#include "engine/support/point_queries.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double kHitDistance = 7.0;

int ClampLevel(int v)
{
    return std::max(0, std::min(v, 255));
}

// The comparison is exact, so only the untouched diagonal takes the shortcut to an exact identity
// table.
bool IsIdentityPair(const TPointList& points)
{
    return points.Size() == 2 && points[0].x == 0.0 && points[0].y == 0.0 && points[1].x == 255.0 &&
           points[1].y == 255.0;
}

} // namespace

CToneCurve::CToneCurve()
{
    Reset();
}

// Sets table and path only; the control points stay as they are, so callers that want a true reset
// set them too.
void CToneCurve::MakeIdentity()
{
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = i;
    path.Reset();
    path.SetCurrentPoint(0.0, 0.0);
    path.LineTo(255.0, 255.0);
}

void CToneCurve::Reset()
{
    points.Clear();
    points.Push(0.0, 0.0);
    points.Push(255.0, 255.0);
    MakeIdentity();
}

void CToneCurve::CopyFrom(const CToneCurve& other)
{
    points = other.points;
    table = other.table;
    path.CopyFrom(other.path);
}

double CToneCurve::TableValue(int i) const
{
    return i >= 0 && i <= 255 ? table[static_cast<std::size_t>(i)] : 0.0;
}

// Rebuilds table and path from the points. Fewer than two points give the identity.
void CToneCurve::UpdateTable()
{
    table.fill(0.0);
    if (points.Size() < 2 || IsIdentityPair(points)) {
        MakeIdentity();
        return;
    }
    // The editor keeps points inside the area, but a preset can hold any
    // numbers: far points would make the resampling run for minutes, so the
    // table is built from a copy held inside the area.
    TPointList inside;
    for (const TPointD& p : points)
        inside.Push(std::max(0.0, std::min(p.x, 255.0)), std::max(0.0, std::min(p.y, 255.0)));
    const TPointD first = inside.Front();
    const TPointD last = inside.Back();
    // Before the first point and from the last one on, the curve runs flat: with the last point at
    // x 200, entries 200 to 255 hold its y.
    for (int i = 0; i < 256 && i < first.x; ++i)
        table[static_cast<std::size_t>(i)] = first.y;
    for (int i = static_cast<int>(last.x); i <= 255; ++i)
        table[static_cast<std::size_t>(i)] = last.y;
    path.SetSmoothOpen(inside, 1.0);
    TPointList dense;
    SmoothPointList(inside, dense);
    // Walks each dense segment in tenths of a unit and keeps the highest sample per entry, which
    // is why the table starts at 0. From (10, 20) to (12, 24), m is 0.2 and n is 20; samples 5 to
    // 14 round to entry 11, which ends at 22.8.
    for (std::size_t j = 0; j + 1 < dense.Size(); ++j) {
        const double x0 = dense[j].x, y0 = dense[j].y;
        const double x1 = dense[j + 1].x, y1 = dense[j + 1].y;
        const double m = x0 != x1 ? (y1 - y0) / (x1 - x0) / 10.0 : 0.0;
        const int n = static_cast<int>(std::fabs(x1 - x0) * 10.0);
        for (int k = 0; k < n; ++k) {
            const double v = y0 + m * k;
            const double at = x0 + k / 10.0 + 0.5;
            const int i = at < 0.0 ? 0 : at > 255.0 ? 255 : static_cast<int>(at);
            if (v > table[static_cast<std::size_t>(i)])
                table[static_cast<std::size_t>(i)] = v;
        }
    }
}

bool CToneCurve::HitTestPoint(double x, double y, int& outIndex) const
{
    outIndex = 0;
    // outIndex means something only when the result is true; without points there is nothing to be
    // near.
    if (points.Empty())
        return false;
    return NearestVertex(points, x, y, outIndex) < kHitDistance;
}

bool CToneCurve::HitTestCurve(double x, double y, int& outSegment, double& outT) const
{
    return NearestCurvePoint(path, x, y, outSegment, outT) < kHitDistance;
}

CToneCurveEditor::CToneCurveEditor()
{
    Reset(kMaster);
}

// The master resets all curves to the diagonal; another channel takes over the first curve
// instead. Either way a running drag ends.
void CToneCurveEditor::Reset(int channel)
{
    draggingPoint = false;
    if (channel == kMaster) {
        for (CToneCurve& c : channels)
            c.Reset();
        return;
    }
    if (channel > 0 && channel < 4)
        channels[static_cast<std::size_t>(channel)].CopyFrom(channels[0]);
}

void CToneCurveEditor::CopyMasterToChannels()
{
    for (std::size_t i = 1; i < 4; ++i)
        channels[i].CopyFrom(channels[0]);
}

void CToneCurveEditor::OnPointerPress(int x, int y, int button)
{
    CToneCurve& c = Active();
    int segment = 0;
    double t = 0.0;
    // The curve is tested first, so a point can be picked only where the path is within reach as
    // well.
    if (c.HitTestCurve(x, y, segment, t)) {
        int p = 0;
        if (c.HitTestPoint(x, y, p)) {
            if (button == 1) {
                draggingPoint = true;
                selectedPoint = p;
                // Moving at once brings the point under the pointer and applies the limits of a
                // drag.
                OnPointerMove(x, y, 1);
            } else if (button == 2 && p > 0 && p + 1 < static_cast<int>(c.points.Size())) {
                // End points are excluded, so removing one always leaves at least two.
                auto& raw = c.points;
                TPointList kept;
                for (std::size_t i = 0; i < raw.Size(); ++i)
                    if (static_cast<int>(i) != p)
                        kept.Push(raw[i]);
                raw = kept;
            }
        } else if (button == 1) {
            // The new point goes behind the start of the segment that was hit: on a curve of two
            // points, segment 0 gives index 1, between them.
            const int at = std::min(segment + 1, static_cast<int>(c.points.Size()));
            TPointList grown;
            for (int i = 0; i < static_cast<int>(c.points.Size()); ++i) {
                if (i == at)
                    grown.Push(x, y);
                grown.Push(c.points[static_cast<std::size_t>(i)]);
            }
            // The loop stops before this index, so an insertion at the end is added here.
            if (at == static_cast<int>(c.points.Size()))
                grown.Push(x, y);
            c.points = grown;
            draggingPoint = true;
            selectedPoint = at;
            OnPointerMove(x, y, 1);
        }
    }
    c.UpdateTable();
}

void CToneCurveEditor::OnPointerMove(int x, int y, int)
{
    if (!draggingPoint)
        return;
    CToneCurve& c = Active();
    TPointList& pts = c.points;
    const int s = selectedPoint;
    const int n = static_cast<int>(pts.Size());
    // The list may have changed since the point was picked; a stale index ends the drag instead of
    // reading past the points.
    if (s < 0 || s >= n) {
        draggingPoint = false;
        return;
    }
    const bool end = s == 0 || s == n - 1;
    if (x < 0 || x > 255 || y < 0 || y > 255) {
        // Dragging an inner point out of the area removes it and ends the drag; an end point is
        // held at the border.
        if (!end) {
            TPointList kept;
            for (int i = 0; i < n; ++i)
                if (i != s)
                    kept.Push(pts[static_cast<std::size_t>(i)]);
            pts = kept;
            c.UpdateTable();
            draggingPoint = false;
            return;
        }
        x = ClampLevel(x);
    }
    y = ClampLevel(y);
    if (s > 0 && x <= pts[static_cast<std::size_t>(s - 1)].x)
        x = static_cast<int>(pts[static_cast<std::size_t>(s - 1)].x + 0.1);
    if (s + 1 < n && x >= pts[static_cast<std::size_t>(s + 1)].x)
        x = static_cast<int>(pts[static_cast<std::size_t>(s + 1)].x - 0.1);
    pts[static_cast<std::size_t>(s)] = TPointD{static_cast<double>(x), static_cast<double>(y)};
    c.UpdateTable();
}

void CToneCurveEditor::OnPointerRelease(int, int, int)
{
    // The copy replaces whatever the other three curves held.
    if (draggingPoint && activeChannel == kMaster)
        CopyMasterToChannels();
    draggingPoint = false;
}

void CToneCurveEditor::Draw(CImage32& image) const
{
    image.Fill(0xffffffffu);
    DrawLine32(image, 128, 0, 128, 256, 0xff000000u, 32);
    DrawLine32(image, 0, 128, 256, 128, 0xff000000u, 32);
    const TBpp32 colours[4] = {0xff000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu};
    for (int ch = 0; ch < 4; ++ch) {
        const CToneCurve& c = channels[static_cast<std::size_t>(ch)];
        const auto opacity = static_cast<std::uint8_t>(ch == activeChannel ? 255 : 32);
        // Image rows grow downward, so level 255 lies on row 0; the clamp keeps every row within
        // 0..255.
        auto row = [&](int j) {
            return static_cast<int>(std::max(0.0, std::min(255.0, 255.0 - c.table[static_cast<std::size_t>(j)])));
        };
        for (int j = 0; j < 256; ++j) {
            // Each column fills the rows from its neighbour's level to its own, so steep parts
            // have no gaps: rows 100 and 90 paint 90 to 100.
            const int r1 = row(j);
            const int r0 = j == 0 ? r1 : row(j - 1);
            for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
                image.BlendPixelOpaque(j, r, colours[ch], opacity);
        }
    }
    // Clamped because it indexes the array of four.
    const CToneCurve& active = channels[static_cast<std::size_t>(std::max(0, std::min(activeChannel, 3)))];
    const int n = static_cast<int>(active.points.Size());
    for (int i = 0; i < n; ++i) {
        const TPointD& p = active.points[static_cast<std::size_t>(i)];
        const int px = static_cast<int>(p.x);
        const int py = static_cast<int>(255.0 - p.y);
        image.FillRect(px - 3, py - 3, 6, 6, 0xff000000u);
        // A white core marks the two end points, which cannot be removed.
        if (i == 0 || i == n - 1)
            image.FillRect(px - 1, py - 1, 2, 2, 0xffffffffu);
    }
}

} // namespace vorn
