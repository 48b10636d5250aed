/*
 * Keeps a path as two parallel lists of cubic segments, one for x and one for y, and turns it into
 * points. The commands append a segment from the current point and then move that point, so each
 * depends on the one before. Lengths, normals and nearest points come from sampling the segment
 * pairs, and flattening picks its sample counts from a rough length. Both lists change size
 * together, which lets an index be tested against xs_ alone; cornerFlags_ may differ in length.
 */
#include "engine/support/curve_path.h"

#include <algorithm>
#include <cmath>

#include "engine/support/numeric.h"

namespace vorn {

namespace {

void UniteControlPoints(TRect& rect, const TCubicSegment& x, const TCubicSegment& y)
{
    rect.UnitePoint(SaturatingTruncToInt(x.p0), SaturatingTruncToInt(y.p0));
    rect.UnitePoint(SaturatingTruncToInt(x.p1), SaturatingTruncToInt(y.p1));
    rect.UnitePoint(SaturatingTruncToInt(x.p2), SaturatingTruncToInt(y.p2));
    rect.UnitePoint(SaturatingTruncToInt(x.p3), SaturatingTruncToInt(y.p3));
}

// A rounded corner between points on the target is a few diagonals long at
// most and takes one sample per 10 pixels, well under the target's width
// plus height; the slack lets short segments, and the corners of a tiny
// target (a 40-pixel preview), keep their usual count.
constexpr int kTargetSampleSlack = 16;

int TargetSampleLimit(int width, int height)
{
    return BoundedSampleCount(static_cast<double>(width) + height) + kTargetSampleSlack;
}

// The control points, and with them the whole segment and its chord, lie
// beyond one side of the target and the border anti-aliasing reads.
bool MissesTarget(const TCubicSegment& x, const TCubicSegment& y, int width, int height)
{
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    x.MinMax(x0, x1);
    y.MinMax(y0, y1);
    // The control values bound the curve, so one side is enough to rule it out. A segment passing
    // diagonally outside a corner of the target can still be kept, which costs samples but not
    // correctness.
    return x1 < -1.0 || y1 < -1.0 || x0 > width + 1.0 || y0 > height + 1.0;
}

// The segment's points after its start (its start too for an empty list):
// its end alone for a straight segment or where only its chord matters,
// else the points at t = k / n for k = 1..n.
void AppendSegment(const TCubicSegment& x, const TCubicSegment& y, int n, bool chordOnly, TPointList& list)
{
    // Later segments leave out their start because it is the end the previous segment has already
    // pushed.
    if (list.Empty())
        list.Push(x.p0, y.p0);
    if (chordOnly || (x.IsStraight() && y.IsStraight())) {
        list.Push(x.p3, y.p3);
        return;
    }
    list.Reserve(list.Size() + static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        // Dividing k by n instead of adding up steps makes the last t exactly 1, so the last point
        // is exactly the end point and the next segment joins without a gap.
        const double t = static_cast<double>(k) / n;
        list.Push(x.Evaluate(t), y.Evaluate(t));
    }
}

} // namespace

void CCurvePath::CopyFrom(const CCurvePath& other)
{
    if (&other == this)
        return;
    xs_ = other.xs_;
    ys_ = other.ys_;
    cornerFlags_ = other.cornerFlags_;
    currentX = other.currentX;
    currentY = other.currentY;
    bounds = other.bounds;
}

void CCurvePath::Reset()
{
    kind = 0;
    xs_.clear();
    ys_.clear();
    cornerFlags_.clear();
}

void CCurvePath::AddSegment(bool cornerFlag)
{
    xs_.emplace_back();
    ys_.emplace_back();
    cornerFlags_.push_back(cornerFlag);
}

void CCurvePath::MoveTo(double x, double y)
{
    // A move is a flagged segment of zero length. It counts as straight, so flattening adds just
    // its point, and FlattenSubpaths uses the flag as the break between lists.
    AddSegment(true);
    xs_.back().Set(x, x, x, x);
    ys_.back().Set(y, y, y, y);
    SetCurrentPoint(x, y);
}

void CCurvePath::LineTo(double x, double y)
{
    AddSegment(false);
    // Handles on the end points make IsStraight true, so flattening adds only the end. The
    // parameter does not run evenly along the line: from 0 to 100, t = 0.25 lies at 15.625.
    xs_.back().Set(currentX, currentX, x, x);
    ys_.back().Set(currentY, currentY, y, y);
    SetCurrentPoint(x, y);
}

void CCurvePath::CubicTo(double x1, double y1, double x2, double y2, double x, double y)
{
    AddSegment(false);
    xs_.back().Set(currentX, x1, x2, x);
    ys_.back().Set(currentY, y1, y2, y);
    SetCurrentPoint(x, y);
}

void CCurvePath::CurveToStartHandle(double x2, double y2, double x, double y)
{
    CubicTo(currentX, currentY, x2, y2, x, y);
}

void CCurvePath::CurveToEndHandle(double x1, double y1, double x, double y)
{
    CubicTo(x1, y1, x, y, x, y);
}

void CCurvePath::ReserveSegments(int n)
{
    // A negative n counts as 0, which would otherwise become a huge unsigned size.
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    xs_.resize(count);
    ys_.resize(count);
}

TCubicSegment* CCurvePath::XSegment(int i)
{
    // The pointer is into the vector, so it is valid only until segments are added or the list is
    // resized.
    return i >= 0 && i < SegmentCount() ? &xs_[static_cast<std::size_t>(i)] : nullptr;
}

TCubicSegment* CCurvePath::YSegment(int i)
{
    return i >= 0 && i < SegmentCount() ? &ys_[static_cast<std::size_t>(i)] : nullptr;
}

const TCubicSegment* CCurvePath::XSegment(int i) const
{
    return i >= 0 && i < SegmentCount() ? &xs_[static_cast<std::size_t>(i)] : nullptr;
}

const TCubicSegment* CCurvePath::YSegment(int i) const
{
    return i >= 0 && i < SegmentCount() ? &ys_[static_cast<std::size_t>(i)] : nullptr;
}

void CCurvePath::SetSegment(int i, const TCubicSegment& x, const TCubicSegment& y)
{
    // The index is not checked here: i must be below SegmentCount(), with room made beforehand.
    xs_[static_cast<std::size_t>(i)] = x;
    ys_[static_cast<std::size_t>(i)] = y;
}

bool CCurvePath::PointAt(int i, double t, double& outX, double& outY) const
{
    const TCubicSegment* x = XSegment(i);
    if (!x)
        return false;
    outX = x->Evaluate(t);
    // Needs no null check, as ys_ has the same length as xs_.
    outY = YSegment(i)->Evaluate(t);
    return true;
}

double CCurvePath::SegmentLength(int i, int n) const
{
    const TCubicSegment* x = XSegment(i);
    // The qualifier is needed because the member of the same name hides the free function.
    return x ? vorn::SegmentLength(*x, *YSegment(i), n) : 0.0;
}

TRect CCurvePath::ControlBounds() const
{
    TRect rect;
    for (std::size_t i = 0; i < xs_.size(); ++i)
        UniteControlPoints(rect, xs_[i], ys_[i]);
    return rect;
}

TRect CCurvePath::SegmentBounds(int i) const
{
    TRect rect;
    if (const TCubicSegment* x = XSegment(i))
        UniteControlPoints(rect, *x, *YSegment(i));
    return rect;
}

bool CCurvePath::IsCorner(int i) const
{
    // Tested against the flag list's own size, which can be shorter than the segment list after
    // ReserveSegments.
    return i >= 0 && static_cast<std::size_t>(i) < cornerFlags_.size()
        && cornerFlags_[static_cast<std::size_t>(i)];
}

bool CCurvePath::HasCorner() const
{
    for (const bool flag : cornerFlags_) {
        if (flag)
            return true;
    }
    return false;
}

int CCurvePath::SampleCount(int i) const
{
    // Five chords give a cheap estimate that never exceeds the true length. A result of 200 asks
    // for 200 / 10 = 20 samples, or 60 with kind 1.
    const double length = SegmentLength(i, 5);
    const int n = length > 40.0 ? BoundedSampleCount(length / 10.0) : 5;
    return kind == 1 ? n * 3 : n;
}

int CCurvePath::SampleCountFine(int i, int fallback) const
{
    const double length = SegmentLength(i, 5);
    int n = fallback;
    // A length of 60 asks for 60 / 10 = 6 samples and one of 20 for 20 / 5 = 4; below 4 the end
    // alone will do.
    if (length > 30.0)
        n = BoundedSampleCount(length / 10.0);
    else if (length > 15.0)
        n = BoundedSampleCount(length / 5.0);
    else if (length < 4.0)
        n = 1;
    return kind == 1 ? n * 3 : n;
}

bool CCurvePath::NormalAt(int i, double t, double distance, double& outX, double& outY) const
{
    // Moves on by one segment at most: t = 1.25 on segment 2 becomes 0.25 on segment 3. On the
    // last segment t stays as given and the curve is extrapolated.
    if (t >= 1.0 && i + 1 < SegmentCount()) {
        ++i;
        t -= 1.0;
    }
    double px = 0.0, py = 0.0, qx = 0.0, qy = 0.0;
    if (!PointAt(i, t, px, py))
        return false;
    // The direction is taken over the next thousandth of the segment. At
    // its end that would step past t = 1, where a segment whose handle lies
    // on its end point (every line) turns back: the normal would flip to the
    // other side. There the direction comes from the last thousandth instead.
    double dx = 0.0, dy = 0.0;
    if (t + 0.001 <= 1.0) {
        (void)PointAt(i, t + 0.001, qx, qy);
        dx = qx - px;
        dy = qy - py;
    } else {
        (void)PointAt(i, t - 0.001, qx, qy);
        dx = px - qx;
        dy = py - qy;
    }
    const TPointD n = QuarterTurnNormal(dx, dy);
    outX = px + distance * n.x;
    outY = py + distance * n.y;
    return true;
}

void CCurvePath::Translate(double dx, double dy)
{
    // Only control values move. The current point and bounds stay, here as in Scale and Rotate, so
    // a command appended afterwards starts from the old point.
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        xs_[i].Offset(dx);
        ys_[i].Offset(dy);
    }
}

