#pragma once
// One selection of a document: an 8-bit tiled mask of the canvas size (0 not
// selected, 255 fully selected, values between partly selected) with what the
// user interface needs to show it cheaply: seven reduced levels, a thumbnail
// fitted into 50 x 50, the outline drawn as the moving border, a code for the
// selection's shape and a modified mark.
//
// Editing commands change the mask's pixels directly through the tiled
// image's row and pixel interface and then bring the levels, the thumbnail
// and the outline up to date with the members below. Uniform tiles are kept
// as fill values (select all allocates no tile at all), so whether something
// is selected is a question of content, never of allocated tiles.
//
// A plain record: other parts of the engine read and write the fields
// directly. Application thread only; no lock.
#include "engine/document/selection_outline.h"
#include "engine/image/image8.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;

// Values of CMangaSelection::shape, written by the selection commands.
enum ESelectionShape : std::int32_t {
    kSelectionNone = 0,      // cleared
    kSelectionRectangle = 1, // one axis-aligned rectangle, outline built from it
    kSelectionOther = 2,     // any other shape
    kSelectionAll = 3,       // the whole canvas
};

class CMangaSelection {
public:
    static constexpr int kThumbnailSide = 50;
    static constexpr std::int64_t kTileBytes = 128 * 128;

    // Owner, set by the document when it adds the mask; may be null.
    CMangaDocument* document = nullptr;
    TiledImage8 mask;
    // base is &mask; levels 1..7 are owned.
    TTilePyramid8 levels;
    CImage8 thumbnail;
    TSelectionOutline outline;
    std::int32_t shape = kSelectionNone;
    bool modified = false;
    // Engine clock (ElapsedMs) at the last MarkModified.
    std::int32_t modifiedTimeMs = 0;

    // A 0 x 0 mask with empty 1 x 1 levels and a 1 x 1 thumbnail.
    CMangaSelection();
    ~CMangaSelection();
    CMangaSelection(const CMangaSelection&) = delete;
    CMangaSelection& operator=(const CMangaSelection&) = delete;

    // Frees every mask tile (fills back to 0), empties the levels and the
    // outline's edges, shape 0. The thumbnail is left as it is.
    void Clear();

    // --- Thumbnail ------------------------------------------------------------
    // Sizes the thumbnail to fit the mask into 50 x 50 (pixels undefined).
    [[nodiscard]] bool ResizeThumbnail();
    void ClearThumbnail();
    // Point-samples the mask, or one rectangle of it (mask coordinates),
    // into the thumbnail; absent tiles give their fill.
    void UpdateThumbnail();
    void UpdateThumbnailRect(int x, int y, int w, int h);

    // --- Levels -----------------------------------------------------------------
    // Nothing selected: levels 1..7 emptied, thumbnail 0.
    void ClearLevels();
    // Everything selected (after select all): levels 1..7 become fills of
    // 255 without tiles, thumbnail 255.
    void FillLevels();
    // Levels recomputed from the whole mask, then the thumbnail.
    void RebuildLevels();
    // After the mask changed inside (x, y, w, h): the levels over that
    // rectangle widened to the 128 grid, and the thumbnail over it.
    void UpdateLevelsInRect(int x, int y, int w, int h);
    // After a new selection replaced the old one inside (x, y, w, h): the
    // levels and the thumbnail emptied, then brought up to date there only.
    void ResetLevelsInRect(int x, int y, int w, int h);

    // --- Modified mark --------------------------------------------------------
    void MarkModified();
    bool IsModified() const { return modified; }
    void SetModified(bool value) { modified = value; }
    int GetModifiedTime() const { return modifiedTimeMs; }

    // Bytes of the allocated tiles of the mask and of the levels.
    std::int64_t MemoryUse() const;

    // --- Copies and canvas changes ----------------------------------------------
    // Becomes a copy of the other selection: owner, mask, outline edges and
    // size, levels, thumbnail and shape; not the outline's drawing state nor
    // the modified mark. False when a copy could not be allocated (the tiles
    // that failed read as their fills).
    [[nodiscard]] bool Assign(const CMangaSelection& other);
    // The whole canvas scaled to w x h: the mask is resampled by box averages
    // (progress reported as rows are done; null allowed). Levels, thumbnail
    // and outline are rebuilt; shape stays. False when the size is negative,
    // the mask cannot be resized (then nothing changed), the scale ratio is
    // out of range or a level cannot be sized.
    [[nodiscard]] bool Resize(int w, int h, TProgressCallback progress);
    // The canvas becomes the rectangle (x, y, w, h) of the old one (negative
    // x or y or a larger size extend it): new pixel (i, j) = old pixel
    // (i + x, j + y), 0 where the old canvas has none. Levels, thumbnail and
    // outline are rebuilt; shape stays. False when the new size is negative
    // or the mask cannot be resized (then nothing changed), or when a level
    // cannot be sized.
    [[nodiscard]] bool CropOrExtend(int x, int y, int w, int h);

private:
    // After a canvas change: levels sized and recomputed, thumbnail
    // refreshed, outline built from the mask.
    bool RebuildDerivedState();
};

// The one answer to "is something selected": some pixel of the mask is not
// 0. A selection compacted into fill values holds no tile and still
// selects; an allocated tile of zeros selects nothing. Null: false. Every
// command, filter, preview and menu state asks this, never the tile memory.
bool SelectionInUse(const CMangaSelection* selection);

} // namespace vorn
