/*
 * Builds the payloads of history records: tile streams, layer snapshots, image copies and lists of
 * per-layer values. The overloads for the three pixel depths pass their store and the matching
 * write method to shared templates. Payload builders that fill an owned pointer delete its old
 * value first, so a record can be filled again without a leak. They differ on failure: image
 * copies and streams of held tiles are dropped, while a stream written straight from a store stays
 * at the pointer.
 */
#include "engine/history/history_payloads.h"

#include "engine/document/manga_document.h"
#include "engine/support/memory.h"

#include <new>

namespace vorn {
namespace {

template <class T, class TWrite>
bool WriteNewStream(TTileStream*& out, const TiledImage<T>& store, const TRect* r, std::int32_t compression,
                    TWrite write)
{
    delete out;
    out = new (std::nothrow) TTileStream(compression);
    // The zero offsets keep the store's own tile positions. After a failed write the partial
    // stream stays at out, and the false result is what tells the caller.
    return out && (out->*write)(store, r, 0, 0);
}

template <class T, class TWrite>
bool WriteHeldStream(TTileStream*& out, const THeldTiles<T>& held, std::int32_t compression, TWrite write)
{
    delete out;
    out = new (std::nothrow) TTileStream(compression);
    // The null rectangle takes the whole set, and the offsets turn its positions into the layer's:
    // with col 5 and row 2, held tile (0, 0) is written as (5, 2).
    if (out && (out->*write)(held.tiles, nullptr, held.col, held.row))
        return true;
    // The tiles stay the record's payload; a failed stream beside them
    // would only count in the estimate.
    DeleteOwned(out);
    return false;
}

template <class T>
bool NewCopyInRect(TiledImage<T>*& out, const TiledImage<T>& store, const TRect& r)
{
    return NewWholeCopy(out, [&](TiledImage<T>& copy) {
        // A negative width or height becomes 0, so an empty rectangle asks for an empty image.
        if (!copy.Resize(r.width > 0 ? r.width : 0, r.height > 0 ? r.height : 0))
            return false;
        // A tile the copy could not make leaves a hole that would restore
        // as empty pixels.
        typename TiledImage<T>::PaintOp op;
        // The negative offset moves the rectangle's corner to the copy's origin: with r.x = 100, x
        // = 130 lands at u = 30.
        return copy.Blit(op, -r.x, -r.y, store) && copy.MissedTiles() == 0;
    });
}

template <class T>
bool NewTileCopy(TiledImage<T>*& out, const TiledImage<T>& image)
{
    return NewWholeCopy(out, [&](TiledImage<T>& copy) { return copy.Assign(image); });
}

} // namespace

bool StreamOf(TTileStream*& out, const TiledImage32& store, const TRect* r, std::int32_t compression)
{
    return WriteNewStream(out, store, r, compression, &TTileStream::Write32);
}

bool StreamOf(TTileStream*& out, const TiledImage8& store, const TRect* r, std::int32_t compression)
{
    return WriteNewStream(out, store, r, compression, &TTileStream::Write8);
}

bool StreamOf(TTileStream*& out, const TiledImage1& store, const TRect* r, std::int32_t compression)
{
    return WriteNewStream(out, store, r, compression, &TTileStream::Write1);
}

// The first set found, in the order 32, 8, 1 bit, is the one written, so a record is expected to
// hold one kind.
bool StreamOfHeld(THistoryRecord& rec, std::int32_t compression)
{
    if (rec.held32)
        return WriteHeldStream(rec.tiles32, *rec.held32, compression, &TTileStream::Write32);
    if (rec.held8)
        return WriteHeldStream(rec.tiles8, *rec.held8, compression, &TTileStream::Write8);
    if (rec.held1)
        return WriteHeldStream(rec.tiles1, *rec.held1, compression, &TTileStream::Write1);
    return false;
}

bool SnapshotOf(TLayerSnapshot*& out, const CMangaLayer& layer)
{
    delete out;
    out = new (std::nothrow) TLayerSnapshot();
    return out && out->Capture(layer, layer.document);
}

bool CopyOf(TiledImage8*& out, const TiledImage8& image)
{
    return NewTileCopy(out, image);
}

bool CopyOf(TiledImage32*& out, const TiledImage32& image)
{
    return NewTileCopy(out, image);
}

bool PixelsInRect(THistoryRecord& rec, const CMangaLayer& layer, const TRect& r)
{
    switch (layer.kind) {
    case kLayer1bpp:
        return NewCopyInRect(rec.image1, layer.store1, r);
    case kLayer8bpp:
        return NewCopyInRect(rec.image8, layer.store8, r);
    case kLayer32bpp:
        return NewCopyInRect(rec.image32, layer.store32, r);
    default:
        // A layer without raster pixels has nothing to copy, which is no failure. The record's
        // image pointers are then left as they were.
        return true;
    }
}

void BackgroundArgs(const CMangaDocument& document, std::int32_t args[4])
{
    // TBpp32 holds B, G, R, A from the low byte up.
    args[0] = document.checkerBG ? 1 : 0;
    // Red is in bits 16 to 23, so 0xFF204060 gives 32, 64 and 96; the top byte is left out.
    args[1] = static_cast<std::int32_t>((document.bgColor >> 16) & 0xffu);
    args[2] = static_cast<std::int32_t>((document.bgColor >> 8) & 0xffu);
    args[3] = static_cast<std::int32_t>(document.bgColor & 0xffu);
}

// Entry i belongs to layer i, so this list lines up with LayerIdsOf taken from the same document
// state. Growing the vector can throw bad_alloc, which a caller can turn into false through
// Filled.
std::vector<std::int32_t> ParentIdsOf(const CMangaDocument& document)
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < document.LayerCount(); ++i)
        ids.push_back(document.GetLayer(i)->parentId);
    return ids;
}

std::vector<std::int32_t> LayerIdsOf(const CMangaDocument& document)
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < document.LayerCount(); ++i)
        ids.push_back(document.GetLayer(i)->id);
    return ids;
}

// The indices must name existing layers, since the looked-up pointer is dereferenced without a
// test.
std::vector<TLayerFlagState> FlagsOf(const CMangaDocument& document, const std::vector<std::int32_t>& indices)
{
    std::vector<TLayerFlagState> flags;
    for (int index : indices)
        flags.push_back(FlagsOfLayer(*document.GetLayer(index)));
    return flags;
}

} // namespace vorn
