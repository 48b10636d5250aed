#pragma once
// Resampling of a tiled source onto a quadrilateral, a perspective quad or a
// curved mesh of a tiled destination of the same depth (1, 8 or 32 bits):
// the pixel engine of the layer free transform.
//
// Everything reduces to one primitive, the quad filler: a quad whose
// vertices carry a destination position (x, y) and a source coordinate
// (u, v: 0 at the source's left or top edge, w or h at its right or bottom
// edge), filled row by row at the row centres (y + 0.5, moved down by
// 0.00123456789 so a row never passes exactly through a vertex) between the
// first two edges a row meets, with u and v interpolated linearly and
// stepped in 16.16 fixed point along the span. Spans stepping more than 1000
// source pixels per destination pixel are skipped. Rows and spans are
// clipped to the destination; writes outside it are dropped.
//
// Sampling (interpolation 0 nearest, 1 bilinear, 2 bicubic with the Keys
// kernel a = -0.75, fraction byte / 255): for 1 and 2 the position is
// lowered by half a pixel, so the identity mapping reproduces the source
// exactly in every mode. 32-bit samples are alpha-weighted; 1-bit sources
// are always sampled nearest (still lowered for 1 and 2). Outside the source
// reads as 0. Writing: 32-bit normal over at the options' opacity, 8-bit as
// coverage of full ink, 1-bit only sets bits; with a mask value 1..254 the
// edge forms of the writers.
//
// Perspective and curved shapes are cut into many small affine quads first:
// the perspective subdivision halves a convex quad depth times at the
// perspective midpoints of its edges (vanishing points), the bilinear grid
// cuts it into cellsPerSide^2 cells, the mesh draws cellsPerSide^2 quads per
// cell along Catmull-Rom curves through the mesh points.
//
// Calling thread only; the writers create tiles on demand.
#include "engine/blend/paint_op.h"
#include "engine/compose/quad_map.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TMapOptions {
    TBpp32 colour = 0xff000000u; // not read by these kernels
    std::uint8_t opacity = 255;
    int interpolation = 0;       // 0 nearest, 1 bilinear, 2 bicubic
    bool wrap = false;           // not read by these kernels
    // Source coordinate (u, v) is read at (u + sourceX, v + sourceY) of the
    // source store: an image that lies inside a larger store, shifted by
    // whole pixels exactly (the 16.16 positions move, their fractions stay).
    // The plain transform still takes its size from the store.
    int sourceX = 0;
    int sourceY = 0;
};

// A mesh: rows of vertices, one per mesh column.
using TMeshRows = std::vector<std::vector<TMapVertex>>;

// --- Quad fillers: false for fewer than 3 vertices. The optional mask (8
// bits) is read at (maskX + x, maskY + y) for destination pixel (x, y).
bool MapQuad1(TiledImage1& dst, const TiledImage1& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options);
bool MapQuad8(TiledImage8& dst, const TiledImage8& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options);
bool MapQuad32(TiledImage32& dst, const TiledImage32& src, const TiledImage8* mask, int maskX, int maskY,
               const TMapQuad& quad, const TMapOptions& options);

// Quads filled in list order, as one quad after another would be (a pixel
// two pieces reach takes both, the later over the earlier). Rows are shared
// out over the cores by destination tile rows for large lists.
void MapQuadList(TiledImage1& dst, const TiledImage1& src, const std::vector<TMapQuad>& quads,
                 const TMapOptions& options);
void MapQuadList(TiledImage8& dst, const TiledImage8& src, const std::vector<TMapQuad>& quads,
                 const TMapOptions& options);
void MapQuadList(TiledImage32& dst, const TiledImage32& src, const std::vector<TMapQuad>& quads,
                 const TMapOptions& options);

// The bounds of a quad's vertices.
struct TQuadExtent {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};
TQuadExtent QuadExtent(const TMapQuad& quad);
// False when a quad of these bounds cannot reach a pixel of a width x height
// destination: wholly above, below, left or right of it, it meets no row
// centre there and leaves every span empty.
bool QuadMeetsImage(const TQuadExtent& extent, int width, int height);

