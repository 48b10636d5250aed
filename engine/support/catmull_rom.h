#pragma once
// Catmull-Rom interpolation: smooth polylines through clicked or sampled
// points for the tone-curve editor, brush-shape previews and canvas tools.
#include "engine/support/point_list.h"

namespace vorn {

// The value between p1 (t 0) and p2 (t 1) with tangents (p2 - p0)/2 and
// (p3 - p1)/2.
double CatmullRom(double p0, double p1, double p2, double p3, double t);
void CatmullRomPoint(TPointD& outPoint, const TPointD& p0, const TPointD& p1,
                     const TPointD& p2, const TPointD& p3, double t);

// The point between list points i and i + 1; beyond the ends the first and
// last points repeat. (0, 0) for an empty list.
bool CatmullRomAtIndex(const TPointList& list, int i, double t, double& outX, double& outY);
// The same with the neighbours beyond the ends extrapolated.
bool CatmullRomAtIndex2(const TPointList& list, int i, double t, double& outX, double& outY);

// Samples for a segment of the given length: one per 5 pixels above 30,
// one per 2 above 15, 1 below 2, else 5.
int SamplesForLength(double length);

// A smooth polyline through the source points: each non-degenerate segment
// sampled from its start (never its end), then the last source point.
// Repeated points are dropped; fewer than 2 points give an empty list.
void SmoothPointList(const TPointList& source, TPointList& outList);

} // namespace vorn
