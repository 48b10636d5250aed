#pragma once
// The document's settings and structure plus one layer snapshot per captured
// layer: all layers (with the active index and the current selection mask),
// a range of them, or a list. The document copy holds settings and empty
// layers only, so no pixels are held twice.
//
// Owned by one history record. Application thread, while the document is
// not being drawn into.
#include "engine/history/layer_snapshot.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class CMangaDocument;

struct TDocumentSnapshot {
    // Settings, size and as many empty layers and masks as the live document.
    CMangaDocument* document = nullptr;
    // One per captured layer, in capture order.
    std::vector<std::unique_ptr<TLayerSnapshot>> layers;
    // Method of the selection stream.
    std::int32_t compression = kTileStreamSnappy;
    // Whole-document snapshots only: -1 for a document without layers.
    std::int32_t activeIndex = -1;
    // Whole-document snapshots only: the current selection mask.
    TTileStream* selection = nullptr;
    std::int32_t selectionWidth = 0;
    std::int32_t selectionHeight = 0;
    std::int32_t selectionShape = 0;

    TDocumentSnapshot() = default;
    ~TDocumentSnapshot() { Free(); }
    TDocumentSnapshot(const TDocumentSnapshot&) = delete;
    TDocumentSnapshot& operator=(const TDocumentSnapshot&) = delete;

    int LayerCount() const { return static_cast<int>(layers.size()); }
    bool IsWholeDocument() const { return document && selection; }

    // Each replaces the contents. Indices must name layers of the document;
    // a whole-document capture needs a current selection mask. False when
    // memory ran out (what was captured stays, and restores report it).
    [[nodiscard]] bool CaptureAll(const CMangaDocument& live);
    // No entries when last < first.
    [[nodiscard]] bool CaptureRange(const CMangaDocument& live, int first, int last);
    [[nodiscard]] bool CaptureList(const CMangaDocument& live, const std::vector<int>& indices);

    // A whole-document snapshot back into the document: structure, layers,
    // current mask and active layer. A partial snapshot changes nothing.
    // False when something could not be restored whole.
    [[nodiscard]] bool Restore(CMangaDocument& live) const;
    // Entry i into live layer first + i.
    [[nodiscard]] bool RestoreRange(CMangaDocument& live, int first) const;
    // Entry i into live layer indices[i].
    [[nodiscard]] bool RestoreList(CMangaDocument& live, const std::vector<int>& indices) const;

    void Free();
    // 0 for range and list snapshots; for a whole-document one the document
    // copy's memory use, the selection stream's reserve and every layer
    // snapshot.
    std::int64_t MemorySize() const;

private:
    bool CaptureStructure(const CMangaDocument& live);
    bool CaptureLayer(const CMangaDocument& live, int index);
};

} // namespace vorn
