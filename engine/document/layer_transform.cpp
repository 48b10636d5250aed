// Whole-layer geometry: baking a move into the store, cutting the layer to a
// new canvas and turning its pixels.
//
// A store may start left of and above the canvas (content moved off it is
// kept). Its origin then sits on a negative multiple of 128 so that its tile
// grid stays aligned with the document's, and the store reaches at least to
// the canvas's right and bottom edges.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/store_reach.h"
#include "engine/image/rotated_copy.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace vorn {

namespace {

// One axis of the offset rule: where the content of extent `size` starting
// at document position c lands, for a canvas side `side`.
struct TOffsetAxis {
    int origin = 0;
    int shift = 0;
    std::int64_t extent = 0;
};

TOffsetAxis PlaceAxis(int c, int size, int side)
{
    TOffsetAxis a;
    a.origin = std::min(c, 0);
    const int rest = (-a.origin) % kTileSize;
    if (rest != 0) {
        a.shift = kTileSize - rest;
        a.origin -= a.shift;
    }
    std::int64_t extent = side;
    if (c < 0)
        extent = std::int64_t{side} - c + a.shift;
    if (side <= std::int64_t{size} + c + a.shift)
        extent = std::int64_t{size} + std::abs(std::int64_t{c}) + a.shift;
    a.extent = std::max<std::int64_t>(extent, std::int64_t{side} - a.origin);
    return a;
}

enum class EGridPlace { kPlaced, kTooFar, kShort };

// The axes the offset rule places content `bounds` on, its top left at
// document position (cx, cy); false when they would need a store larger
// than the largest side it may make.
bool PlaceFits(const TRect& bounds, std::int64_t cx64, std::int64_t cy64, int docW, int docH, TOffsetAxis& ax,
               TOffsetAxis& ay)
{
    if (std::abs(cx64) > kMaxStoreSide || std::abs(cy64) > kMaxStoreSide)
        return false;
    ax = PlaceAxis(static_cast<int>(cx64), bounds.width, docW);
    ay = PlaceAxis(static_cast<int>(cy64), bounds.height, docH);
    return ax.extent <= kMaxStoreSide && ay.extent <= kMaxStoreSide;
}

// The content `bounds` of `from`, its top left at document position (cx, cy),
// or-blitted into `to` sized to hold it on the document's tile grid, as the
// offset rule places a layer's content; (originX, originY) becomes the new
// store's origin. kTooFar, nothing done, when it would need a store past the
// largest side; kShort when memory ran out.
template <class TStore>
EGridPlace PlaceContent(const TStore& from, const TRect& bounds, std::int64_t cx64, std::int64_t cy64, int docW,
                        int docH, TStore& to, int& originX, int& originY)
{
    TOffsetAxis ax;
    TOffsetAxis ay;
    if (!PlaceFits(bounds, cx64, cy64, docW, docH, ax, ay))
        return EGridPlace::kTooFar;
    const int cx = static_cast<int>(cx64);
    const int cy = static_cast<int>(cy64);
    if (!to.Resize(static_cast<int>(ax.extent), static_cast<int>(ay.extent)))
        return EGridPlace::kShort;
    const auto missed = to.MissedTiles();
    typename TStore::PaintOp orOp;
    orOp.mode = EPaintMode::kOr;
    if (!to.BlitRect(orOp, ax.shift + std::max(cx, 0), ay.shift + std::max(cy, 0), from, bounds.x, bounds.y,
                     bounds.width, bounds.height))
        return EGridPlace::kShort;
    to.CompactAll();
    if (to.MissedTiles() != missed)
        return EGridPlace::kShort;
    originX = ax.origin;
    originY = ay.origin;
    return EGridPlace::kPlaced;
}

// The store of kind TStore of a layer, or of a layer's content moved aside.
template <class TStore, class THolder>
TStore& StoreOfKind(THolder& holder)
{
    if constexpr (std::is_same_v<TStore, TiledImage32>)
        return holder.store32;
    else if constexpr (std::is_same_v<TStore, TiledImage8>)
        return holder.store8;
    else
        return holder.store1;
}

// The layer's content of store kind TStore moved by (dx, dy) into `moved`,
// the other two stores of its size made empty, as a layer of that size
// holds them. False when memory ran out.
template <class TStore>
bool MoveStoreAside(const CMangaLayer& layer, const TStore& store, int dx, int dy, int docW, int docH,
                    TMovedContent& moved)
{
    int w = docW;
    int h = docH;
    const TRect bounds = store.ContentBounds();
    TStore& to = StoreOfKind<TStore>(moved);
    to.defaultFill = store.defaultFill;
    if (bounds.width <= 0 || bounds.height <= 0) {
        if (!to.Resize(w, h))
            return false;
        moved.ofsx = 0;
        moved.ofsy = 0;
    } else {
        const EGridPlace placed = PlaceContent(store, bounds, std::int64_t{layer.ofsx} + bounds.x + dx,
                                               std::int64_t{layer.ofsy} + bounds.y + dy, docW, docH, to, moved.ofsx,
                                               moved.ofsy);
        if (placed == EGridPlace::kTooFar)
            return true;
        if (placed == EGridPlace::kShort)
            return false;
        w = to.width;
        h = to.height;
    }
    const auto sized = [&to, w, h](auto& other) {
        return static_cast<const void*>(&other) == static_cast<const void*>(&to) || other.Resize(w, h);
    };
    if (!sized(moved.store32) || !sized(moved.store8) || !sized(moved.store1))
        return false;
    moved.width = w;
    moved.height = h;
    moved.stores = true;
    return true;
}

// False when memory ran out, the layer then as it was.
template <class TStore>
bool CropStore(CMangaLayer& layer, const TRect& r)
{
    TStore& store = StoreOfKind<TStore>(layer);
    TStore cropped;
    if (!cropped.Resize(r.width, r.height))
        return false;
    typename TStore::PaintOp copy;
    (void)cropped.Blit(copy, layer.ofsx - r.x, layer.ofsy - r.y, store);
    cropped.CompactAll();
    if (cropped.MissedTiles() != 0 || !TakeTiles(store, cropped))
        return false;
    layer.ofsx = 0;
    layer.ofsy = 0;
    return true;
}

// Resampling with the area average, limited to the source's tiles with
// content.
constexpr int kScaleAreaAverage = 1;

bool Resample(TiledImage32& dst, const TiledImage32& src, const TRect& b, TProgressCallback progress)
{
    return IsMultithreadingEnabled()
        ? ScaleTiled32ParallelRect(dst, src, b.x, b.y, b.width, b.height, kScaleAreaAverage, progress)
        : ScaleTiled32Rect(dst, src, b.x, b.y, b.width, b.height, kScaleAreaAverage, progress);
}

bool Resample(TiledImage8& dst, const TiledImage8& src, const TRect& b, TProgressCallback progress)
{
    return IsMultithreadingEnabled()
        ? ScaleTiled8ParallelRect(dst, src, b.x, b.y, b.width, b.height, kScaleAreaAverage, progress)
        : ScaleTiled8Rect(dst, src, b.x, b.y, b.width, b.height, kScaleAreaAverage, progress);
}

bool Resample(TiledImage1& dst, const TiledImage1& src, const TRect& b, TProgressCallback progress)
{
    const double fx = static_cast<double>(dst.width) / src.width;
    const double fy = static_cast<double>(dst.height) / src.height;
    return ScaleTiled1(dst, src, static_cast<int>(fx * b.x), static_cast<int>(fy * b.y),
                       static_cast<int>(fx * b.width) + 1, static_cast<int>(fy * b.height) + 1, progress);
}

// False when memory ran out: the store then as it was, or (a tile of the
// result missed) partway.
template <class TStore>
bool ScaleStore(TStore& store, int newW, int newH, bool resizeStore, TProgressCallback progress)
{
    // The source is the store's own tiles, moved aside; a size that cannot
    // be had gives them back.
    TStore copy;
    if (!TakeTiles(copy, store))
        return false;
    const std::uint32_t missed = store.MissedTiles();
    const auto giveBack = [&] {
        (void)TakeTiles(store, copy);
        return false;
    };
    const TRect bounds = copy.TileBounds();
    if (resizeStore) {
        if (!store.Resize(newW, newH))
            return giveBack();
        if (bounds.width > 0 && bounds.height > 0 && copy.width > 0 && copy.height > 0)
            (void)Resample(store, copy, bounds, progress);
    } else {
        TStore scaled;
        if (!scaled.Resize(newW, newH))
            return giveBack();
        if (bounds.width > 0 && bounds.height > 0 && copy.width > 0 && copy.height > 0)
            (void)Resample(scaled, copy, bounds, progress);
        if (scaled.MissedTiles() != 0 || !store.Resize(std::max(newW, copy.width), std::max(newH, copy.height)))
            return giveBack();
        typename TStore::PaintOp op;
        (void)store.Blit(op, 0, 0, scaled);
    }
    store.CompactAll();
    return store.MissedTiles() == missed;
}

// The content of `from`, whose origin is (x, y), set on the document's tile
// grid as ApplyOffset sets a layer's, made aside in `to`; (x, y) becomes its
// origin. Content that would need a store past the largest side keeps its
// place and is handed over whole. False when memory ran out.
template <class TStore>
bool PlaceOnGrid(TStore& from, TStore& to, int& x, int& y, int docW, int docH)
{
    const TRect bounds = from.ContentBounds();
    if (bounds.width <= 0 || bounds.height <= 0) {
        x = 0;
        y = 0;
        return to.Resize(docW, docH);
    }
    const EGridPlace placed =
        PlaceContent(from, bounds, std::int64_t{x} + bounds.x, std::int64_t{y} + bounds.y, docW, docH, to, x, y);
    if (placed == EGridPlace::kTooFar) {
        to.SwapContent(from);
        return true;
    }
    return placed == EGridPlace::kPlaced;
}

// The layer's store turned about its centre into a w x h store whose origin
// lies (kx, ky) above and left of the layer's, set on the tile grid: made
// aside, then exchanged for the store with the layer's origin. False, the
// layer as it was, when memory ran out.
template <class TStore, class TRotate>
bool RotateStore(CMangaLayer& layer, TStore& store, double angle, bool interpolate, int w, int h, int kx, int ky,
                 TProgressCallback progress, TRotate rotate)
{
    TStore turned;
    if (!turned.Resize(w, h))
        return false;
    const auto missed = turned.MissedTiles();
    // The whole destination is drawn: the kernel clips its rectangle to the
    // destination, and the turned content fills the grown store.
    rotate(turned, store, angle, 1.0, interpolate, nullptr, 0, 0, w, h, store.width / 2, store.height / 2, progress);
    if (turned.MissedTiles() != missed)
        return false;
    turned.CompactAll();
    int x = layer.ofsx - kx;
    int y = layer.ofsy - ky;
    TStore placed;
    const int docW = layer.document ? layer.document->width : w;
    const int docH = layer.document ? layer.document->height : h;
    if (!PlaceOnGrid(turned, placed, x, y, docW, docH))
        return false;
    store.SwapContent(placed);
    layer.ofsx = x;
    layer.ofsy = y;
    return true;
}

} // namespace

