#pragma once
// Points in image pixels (x to the right, y downwards) and the growable
// point list that every drawn or selected shape is described by before the
// scanline fill turns it into pixels. Angles are radians. Whether a list is
// a closed outline is decided by whoever reads it; the list stores no flag.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn {

struct TPointD {
    double x = 0.0;
    double y = 0.0;
};

// The sideways unit offset of a direction: (dx, dy) made a unit vector
// (left as it is when its length is 0) and turned a quarter turn, (-dy, dx).
TPointD QuarterTurnNormal(double dx, double dy);

class TPointList {
public:
    std::size_t Size() const { return points_.size(); }
    bool Empty() const { return points_.empty(); }
    TPointD& operator[](std::size_t i) { return points_[i]; }
    const TPointD& operator[](std::size_t i) const { return points_[i]; }
    TPointD& Front() { return points_.front(); }
    const TPointD& Front() const { return points_.front(); }
    TPointD& Back() { return points_.back(); }
    const TPointD& Back() const { return points_.back(); }
    TPointD* Data() { return points_.data(); }
    const TPointD* Data() const { return points_.data(); }
    std::vector<TPointD>::iterator begin() { return points_.begin(); }
    std::vector<TPointD>::iterator end() { return points_.end(); }
    std::vector<TPointD>::const_iterator begin() const { return points_.begin(); }
    std::vector<TPointD>::const_iterator end() const { return points_.end(); }

    void Push(const TPointD& p) { points_.push_back(p); }
    void Push(double x, double y) { points_.push_back(TPointD{x, y}); }
    void Resize(std::size_t n) { points_.resize(n); }
    // Room for n points. A list that must grow at least doubles, so that
    // reserving before each piece appended (a segment, a stroke's run) costs
    // a few copies of the list in all rather than one per piece.
    void Reserve(std::size_t n)
    {
        if (n > points_.capacity())
            points_.reserve(std::max(n, 2 * points_.capacity()));
    }
    // Empties the list; the capacity stays for the next outline.
    void Clear() { points_.clear(); }

    // Appends a copy of the first point; nothing on an empty list.
    void Close();

    // Outline builders. Each empties the list first (keeping capacity) except
    // MakeRegularPolygon, which appends. None of them closes its outline.
    void MakeCircle(double cx, double cy, double r);
    void MakeEllipse(double cx, double cy, double w, double h, double angle);
    void MakeStar(double cx, double cy, double r, double ratio, int count);
    void MakeRegularPolygon(double cx, double cy, int count, double r, double angle);
    void MakeRect(double cx, double cy, double w, double h, double angle);
    // Corners and edge midpoints clockwise from the top-left corner: the
    // handles of a rotated transform rectangle.
    void MakeRectHandles(double cx, double cy, double w, double h, double angle);
    void MakeWedge(double x0, double y0, double x1, double y1, double w);
    void MakeDiamond(double x0, double y0, double x1, double y1, double w, double f);
    void MakeTaperedBand(double x0, double y0, double w0, double x1, double y1, double w1);
    // As MakeTaperedBand, extended past each end by its half-width there.
    void MakeTaperedBand2(double x0, double y0, double w0, double x1, double y1, double w1);
    // A band of width w along the stretch [centre - length/2, centre + length/2]
    // (fractions of p0 -> p1, shifted into 0..1), tapering to p0 and p1.
    void MakeSpindle(double x0, double y0, double x1, double y1, double w, double centre,
                     double length);

private:
    std::vector<TPointD> points_;
};

} // namespace vorn