void CCurvePath::Normalize()
{
    if (xs_.empty())
        return;
    double sumX = 0.0, sumY = 0.0;
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        sumX += xs_[i].p0 + xs_[i].p1 + xs_[i].p2 + xs_[i].p3;
        sumY += ys_[i].p0 + ys_[i].p1 + ys_[i].p2 + ys_[i].p3;
    }
    // The mean is over control values, not over the curve, so a joint shared by two segments
    // counts twice. A line from 0 to 10 holds 0, 0, 10, 10, has mean 5 and ends up at -5..5.
    const double values = 4.0 * static_cast<double>(xs_.size());
    Translate(-sumX / values, -sumY / values);
}

void CCurvePath::Scale(double sx, double sy)
{
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        TCubicSegment& x = xs_[i];
        TCubicSegment& y = ys_[i];
        x.Set(x.p0 * sx, x.p1 * sx, x.p2 * sx, x.p3 * sx);
        y.Set(y.p0 * sy, y.p1 * sy, y.p2 * sy, y.p3 * sy);
    }
}

void CCurvePath::Rotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        double* x[4] = {&xs_[i].p0, &xs_[i].p1, &xs_[i].p2, &xs_[i].p3};
        double* y[4] = {&ys_[i].p0, &ys_[i].p1, &ys_[i].p2, &ys_[i].p3};
        for (int k = 0; k < 4; ++k) {
            // Both old coordinates are read before either is written, since the new y still needs
            // the old x.
            const double px = *x[k];
            const double py = *y[k];
            *x[k] = c * px - s * py;
            *y[k] = s * px + c * py;
        }
    }
}