bool CMangaLayer::ApplyOffset(int dx, int dy)
{
    TMovedContent moved;
    if (!MoveContentAside(dx, dy, moved))
        return false;
    TakeMovedContent(moved);
    if (moved.stores)
        RebuildLevels();
    return true;
}

bool CMangaLayer::ContentMovable(int dx, int dy) const
{
    return ContentMovable(dx, dy, document ? document->width : GetWidth(), document ? document->height : GetHeight());
}

bool CMangaLayer::ContentMovable(int dx, int dy, int docW, int docH) const
{
    const auto movable = [&](const auto& store) {
        const TRect bounds = store.ContentBounds();
        TOffsetAxis ax;
        TOffsetAxis ay;
        return bounds.width <= 0 || bounds.height <= 0
            || PlaceFits(bounds, std::int64_t{ofsx} + bounds.x + dx, std::int64_t{ofsy} + bounds.y + dy, docW, docH, ax,
                         ay);
    };
    switch (kind) {
    case kLayer32bpp:
        return movable(store32);
    case kLayer8bpp:
        return movable(store8);
    case kLayer1bpp:
        return movable(store1);
    default:
        return true;
    }
}

bool CMangaLayer::MoveContentAside(int dx, int dy, TMovedContent& moved) const
{
    moved.width = width;
    moved.height = height;
    moved.ofsx = ofsx;
    moved.ofsy = ofsy;
    moved.tofsx = tofsx;
    moved.tofsy = tofsy;
    moved.stores = false;
    const int docW = document ? document->width : GetWidth();
    const int docH = document ? document->height : GetHeight();
    switch (kind) {
    case kLayer32bpp:
        return MoveStoreAside(*this, store32, dx, dy, docW, docH, moved);
    case kLayer8bpp:
        return MoveStoreAside(*this, store8, dx, dy, docW, docH, moved);
    case kLayer1bpp:
        return MoveStoreAside(*this, store1, dx, dy, docW, docH, moved);
    case kLayerText:
        moved.tofsx += dx;
        moved.tofsy += dy;
        return true;
    default:
        return true;
    }
}

