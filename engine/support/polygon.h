#pragma once
// The polygon record and the outlines built from other outlines: rounded
// rectangles, stroke rings and the two-contour frames that the shape fill
// turns into a band. Joins are mitres without a limit.
#include <vector>

#include "engine/support/point_list.h"
#include "engine/support/rect.h"

namespace vorn {

struct TPolygon {
    TPointList points;
    // Left to the caller: the builders write only the points.
    TRect bounds;

    // MakeRoundRectOutline, then turned about (cx, cy) by angle.
    void MakeRoundRect(double cx, double cy, double w, double h, double angle, double ratio);

    // A ring of `width` around a closed source outline whose last point
    // repeats its first: one side forwards, the other side back. Fewer than
    // 4 source points give an empty outline.
    void MakeStrokeOutline(const TPointList& source, double width);

    // The outline of an open polyline stroked with `width`, square ends
    // without extension. Fewer than 2 source points leave the outline as it was.
    void MakeStrokeOutline2(const TPointList& source, double width);
};

// A w x h rectangle centred on (cx, cy) whose corners are quarter circles of
// radius min(w, h)/2 x ratio, ratio 0 (square) to 1 (fully round); not closed.
void MakeRoundRectOutline(TPointList& list, double cx, double cy, double w, double h,
                          double ratio);

// Two contours of a closed source (no repeated end point) whose fill together
// gives a frame. Mode 0 centres the frame of `width` on the source; any other
// mode puts it on the inner side, in either direction of listing (contour 1
// is then the source itself). The output vector is replaced by the two lists.
void MakeOffsetOutlines(std::vector<TPointList>& outLists, const TPointList& source,
                        double width, int mode);

} // namespace vorn
