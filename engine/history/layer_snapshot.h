#pragma once
// Everything needed to put one layer back as it was: a layer object carrying
// a copy of its properties (no pixels), the store of the layer's own kind as
// a tile stream over the bounds of its occupied tiles, and its size.
//
// Owned by one history record or one document snapshot; captured once,
// restorable any number of times. Application thread, while the document is
// not being drawn into.
#include "engine/history/tile_stream.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaLayer;

struct TLayerSnapshot {
    // The property copy; null until a capture succeeds.
    CMangaLayer* layer = nullptr;
    std::int32_t compression = kTileStreamSnappy;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Layer kinds 2 and 5.
    TTileStream* tiles32 = nullptr;
    // Layer kind 1.
    TTileStream* tiles8 = nullptr;
    // Layer kind 0.
    TTileStream* tiles1 = nullptr;
    // Material items the live layer held when captured; a layer copy
    // holding fewer would restore the layer without the others.
    std::int32_t materialCount = 0;

    TLayerSnapshot() = default;
    ~TLayerSnapshot() { Free(); }
    TLayerSnapshot(const TLayerSnapshot&) = delete;
    TLayerSnapshot& operator=(const TLayerSnapshot&) = delete;

    // Replaces the contents with the live layer's; the property copy is
    // attached to `owner`. False when memory ran out: the snapshot then holds
    // no layer copy and restores nothing.
    [[nodiscard]] bool Capture(const CMangaLayer& live, CMangaDocument* owner);
    // Puts the properties, size and pixels back into a live layer of
    // `document` and rebuilds its levels. False when the snapshot holds no
    // layer copy, the copy is short of the captured material items, the
    // layer could not be sized, or its stream could not be read back whole:
    // the layer is then only partly restored.
    [[nodiscard]] bool Restore(CMangaLayer& live, CMangaDocument* document) const;
    // Restore into a new layer of `document`, or null when memory ran out
    // for it; *whole as Restore's result. The layer is the caller's; made
    // whole aside, it can join the document with nothing left to fail.
    [[nodiscard]] CMangaLayer* RestoreAside(CMangaDocument& document, bool* whole) const;
    // The layer copy holds as many material items as were captured.
    bool HoldsEveryItem() const;
    void Free();
    // Reserved stream bytes plus the layer copy's memory use.
    std::int64_t MemorySize() const;
};

} // namespace vorn
