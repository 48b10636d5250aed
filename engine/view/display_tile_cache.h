#pragma once
// Composed 256 x 256 tiles of a view's work image, kept for quick renders:
// a tile composed at the same document place and scale is copied instead of
// composed again. Tiles never hold vector layers; the owners empty the cache
// whenever the document changes. The key (x, y, scale) is compared exactly:
// a scale always comes with the same level.
//
// Lookups, the work list and every field are touched on the GUI thread
// only; during a parallel pass the workers write only the images of the
// entries already given to their tiles.
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class CImage32;

inline constexpr int kDisplayTileSide = 256;

struct TDisplayTile {
    int lastUse = 0;
    int hits = 0;
    int x = -999;
    int y = -999;
    double scale = 0.99;
    std::unique_ptr<CImage32> image;  // null: the entry is empty
    std::uint8_t used = 0;
};

// One tile of a parallel pass.
struct TTileWork {
    TDisplayTile* entry = nullptr;  // null when none could be had
    TRect rect;                     // document area of the tile
    int level = 0;
    double scale = 1.0;
    int column = 0;
    int row = 0;
    std::uint8_t found = 0;    // the entry already held the tile
    std::uint8_t noEntry = 0;  // no entry could be given to the tile
};

class CDisplayTileCache {
public:
    CDisplayTileCache();
    ~CDisplayTileCache();
    CDisplayTileCache(const CDisplayTileCache&) = delete;
    CDisplayTileCache& operator=(const CDisplayTileCache&) = delete;

    // Empties the cache; reallocates the entries only when n differs.
    void SetCapacity(int n);
    void ResetAll();
    // Empties every entry whose tile lies inside the document rectangle
    // grown to that entry's tile grid.
    void InvalidateRect(int x, int y, int w, int h);
    void SetTagAll(std::uint8_t v);
    void EmptyEntry(TDisplayTile& entry);

    // The entry holding (rect.x, rect.y, scale) with found = true, or an
    // entry given a fresh uninitialised 256 x 256 image for the caller to
    // compose (found = false), or null. The parallel pass only takes empty
    // entries and records every tile in the work list.
    TDisplayTile* LookupTile(const TRect& rect, int level, double scale, bool& found, bool parallel, int column,
                             int row);

    int GetMemoryUse(int& images, int& entries) const;
    int GetMemoryUseMb(int& images, int& entries) const { return GetMemoryUse(images, entries) / 1048576; }

    int Count() const { return count_; }
    TDisplayTile* Entry(int i) { return &entries_[static_cast<std::size_t>(i)]; }
    int UseClock() const { return useClock_; }

    int hitPercent = 0;
    std::vector<TTileWork> work;

private:
    std::unique_ptr<TDisplayTile[]> entries_;
    int count_ = 0;
    int useClock_ = 0;
};

} // namespace vorn
