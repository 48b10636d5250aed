#pragma once
// The undo step of a command that paints into a raster layer, written only
// when the command changed a pixel. The layer's store inside the step's
// rectangle is kept as it was before the command; once the command has
// written, the two are compared and, when they differ, the kept copy is
// recorded as the step. A fill with the colour already there, a flip or a
// filter over an area that holds nothing, a shape drawn where it changes
// nothing so makes no step: an undo press that does nothing would cost the
// painter a press and push real work out of the 128 steps the history holds.
// The comparison has to come before the record, since opening a record in a
// full ring already drops its oldest step.
//
// When the copy cannot be had the step is recorded at once, before the
// change, and counts as a change.
//
// A step that cannot be recorded for lack of memory must not leave the
// change behind without it, nor cost the painter the oldest step or the
// steps left to redo: the record is opened tentatively, withdrawn when it
// could not take the pixels, and the layer gets the kept copy's tiles back,
// an exchange that needs no memory. The same happens when the command stops
// with an exception before Commit.
//
// The copy and the comparison visit only the tiles of the rectangle, on
// every core for a large one; a position that neither store holds a tile for
// costs one fill comparison, and whole tile rows are compared as blocks of
// memory. Application thread.
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/image/tile_copy.h"
#include "engine/image/tiled_image.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/rect.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace vorn {

// Whether the two stores read alike over the part of tile (col, row) that
// the rectangle r (clipped to both) covers.
template <class T>
bool SameTilePixels(const TiledImage<T>& a, const TiledImage<T>& b, const TRect& r, int col, int row)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    const T* ta = a.FindTile(col, row);
    const T* tb = b.FindTile(col, row);
    const Pixel fa = Traits::ReadFill(a.TileFill(col, row));
    const Pixel fb = Traits::ReadFill(b.TileFill(col, row));
    if (!ta && !tb)
        return fa == fb;
    const int x0 = std::max(r.x, col << kTileShift) - (col << kTileShift);
    const int x1 = std::min(r.x + r.width, (col + 1) << kTileShift) - (col << kTileShift);
    const int y0 = std::max(r.y, row << kTileShift) - (row << kTileShift);
    const int y1 = std::min(r.y + r.height, (row + 1) << kTileShift) - (row << kTileShift);
    constexpr std::size_t kRowBytes = Traits::kSegmentElements * sizeof(Pixel);
    const bool wholeRows = x0 == 0 && x1 == kTileSize;
    for (int y = y0; y < y1; ++y) {
        const Pixel* pa = ta ? Traits::TileRow(*ta, y) : nullptr;
        const Pixel* pb = tb ? Traits::TileRow(*tb, y) : nullptr;
        if (wholeRows) {
            const bool same = pa && pb ? std::memcmp(pa, pb, kRowBytes) == 0
                                       : Traits::SegmentEquals(pa ? pa : pb, pa ? fb : fa);
            if (!same)
                return false;
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const Pixel va = ta ? Traits::GetTilePixel(*ta, x, y) : fa;
            const Pixel vb = tb ? Traits::GetTilePixel(*tb, x, y) : fb;
            if (va != vb)
                return false;
        }
    }
    return true;
}

// Whether two stores of one size read alike at every pixel of r (clipped to
// them); stores of different sizes never do. A large rectangle is compared
// a tile row per job on every core, each job stopping once any has found a
// difference.
template <class T>
bool SameTiledPixels(const TiledImage<T>& a, const TiledImage<T>& b, const TRect& area)
{
    constexpr int kSerialTiles = 32;
    if (a.width != b.width || a.height != b.height)
        return false;
    TRect r = area;
    r.ClipToSize(a.width, a.height);
    if (r.width <= 0 || r.height <= 0)
        return true;
    const int col0 = r.x >> kTileShift;
    const int col1 = (r.x + r.width - 1) >> kTileShift;
    const int row0 = r.y >> kTileShift;
    const int rows = ((r.y + r.height - 1) >> kTileShift) - row0 + 1;
    const int tiles = rows * (col1 - col0 + 1);
    std::atomic<bool> same{true};
    ParallelForIndices(rows, tiles < kSerialTiles ? 1 : ParallelThreadCount(), [&](int, int k) {
        for (int col = col0; col <= col1 && same.load(std::memory_order_relaxed); ++col)
            if (!SameTilePixels(a, b, r, col, row0 + k))
                same = false;
    });
    return same;
}

// Whether the store holds a tile at some position r (clipped to it) touches;
// an area without one is held in fill values alone.
template <class T>
bool HoldsTilesIn(const TiledImage<T>& store, const TRect& area)
{
    TRect r = area;
    r.ClipToSize(store.width, store.height);
    if (r.width <= 0 || r.height <= 0)
        return false;
    for (int row = r.y >> kTileShift; row <= (r.y + r.height - 1) >> kTileShift; ++row)
        for (int col = r.x >> kTileShift; col <= (r.x + r.width - 1) >> kTileShift; ++col)
            if (store.FindTile(col, row))
                return true;
    return false;
}

// `to` becomes a store of from's size that holds from's tiles and fill
// values over r widened to whole tiles, the rest reading as the default
// fill; copied on every core for a large rectangle. False when memory ran
// out.
template <class T>
[[nodiscard]] bool KeepTiles(TiledImage<T>& to, const TiledImage<T>& from, const TRect& area)
{
    to.defaultFill = from.defaultFill;
    if (!to.Resize(from.width, from.height))
        return false;
    TRect r = area;
    r.ClipToSize(from.width, from.height);
    if (r.width <= 0 || r.height <= 0)
        return true;
    return CopyTilesOnEveryCore(to, from, r.x >> kTileShift, r.y >> kTileShift,
                                ((r.x + r.width - 1) >> kTileShift) + 1, ((r.y + r.height - 1) >> kTileShift) + 1);
}