void CMangaLayer::TakeMovedContent(TMovedContent& moved)
{
    std::swap(ofsx, moved.ofsx);
    std::swap(ofsy, moved.ofsy);
    std::swap(tofsx, moved.tofsx);
    std::swap(tofsy, moved.tofsy);
    if (!moved.stores)
        return;
    std::swap(width, moved.width);
    std::swap(height, moved.height);
    store32.SwapContent(moved.store32);
    store8.SwapContent(moved.store8);
    store1.SwapContent(moved.store1);
    // Levels that cannot be sized are drawn again when next asked for.
    (void)SizeLevelsOfKind();
}

void CMangaLayer::NormalizeToCanvas(int docW, int docH)
{
    if (GetWidth() == docW && GetHeight() == docH && ofsx == 0 && ofsy == 0)
        return;
    ApplyOffset(0, 0);
    RebuildLevels();
}

bool CMangaLayer::CropToRect(const TRect& r, bool resizeStore)
{
    if (r.width <= 0 || r.height <= 0)
        return true;
    bool whole = true;
    if (IsRaster()) {
        if (resizeStore) {
            if (kind == kLayer32bpp)
                whole = CropStore<TiledImage32>(*this, r);
            else if (kind == kLayer8bpp)
                whole = CropStore<TiledImage8>(*this, r);
            else
                whole = CropStore<TiledImage1>(*this, r);
        } else {
            whole = ApplyOffset(-r.x, -r.y);
        }
    } else if (kind == kLayerText) {
        tofsx -= r.x;
        tofsy -= r.y;
    }
    for (int i = 0; i < objects.Count(); ++i) {
        CMangaVectorObject& object = *objects.Get(i);
        object.Offset(-r.x, -r.y);
        object.UpdateIcon();
        (void)object.RenderImage();
    }
    materials.OffsetItems(-r.x, -r.y, r.width, r.height);
    if (resizeStore)
        SetCanvasSize(r.width, r.height);
    else
        SetCanvasSize(GetWidth(), GetHeight());
    MarkModified();
    return whole;
}

