#pragma once
// Marks the canvas window draws over the document after its image: the
// selection's dotted outline and the rubber bands of the shape tools. They
// are queued in window pixels, drawn once by the canvas's paint and then
// cleared. Lines and ellipses go in twice, a dark and a light copy side by
// side, so that they show on any background.
//
// One queue for the process, filled and drained on the GUI thread only; no
// lock.
#include "engine/support/pixel_types.h"

#include <vector>

namespace vorn {

class TPointList;

struct TOverlayPoint {
    int x = 0;
    int y = 0;
    // Drawn in its red, green and blue, fully opaque.
    int value = 0;
};

// A line from (x0, y0) to (x1, y1), or the ellipse inscribed in the box
// (x0, y0) .. (x1 - 1, y1 - 1); drawn in the colour's red, green and blue.
struct TOverlayShape {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    TBpp32 colour = 0;
};

struct TOverlayQueue {
    std::vector<TOverlayPoint> points;
    std::vector<TOverlayShape> lines;
    std::vector<TOverlayShape> ellipses;

    // After the canvas drew the marks.
    void Clear();
    bool IsEmpty() const { return points.empty() && lines.empty() && ellipses.empty(); }
};

TOverlayQueue& GetOverlayQueue();

void OverlayAddPoint(int x, int y, int value);
// The line in opaque black, then in opaque white one pixel beside it: below
// when the line is flatter than 45 degrees, else to its right.
void OverlayAddLine(int x0, int y0, int x1, int y1);
// The top, bottom, left and right edges, each through OverlayAddLine.
void OverlayAddRect(int x, int y, int w, int h);
// Every segment moved by (+1, +1), then every segment in place, coordinates
// truncated; fewer than two points queue nothing.
void OverlayAddPolyline(const TPointList& list);
// The box with its corners ordered, in opaque white, then moved by (+1, +1)
// in opaque black; nothing for a box of no width or height.
void OverlayAddEllipse(int x0, int y0, int x1, int y1);

} // namespace vorn
