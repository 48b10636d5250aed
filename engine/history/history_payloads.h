#pragma once
// The payloads that both the record writers and the redo capture of the
// undo step take from a document. Each fills an owned pointer of a record
// and reports false when memory ran out; the pointer is then null or holds
// a payload that restores report as incomplete.
#include "engine/history/history_record.h"

#include <cstdint>
#include <new>
#include <vector>

namespace vorn {

class CMangaDocument;
class CMangaLayer;

// fill(), which copies into containers that throw when memory runs out;
// false when one did, the record then holding what the copy left.
template <class TFill>
[[nodiscard]] bool Filled(TFill&& fill)
{
    try {
        fill();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A new T at out (what it held before deleted), filled by copy(*out); one
// that copy() could not make whole is dropped, out then null: a record
// holding a copy with holes would be put back as if it were the whole.
template <class T, class TCopy>
[[nodiscard]] bool NewWholeCopy(T*& out, TCopy&& copy)
{
    delete out;
    out = new (std::nothrow) T();
    if (out && copy(*out))
        return true;
    delete out;
    out = nullptr;
    return false;
}

// Tiles of the store that meet r (null: the whole store).
[[nodiscard]] bool StreamOf(TTileStream*& out, const TiledImage32& store, const TRect* r, std::int32_t compression);
[[nodiscard]] bool StreamOf(TTileStream*& out, const TiledImage8& store, const TRect* r, std::int32_t compression);
[[nodiscard]] bool StreamOf(TTileStream*& out, const TiledImage1& store, const TRect* r, std::int32_t compression);
// The record's held tiles written into its stream of the same kind, named
// by the layer's tile positions; the held tiles stay. False when memory ran
// out (the stream then not present) or the record holds none.
[[nodiscard]] bool StreamOfHeld(THistoryRecord& rec, std::int32_t compression);
// A snapshot of the layer attached to its own document.
[[nodiscard]] bool SnapshotOf(TLayerSnapshot*& out, const CMangaLayer& layer);
// A tile-for-tile copy: size, tiles and fill values; null when it could not
// be made whole.
[[nodiscard]] bool CopyOf(TiledImage8*& out, const TiledImage8& image);
[[nodiscard]] bool CopyOf(TiledImage32*& out, const TiledImage32& image);
// The layer's pixels inside r as a new image of r's size, pixel (u, v) =
// document pixel (r.x + u, r.y + v), into image32, image8 or image1 by the
// layer's raster kind; nothing for other kinds. The copy is null when it
// could not be made whole.
[[nodiscard]] bool PixelsInRect(THistoryRecord& rec, const CMangaLayer& layer, const TRect& r);
// args[0] = 1 with the checkerboard on; args[1..3] = red, green, blue of
// the background colour.
void BackgroundArgs(const CMangaDocument& document, std::int32_t args[4]);
// Bottom to top.
std::vector<std::int32_t> ParentIdsOf(const CMangaDocument& document);
std::vector<std::int32_t> LayerIdsOf(const CMangaDocument& document);
// Flags and opacity of each listed layer, in list order.
std::vector<TLayerFlagState> FlagsOf(const CMangaDocument& document, const std::vector<std::int32_t>& indices);

// The redo side of the undo step: fills the redo record (already cleared,
// kind and name set) with the document's present state of what the undo
// record is about to restore. False when memory ran out.
[[nodiscard]] bool CaptureRedo(const CMangaDocument& document, const THistoryRecord& undoRecord,
                               THistoryRecord& redoRecord, std::int32_t compression);

} // namespace vorn
