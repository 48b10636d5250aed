#pragma once
// A path of cubic Bezier segments: the outlines of vector objects, the
// rounded polygons of the shape tools, the paths built by brush scripts and
// the tone curve. Segment i is the pair (xs[i], ys[i]); corner flags, one per
// segment appended by the commands, mark the first segment of a sub-path.
// The smooth-curve builders replace the segments but leave the flags alone;
// a segment without a flag counts as unflagged.
#include <vector>

#include "engine/support/cubic_segment.h"
#include "engine/support/point_list.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

namespace vorn {

class CCurvePath {
public:
    // 1 flattens three times as densely (the brush-script fill sets it).
    int kind = 0;
    // End of the last appended segment; the next command starts here.
    double currentX = 0.0;
    double currentY = 0.0;
    // Kept for the owner and copied with the path; no path operation reads it.
    TRect bounds;

    CCurvePath() = default;
    CCurvePath(double x, double y) : currentX(x), currentY(y) {}
    // A copy starts with kind 0: the kind belongs to the object, not the shape.
    CCurvePath(const CCurvePath& other) { CopyFrom(other); }
    CCurvePath& operator=(const CCurvePath& other)
    {
        CopyFrom(other);
        return *this;
    }

    // Segments, flags, current point and bounds; this path keeps its kind.
    void CopyFrom(const CCurvePath& other);
    // Kind 0 and no segments (capacity kept); the current point stays.
    void Reset();
    void SetCurrentPoint(double x, double y)
    {
        currentX = x;
        currentY = y;
    }
    void SetKind(int k) { kind = k; }
    void SetBounds(const TRect& rect) { bounds = rect; }

    // Path commands; each ends at its end point, which becomes current.
    void AddSegment(bool cornerFlag);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y);
    // The first handle lies on the current point.
    void CurveToStartHandle(double x2, double y2, double x, double y);
    // The second handle lies on the end point.
    void CurveToEndHandle(double x1, double y1, double x, double y);
    // n segments: new ones zero, extra ones dropped; flags untouched.
    void ReserveSegments(int n);

    int SegmentCount() const { return static_cast<int>(xs_.size()); }
    const std::vector<TCubicSegment>& XSegments() const { return xs_; }
    const std::vector<TCubicSegment>& YSegments() const { return ys_; }
    const std::vector<bool>& CornerFlags() const { return cornerFlags_; }
    // Null when i is out of range.
    TCubicSegment* XSegment(int i);
    TCubicSegment* YSegment(int i);
    const TCubicSegment* XSegment(int i) const;
    const TCubicSegment* YSegment(int i) const;

    // False (outputs untouched) for an index out of range; any t.
    [[nodiscard]] bool PointAt(int i, double t, double& outX, double& outY) const;
    // 0 for an index out of range.
    double SegmentLength(int i, int n) const;
    // Bounding box of the control points, truncated to int.
    TRect ControlBounds() const;
    TRect SegmentBounds(int i) const;
    bool HasCorner() const;

    // Points per segment when flattening: one per 10 pixels above 40, else 5.
    int SampleCount(int i) const;
    // A finer count for short segments: `fallback` between 4 and 15 pixels.
    int SampleCountFine(int i, int fallback) const;

    // The point `distance` off the curve along its normal at (i, t); t >= 1
    // continues on the next segment when there is one.
    [[nodiscard]] bool NormalAt(int i, double t, double distance, double& outX,
                                double& outY) const;

    void Translate(double dx, double dy);
    // Centres the control values on the origin.
    void Normalize();
    void Scale(double sx, double sy);
    // About the origin.
    void Rotate(double angle);

    // Appends the points after the segment's start up to its end; the start
    // only when the list is empty.
    void FlattenSegment(int i, TPointList& list) const;
    void Flatten(TPointList& list) const;
    // As Flatten, for a target of width x height pixels, spending samples
    // only on what it can show: a segment whose control points all lie off
    // the target (and its one-pixel border) adds just its end, since inside
    // the target it fills the same as its chord; no other segment takes more
    // samples than the target's width plus height and a few, however far its
    // handles reach.
    void FlattenForTarget(TPointList& list, int width, int height) const;
    // One list per sub-path; a flagged segment starts a new list and is not
    // itself flattened.
    void FlattenSubpaths(std::vector<TPointList>& outLists) const;

    // A smooth closed curve through the points (3 or more), one segment per
    // point; tension is the shape tool's roundness.
    void SetSmoothThrough(const TPointList& points, double tension);
    // A smooth open curve through the points (2 or more); two points give a
    // straight segment.
    void SetSmoothOpen(const TPointList& points, double tension);
    // As SetSmoothOpen, with sharp turns (above 45 degrees) reached along the
    // chord and very sharp ones (above 110 degrees) flagged in outFlags, one
    // entry per point.
    void FitPoints(const TPointList& points, double tension, std::vector<bool>& outFlags);

private:
    bool IsCorner(int i) const;
    void SetSegment(int i, const TCubicSegment& x, const TCubicSegment& y);
    void SmoothOpen(const TPointList& points, double tension, std::vector<bool>* outFlags);

    std::vector<TCubicSegment> xs_;
    std::vector<TCubicSegment> ys_;
    std::vector<bool> cornerFlags_;
};

// Distance from (x, y) to the nearest sampled point of the path, with its
// segment and parameter; segment 0 and t 0 for an empty path.
double NearestCurvePoint(const CCurvePath& path, double x, double y, int& outSegment,
                         double& outT);

// The sample of the segment spanning abscissa x whose x is nearest to it:
// the tone curve's lookup. Returns the remaining |x - x(t)|.
double CurveParamAtX(const CCurvePath& path, double x, int& outSegment, double& outT);

// A progress callback for work that must not report: ignores the report
// and answers 0.
int NullProgress(TNumberVariant report);

} // namespace vorn
