// The subdivided maps of the transform kernels: a quad cut into a bilinear
// grid of cells, a convex quad halved at its perspective midpoints, a mesh
// cut along Catmull-Rom curves. Each lists its pieces, leaving out those
// wholly beside the destination, and fills the list in order.
#include "engine/edit/transform_kernels.h"

#include "engine/support/catmull_rom.h"
#include "engine/support/line.h"
#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

// The vertices go in as a ring round the outline, so callers pass top left, top right, bottom
// right, bottom left. Passing them row by row would make the outline cross itself.
TMapQuad QuadOf(const TMapVertex& a, const TMapVertex& b, const TMapVertex& c, const TMapVertex& d)
{
    TMapQuad q;
    for (const TMapVertex* p : {&a, &b, &c, &d})
        (void)q.AddVertex(p->x, p->y, p->u, p->v);
    return q;
}

// Appends a piece unless it lies wholly beside the destination.
class CPieceList {
public:
    CPieceList(int width, int height) : width_(width), height_(height) {}
    void Add(const TMapQuad& q)
    {
        if (Meets(QuadExtent(q)))
            pieces.push_back(q);
    }
    // Public so that MeshPieces can test the bounds of a whole cell before it spends time cutting
    // it; Add asks the same question for each finished piece.
    bool Meets(const TQuadExtent& e) const { return QuadMeetsImage(e, width_, height_); }
    std::vector<TMapQuad> pieces;

private:
    int width_;
    int height_;
};

// Cells go out row by row. Neighbours get a shared node from the same NodeAt call with the same
// arguments, so their common edge has identical coordinates and no seam opens between them.
void GridPieces(const TQuadGridMapper& m, const TMapQuad& quad, CPieceList& out)
{
    const int n = m.cellsPerSide;
    // NodeAt divides by cellsPerSide and reads four vertices, so neither may fall short. The list
    // then stays empty.
    if (n <= 0 || quad.count < 4)
        return;
    for (int j = 1; j <= n; ++j)
        for (int i = 0; i < n; ++i)
            out.Add(QuadOf(m.NodeAt(quad, i, j - 1), m.NodeAt(quad, i + 1, j - 1), m.NodeAt(quad, i + 1, j),
                           m.NodeAt(quad, i, j)));
}

template <class TImage>
void GridOf(const TQuadGridMapper& m, TImage& dst, const TImage& src, const TMapQuad& quad,
            const TMapOptions& options)
{
    CPieceList pieces(dst.width, dst.height);
    GridPieces(m, quad, pieces);
    MapQuadList(dst, src, pieces.pieces, options);
}

// Takes a line within 0.05 degrees of upright as exactly upright by moving x0 onto x1. For example
// (0, 0)-(0.05, 100) runs at about 269.97 degrees, so x0 becomes 0.05. The other end stays where
// it is.
void SnapNearVertical(TLineD& line)
{
    double a = std::atan2(line.y0 - line.y1, line.x0 - line.x1);
    if (a < 0.0)
        a += 2.0 * kPi;
    const double degrees = a / (2.0 * kPi) * 360.0;
    if (std::fabs(degrees - 90.0) < 0.05 || std::fabs(degrees - 270.0) < 0.05)
        line.x0 = line.x1;
}

// The lines come in by value, so the snapping never reaches the caller's copies, and a line used
// for two crossings starts from its own points both times.
bool IntersectSnapped(TLineD a, TLineD b, TPointD& out)
{
    SnapNearVertical(a);
    SnapNearVertical(b);
    return a.Intersect(b, out);
}

// The angle is that of the vector from `to` back to `from`, with negative results raised by a full
// turn. VanishingPoint only compares two such angles, so the reversed sense cancels out as long as
// both edges are given the same way round.
double DirectionDegrees(const TPointD& from, const TPointD& to)
{
    double a = std::atan2(from.y - to.y, from.x - to.x);
    if (a < 0.0)
        a += 2.0 * kPi;
    return a / (2.0 * kPi) * 360.0;
}