namespace {

// The size of a w x h store scaled by (sx, sy), false when no such store may
// be made.
bool ScaledStore(int w, int h, double sx, double sy, int& newW, int& newH)
{
    const double scaledW = std::round(w * sx);
    const double scaledH = std::round(h * sy);
    if (!StoreWithinReach(scaledW, scaledH))
        return false;
    newW = static_cast<int>(scaledW);
    newH = static_cast<int>(scaledH);
    return true;
}

// A text offset v scaled by s, false when it is past what an int holds.
bool ScaledOffset(int v, double s, int& out)
{
    const double scaled = std::trunc(v * s);
    if (!(scaled >= INT_MIN && scaled <= INT_MAX))
        return false;
    out = static_cast<int>(scaled);
    return true;
}

// The turned store's size (the turned bounds grown by 4 pixels each way)
// and how far its origin lies above and left of the layer's; false when no
// store of that size can be had.
bool TurnedStore(int w, int h, double angle, int& newW, int& newH, int& kx, int& ky)
{
    double turnedW = 0.0;
    double turnedH = 0.0;
    RotatedBounds(TRect(0, 0, w, h), angle, turnedW, turnedH);
    turnedW += 4.0;
    turnedH += 4.0;
    if (!StoreWithinReach(turnedW, turnedH))
        return false;
    kx = static_cast<int>((turnedW - w) * 0.5);
    ky = static_cast<int>((turnedH - h) * 0.5);
    newW = static_cast<int>(turnedW);
    newH = static_cast<int>(turnedH);
    return true;
}

} // namespace