// The tiles and fill values of two stores of one size exchanged over r
// widened to whole tiles; nothing is allocated.
template <class T>
void ExchangeTiles(TiledImage<T>& a, TiledImage<T>& b, const TRect& area)
{
    if (a.width != b.width || a.height != b.height)
        return;
    TRect r = area;
    r.ClipToSize(a.width, a.height);
    if (r.width <= 0 || r.height <= 0)
        return;
    for (int row = r.y >> kTileShift; row <= (r.y + r.height - 1) >> kTileShift; ++row)
        for (int col = r.x >> kTileShift; col <= (r.x + r.width - 1) >> kTileShift; ++col) {
            const int position = row * a.tilesAcross + col;
            std::swap(a.tiles[position], b.tiles[position]);
            std::swap(a.fills[position], b.fills[position]);
        }
}

// Runs record(), which opens one undo step and says whether the step holds
// what it records, as a tentative step (inside the command's own when it
// began one). A step that does not, or whose recording ran out of memory, is
// withdrawn, leaving the undo list as it was, the oldest step and the steps
// to redo included; inside a tentative span that recorded before it, the
// span is marked failed instead, for its owner to take back whole. True when
// the step stands.
template <class TRecord>
bool RecordedOrWithdrawn(CMangaHistory& history, TRecord&& record)
{
    std::optional<CTentativeStep> own;
    if (!history.TentativeArmed())
        own.emplace(history);
    const int recordsBefore = history.TentativeRecordCount();
    bool held = false;
    try {
        held = record();
    } catch (const std::bad_alloc&) {
        held = false;
    }
    // A withdrawal in a span would take the span's earlier records too,
    // and leave what they recorded changed with no step to undo it.
    if (!held)
        history.WithdrawRecordSince(recordsBefore);
    return held;
}

// RecordedOrWithdrawn for a command that records before it changes
// anything: a step that does not stand ends the command, with nothing
// changed, by a bad_alloc, which the event dispatch reports as memory
// running out.
template <class TRecord>
void RecordWholeOrThrow(CMangaHistory& history, TRecord&& record)
{
    if (!RecordedOrWithdrawn(history, std::forward<TRecord>(record)))
        throw std::bad_alloc();
}

class CLayerPixelStep {
public:
    // Before the store changes; `area` (layer coordinates) is what the step
    // restores. A layer of another kind than 32, 8 or 1 bit makes no step.
    // std::bad_alloc, nothing recorded, when neither the copy nor the step
    // can be had.
    CLayerPixelStep(CMangaHistory& history, CMangaLayer& layer, int layerIndex, const TRect& area, std::string name)
        : history_(history), layer_(layer), index_(layerIndex), area_(area), name_(std::move(name))
    {
        if (!layer.IsRaster())
            return;
        kept_ = Visit([this](const auto& store, auto& before) { return KeepTiles(before, store, area_); });
        if (kept_)
            return;
        before32_.Free();
        before8_.Free();
        before1_.Free();
        if (!Visit([this](const auto& store, auto&) { return RecordHeld(store); }))
            throw std::bad_alloc();
        recorded_ = true;
    }
    // A step the command never committed (it stopped with an exception)
    // puts the layer back.
    ~CLayerPixelStep()
    {
        if (!settled_)
            PutBack();
    }
    CLayerPixelStep(const CLayerPixelStep&) = delete;
    CLayerPixelStep& operator=(const CLayerPixelStep&) = delete;

    // After the new pixels are in: true when some pixel of the area differs
    // from before, the step then recorded; false when none does, nothing
    // recorded. Call it once. When the step cannot be recorded, the layer is
    // put back as it was, no step is left and std::bad_alloc is thrown.
    bool Commit()
    {
        settled_ = true;
        if (recorded_)
            return true;
        bool held = true;
        recorded_ = Visit([this, &held](const auto& store, const auto& before) {
            if (SameTiledPixels(before, store, area_))
                return false;
            held = RecordHeld(before);
            return true;
        });
        if (!held) {
            PutBack();
            throw std::bad_alloc();
        }
        return recorded_;
    }

private:
    // fn(the layer's store, the copy of its depth); false for other kinds.
    template <class TFn>
    bool Visit(TFn fn)
    {
        switch (layer_.kind) {
        case kLayer32bpp:
            return fn(layer_.store32, before32_);
        case kLayer8bpp:
            return fn(layer_.store8, before8_);
        case kLayer1bpp:
            return fn(layer_.store1, before1_);
        default:
            return false;
        }
    }
    bool Record(const TiledImage32& s) { return history_.RecordPixels32(s, area_, index_, name_); }
    bool Record(const TiledImage8& s) { return history_.RecordPixels8(s, area_, index_, name_); }
    bool Record(const TiledImage1& s) { return history_.RecordPixels1(s, area_, index_, name_); }
    template <class TStore>
    bool RecordHeld(const TStore& s)
    {
        return RecordedOrWithdrawn(history_, [&] { return Record(s); });
    }
    void PutBack()
    {
        settled_ = true;
        if (kept_)
            (void)Visit([this](auto& store, auto& before) {
                ExchangeTiles(store, before, area_);
                return true;
            });
    }

    CMangaHistory& history_;
    CMangaLayer& layer_;
    int index_ = 0;
    TRect area_;
    std::string name_;
    TiledImage32 before32_;
    TiledImage8 before8_;
    TiledImage1 before1_;
    // The copy of the area is held.
    bool kept_ = false;
    bool recorded_ = false;
    // Committed or put back.
    bool settled_ = false;
};

} // namespace vorn
