#pragma once
// Positioned 32-bit images drawn above every layer of a document: the
// compositor paints them last, the canvas view draws them from their reduced
// levels. They are not layers (no blend mode, opacity or place in the tree).
//
// Application thread; composites of the document, parallel ones included,
// only read the list, and it must not change while one runs.
#include "engine/image/image32.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;

class TTopImage {
public:
    // Default fill 0 (transparent).
    TiledImage32 image;
    // Level 0 is `image`; levels 1..7 are owned and always sized for it.
    TTilePyramid32 levels;
    std::int32_t x = 0;
    std::int32_t y = 0;

    TTopImage();
    TTopImage(const TTopImage&) = delete;
    TTopImage& operator=(const TTopImage&) = delete;
    ~TTopImage();

    // The pixels become the source's (tiles only where a 128-pixel row
    // segment holds a non-zero pixel) and the levels their reductions. False,
    // with the entry emptied, when the store or its levels cannot be sized,
    // and when a tile of the store could not be made. Levels that missed a
    // tile are left incomplete (MendLevels32).
    [[nodiscard]] bool SetImage(const CImage32& source);
    // A copy of the other entry: size, tiles, fill values, levels, position.
    // False when some store could not be sized or copied.
    [[nodiscard]] bool Assign(const TTopImage& other);
    void SetPosition(int px, int py)
    {
        x = px;
        y = py;
    }

private:
    bool RebuildLevels();
};

class TTopImageList {
public:
    static constexpr int kMaxCount = 8;

    CMangaDocument* document = nullptr;
    // Entries 0..count-1 in drawing order, owned.
    TTopImage* entries[kMaxCount] = {};
    std::int32_t count = 0;

    explicit TTopImageList(CMangaDocument* doc) : document(doc) {}
    TTopImageList(const TTopImageList&) = delete;
    TTopImageList& operator=(const TTopImageList&) = delete;
    ~TTopImageList() { Clear(); }

    int Count() const { return count; }
    // Null outside 0..count-1.
    TTopImage* GetImage(int i) const;
    // A new empty entry at the end; null when the list is full.
    TTopImage* Add();
    // Add, then SetImage; null when the list is full or the pixels could not
    // be stored (the entry is then removed again).
    TTopImage* AddImage(const CImage32& source);
    void Clear();
    // The entries of another list, copied; false when some copy failed.
    [[nodiscard]] bool AssignFrom(const TTopImageList& other);
};

} // namespace vorn
