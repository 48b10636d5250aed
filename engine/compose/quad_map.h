#pragma once
// Plain 32-bit images drawn mapped onto convex quadrilaterals of another
// plain 32-bit image: free transforms, reference images, placed pictures.
//
// A quad is a list of up to four vertices, each a destination position with
// the source coordinates that belong there. The drawer scans destination
// rows at their centres (r + 0.5), takes the first two edges a row crosses as
// the span's ends, interpolates the source coordinates linearly along the
// span and blends each pixel with the normal blend at the opacity. Only the
// first two crossings are used, so the quad must be convex; one that crosses
// itself draws one span per row. Nearest sampling skips pixels whose source
// position lies outside the source; bilinear sampling (SampleBilinearImage32,
// position lowered by half a source pixel) counts outside neighbours as
// transparent. The destination may be any CImage32, views included.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;
template <class T>
class TiledImage;
using TiledImage32 = TiledImage<CImage32>;

struct TMapVertex {
    double x = 0.0;  // destination x
    double y = 0.0;  // destination y (the scan axis)
    double u = 0.0;  // source x
    double v = 0.0;  // source y
};

struct TMapQuad {
    static constexpr int kMaxVertices = 4;

    int count = 0;
    TMapVertex vertices[kMaxVertices];  // drawing order; the polygon closes back to vertex 0

    void Clear() { count = 0; }
    // False, with nothing stored, when four vertices are held.
    bool AddVertex(double x, double y, double u, double v);
    // Vertex i, 0 <= i < count (not tested).
    void GetPosition(double& outX, double& outY, int i) const
    {
        outX = vertices[i].x;
        outY = vertices[i].y;
    }
    void GetVertex(TMapVertex& out, int i) const { out = vertices[i]; }
};

// The edges of a quad, pointing into a TMapQuad that outlives the list.
struct TMapEdgeList {
    static constexpr int kMaxEdges = 4;
    struct TEdge {
        const TMapVertex* a = nullptr;
        const TMapVertex* b = nullptr;
    };

    int count = 0;
    TEdge edges[kMaxEdges];

    void Clear() { count = 0; }
    // False, with nothing stored, when four edges are held.
    bool Add(const TMapVertex* a, const TMapVertex* b);
    void GetEdge(const TMapVertex*& outA, const TMapVertex*& outB, int i) const
    {
        outA = edges[i].a;
        outB = edges[i].b;
    }
    // Where scan row y crosses edge i: destination x and the interpolated
    // source coordinates. The row is moved down by 0.00123456789 first, so it
    // never passes exactly through a vertex, where it would meet two edges
    // at one point. False for a horizontal edge or a row outside the edge's
    // span of y (both ends included).
    bool IntersectRow(int i, double y, double& outX, double& outU, double& outV) const;
    // The same at y itself.
    bool IntersectRowExact(int i, double y, double& outX, double& outU, double& outV) const;
};

// What scan row r of a quad draws on a destination `width` pixels wide:
// the pixels first..end - 1, and the 16.16 source position of pixel first
// (lowered by half a source pixel for bilinear sampling) with its step per
// pixel. Known before anything is sampled, so that a caller can tell which
// source pixels a row reads.
struct TQuadRowSpan {
    bool drawn = false;
    int first = 0;
    int end = 0;
    std::int64_t u = 0;
    std::int64_t v = 0;
    std::int64_t du = 0;
    std::int64_t dv = 0;

    std::int64_t UAt(int k) const { return u + du * (k - first); }
    std::int64_t VAt(int k) const { return v + dv * (k - first); }
    // Pixels from..to - 1 alone of the span, each at the position the whole
    // span gives it; not drawn when none of them is drawn.
    TQuadRowSpan Part(int from, int to) const;
};

// The rows a quad covers on a width x height destination, and the span of
// each, as every drawer below scans them. Holds its own copy of the quad.
class CQuadRowScan {
public:
    CQuadRowScan(const TMapQuad& quad, int width, int height, bool smooth);
    CQuadRowScan(const CQuadRowScan&) = delete;
    CQuadRowScan& operator=(const CQuadRowScan&) = delete;

    int Top() const { return top_; }
    int Bottom() const { return bottom_; }
    // Nothing drawn for a row outside Top()..Bottom() or a quad of fewer
    // than 3 vertices.
    TQuadRowSpan Row(int r) const;

private:
    TMapQuad quad_;
    TMapEdgeList edges_;
    int width_ = 0;
    int top_ = 0;
    int bottom_ = 0;
    bool smooth_ = false;
};

// How a whole source rectangle is placed on a destination.
struct TImagePlacement {
    int centreX = 0;             // destination position of the rectangle's centre
    int centreY = 0;
    double angle = 0.0;          // radians
    double scale = 1.0;
    std::uint8_t opacity = 255;
    bool smooth = false;         // bilinear sampling
    bool mirror = false;         // mirrored left to right
};

// False when the quad has fewer than 3 vertices, else true.
bool DrawImageQuad32(CImage32& dst, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth);
// Row r alone of what DrawImageQuad32 draws on a destination of width x
// height, drawn into that row's pixels: the same bytes, so a caller may keep
// the destination's rows elsewhere (a tiled store) and draw them in any
// order, from several threads at once (the source is only read).
void DrawImageQuadRow32(TBpp32* row, int width, int height, int r, const CImage32& src, const TMapQuad& quad,
                        std::uint8_t opacity, bool smooth);
// One span of a scan (a row's, or a part of it) drawn into its row's pixels
// with a tiled store as the source, read in place: the bytes the row drawers
// give from the plain image the store copies to (absent tiles reading as
// their fill), without that copy. Each pixel's bytes depend on its position
// alone, so a caller may draw a row's span in parts and leave pixels out.
void DrawTiledSpan32(TBpp32* row, const TQuadRowSpan& span, const TiledImage32& src, std::uint8_t opacity,
                     bool smooth);
// Source rectangle (sx, sy, sw, sh) stretched onto (dx, dy, dw, dh).
bool DrawImageRect32(CImage32& dst, int dx, int dy, int dw, int dh, const CImage32& src, int sx, int sy, int sw,
                     int sh, std::uint8_t opacity, bool smooth);
bool DrawImageStretched32(CImage32& dst, int dx, int dy, int dw, int dh, const CImage32& src, std::uint8_t opacity,
                          bool smooth);
// The source rectangle rotated by the angle and scaled about its centre,
// which lands on (centreX, centreY).
bool DrawImageRectPlaced32(CImage32& dst, const CImage32& src, int sx, int sy, int sw, int sh,
                           const TImagePlacement& p);
bool DrawImagePlaced32(CImage32& dst, const CImage32& src, const TImagePlacement& p);

} // namespace vorn