TLineD LineOf(const TPointD& p, const TPointD& q)
{
    TLineD l;
    l.SetPoints(p, q);
    return l;
}

// The vanishing point of edges a0-a1 and b0-b1 (both running the same way),
// or a point in their common direction from the centre when they are
// parallel within 0.05 degrees.
bool VanishingPoint(const TPointD& a0, const TPointD& a1, const TPointD& b0, const TPointD& b1,
                    const TPointD& centre, TPointD& out)
{
    // Near-parallel edges would meet extremely far off or not at all. Only the line from the
    // centre through the result is used, so its distance does not matter: with both edges running
    // (0, 0)-(0, 10) in direction and the centre at (5, 5), the point is (5, -15).
    if (std::fabs(DirectionDegrees(a0, a1) - DirectionDegrees(b0, b1)) < 0.05) {
        out = TPointD{centre.x + (a0.x - a1.x) + (b0.x - b1.x), centre.y + (a0.y - a1.y) + (b0.y - b1.y)};
        return true;
    }
    return IntersectSnapped(LineOf(a0, a1), LineOf(b0, b1), out);
}

// A node of the subdivision. Splits place p by perspective but give u and v plain means, so equal
// steps in u and v cover unequal distances in p, which is what produces the foreshortening.
struct TNode {
    TPointD p;
    double u = 0.0;
    double v = 0.0;
};

// The 2^depth x 2^depth cells of the subdivision, row by row; false when
// the quad is not convex or a split fails.
bool PerspectivePieces(const TPerspectiveMapper& m, const TMapQuad& quad, CPieceList& out)
{
    if (quad.count < 4)
        return false;
    TPointList outline;
    for (int i = 0; i < 4; ++i)
        outline.Push(quad.vertices[i].x, quad.vertices[i].y);
    // The diagonals of a convex quad cross inside it, and every split starts from that crossing.
    if (IsConvexPolygon(outline) != 1)
        return false;
    // Cells per side: a depth below 1 gives the quad itself as one cell, depth 3 gives 8, and
    // anything above 12 stays at 4096. The cap bounds both the shift and the node array, which
    // grows fourfold with each level.
    const int c = m.depth < 1 ? 1 : 1 << std::min(m.depth, 12);
    const int side = c + 1;
    std::vector<TNode> nodes(static_cast<std::size_t>(side) * side);
    const auto at = [&](int i, int j) -> TNode& { return nodes[static_cast<std::size_t>(j) * side + i]; };
    // The quad's vertices run round the outline, so vertex 2 belongs at (c, c) and vertex 3 at (0,
    // c).
    const auto set = [&](int i, int j, const TMapVertex& v) { at(i, j) = TNode{TPointD{v.x, v.y}, v.u, v.v}; };
    set(0, 0, quad.vertices[0]);
    set(c, 0, quad.vertices[1]);
    set(c, c, quad.vertices[2]);
    set(0, c, quad.vertices[3]);
    // Goes from coarse to fine: each pass halves the blocks left by the one before, so the corners
    // of a block are set by the time it is split. With c = 8 the steps are 8, 4 and 2, and the
    // last pass fills the odd positions.
    for (int cells = 1; cells < c; cells *= 2) {
        const int step = c / cells, half = step / 2;
        for (int j = 0; j < c; j += step) {
            for (int i = 0; i < c; i += step) {
                const TNode &tl = at(i, j), &tr = at(i + step, j), &bl = at(i, j + step), &br = at(i + step, j + step);
                TPointD centre, top, bottom, left, right;
                // Pieces are added only after all splits have succeeded, so a failure here leaves
                // the list untouched.
                if (!PerspectiveSplit(tl.p, tr.p, bl.p, br.p, centre, top, bottom, left, right))
                    return false;
                const auto mean = [](const TNode& a, const TNode& b, TPointD p) {
                    return TNode{p, (a.u + b.u) / 2, (a.v + b.v) / 2};
                };
                // The crossing of the diagonals is the perspective image of the middle of the
                // source area, hence the even mean of all four corners.
                const TNode mid{centre, (tl.u + tr.u + bl.u + br.u) / 4, (tl.v + tr.v + bl.v + br.v) / 4};
                const TNode t = mean(tl, tr, top), b = mean(bl, br, bottom), l = mean(tl, bl, left),
                            r = mean(tr, br, right);
                at(i + half, j + half) = mid;
                // An edge midpoint shared by two blocks is written by both and the later value
                // stays. Both sides then read that one node, so their pieces still meet. No corner
                // of the current pass is overwritten.
                at(i + half, j) = t;
                at(i + half, j + step) = b;
                at(i, j + half) = l;
                at(i + step, j + half) = r;
            }
        }
    }
    const auto vertex = [&](int i, int j) {
        const TNode& n = at(i, j);
        return TMapVertex{n.p.x, n.p.y, n.u, n.v};
    };
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < c; ++i)
            out.Add(QuadOf(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)));
    return true;
}

