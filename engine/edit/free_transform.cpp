/*
 * Lifts pixels of a layer into floating stores, tracks how they are dragged, scaled, turned,
 * distorted or bent over a mesh, and writes a whole-pixel move back. Lift finds the source
 * rectangle and fills the float store of the layer's depth: a raster layer without a selection
 * hands over or copies its tiles at full store size, other lifts copy just the rectangle. The
 * field original records where the unchanged pixels are kept, and LendOriginal, PasteBack and
 * CancelFloat choose how to restore by it. ApplyToLayer and CancelFloat both end in ClearFloating,
 * which discards whatever was not written back.
 */
#include "engine/edit/free_transform.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/compositor.h"
#include "engine/image/tile_copy.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/floating_levels.h"
#include "engine/edit/whole_write.h"
#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <new>
#include <utility>

namespace vorn {
namespace {

// Resizing to 0 x 0 drops the pixels but keeps the level objects, so RebuildFloatLevels or
// LiftWhole can fill the same pyramid at the next lift.
template <class TBase, class TLevel>
void FreeLevels(TTilePyramid<TBase, TLevel>& pyramid)
{
    for (TiledImage<TLevel>* level : pyramid.levels)
        if (level)
            (void)level->Resize(0, 0);
}

template <class T>
void Empty(TiledImage<T>& image)
{
    (void)image.Resize(0, 0);
}

// The rectangle of the source store at (sx, sy) copied into dst, resized to
// w x h.
template <class T>
bool CopyOut(TiledImage<T>& dst, const TiledImage<T>& src, int sx, int sy, int w, int h)
{
    // False when the store cannot be sized or when the copy missed a tile. The missed count is
    // read after the resize, so the comparison at the end sees the copy alone.
    if (!dst.Resize(w, h))
        return false;
    TPaintOp<typename TiledImage<T>::Pixel> op;
    op.mode = EPaintMode::kCopy;
    const std::uint32_t missed = dst.MissedTiles();
    (void)dst.BlitRect(op, 0, 0, src, sx, sy, w, h);
    return dst.MissedTiles() == missed;
}

// Pixels of 0 are written too, since the mode is a plain copy: what was drawn under the rectangle
// since the lift is replaced, not blended. Unlike CopyOut, missed tiles are not reported.
template <class T>
void CopyIn(TiledImage<T>& store, const TiledImage<T>& src, int x, int y)
{
    TPaintOp<typename TiledImage<T>::Pixel> op;
    op.mode = EPaintMode::kCopy;
    (void)store.BlitRect(op, x, y, src, 0, 0, src.width, src.height);
}

// An allocated tile counts as content even when all its pixels are 0. True therefore means that
// HandOverTiles into this store would delete nothing.
template <class T>
bool StoreIsEmpty(const TiledImage<T>& store)
{
    for (int i = 0; i < store.tileCount; ++i)
        if (store.tiles[i] || store.fills[i] != store.defaultFill)
            return false;
    return true;
}

// Every tile and fill of `from` handed to `to`, a store of the same size,
// leaving `from` empty: no pixel is copied.
template <class T>
void HandOverTiles(TiledImage<T>& to, TiledImage<T>& from)
{
    // Both stores are indexed by the tile count of the source, so the sizes must be equal before
    // the call. The old tile of the target is deleted first because its pointer is overwritten
    // next.
    for (int i = 0; i < from.tileCount; ++i) {
        delete to.tiles[i];
        to.tiles[i] = std::exchange(from.tiles[i], nullptr);
        to.fills[i] = std::exchange(from.fills[i], from.defaultFill);
    }
}

// The kept store's tiles handed back to the layer's store of the same size;
// a store resized since exchanges its whole content with the kept one, which
// a copy would do with a chance of holes. The kept store is left empty.
template <class T>
void PutBack(TiledImage<T>& store, TiledImage<T>& kept)
{
    if (store.width == kept.width && store.height == kept.height) {
        HandOverTiles(store, kept);
    } else {
        store.SwapContent(kept);
        kept.Clear();
    }
}

// These overloads let the LiftWhole template pick the right clearing function from the pyramid's
// type.
void ClearLevelsOf(TTilePyramid32& pyramid)
{
    ClearLevels32(pyramid);
}
void ClearLevelsOf(TTilePyramid8& pyramid)
{
    ClearLevels8(pyramid);
}
void ClearLevelsOf(TTilePyramid1& pyramid)
{
    ClearLevels1(pyramid);
}

// The layer's store of one depth beside the floating stores of that depth.
template <class T, class TLevel>
struct TDepthStores {
    // References, not copies: the bundle must not outlive the layer or the transform it was built
    // from, and what a callback does to it happens to the real stores.
    TiledImage<T>& layer;
    TTilePyramid<T, TLevel>& layerLevels;
    TiledImage<T>& floating;
    TTilePyramid<T, TLevel>& floatingLevels;
};

// f(TDepthStores) for the layer's raster kind; false for other kinds.
template <class F>
bool WithDepthStores(CFreeTransform& t, CMangaLayer& layer, F&& f)
{
    // The callback runs at most once, before the return. Callers that ignore the result keep a
    // flag of their own, whose starting value stands when the kind has no raster store.
    switch (layer.kind) {
    case kLayer32bpp:
        f(TDepthStores<CImage32, CImage32>{layer.store32, layer.levels32, t.float32, t.levels32});
        return true;
    case kLayer8bpp:
        f(TDepthStores<CImage8, CImage8>{layer.store8, layer.levels8, t.float8, t.levels8});
        return true;
    case kLayer1bpp:
        f(TDepthStores<CImage1, CImage8>{layer.store1, layer.levels1, t.float1, t.levels1});
        return true;
    default:
        return false;
    }
}

// What UpdateLevelsInRect redraws beside the levels (the edge effect, the
// thumbnail, the halftone dots), for levels that are already right.
void RefreshBesideLevels(CMangaLayer& layer, const TRect& r)
{
    // A copy is aligned because the caller's rectangle must stay as it is; the tile-aligned one is
    // what all three refreshes receive.
    TRect tiles = r;
    tiles.AlignToGridSquare(kTileSize);
    layer.RenderEdgeEffect(&tiles);
    layer.UpdateThumbnailRect(tiles.x, tiles.y, tiles.width, tiles.height);
    layer.UpdateHalftoneRect(tiles);
}

// What ContentBounds gives, found from the edges inward: only the outermost
// tile columns and rows that hold a pixel other than 0 are read, where
// ContentBounds reads every pixel of a page.
template <class T>
TRect EdgeContentBounds(const TiledImage<T>& store)
{
    using Traits = typename TiledImage<T>::Traits;
    using Pixel = typename TiledImage<T>::Pixel;
    // Merely a candidate test: an allocated tile may still hold nothing but 0, which extent finds
    // out by reading it. A missing tile with a fill other than 0 counts as full of pixels.
    const auto occupied = [&](int col, int row) {
        return store.FindTile(col, row) != nullptr || Traits::ReadFill(store.TileFill(col, row)) != Pixel{};
    };
    // The ranges start inverted, so the first occupied tile sets both ends, and c1 still at -1
    // afterwards means that no tile is occupied.
    int c0 = store.tilesAcross, c1 = -1, r0 = store.tilesDown, r1 = -1;
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col)
            if (occupied(col, row)) {
                c0 = std::min(c0, col);
                c1 = std::max(c1, col);
                r0 = std::min(r0, row);
                r1 = std::max(r1, row);
            }
    // The extent of the pixels of one position along x (columns) or y:
    // [first, last] inside the store, false when all are 0.
    const auto extent = [&](int col, int row, bool alongX, int& first, int& last) {
        // Tiles at the right and bottom edges may reach past the store. A store 10 pixels wider
        // than two tiles gives 10 columns for tile column 2, so padding pixels cannot widen the
        // bounds.
        const int columns = std::min(kTileSize, store.width - col * kTileSize);
        const int rows = std::min(kTileSize, store.height - row * kTileSize);
        const T* tile = store.FindTile(col, row);
        if (!tile) {
            // A uniform tile needs no pixel loop: it is either all 0 or spans its full part inside
            // the store, from 0 to the size less one.
            if (Traits::ReadFill(store.TileFill(col, row)) == Pixel{})
                return false;
            first = 0;
            last = (alongX ? columns : rows) - 1;
            return true;
        }
        // first starts past the end and last before the beginning, so any pixel found corrects
        // both, and a tile of zeros leaves last at -1 and reports nothing.
        first = alongX ? columns : rows;
        last = -1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (Traits::GetTilePixel(*tile, x, y) != Pixel{}) {
                    first = std::min(first, alongX ? x : y);
                    last = std::max(last, alongX ? x : y);
                }
        return last >= 0;
    };
    // The outermost line of positions from `from` toward `to` with a pixel
    // other than 0, and its extent there; -1 when there is none.
    const auto outermost = [&](bool columnsOfTiles, int from, int to, bool lowEnd, int& edge) {
        const int step = from <= to ? 1 : -1;
        for (int line = from; line != to + step; line += step) {
            bool any = false;
            int low = kTileSize, high = -1;
            // The whole line of tiles has to be read before deciding, since a later tile in it may
            // hold a pixel nearer to the outer edge than the first one found.
            for (int k = columnsOfTiles ? r0 : c0; k <= (columnsOfTiles ? r1 : c1); ++k) {
                int first = 0, last = 0;
                const int col = columnsOfTiles ? line : k, row = columnsOfTiles ? k : line;
                if (occupied(col, row) && extent(col, row, columnsOfTiles, first, last)) {
                    any = true;
                    low = std::min(low, first);
                    high = std::max(high, last);
                }
            }
            // The search ends at the first line with a pixel, because lines further inward cannot
            // reach beyond it. A line whose tiles hold only zeros is passed over and the next one
            // is tried.
            if (any) {
                edge = line * kTileSize + (lowEnd ? low : high);
                return true;
            }
        }
        return false;
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    // The c1 test comes first, as an empty store leaves no valid tile range to search. A store
    // whose allocated tiles are all 0 passes it but fails the first search, and gives the null
    // rectangle as well.
    if (c1 < 0 || !outermost(true, c0, c1, true, left) || !outermost(true, c1, c0, false, right) ||
        !outermost(false, r0, r1, true, top) || !outermost(false, r1, r0, false, bottom))
        return TRect();
    // right and bottom are the last occupied positions, hence the added 1: left 3 and right 7 make
    // a width of 5.
    return TRect(left, top, right - left + 1, bottom - top + 1);
}

TRect StoreContent(const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return EdgeContentBounds(layer.store32);
    case kLayer8bpp:
        return EdgeContentBounds(layer.store8);
    case kLayer1bpp:
        return EdgeContentBounds(layer.store1);
    default:
        return TRect();
    }
}

// The selection removed from a raster layer (mask at minus its offset), or
// without a mask the rectangle r (layer coordinates) emptied.
void CutFrom(CMangaLayer& layer, const TiledImage8* mask, const TRect& r)
{
    // With a mask, r is not read, so LiftFolder may pass an empty one. The mask is erased from
    // 32-bit pixels but subtracted from 8-bit and 1-bit ones; kinds without a raster store are
    // left alone. The levels are not updated here, the caller does that afterwards.
    TPaintOp32 op32;
    TPaintOp8 op8;
    op32.mode = EPaintMode::kErase;
    op8.mode = EPaintMode::kSubtract;
    switch (layer.kind) {
    case kLayer32bpp:
        if (mask)
            (void)BlitTiledAll8To32(op32, layer.store32, -layer.ofsx, -layer.ofsy, *mask);
        else
            (void)layer.store32.FillRect(r.x, r.y, r.width, r.height, 0);
        break;
    case kLayer8bpp:
        if (mask)
            (void)BlitTiledAll8To8(op8, layer.store8, -layer.ofsx, -layer.ofsy, *mask);
        else
            (void)layer.store8.FillRect(r.x, r.y, r.width, r.height, 0);
        break;
    case kLayer1bpp:
        if (mask)
            (void)BlitTiledAll8To1(op8, layer.store1, -layer.ofsx, -layer.ofsy, *mask);
        else
            (void)layer.store1.FillRect(r.x, r.y, r.width, r.height, 0);
        break;
    default:
        break;
    }
}

} // namespace

