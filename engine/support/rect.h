#pragma once
// Integer and floating-point rectangles of the engine.
//
// A TRect covers the half-open ranges [x, x + width) by [y, y + height). The
// rectangle whose four fields are all 0 is the empty rectangle, and several
// operations treat it specially; a rectangle with a zero or negative size but
// some other non-zero field covers no pixel yet is not the empty rectangle.
//
// Edges are computed in 64 bits, so coordinates near the int limits compare
// correctly; a result that cannot be held in an int saturates at its limit.
// Values only: no allocation, no locks, no shared state.
#include <cstdint>
#include <limits>
#include <vector>

namespace vorn {

// The size of an image or store: the first two fields of an image header.
struct TSize {
    int width = 0;
    int height = 0;
};

namespace rect_detail {

constexpr std::int64_t End(int pos, int length)
{
    return std::int64_t{pos} + length;
}

constexpr int Saturate(std::int64_t v)
{
    return v > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : v < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                 : static_cast<int>(v);
}

} // namespace rect_detail

struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr TRect() = default;
    constexpr TRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}

    void Clear() { *this = TRect(); }
    bool IsNull() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    bool IsFullArea(int w, int h) const { return x == 0 && y == 0 && width == w && height == h; }
    bool Equals(const TRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    void Set(int x_, int y_, int width_, int height_) { *this = TRect(x_, y_, width_, height_); }
    void CopyFrom(const TRect& o) { *this = o; }

    // (x + m, y + m, width - 2m, height - 2m).
    void SetInset(int x_, int y_, int width_, int height_, int m);

    bool Contains(int px, int py) const
    {
        return x <= px && px < rect_detail::End(x, width) && y <= py && py < rect_detail::End(y, height);
    }
    // Edges may coincide: a rectangle contains itself.
    bool ContainsRect(const TRect& o) const
    {
        return o.x >= x && o.y >= y && rect_detail::End(x, width) >= rect_detail::End(o.x, o.width)
            && rect_detail::End(y, height) >= rect_detail::End(o.y, o.height);
    }
    // True only when o lies apart from this rectangle on both axes at once.
    bool IsOutside(const TRect& o) const
    {
        const bool apartX = x > rect_detail::End(o.x, o.width) || o.x >= rect_detail::End(x, width);
        const bool apartY = y > rect_detail::End(o.y, o.height) || o.y >= rect_detail::End(y, height);
        return apartX && apartY;
    }
    // True when the rectangle reaches into (0, 0, w, h).
    bool IntersectsArea(int w, int h) const
    {
        return rect_detail::End(x, width) > 0 && rect_detail::End(y, height) > 0 && x < w && y < h;
    }

    // this = a ∩ b; the empty rectangle when they only touch or lie apart.
    // a or b may be this rectangle itself.
    void SetIntersection(const TRect& a, const TRect& b);
    // Clips to (0, 0, w, h) in place. The size never goes negative; a
    // rectangle past the right or bottom edge keeps its position with size 0.
    void ClipToSize(int w, int h);
    // Widens outwards to multiples of gx and gy; the empty rectangle stays
    // empty. Steps of 0 or less leave the rectangle unchanged.
    void AlignToGrid(int gx, int gy);
    void AlignToGridSquare(int g) { AlignToGrid(g, g); }
    // Grows by dx and dy on each side (negative amounts shrink); the empty
    // rectangle stays empty.
    void Inflate(int dx, int dy);
    // Each field divided by n, truncating toward zero (a rectangle in reduced
    // level or tile units). A divisor of 0 leaves the rectangle unchanged.
    void Divide(int n);
    // Grows to the bounding box of itself and o; the empty rectangle is
    // neutral on both sides.
    void Unite(const TRect& o);
    void UnitePoint(int px, int py) { Unite(TRect(px, py, 1, 1)); }
};

inline bool operator==(const TRect& a, const TRect& b)
{
    return a.Equals(b);
}
inline bool operator!=(const TRect& a, const TRect& b)
{
    return !a.Equals(b);
}

// A growing bounding box of doubles; empty while its width or height is
// negative.
struct TRectD {
    double x = 0.0;
    double y = 0.0;
    double width = -1.0;
    double height = -1.0;

    void Set(double x_, double y_, double width_, double height_)
    {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }
    void Clear() { *this = TRectD(); }
    bool IsEmpty() const { return width < 0.0 || height < 0.0; }
    void AddPoint(double px, double py);
};

// The largest rectangle (0, 0, fw, fh) of aspect w : h inside a boxW x boxH
// box; a zero height counts as aspect 1.
void FitAspect(int boxW, int boxH, int w, int h, TRect& out);

// Width and height of the axis-aligned bounding box of r's size turned by
// `angle` radians about its centre; r's position is not used.
void RotatedBounds(const TRect& r, double angle, double& outW, double& outH);

// Appends to `out` (after what it holds) rectangles that together cover
// every pixel of a that b does not cover. Pieces may have zero width or
// height where edges touch; callers skip those. When b is a hole in a (all
// four corners of b inside a), a is handed back whole. Returns false, appending nothing, when
// b covers all of a (a equal to b included).
[[nodiscard]] bool SubtractRect(const TRect& a, const TRect& b, std::vector<TRect>& out);

} // namespace vorn
