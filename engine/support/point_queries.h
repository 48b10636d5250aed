#pragma once
// Small geometric queries and transforms on points and point lists, shared by
// the shape tools, the vector objects and the curve code. Pure functions of
// their arguments; safe on any thread.
#include "engine/support/point_list.h"

namespace vorn {

// p becomes c + R(angle)(p - c), R = [[cos, -sin], [sin, cos]].
void RotatePoints(TPointList& list, double cx, double cy, double angle);
// The point turned about the origin the same way, in place.
void RotatePoint(TPointD& point, double angle);

// Arithmetic mean of all points; outputs 0 and false for an empty list.
bool PolygonCentroid(const TPointList& list, double& outX, double& outY);

// The point at index, the first one before the start and the last one past
// the end; (0, 0) for an empty list.
TPointD PointAtClamped(const TPointList& list, int index);

// Like PointAtClamped, but past either end of a list of at least 3 points
// the last step is continued with the same turn at a quarter of its length.
TPointD PointAlongList(const TPointList& list, int index);

// 1 or -1 by the majority of turns of a closed outline (-1 for a square
// listed clockwise on screen), 0 when undecided or below 3 points.
int PolygonTurnSign(const TPointList& list);

// 1 convex, -1 not convex, 0 degenerate (below 3 points or all collinear).
int IsConvexPolygon(const TPointList& list);

// 1 inside or on the boundary, -1 outside, 0 below 3 points.
int IsInsideConvexPolygon(const TPointList& list, double x, double y);

// The turn at p1 between the directions p0 <- p1 and p1 <- p2, in 0..pi;
// 0 for going straight on.
double AngleAtVertex(const TPointD& p0, const TPointD& p1, const TPointD& p2);

// Distance to the nearest point (the later one on ties); index 0 and
// distance 0 for an empty list.
double NearestVertex(const TPointList& list, double x, double y, int& outIndex);

// Distance to the nearest segment onto which (x, y) projects perpendicularly.
// outIndex is -1 and the result 0 when there is no such segment; the foot is
// written only when one is found.
double NearestPolylineSegment(const TPointList& list, bool closed, double x, double y,
                              int& outIndex, double& outFootX, double& outFootY);

// The point of the infinite line through p0 and p1 at ordinate y or abscissa
// x. The caller keeps the line away from the axis that would divide by zero.
void LineXAtY(const TPointD& p0, const TPointD& p1, double y, TPointD& outPoint);
void LineYAtX(const TPointD& p0, const TPointD& p1, double x, TPointD& outPoint);

} // namespace vorn