CFreeTransform::CFreeTransform()
{
    // Each pyramid is tied to the float store beside it, which is why the later level calls take
    // the pyramid alone.
    CreateLevels(levels32, &float32);
    CreateLevels(levels8, &float8);
    CreateLevels(levels1, &float1);
}

CFreeTransform::~CFreeTransform()
{
    DeleteLevels32(levels32);
    DeleteLevels8(levels8);
    // The 1-bit pyramid holds 8-bit level images, as TDepthStores<CImage1, CImage8> shows, so the
    // 8-bit function frees them.
    DeleteLevels8(levels1);
}

double CFreeTransform::GetOffsetX() const
{
    // Both scales must be 1 for either offset to snap, so scaling the height alone also frees x
    // from whole pixels. The angle plays no part. Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
    return (scaleX == 1.0 && scaleY == 1.0) || wholePixels ? std::floor(offsetX + 0.5) : offsetX;
}

double CFreeTransform::GetOffsetY() const
{
    return (scaleX == 1.0 && scaleY == 1.0) || wholePixels ? std::floor(offsetY + 0.5) : offsetY;
}

TPointD CFreeTransform::GetMeshPoint(int column, int row) const
{
    // Positions outside the grid give the nearest edge point. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    column = std::clamp(column, 0, std::max(meshColumns - 1, 0));
    row = std::clamp(row, 0, std::max(meshRows - 1, 0));
    const std::size_t i = static_cast<std::size_t>(row) * meshColumns + column;
    // The size test covers a mesh that has not been filled yet, for which the result is (0, 0).
    return i < mesh.size() ? mesh[i] : TPointD{};
}