void CCurvePath::FlattenSegment(int i, TPointList& list) const
{
    const TCubicSegment* x = XSegment(i);
    if (!x)
        return;
    AppendSegment(*x, *YSegment(i), SampleCount(i), false, list);
}

void CCurvePath::Flatten(TPointList& list) const
{
    for (int i = 0; i < SegmentCount(); ++i)
        FlattenSegment(i, list);
}

void CCurvePath::FlattenForTarget(TPointList& list, int width, int height) const
{
    const int limit = TargetSampleLimit(width, height);
    for (std::size_t i = 0; i < xs_.size(); ++i)
        AppendSegment(xs_[i], ys_[i], std::min(SampleCount(static_cast<int>(i)), limit),
                      MissesTarget(xs_[i], ys_[i], width, height), list);
}

void CCurvePath::FlattenSubpaths(std::vector<TPointList>& outLists) const
{
    outLists.clear();
    // This list takes segments that come before any flag. A path that begins with MoveTo leaves it
    // empty, so two sub-paths give three lists.
    outLists.emplace_back();
    for (int i = 0; i < SegmentCount(); ++i) {
        if (IsCorner(i))
            outLists.emplace_back();
        else
            FlattenSegment(i, outLists.back());
    }
}

double NearestCurvePoint(const CCurvePath& path, double x, double y, int& outSegment,
                         double& outT)
{
    outSegment = 0;
    outT = 0.0;
    double best = 0.0;
    bool found = false;
    const auto consider = [&](int i, double t) {
        double px = 0.0, py = 0.0;
        if (!path.PointAt(i, t, px, py))
            return;
        const double d = (px - x) * (px - x) + (py - y) * (py - y);
        // With <= the later of two equally near samples wins, so at a joint the answer can move on
        // to the following segment.
        if (!found || d <= best) {
            found = true;
            best = d;
            outSegment = i;
            outT = t;
        }
    };
    for (int i = 0; i < path.SegmentCount(); ++i) {
        // t = 1 is left out, since on a connected path it is the next segment's t = 0.
        for (int j = 0; j < 6; ++j)
            consider(i, j / 6.0);
    }
    // A finer pass over the chosen segment, about two samples per pixel;
    // its best sample replaces the coarse estimate.
    const int segment = outSegment;
    const int m = BoundedSampleCount(2.0 * path.SegmentLength(segment, 16));
    if (m > 0) {
        // Clearing found makes the first fine sample replace the coarse result, even if it is
        // farther away; the samples after it then compete among themselves. With m at 0 the coarse
        // result stands.
        found = false;
        for (int k = 0; k < m; ++k)
            consider(segment, static_cast<double>(k) / m);
    }
    // Squared distances are compared throughout, so one root at the end is enough.
    return SafeSqrt(best);
}

double CurveParamAtX(const CCurvePath& path, double x, int& outSegment, double& outT)
{
    outSegment = 0;
    outT = 0.0;
    const std::vector<TCubicSegment>& xs = path.XSegments();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // The half-open range gives a joint to the segment that starts there. Segments whose x
        // does not increase from start to end never match, the last match wins, and without a
        // match segment 0 is searched.
        if (xs[i].p0 <= x && x < xs[i].p3)
            outSegment = static_cast<int>(i);
    }
    const int m = BoundedSampleCount(2.0 * path.SegmentLength(outSegment, 16));
    // Leaves before xs is indexed, which an empty path, of length 0, could not stand.
    if (m <= 0)
        return 0.0;
    const TCubicSegment& segment = xs[static_cast<std::size_t>(outSegment)];
    double best = 0.0;
    for (int k = 0; k < m; ++k) {
        const double t = static_cast<double>(k) / m;
        const double d = std::fabs(x - segment.Evaluate(t));
        if (k == 0 || d <= best) {
            best = d;
            outT = t;
        }
    }
    return best;
}

int NullProgress(TNumberVariant)
{
    return 0;
}

} // namespace vorn