bool CMangaLayer::ContentScalable(double sx, double sy) const
{
    int w = 0;
    int h = 0;
    if (kind == kLayerText)
        return ScaledOffset(tofsx, sx, w) && ScaledOffset(tofsy, sy, h);
    return !IsRaster() || ScaledStore(GetWidth(), GetHeight(), sx, sy, w, h);
}

bool CMangaLayer::ContentTurnable(double angle) const
{
    int w = 0, h = 0, kx = 0, ky = 0;
    return kind == kLayerVector || TurnedStore(GetWidth(), GetHeight(), angle, w, h, kx, ky);
}

bool CMangaLayer::Scale(double sx, double sy, bool resizeStore, TProgressCallback progress)
{
    bool whole = true;
    if (IsRaster()) {
        int newW = 0;
        int newH = 0;
        if (!ScaledStore(GetWidth(), GetHeight(), sx, sy, newW, newH))
            return true;
        if (kind == kLayer32bpp)
            whole = ScaleStore(store32, newW, newH, resizeStore, progress);
        else if (kind == kLayer8bpp)
            whole = ScaleStore(store8, newW, newH, resizeStore, progress);
        else
            whole = ScaleStore(store1, newW, newH, resizeStore, progress);
        ofsx = static_cast<int>(ofsx * sx);
        ofsy = static_cast<int>(ofsy * sy);
        SetCanvasSize(GetWidth(), GetHeight());
    } else {
        int x = 0;
        int y = 0;
        if (kind == kLayerText && ScaledOffset(tofsx, sx, x) && ScaledOffset(tofsy, sy, y)) {
            tofsx = x;
            tofsy = y;
        }
        for (int i = 0; i < objects.Count(); ++i)
            objects.Get(i)->Scale(sx, sy, false);
        // A vector layer with objects keeps its size; the other kinds never
        // read it.
        if (kind == kLayerVector && objects.Count() > 0)
            SetCanvasSize(width, height);
        else
            SetCanvasSize(1, 1);
    }
    materials.ScaleItems(sx, sy);
    MarkModified();
    return whole;
}

bool CMangaLayer::Rotate(double angle, bool interpolate, TProgressCallback progress)
{
    if (kind == kLayerVector)
        return true;
    constexpr double kPi = 3.14159265358979323846;
    if (angle == kPi / 2 || angle == -kPi / 2 || angle == kPi || angle == -kPi)
        interpolate = false;
    int newW = 0, newH = 0, kx = 0, ky = 0;
    if (!TurnedStore(GetWidth(), GetHeight(), angle, newW, newH, kx, ky))
        return true;
    bool turned = true;
    switch (kind) {
    case kLayer32bpp:
        turned = RotateStore(*this, store32, angle, interpolate, newW, newH, kx, ky, progress, RotateCopy32);
        break;
    case kLayer8bpp:
        turned = RotateStore(*this, store8, angle, interpolate, newW, newH, kx, ky, progress, RotateCopy8);
        break;
    case kLayer1bpp:
        turned = RotateStore(*this, store1, angle, interpolate, newW, newH, kx, ky, progress, RotateCopy1);
        break;
    default:
        ofsx -= kx;
        ofsy -= ky;
        ApplyOffset(0, 0);
        break;
    }
    if (!turned)
        return false;
    // The overlay is drawn again when it could not be drawn whole; the
    // levels and the rest are caches.
    materials.ResizeOverlay(newW, newH);
    materials.Render();
    SetCanvasSize(newW, newH);
    return true;
}

} // namespace vorn
