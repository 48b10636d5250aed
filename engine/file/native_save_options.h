#pragma once
// The two records that travel with every native save and load:
// TKvxSaveOptions tells the document writers what to write and where,
// TKvxReadInfo tells the readers how to read and carries back what they
// found. A default of either is what a plain save or open from the
// document window uses.
#include "engine/document/tile_record_cache.h"
#include "engine/support/progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CFile;
class CKvxTileEntryQueue;

struct TKvxSaveOptions {
    // Tile records with zlib (method 0) when set, Snappy (method 1) when
    // clear; auto-save clears it for speed.
    bool zlibTiles = true;
    // Clear: no layer image entries at all.
    bool writePixels = true;
    // Set: layers whose modified flag is clear get no image entry.
    bool modifiedLayersOnly = false;
    // When set, the binary entries go into this open pack, which is left
    // open; when null the writer creates and finishes the binary part file
    // itself. Borrowed.
    CFile* packWriter = nullptr;
    // Called as the layers are written; may be null.
    TProgressCallback progress = nullptr;
    // Records zlib tile writers may reuse and where they keep what they
    // write; the container writer points them at the document's records
    // and a set of its own for a whole save.
    TTileRecordReuse tileRecords;
    // When set, tile-record layer images are queued here with their place
    // in the pack instead of being written, for a writer that puts the XML
    // part first and streams them after it. Borrowed.
    CKvxTileEntryQueue* tileEntries = nullptr;

    TKvxSaveOptions() = default;
    explicit TKvxSaveOptions(TProgressCallback progress_) : progress(progress_) {}
    TKvxSaveOptions(bool zlibTiles_, TProgressCallback progress_) : zlibTiles(zlibTiles_), progress(progress_) {}
};

// Why a native file did not open.
enum class EKvxReadError : int {
    kNone = 0,
    kCannotRead,  // the file or its parts cannot be read
    kDamaged,     // the document part does not parse or holds no valid canvas
    kOutOfMemory,
    kCancelled,   // the progress callback asked the read to stop
};

struct TKvxReadInfo {
    // Set to 1 by the reader when the document carries no creation time or
    // its canvas values were skipped.
    int noCreateTime = 0;
    int createTime = 0;
    // Names of the raster and text layers whose pixels could not be read,
    // and of the vector layers whose objects could not all be read.
    std::vector<std::wstring> missingLayers;
    // Names of the layer elements that did not become layers: past the
    // document's limit of layers, without a usable size or kind, or whose
    // stores could not be had. Not filled when matching by id.
    std::vector<std::wstring> droppedLayers;
    // Add the layers to the document instead of replacing it.
    bool appendLayers = false;
    // Match layers to existing layers by id.
    bool matchById = false;
    bool readPixels = true;
    // Rebuild the reduced-size levels after reading pixels.
    bool rebuildLevels = true;
    // A layer's pixels are read only when its visible flag, as a byte, is
    // not below this value; 0 reads hidden layers too.
    std::uint8_t skipHiddenBelow = 0;
    // Set by the readers when they return false.
    EKvxReadError error = EKvxReadError::kNone;
    // Set by the readers: the bytes the read inflated (pack entries and
    // tiles). It never passes what the document's elements can hold; a
    // file that would make it pass is refused as damaged.
    std::int64_t inflatedBytes = 0;
};

} // namespace vorn