double CFreeTransform::GetAverageScale() const
{
    // Compares the mean of the two diagonals with the diagonal of the source. A 30 x 40 source has
    // a diagonal of 50; corners spread to 60 x 80 give 100, hence 2. Collapsed corners or an empty
    // source give 1, which also avoids dividing by 0.
    const double d0 = std::hypot(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
    const double d1 = std::hypot(corners[3].x - corners[1].x, corners[3].y - corners[1].y);
    const double source = std::hypot(sourceRect.width, sourceRect.height);
    const double mean = (d0 + d1) / 2.0;
    return mean == 0.0 || source == 0.0 ? 1.0 : mean / source;
}

void CFreeTransform::GetCornerCentroid(double& x, double& y) const
{
    TPointList list;
    for (const TPointD& c : corners)
        list.Push(c);
    (void)PolygonCentroid(list, x, y);
}

void CFreeTransform::GetMeshCentroid(double& x, double& y) const
{
    TPointList list;
    for (const TPointD& p : mesh)
        list.Push(p);
    (void)PolygonCentroid(list, x, y);
}

void CFreeTransform::GetOutline(TPointList& out) const
{
    out.Clear();
    // The centre uses the rounded offsets, where ResetCorners takes the raw ones, so the two may
    // differ by up to half a pixel. The flip is left out because mirroring does not change the
    // rectangle's outline.
    const double cx = GetOffsetX() + sourceRect.x + sourceRect.width / 2.0;
    const double cy = GetOffsetY() + sourceRect.y + sourceRect.height / 2.0;
    const double hw = sourceRect.width * scaleX / 2.0, hh = sourceRect.height * scaleY / 2.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Scaled half sizes are turned about the centre, starting top left and going round by way of
    // the top right. At a quarter turn the corner (-hw, -hh) lands at (hh, -hw) from the centre.
    for (const auto& [u, v] : {std::pair{-hw, -hh}, std::pair{hw, -hh}, std::pair{hw, hh}, std::pair{-hw, hh}})
        out.Push(cx + c * u - s * v, cy + s * u + c * v);
}

// Exact comparisons work here because ResetForLift stores exactly these values. Distort and mesh
// modes count as a change even if no point was moved, while a drag held in dragX and dragY does
// not count.
bool CFreeTransform::HasChange() const
{
    return mode != kAffine || offsetX != 0.0 || offsetY != 0.0 || angle != 0.0 || scaleX != 1.0 || scaleY != 1.0 ||
           flip != 0;
}

double CFreeTransform::GetDragX(bool constrain) const
{
    // The constrained drag keeps the longer axis: (3, -5) becomes (0, -5). The comparison is
    // strict, so a tie such as (4, 4) keeps both parts.
    return constrain && std::fabs(dragY) > std::fabs(dragX) ? 0.0 : dragX;
}

double CFreeTransform::GetDragY(bool constrain) const
{
    return constrain && std::fabs(dragX) > std::fabs(dragY) ? 0.0 : dragY;
}

TRect CFreeTransform::GetMoveRect(const CMangaLayer& layer, bool constrain) const
{
    // Document coordinates become layer coordinates by subtracting the layer's offset.
    TRect r(sourceRect.x - layer.ofsx, sourceRect.y - layer.ofsy, sourceRect.width, sourceRect.height);
    const double dx = GetDragX(constrain), dy = GetDragY(constrain);
    // A cut changes the old place as well as the new one, so the rectangle grows to both sides
    // instead of moving. From x 10, width 20 and a drag of 5 it becomes x 5, width 30, which holds
    // the old span 10 to 29 and the new one 15 to 34.
    if (cut) {
        const int ax = static_cast<int>(std::fabs(dx)), ay = static_cast<int>(std::fabs(dy));
        r = TRect(r.x - ax, r.y - ay, r.width + 2 * ax, r.height + 2 * ay);
    } else {
        r.x += static_cast<int>(dx);
        r.y += static_cast<int>(dy);
    }
    // The margin of 2 takes up the fraction dropped by the casts: a drag of 5.6 counts as 5 above,
    // while ApplyToLayer rounds it to 6.
    return TRect(r.x - 2, r.y - 2, r.width + 4, r.height + 4);
}

void CFreeTransform::AddDrag(double dx, double dy)
{
    dragX += dx;
    dragY += dy;
}

void CFreeTransform::SetAngle(double a)
{
    // One turn is added or taken off, so the input has to lie between -2 pi and 4 pi to end in the
    // range from 0 up to 2 pi. The tests run in this order because a tiny negative angle plus a
    // full turn can round to exactly 2 pi, which the second one brings to 0.
    if (a < 0.0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    angle = a;
}

void CFreeTransform::ToggleFlip()
{
    if (mode != kMesh)
        flip = flip ? 0 : 1;
}

// Sets the corners from the affine values, dropping any edit made to them. Order matters to the
// users: 0 and 2 are opposite, as are 1 and 3, which GetAverageScale needs, and 0 to 3 is the left
// edge on which Recompute builds its rows.
void CFreeTransform::ResetCorners()
{
    const double w = sourceRect.width, h = sourceRect.height;
    const double cx = sourceRect.x + w / 2 + offsetX, cy = sourceRect.y + h / 2 + offsetY;
    const double c = std::cos(angle), s = std::sin(angle);
    const double rel[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < 4; ++i) {
        // Scaling comes before turning, so the scales act along the source's own axes and not
        // along those of the page.
        const double u = scaleX * rel[i][0], v = scaleY * rel[i][1];
        corners[i] = TPointD{cx + c * u - s * v, cy + s * u + c * v};
    }
}

// Lays the mesh out evenly between the corners; mesh points moved by hand are lost.
void CFreeTransform::Recompute()
{
    ResetCorners();
    const int cols = meshColumns, rows = meshRows;
    mesh.assign(static_cast<std::size_t>(cols) * rows, TPointD{});
    // A grid with a single row or column has no cells, and the divisions by C and R below would
    // divide by 0. Its points stay at (0, 0).
    if (cols < 2 || rows < 2)
        return;
    const int C = cols - 1, R = rows - 1;
    const auto lerp = [](const TPointD& a, const TPointD& b, double t) {
        return TPointD{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    for (int j = 0; j <= R; ++j) {
        // Each row runs between a point on the left edge and one on the right edge. With 3 columns
        // C is 2, so i = 1 lies halfway at 0.5.
        const TPointD left = lerp(corners[0], corners[3], static_cast<double>(j) / R);
        const TPointD right = lerp(corners[1], corners[2], static_cast<double>(j) / R);
        for (int i = 0; i <= C; ++i)
            mesh[static_cast<std::size_t>(j) * cols + i] = lerp(left, right, static_cast<double>(i) / C);
    }
}

// Both counts are raised to at least 1 and must be stored before Recompute, which sizes and fills
// the mesh from them.
void CFreeTransform::SetMeshGrid(int columns, int rows)
{
    meshColumns = std::max(columns, 1);
    meshRows = std::max(rows, 1);
    mesh.resize(static_cast<std::size_t>(meshColumns) * meshRows);
    mode = kMesh;
    Recompute();
}

// Moves corners and mesh together, whereas RotateCorners and RotateMesh each turn one of them. The
// offsets are not changed, so a later ResetCorners or Recompute loses this move.
void CFreeTransform::Translate(double dx, double dy)
{
    for (TPointD& c : corners) {
        c.x += dx;
        c.y += dy;
    }
    TranslateMesh(dx, dy);
}

void CFreeTransform::TranslateMesh(double dx, double dy)
{
    for (TPointD& p : mesh) {
        p.x += dx;
        p.y += dy;
    }
}

void CFreeTransform::RotateCorners(double cx, double cy, double a)
{
    for (TPointD& p : corners) {
        // The distances from the centre are taken before p is overwritten, since both new
        // coordinates need both old ones. A quarter turn takes (cx + 1, cy) to (cx, cy + 1).
        const double x = p.x - cx, y = p.y - cy;
        p = TPointD{cx + std::cos(a) * x - std::sin(a) * y, cy + std::sin(a) * x + std::cos(a) * y};
    }
}

void CFreeTransform::RotateMesh(double cx, double cy, double a)
{
    for (TPointD& p : mesh) {
        const double x = p.x - cx, y = p.y - cy;
        p = TPointD{cx + std::cos(a) * x - std::sin(a) * y, cy + std::sin(a) * x + std::cos(a) * y};
    }
}

// Truncation goes toward 0, so 2.7 becomes 2 and -2.7 becomes -2. An index outside the mesh is
// ignored; the sign is tested first, before the cast to an unsigned type.
void CFreeTransform::TruncateMeshPoint(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= mesh.size())
        return;
    mesh[static_cast<std::size_t>(i)].x = std::trunc(mesh[static_cast<std::size_t>(i)].x);
    mesh[static_cast<std::size_t>(i)].y = std::trunc(mesh[static_cast<std::size_t>(i)].y);
}

// Puts back the neutral affine state. The corners and the mesh are not touched, so a mode that
// uses them has to recompute them after the lift.
void CFreeTransform::ResetForLift(bool cutPixels)
{
    cut = cutPixels;
    storeX = storeY = 0;
    original = kOriginalCopied;
    offsetX = offsetY = 0.0;
    angle = 0.0;
    scaleX = scaleY = 1.0;
    flip = 0;
    mode = kAffine;
    dragX = dragY = 0.0;
}

bool CFreeTransform::RebuildFloatLevels()
{
    // Scaling the floating pixels down reads the levels, on screen and in
    // the commit: a level tile that could not be made would leave a hole.
    const std::uint64_t missed = MissedLevelTiles(levels32) + MissedLevelTiles(levels8) + MissedLevelTiles(levels1);
    // All three depths are handled alike, whichever one holds the pixels.
    bool sized = ResizeLevels32(levels32);
    if (sized)
        (void)RecomputeLevels32(levels32);
    // The resize stands before sized in the condition, so it runs even after an earlier failure;
    // the costly recompute is skipped from then on.
    sized = ResizeLevels8(levels8) && sized;
    if (sized)
        (void)RecomputeLevels8(levels8);
    sized = ResizeLevels1(levels1) && sized;
    if (sized)
        (void)RecomputeLevels1(levels1);
    return sized && MissedLevelTiles(levels32) + MissedLevelTiles(levels8) + MissedLevelTiles(levels1) == missed;
}

// True can also mean that there was nothing to lift, as with empty content or a kind without
// pixels. False means that the lift failed and the floating stores were cleared. Cutting is kept
// until the float is complete, so a failed copy costs the layer nothing.
bool CFreeTransform::Lift(CMangaDocument& document, CMangaLayer& layer, const CMangaSelection* selection,
                          bool cutPixels, bool grow)
{
    ClearFloating();
    ResetForLift(cutPixels);
    // A selection compacted into fill values still selects: its content
    // decides, not its allocated tiles.
    const bool masked = SelectionInUse(selection);
    const TiledImage8* mask = masked ? &selection->mask : nullptr;
    TRect r;
    if (masked) {
        // The mask is already in document coordinates; bounds found in a layer's own store need
        // the layer's offset added, as below.
        r = mask->ContentBounds();
    } else if (layer.IsFolder()) {
        document.GetFolderContentBounds(r, true);
    } else {
        r = StoreContent(layer);
        if (!r.IsNull()) {
            r.x += layer.ofsx;
            r.y += layer.ofsy;
        }
    }
    if (r.IsNull())
        return true;
    // Adds a ring of one pixel around the content: x 10 and width 20 become x 9 and width 22. The
    // rectangle may then reach outside the store, to -1 for content that touches the edge.
    if (grow)
        r = TRect(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
    sourceRect = r;
    // The same corner in layer coordinates: r.x 50 on a layer with offset 20 gives 30.
    floatOriginX = r.x - layer.ofsx;
    floatOriginY = r.y - layer.ofsy;
    const TRect local(floatOriginX, floatOriginY, r.width, r.height);
    // Without a mask the rectangle holds all the layer's content, so whole tiles can change hands
    // instead of pixels being copied.
    if (!mask && layer.IsRaster()) {
        bool lifted = true;
        (void)WithDepthStores(*this, layer, [&](auto d) {
            lifted = LiftWhole(layer, d.layer, d.layerLevels, d.floating, d.floatingLevels, cutPixels);
        });
        return lifted;
    }
    // A part of the lift that cannot be had leaves the layer as it was and
    // floats nothing.
    const auto fail = [this] {
        ClearFloating();
        return false;
    };
    // CopyOut checks its own copy; this total also catches tiles missed while the mask is applied,
    // and is compared before anything is cut.
    const std::uint64_t missed =
        std::uint64_t{float32.MissedTiles()} + float8.MissedTiles() + float1.MissedTiles();
    TPaintOp32 keep32;
    // The inverse modes clear what lies outside the selection and leave the selected pixels in the
    // float.
    keep32.mode = EPaintMode::kEraseInverse;
    TPaintOp8 keep8;
    keep8.mode = EPaintMode::kSubtractInverse;
    switch (layer.kind) {
    case kLayer32bpp:
        // The unmasked copy has to be made before the mask is applied: it keeps every pixel of the
        // rectangle, and PasteBack restores the layer from it.
        if (!CopyOut(float32, layer.store32, local.x, local.y, r.width, r.height) || !unmasked32.Assign(float32))
            return fail();
        // The mask is shifted by minus the rectangle's corner, so that its pixel (r.x, r.y) falls
        // on pixel (0, 0) of the float.
        if (mask)
            (void)BlitTiledAll8To32(keep32, float32, -r.x, -r.y, *mask);
        break;
    case kLayer8bpp:
        if (!CopyOut(float8, layer.store8, local.x, local.y, r.width, r.height) || !unmasked8.Assign(float8))
            return fail();
        if (mask)
            (void)BlitTiledAll8To8(keep8, float8, -r.x, -r.y, *mask);
        break;
    case kLayer1bpp:
        if (!CopyOut(float1, layer.store1, local.x, local.y, r.width, r.height) || !unmasked1.Assign(float1))
            return fail();
        if (mask)
            (void)BlitTiledAll8To1(keep8, float1, -r.x, -r.y, *mask);
        break;
    case kLayerFolder:
        // Without a compositor there is no composite to float; nothing is lifted and nothing is
        // cut.
        if (!document.compositor)
            return true;
        return LiftFolder(document, layer, mask, cutPixels) || fail();
    default:
        return true;
    }
    if (std::uint64_t{float32.MissedTiles()} + float8.MissedTiles() + float1.MissedTiles() != missed)
        return fail();
    if (!RebuildFloatLevels())
        return fail();
    // The layer is changed as the last step, once the float and its levels are known to be
    // complete. Every refusal above returns with its pixels untouched.
    if (cutPixels && layer.IsRaster()) {
        CutFrom(layer, mask, local);
        layer.UpdateLevelsInRect(local.x, local.y, local.width, local.height);
    }
    return true;
}

bool CFreeTransform::LiftFolder(CMangaDocument& document, CMangaLayer& folder, const TiledImage8* mask,
                                bool cutPixels)
{
    const TRect& r = sourceRect;
    {
        // The composite a store could not hold whole would float with holes.
        TiledImage32 rendered;
        // The composite covers the document, so r applies to it without any layer offset. The
        // block around it releases this page-sized image before the members are copied.
        document.compositor->RenderFolderToTiled(rendered, folder);
        if (rendered.width != document.width || rendered.height != document.height || rendered.MissedTiles() != 0 ||
            !CopyOut(float32, rendered, r.x, r.y, r.width, r.height))
            return false;
    }
    if (mask) {
        const std::uint32_t missed = float32.MissedTiles();
        TPaintOp32 keep;
        keep.mode = EPaintMode::kEraseInverse;
        (void)BlitTiledAll8To32(keep, float32, -r.x, -r.y, *mask);
        if (float32.MissedTiles() != missed)
            return false;
    }
    if (!RebuildFloatLevels())
        return false;
    int first = 0, last = 0;
    // Without a cut the composite is all that is needed, and the members stay as they are.
    if (!cutPixels || !document.GetFolderSpan(document.FindLayerIndexById(folder.id), &first, &last))
        return true;
    // Every member is kept before any is cut, so that a cut that cannot be
    // made whole puts them all back; the floating composite holds them all.
    savedLayers.reserve(static_cast<std::size_t>(last - first + 1));
    // Members of every kind get an entry, even those without pixels, so that entry i - first
    // always belongs to layer i. A copy carries just the kind, the id and the store, enough for
    // PasteBack to find its member and refill it.
    for (int i = first; i <= last; ++i) {
        const CMangaLayer& member = *document.GetLayer(i);
        auto copy = std::make_unique<CMangaLayer>();
        copy->kind = member.kind;
        copy->id = member.id;
        bool copied = true;
        if (member.kind == kLayer32bpp)
            copied = copy->store32.Assign(member.store32);
        else if (member.kind == kLayer8bpp)
            copied = copy->store8.Assign(member.store8);
        else if (member.kind == kLayer1bpp)
            copied = copy->store1.Assign(member.store1);
        if (!copied)
            return false;
        savedLayers.push_back(std::move(copy));
    }
    // The members cut so far take their kept tiles back, without a copy.
    const auto putBack = [&](int end) {
        // The end is exclusive. The levels need no repair, because they are updated after the last
        // cut has succeeded.
        for (int i = first; i < end; ++i) {
            CMangaLayer& member = *document.GetLayer(i);
            CMangaLayer& saved = *savedLayers[static_cast<std::size_t>(i - first)];
            if (member.kind == kLayer32bpp)
                HandOverTiles(member.store32, saved.store32);
            else if (member.kind == kLayer8bpp)
                HandOverTiles(member.store8, saved.store8);
            else if (member.kind == kLayer1bpp)
                HandOverTiles(member.store1, saved.store1);
        }
    };
    for (int i = first; i <= last; ++i) {
        CMangaLayer& member = *document.GetLayer(i);
        if (!member.IsRaster())
            continue;
        // The watch must exist before the cut, as it reports on the tiles from its creation
        // onward.
        const CLayerTileWatch watch(member);
        bool whole = true;
        try {
            // Without a mask the member is emptied over its full size, not just under the
            // composite's rectangle.
            CutFrom(member, mask, mask ? TRect() : TRect(0, 0, member.GetWidth(), member.GetHeight()));
            whole = watch.Whole();
        } catch (const std::bad_alloc&) {
            // Running out of memory is treated like a missed tile, so that the members already cut
            // are restored instead of the exception leaving them empty.
            whole = false;
        }
        if (!whole) {
            // i + 1 includes the member that failed, which may be partly cut.
            putBack(i + 1);
            return false;
        }
    }
    for (int i = first; i <= last; ++i) {
        CMangaLayer& member = *document.GetLayer(i);
        if (member.IsRaster())
            member.UpdateLevelsInRect(r.x - member.ofsx, r.y - member.ofsy, r.width, r.height);
    }
    return true;
}

// Moves or copies the layer's tiles into a float of the same size, keeping each pixel at its own
// position in the store.
template <class T, class TLevel>
bool CFreeTransform::LiftWhole(CMangaLayer& layer, TiledImage<T>& store, TTilePyramid<T, TLevel>& layerLevels,
                               TiledImage<T>& floating, TTilePyramid<T, TLevel>& floatingLevels, bool cutPixels)
{
    // The floating image's levels come from the layer's store before
    // anything changes: a failure lifts nothing and leaves the layer whole.
    const TRect local(floatOriginX, floatOriginY, sourceRect.width, sourceRect.height);
    // The levels are built while the store still has its tiles; after the hand-over there would be
    // nothing left to read.
    if (!floating.Resize(store.width, store.height) || !FloatImageLevels(floatingLevels.levels, store, local)) {
        ClearFloating();
        return false;
    }
    // Tells where the source rectangle begins inside the float. Lifts that copy only the rectangle
    // leave both at 0, and WriteMoved subtracts them to treat the two layouts alike.
    storeX = floatOriginX;
    storeY = floatOriginY;
    if (cutPixels) {
        // The rectangle holds every pixel of the layer that is not 0, so the
        // cut leaves the layer empty: its tiles become the floating ones.
        HandOverTiles(floating, store);
        // The emptied store needs empty levels. That makes them right already, so only what is
        // drawn beside them is refreshed.
        ClearLevelsOf(layerLevels);
        original = kOriginalInFloat;
        RefreshBesideLevels(layer, local);
        return true;
    }
    if (!CopyTilesOnEveryCore(floating, store, 0, 0, store.tilesAcross, store.tilesDown)) {
        ClearFloating();
        return false;
    }
    // The layer still has its pixels, which tells PasteBack that there is nothing to restore.
    original = kOriginalInLayer;
    return true;
}

// Gives the layer its own tiles back for a time, leaving the float empty; original is not changed,
// so TakeBackOriginal can reverse it. False when the tiles are not in the float or cannot go back.
bool CFreeTransform::LendOriginal(CMangaLayer& layer)
{
    if (original != kOriginalInFloat)
        return false;
    bool lent = false;
    (void)WithDepthStores(*this, layer, [&](auto d) {
        // Equal sizes are what HandOverTiles requires, and the layer must still be empty, or tiles
        // drawn since the lift would be deleted.
        if (d.floating.width != d.layer.width || d.floating.height != d.layer.height || !StoreIsEmpty(d.layer))
            return;
        HandOverTiles(d.layer, d.floating);
        lent = true;
    });
    return lent;
}

// Meant to follow a LendOriginal that returned true: the sizes are then known to match and the
// float is empty. The layer is empty again afterwards.
void CFreeTransform::TakeBackOriginal(CMangaLayer& layer)
{
    (void)WithDepthStores(*this, layer, [&](auto d) { HandOverTiles(d.floating, d.layer); });
}

// Cuts the pixels and asks for the ring of one pixel. The flag is set whenever Lift succeeds, even
// if it found no content; without an active layer nothing happens.
void CFreeTransform::BeginTransform(CMangaDocument& document)
{
    if (CMangaLayer* layer = document.ActiveLayer()) {
        if (Lift(document, *layer, document.CurrentSelectionMask(), true, true))
            floating = true;
    }
}

void CFreeTransform::BeginTransformMode1(CMangaDocument& document)
{
    BeginTransform(document);
    // Set after the lift, because Lift resets the mode to affine. The corners in turn need the
    // source rectangle that the lift has just found.
    mode = kDistort;
    ResetCorners();
}

void CFreeTransform::BeginMeshTransform(CMangaDocument& document)
{
    BeginTransform(document);
    mode = kMesh;
    // Places the mesh over the new source rectangle, with the column and row counts set earlier.
    Recompute();
}

// No ring is asked for here: ApplyToLayer moves by whole pixels, so no edge is resampled.
void CFreeTransform::BeginMove(CMangaDocument& document, bool cutPixels)
{
    if (CMangaLayer* layer = document.ActiveLayer()) {
        if (Lift(document, *layer, document.CurrentSelectionMask(), cutPixels, false))
            moving = true;
    }
}

// Writes nothing back: pixels that exist only in the float, the unmasked copies or the saved
// members are gone after this. Restoring has to come first, as in CancelFloat. The source
// rectangle and the transform values are kept.
void CFreeTransform::ClearFloating()
{
    Empty(float32);
    Empty(float8);
    Empty(float1);
    Empty(unmasked32);
    Empty(unmasked8);
    Empty(unmasked1);
    FreeLevels(levels32);
    FreeLevels(levels8);
    FreeLevels(levels1);
    savedLayers.clear();
    moving = false;
    floating = false;
    storeX = storeY = 0;
    original = kOriginalCopied;
}

void CFreeTransform::PasteBack(CMangaDocument& document, CMangaLayer& layer)
{
    const int x = sourceRect.x - layer.ofsx, y = sourceRect.y - layer.ofsy;
    if (original == kOriginalInLayer)
        return;
    if (original == kOriginalInFloat) {
        // The tiles under the rectangle copied back whole: the layer was
        // emptied by the lift and the pixels around the rectangle are 0 in
        // both stores.
        (void)WithDepthStores(*this, layer, [&](auto d) {
            if (d.floating.width != d.layer.width || d.floating.height != d.layer.height)
                return;
            TRect tiles(x, y, sourceRect.width, sourceRect.height);
            tiles.AlignToGridSquare(kTileSize);
            // The grown rectangle may begin at -1, which aligns to tile -1, so the range is
            // clipped to the store. The end column and row are exclusive.
            const int col0 = std::max(tiles.x / kTileSize, 0), row0 = std::max(tiles.y / kTileSize, 0);
            const int col1 = std::min((tiles.x + tiles.width) / kTileSize, d.layer.tilesAcross);
            const int row1 = std::min((tiles.y + tiles.height) / kTileSize, d.layer.tilesDown);
            if (col0 < col1 && row0 < row1)
                (void)CopyTilesOnEveryCore(d.layer, d.floating, col0, row0, col1, row1);
        });
        layer.UpdateLevelsInRect(x, y, sourceRect.width, sourceRect.height);
        return;
    }
    // For lifts that copied a rectangle, the unmasked pixels replace it completely, so partly
    // selected pixels come back exactly instead of being blended from two halves.
    switch (layer.kind) {
    case kLayer32bpp:
        CopyIn(layer.store32, unmasked32, x, y);
        break;
    case kLayer8bpp:
        CopyIn(layer.store8, unmasked8, x, y);
        break;
    case kLayer1bpp:
        CopyIn(layer.store1, unmasked1, x, y);
        break;
    case kLayerFolder:
        // The kept tiles go back without a copy, which could miss tiles:
        // the saved members are left empty, kinds and ids kept.
        for (const auto& saved : savedLayers) {
            // Members are looked up by id, not by position, so a changed order does no harm. One
            // that is gone or has another kind by now is skipped.
            CMangaLayer* member = document.FindLayerById(saved->id);
            if (!member || member->kind != saved->kind)
                continue;
            if (member->kind == kLayer32bpp)
                PutBack(member->store32, saved->store32);
            else if (member->kind == kLayer8bpp)
                PutBack(member->store8, saved->store8);
            else if (member->kind == kLayer1bpp)
                PutBack(member->store1, saved->store1);
            member->RebuildLevels();
        }
        // Each member has rebuilt its own levels, so the update of the rectangle at the end is not
        // needed for a folder.
        return;
    default:
        return;
    }
    layer.UpdateLevelsInRect(x, y, sourceRect.width, sourceRect.height);
}

// Handing the tiles back is tried first, as it copies nothing; PasteBack covers the other lifts
// and a layer drawn on meanwhile. ClearFloating must come last, since both read the float.
void CFreeTransform::CancelFloat(CMangaDocument& document)
{
    if (CMangaLayer* layer = document.ActiveLayer()) {
        if (LendOriginal(*layer)) {
            // The store is back as it was, tile for tile.
            layer->UpdateLevelsInRect(sourceRect.x - layer->ofsx, sourceRect.y - layer->ofsy, sourceRect.width,
                                      sourceRect.height);
        } else {
            PasteBack(document, *layer);
        }
    }
    ClearFloating();
}

bool CFreeTransform::ApplyToLayer(CMangaDocument& document)
{
    // Rounds to whole pixels with halves going up: 2.5 gives 3 and -2.5 gives -2. A drag of 0.4 on
    // both axes gives no move, and then the float is cleared without writing.
    int dx = static_cast<int>(std::floor(dragX + 0.5));
    int dy = static_cast<int>(std::floor(dragY + 0.5));
    if (document.IsShiftDown()) {
        // The raw drag decides which axis stays, not the rounded one: 2.4 against 2.1 keeps x,
        // though both round to 2.
        if (std::fabs(dragY) > std::fabs(dragX))
            dx = 0;
        else if (std::fabs(dragX) > std::fabs(dragY))
            dy = 0;
    }
    CMangaLayer* layer = document.ActiveLayer();
    const CMangaSelection* selection = document.CurrentSelectionMask();
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    // False when a tile was missed while writing. The float is cleared in that case too, so the
    // caller cannot try again from it.
    bool whole = true;
    if ((dx != 0 || dy != 0) && layer) {
        if (layer->IsRaster()) {
            const CLayerTileWatch watch(*layer);
            WriteMoved(*layer, mask, dx, dy);
            whole = watch.Whole();
        } else if (layer->IsFolder()) {
            whole = MoveFolderMembers(document, *layer, selection, cut, dx, dy);
        }
    }
    ClearFloating();
    return whole;
}

// Moves each visible, unlocked raster member by its own pixels, because the floating composite
// cannot be split back into layers. On false the members before the failing one stay moved.
bool CFreeTransform::MoveFolderMembers(CMangaDocument& document, const CMangaLayer& folder,
                                       const CMangaSelection* selection, bool cutPixels, int dx, int dy)
{
    int first = 0, last = 0;
    if (!document.GetFolderSpan(document.FindLayerIndexById(folder.id), &first, &last))
        return true;
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    for (int i = first; i <= last; ++i) {
        CMangaLayer& member = *document.GetLayer(i);
        if (!member.IsRaster() || !document.IsVisibleInTree(i) || document.IsLockedInTree(i))
            continue;
        // A member whose pixels cannot be lifted is not written: a cut would
        // erase what was never lifted.
        CFreeTransform part;
        if (!part.Lift(document, member, selection, false, false))
            return false;
        // Set after the lift, which was told not to cut and has stored false here. WriteMoved then
        // makes the cut itself, once the member's pixels are held in the part.
        part.cut = cutPixels;
        const CLayerTileWatch watch(member);
        part.WriteMoved(member, mask, dx, dy);
        member.RebuildLevels();
        if (!watch.Whole())
            return false;
    }
    return true;
}

// Changes the store alone; bringing the levels up to date is left to the caller, as
// MoveFolderMembers does.
void CFreeTransform::WriteMoved(CMangaLayer& layer, const TiledImage8* mask, int dx, int dy)
{
    const TRect local(floatOriginX, floatOriginY, sourceRect.width, sourceRect.height);
    // The cut comes before the drawing, because the new place may overlap the old one and a later
    // cut would erase pixels just moved there.
    if (cut)
        CutFrom(layer, mask, local);
    // The float stores' origin lies at (floatOriginX - storeX, ...) of the
    // layer; they read 0 around the lifted pixels, which blends as nothing.
    const int ox = floatOriginX - storeX + dx, oy = floatOriginY - storeY + dy;
    TPaintOp32 over;
    over.mode = EPaintMode::kNormal;
    TPaintOp8 combine;
    combine.opacity = 255;
    switch (layer.kind) {
    case kLayer32bpp:
        (void)BlitTiledAll32To32(over, layer.store32, ox, oy, float32);
        break;
    case kLayer8bpp:
        // Where moved and remaining pixels meet, the larger 8-bit value stays, so a blank part of
        // the float cannot erase anything. For 1-bit pixels the or below does the same.
        combine.mode = EPaintMode::kMax; // maximum
        (void)BlitTiledAll8To8(combine, layer.store8, ox, oy, float8);
        break;
    case kLayer1bpp:
        combine.mode = EPaintMode::kOr;
        (void)BlitTiled1To1(combine, layer.store1, ox, oy, float1, 0, 0, float1.width, float1.height);
        break;
    default:
        break;
    }
}

} // namespace vorn