// The quad of a 32-bit source drawn straight onto a plain image through op:
// the bytes MapQuad32 into an empty store of the image's size and a blit of
// that store onto the image through op give, without the store. False,
// drawing nothing, for fewer than 3 vertices and for ops whose mode changes
// the destination under clear pixels (the store's empty parts would).
// Calling thread only.
bool MapQuad32ToImage(CImage32& dst, TPaintOp32& op, const TiledImage32& src, const TMapQuad& quad,
                      const TMapOptions& options);

// --- The source's rectangle rotated by angle (radians) and scaled about its
// centre, which lands on (cx, cy); flipped mirrors it left to right.
bool MapAffine1(TiledImage1& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                const TiledImage1& src, const TMapOptions& options);
bool MapAffine8(TiledImage8& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                const TiledImage8& src, const TMapOptions& options);
bool MapAffine32(TiledImage32& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                 const TiledImage32& src, const TMapOptions& options);

// The quad's vertices listed top-left, top-right, bottom-right, bottom-left.
struct TQuadGridMapper {
    int cellsPerSide = 10;

    // Node (i, j) of the bilinear grid, i across, j down.
    TMapVertex NodeAt(const TMapQuad& quad, int i, int j) const;
    void Draw(TiledImage1& dst, const TiledImage1& src, const TMapQuad& quad, const TMapOptions& options) const;
    void Draw(TiledImage8& dst, const TiledImage8& src, const TMapQuad& quad, const TMapOptions& options) const;
    void Draw(TiledImage32& dst, const TiledImage32& src, const TMapQuad& quad, const TMapOptions& options) const;
};

struct TPerspectiveMapper {
    int depth = 6;

    // False, with nothing drawn, for a quad that is not convex or whose
    // subdivision fails.
    bool Draw(TiledImage1& dst, const TiledImage1& src, const TMapQuad& quad, const TMapOptions& options) const;
    bool Draw(TiledImage8& dst, const TiledImage8& src, const TMapQuad& quad, const TMapOptions& options) const;
    bool Draw(TiledImage32& dst, const TiledImage32& src, const TMapQuad& quad, const TMapOptions& options) const;
};

// Perspective subdivision when asked and possible, else the bilinear grid.
struct TCornerMapper {
    int cellsPerSide = 10;
    int depth = 6;
    bool perspective = true;

    void Draw(TiledImage1& dst, const TiledImage1& src, const TMapQuad& quad, const TMapOptions& options) const;
    void Draw(TiledImage8& dst, const TiledImage8& src, const TMapQuad& quad, const TMapOptions& options) const;
    void Draw(TiledImage32& dst, const TiledImage32& src, const TMapQuad& quad, const TMapOptions& options) const;
};

struct TMeshMapper {
    int cellsPerSide = 40;

    void Draw(TiledImage1& dst, const TiledImage1& src, const TMeshRows& rows, const TMapOptions& options) const;
    void Draw(TiledImage8& dst, const TiledImage8& src, const TMeshRows& rows, const TMapOptions& options) const;
    void Draw(TiledImage32& dst, const TiledImage32& src, const TMeshRows& rows, const TMapOptions& options) const;
};

// The centre (crossing of the diagonals) and the perspective midpoints of
// the four edges of a convex quad; false when a needed pair of lines is
// parallel. Lines within 0.05 degrees of vertical are made exactly vertical
// first.
bool PerspectiveSplit(const TPointD& tl, const TPointD& tr, const TPointD& bl, const TPointD& br,
                      TPointD& outCentre, TPointD& outTop, TPointD& outBottom, TPointD& outLeft,
                      TPointD& outRight);

// Keys cubic (a = -0.75) between p1 (t 0) and p2 (t 1), clamped to the
// range of the four inputs; four equal inputs return p0 at once.
std::uint8_t CubicInterpolate8(std::uint8_t p0, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, float t);
// The same per channel, colours weighted by alpha unless all are opaque.
TBpp32 CubicInterpolate32(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t);

} // namespace vorn