template <class TImage>
bool PerspectiveOf(const TPerspectiveMapper& m, TImage& dst, const TImage& src, const TMapQuad& quad,
                   const TMapOptions& options)
{
    CPieceList pieces(dst.width, dst.height);
    // Returns before anything is drawn, so the destination is unchanged on false and the caller
    // may try another mapping.
    if (!PerspectivePieces(m, quad, pieces))
        return false;
    MapQuadList(dst, src, pieces.pieces, options);
    return true;
}

template <class TImage>
void CornerOf(const TCornerMapper& m, TImage& dst, const TImage& src, const TMapQuad& quad, const TMapOptions& options)
{
    // Falls back to the bilinear grid only when the perspective cut fails. A quad wholly beside
    // the destination still counts as drawn, with an empty list.
    if (m.perspective && TPerspectiveMapper{m.depth}.Draw(dst, src, quad, options))
        return;
    TQuadGridMapper{m.cellsPerSide}.Draw(dst, src, quad, options);
}

// The cubic Bezier control points of the Catmull-Rom segment p[1]..p[2];
// the segment lies inside their convex hull.
void BezierOfCatmullRom(const TPointD (&p)[4], TPointD (&out)[4])
{
    out[0] = p[1];
    // The tangent at p[1] is half of p[2] - p[0], and a Bezier handle is a third of the tangent,
    // hence the sixth. For x values 0, 6, 12, 18 the control points are 6, 8, 10, 12.
    out[1] = TPointD{p[1].x + (p[2].x - p[0].x) / 6.0, p[1].y + (p[2].y - p[0].y) / 6.0};
    out[2] = TPointD{p[2].x - (p[3].x - p[1].x) / 6.0, p[2].y - (p[3].y - p[1].y) / 6.0};
    out[3] = p[2];
}

// Bounds of a mesh cell's surface: the hull of its Bezier patch, widened by
// a pixel against rounding. A display band shows a few cells of the mesh,
// and the cells beside it need not be cut at all.
TQuadExtent CellExtent(const TPointD (&block)[4][4])
{
    // Converts along the rows first and then down each column of the results, giving the 16
    // control points of the patch. Their bounding box encloses the surface, so no visible cell is
    // skipped.
    TPointD rows[4][4];
    for (int a = 0; a < 4; ++a)
        BezierOfCatmullRom(block[a], rows[a]);
    TQuadExtent e{rows[0][0].x, rows[0][0].y, rows[0][0].x, rows[0][0].y};
    for (int b = 0; b < 4; ++b) {
        const TPointD column[4] = {rows[0][b], rows[1][b], rows[2][b], rows[3][b]};
        TPointD hull[4];
        BezierOfCatmullRom(column, hull);
        for (const TPointD& p : hull) {
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
        }
    }
    e.minX -= 1.0;
    e.minY -= 1.0;
    e.maxX += 1.0;
    e.maxY += 1.0;
    return e;
}

