// Whole-layer geometry: baking a move into the store, cutting the layer to a
// new canvas and turning its pixels.
//
// A store may start left of and above the canvas (content moved off it is
// kept). Its origin then sits on a negative multiple of 128 so that its tile
// grid stays aligned with the document's, and the store reaches at least to
// the canvas's right and bottom edges.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/rotated_copy.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vorn {

namespace {

// Far below the point where tile positions or row offsets overflow an int; a
// move or turn that would need a larger store leaves the layer as it is.
constexpr std::int64_t kMaxStoreSide = std::int64_t{1} << 24;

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

template <class TStore>
TStore& StoreOfKind(CMangaLayer& layer);
template <>
TiledImage32& StoreOfKind<TiledImage32>(CMangaLayer& layer)
{
    return layer.store32;
}
template <>
TiledImage8& StoreOfKind<TiledImage8>(CMangaLayer& layer)
{
    return layer.store8;
}
template <>
TiledImage1& StoreOfKind<TiledImage1>(CMangaLayer& layer)
{
    return layer.store1;
}

void SizeLevels(CMangaLayer& layer, const TiledImage32&)
{
    (void)ResizeLevels32(layer.levels32);
}
void SizeLevels(CMangaLayer& layer, const TiledImage8&)
{
    (void)ResizeLevels8(layer.levels8);
}
void SizeLevels(CMangaLayer& layer, const TiledImage1&)
{
    (void)ResizeLevels1(layer.levels1);
}

// False when memory ran out, the layer then as it was.
template <class TStore>
bool MoveStoreContent(CMangaLayer& layer, int dx, int dy, int docW, int docH)
{
    TStore& store = StoreOfKind<TStore>(layer);
    const TRect bounds = store.ContentBounds();
    if (bounds.width <= 0 || bounds.height <= 0) {
        if (!store.Resize(docW, docH))
            return false;
        SizeLevels(layer, store);
        layer.ofsx = 0;
        layer.ofsy = 0;
        return true;
    }
    const std::int64_t cx64 = std::int64_t{layer.ofsx} + bounds.x + dx;
    const std::int64_t cy64 = std::int64_t{layer.ofsy} + bounds.y + dy;
    if (std::abs(cx64) > kMaxStoreSide || std::abs(cy64) > kMaxStoreSide)
        return true;
    const int cx = static_cast<int>(cx64);
    const int cy = static_cast<int>(cy64);
    const TOffsetAxis ax = PlaceAxis(cx, bounds.width, docW);
    const TOffsetAxis ay = PlaceAxis(cy, bounds.height, docH);
    if (ax.extent > kMaxStoreSide || ay.extent > kMaxStoreSide)
        return true;
    const int w = static_cast<int>(ax.extent);
    const int h = static_cast<int>(ay.extent);

    // The moved content is built aside first, so a store that cannot be
    // allocated leaves the layer as it was.
    TStore moved;
    if (!moved.Resize(w, h))
        return false;
    typename TStore::PaintOp orOp;
    orOp.mode = EPaintMode::kOr;
    (void)moved.BlitRect(orOp, ax.shift + std::max(cx, 0), ay.shift + std::max(cy, 0), store, bounds.x, bounds.y,
                         bounds.width, bounds.height);
    moved.CompactAll();
    if (moved.MissedTiles() != 0 || !layer.SetSize(w, h) || !TakeTiles(store, moved))
        return false;
    layer.ofsx = ax.origin;
    layer.ofsy = ay.origin;
    layer.RebuildLevels();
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

template <class TStore, class TRotate>
void RotateStore(TStore& store, double angle, bool interpolate, int w, int h, TProgressCallback progress,
                 TRotate rotate)
{
    TStore copy;
    if (!TakeTiles(copy, store))
        return;
    if (!store.Resize(w, h)) {
        (void)TakeTiles(store, copy);
        return;
    }
    // The whole destination is drawn: the kernel clips its rectangle to the
    // destination, and the turned content fills the grown store.
    rotate(store, copy, angle, 1.0, interpolate, nullptr, 0, 0, w, h, copy.width / 2, copy.height / 2, progress);
    store.CompactAll();
}

} // namespace

bool CMangaLayer::ApplyOffset(int dx, int dy)
{
    const int docW = document ? document->width : GetWidth();
    const int docH = document ? document->height : GetHeight();
    switch (kind) {
    case kLayer32bpp:
        return MoveStoreContent<TiledImage32>(*this, dx, dy, docW, docH);
    case kLayer8bpp:
        return MoveStoreContent<TiledImage8>(*this, dx, dy, docW, docH);
    case kLayer1bpp:
        return MoveStoreContent<TiledImage1>(*this, dx, dy, docW, docH);
    case kLayerText:
        tofsx += dx;
        tofsy += dy;
        return true;
    default:
        return true;
    }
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

bool CMangaLayer::Scale(double sx, double sy, bool resizeStore, TProgressCallback progress)
{
    bool whole = true;
    if (IsRaster()) {
        const double scaledW = std::round(GetWidth() * sx);
        const double scaledH = std::round(GetHeight() * sy);
        if (!(scaledW >= 1.0 && scaledH >= 1.0 && scaledW <= kMaxStoreSide && scaledH <= kMaxStoreSide))
            return true;
        const int newW = static_cast<int>(scaledW);
        const int newH = static_cast<int>(scaledH);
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
        if (kind == kLayerText) {
            tofsx = static_cast<int>(tofsx * sx);
            tofsy = static_cast<int>(tofsy * sy);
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

void CMangaLayer::Rotate(double angle, bool interpolate, TProgressCallback progress)
{
    if (kind == kLayerVector)
        return;
    constexpr double kPi = 3.14159265358979323846;
    if (angle == kPi / 2 || angle == -kPi / 2 || angle == kPi || angle == -kPi)
        interpolate = false;
    const int w = GetWidth();
    const int h = GetHeight();
    double turnedW = 0.0;
    double turnedH = 0.0;
    RotatedBounds(TRect(0, 0, w, h), angle, turnedW, turnedH);
    turnedW += 4.0;
    turnedH += 4.0;
    const int kx = static_cast<int>((turnedW - w) * 0.5);
    const int ky = static_cast<int>((turnedH - h) * 0.5);
    if (turnedW > kMaxStoreSide || turnedH > kMaxStoreSide)
        return;
    const int newW = static_cast<int>(turnedW);
    const int newH = static_cast<int>(turnedH);
    switch (kind) {
    case kLayer32bpp:
        RotateStore(store32, angle, interpolate, newW, newH, progress, RotateCopy32);
        break;
    case kLayer8bpp:
        RotateStore(store8, angle, interpolate, newW, newH, progress, RotateCopy8);
        break;
    case kLayer1bpp:
        RotateStore(store1, angle, interpolate, newW, newH, progress, RotateCopy1);
        break;
    default:
        break;
    }
    ofsx -= kx;
    ofsy -= ky;
    materials.ResizeOverlay(newW, newH);
    materials.Render();
    ApplyOffset(0, 0);
    SetCanvasSize(newW, newH);
}

} // namespace vorn