// The pieces of every mesh cell, cell by cell, row by row.
void MeshPieces(const TMeshMapper& m, const TMeshRows& rows, CPieceList& out)
{
    const int n = m.cellsPerSide;
    const int rowCount = static_cast<int>(rows.size());
    if (rowCount < 2 || n <= 0)
        return;
    // The shortest row sets the width of the mesh, so no column index runs past the end of a row.
    int columns = static_cast<int>(rows[0].size());
    for (const auto& row : rows)
        columns = std::min(columns, static_cast<int>(row.size()));
    // The extrapolation below reads two points in each direction, which the checks on rows and
    // columns guarantee.
    if (columns < 2)
        return;
    // A mesh point, extrapolated linearly one step past each edge.
    const auto inRow = [&](int r, int c) -> TPointD {
        const auto& row = rows[static_cast<std::size_t>(r)];
        // Mirrors the neighbour through the edge point: x values 10 and 14 give 6 for column -1.
        if (c < 0)
            return TPointD{2 * row[0].x - row[1].x, 2 * row[0].y - row[1].y};
        if (c >= columns) {
            const TMapVertex& a = row[static_cast<std::size_t>(columns - 1)];
            const TMapVertex& b = row[static_cast<std::size_t>(columns - 2)];
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        return TPointD{row[static_cast<std::size_t>(c)].x, row[static_cast<std::size_t>(c)].y};
    };
    // Rows beyond the mesh are extrapolated from inRow, so a point past a corner is extended in
    // both directions.
    const auto point = [&](int r, int c) -> TPointD {
        if (r < 0) {
            const TPointD a = inRow(0, c), b = inRow(1, c);
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        if (r >= rowCount) {
            const TPointD a = inRow(rowCount - 1, c), b = inRow(rowCount - 2, c);
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        return inRow(r, c);
    };
    // One buffer serves all cells; each cell that is cut rewrites every node before its pieces are
    // read.
    std::vector<TMapVertex> grid(static_cast<std::size_t>(n + 1) * (n + 1));
    for (int r = 0; r + 1 < rowCount; ++r) {
        for (int i = 0; i + 1 < columns; ++i) {
            TPointD block[4][4];
            // The cell's own corners are block[1][1] to block[2][2]; the ring around them only
            // shapes the curves. Indices reach at most one step outside the mesh, which is as far
            // as point extrapolates.
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    block[a][b] = point(r - 1 + a, i - 1 + b);
            if (!out.Meets(CellExtent(block)))
                continue;
            const TMapVertex& origin = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            // The source area of a cell is taken as an upright rectangle: u comes from the right
            // neighbour and v from the one below, and the opposite corner's u and v are not read.
            // With u from 64 to 128 and n = 8, node a = 3 gets 64 + 3 * 64 / 8 = 88.
            const double du = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i + 1)].u - origin.u;
            const double dv = rows[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(i)].v - origin.v;
            // Here a counts columns and b rows. The four row curves are evaluated once per column,
            // and the curve through those four points then gives all nodes of that column.
            for (int a = 0; a <= n; ++a) {
                TPointD across[4];
                for (int k = 0; k < 4; ++k)
                    CatmullRomPoint(across[k], block[k][0], block[k][1], block[k][2], block[k][3],
                                    static_cast<double>(a) / n);
                for (int b = 0; b <= n; ++b) {
                    TPointD p;
                    CatmullRomPoint(p, across[0], across[1], across[2], across[3], static_cast<double>(b) / n);
                    grid[static_cast<std::size_t>(b) * (n + 1) + a] =
                        TMapVertex{p.x, p.y, origin.u + a * du / n, origin.v + b * dv / n};
                }
            }
            const auto g = [&](int a, int b) -> const TMapVertex& {
                return grid[static_cast<std::size_t>(b) * (n + 1) + a];
            };
            for (int b = 1; b <= n; ++b)
                for (int a = 0; a < n; ++a)
                    out.Add(QuadOf(g(a, b - 1), g(a + 1, b - 1), g(a + 1, b), g(a, b)));
        }
    }
}

template <class TImage>
void MeshOf(const TMeshMapper& m, TImage& dst, const TImage& src, const TMeshRows& rows, const TMapOptions& options)
{
    CPieceList pieces(dst.width, dst.height);
    // The pieces of all cells go into one list and are filled by a single call.
    MeshPieces(m, rows, pieces);
    MapQuadList(dst, src, pieces.pieces, options);
}

} // namespace

// Bilinear mix of the corners, which needs cellsPerSide above 0. The vertices run round the
// outline, so the lower edge goes from v[3] to v[2]. With corner x values 0, 100, 80, 20 and 4
// cells, node (1, 2) has 25 above and 35 below, giving 30.
TMapVertex TQuadGridMapper::NodeAt(const TMapQuad& quad, int i, int j) const
{
    const double s = static_cast<double>(i) / cellsPerSide, t = static_cast<double>(j) / cellsPerSide;
    const TMapVertex* v = quad.vertices;
    const auto mix = [&](double a0, double a1, double a2, double a3) {
        return (1 - t) * ((1 - s) * a0 + s * a1) + t * ((1 - s) * a3 + s * a2);
    };
    return TMapVertex{mix(v[0].x, v[1].x, v[2].x, v[3].x), mix(v[0].y, v[1].y, v[2].y, v[3].y),
                      mix(v[0].u, v[1].u, v[2].u, v[3].u), mix(v[0].v, v[1].v, v[2].v, v[3].v)};
}

// The templates are local to this file, so each image depth needs its own overload here, as for
// the other mappers.
void TQuadGridMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf(*this, d, s, q, o);
}
void TQuadGridMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf(*this, d, s, q, o);
}
void TQuadGridMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf(*this, d, s, q, o);
}

// False means that nothing was drawn; TCornerMapper relies on this for its fallback.
bool TPerspectiveMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf(*this, d, s, q, o);
}
bool TPerspectiveMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf(*this, d, s, q, o);
}
bool TPerspectiveMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf(*this, d, s, q, o);
}

void TCornerMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf(*this, d, s, q, o);
}
void TCornerMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf(*this, d, s, q, o);
}
void TCornerMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf(*this, d, s, q, o);
}

void TMeshMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf(*this, d, s, r, o);
}
void TMeshMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf(*this, d, s, r, o);
}
void TMeshMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf(*this, d, s, r, o);
}

// The corners come row by row here, not round the outline. For (2, 0), (4, 0), (0, 6), (6, 6) the
// centre is (3, 1.5), top (3, 0), bottom (3, 6), left (1.5, 1.5) and right (4.5, 1.5), so the half
// at the narrow end is the shorter one. On false some of the outputs may already be set, so they
// must not be used.
bool PerspectiveSplit(const TPointD& tl, const TPointD& tr, const TPointD& bl, const TPointD& br,
                      TPointD& outCentre, TPointD& outTop, TPointD& outBottom, TPointD& outLeft,
                      TPointD& outRight)
{
    if (!IntersectSnapped(LineOf(tl, br), LineOf(tr, bl), outCentre))
        return false;
    TPointD vp;
    if (!VanishingPoint(tl, bl, tr, br, outCentre, vp))
        return false;
    // The line through the centre and the meeting point of the left and right sides is the
    // perspective middle line between them, so it cuts the top and bottom edges at their
    // perspective midpoints.
    const TLineD towards = LineOf(outCentre, vp);
    if (!IntersectSnapped(towards, LineOf(tl, tr), outTop) || !IntersectSnapped(towards, LineOf(bl, br), outBottom))
        return false;
    // The same with the other pair: the top and bottom edges give the line that halves the left
    // and right sides.
    if (!VanishingPoint(tl, tr, bl, br, outCentre, vp))
        return false;
    const TLineD across = LineOf(outCentre, vp);
    return IntersectSnapped(across, LineOf(tl, bl), outLeft) && IntersectSnapped(across, LineOf(tr, br), outRight);
}

} // namespace vorn
