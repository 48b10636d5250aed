#pragma once
// The material items of one layer in drawing order (index 0 first), with a
// current item and a selection flag each, and the 32-bit overlay all items
// are rendered into. The compositor draws the overlay with its layer;
// merging and rasterising bake it into the layer's pixels.
#include "engine/document/material_draw_allowance.h"
#include "engine/document/material_item.h"
#include "engine/document/material_quad.h"
#include "engine/support/ptr_list.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorn {

class CImage32;
class CMangaDocument;

inline constexpr int kMaterialCapacity = 1024;

using TMaterialItems = TSelectableList<CMangaMaterial>;
// Asked for the overlay pixels an item's drawing will walk before it is
// drawn; false leaves the item out.
using TMaterialDrawCharge = std::function<bool(std::int64_t pixels)>;

class CMangaMaterialList {
public:
    TiledImage32 overlay;
    // Level 0 is `overlay` once it was sized, null before.
    TTilePyramid32 levels;
    // The last drawing could not make an overlay tile or read an item's
    // levels whole, or a quick redraw of one level (RenderForZoom) ran
    // short: the overlay or its levels have holes until it is drawn again
    // (MendOverlay).
    bool overlayIncomplete = false;
    TMaterialItems items{kMaterialCapacity};

    CMangaMaterialList();
    CMangaMaterialList(const CMangaMaterialList&) = delete;
    CMangaMaterialList& operator=(const CMangaMaterialList&) = delete;
    ~CMangaMaterialList();

    int Count() const { return items.Count(); }
    CMangaMaterial* Get(int i) const { return items.Get(i); }
    CMangaMaterial* GetCurrent() const { return items.GetCurrent(); }

    // --- Insertion: the new item becomes current and the only selected one;
    // a full list changes nothing. Index -1 or outside the list appends.
    // A bitmap's pixels are copied whole before the item goes in: false, the
    // list unchanged, when the list is full or the copy could not be had.
    [[nodiscard]] bool InsertBitmap(int index, const CImage32& pixels, const TMaterialState& state, bool render);
    bool AddBitmap(const CImage32& pixels, const TMaterialState& state, bool render);
    bool AddBitmapFromTiled(const TiledImage32& pixels, const TMaterialState& state, bool render);
    // The item takes the store's content, leaving it empty; false, the store
    // kept, when the list is full.
    bool AddBitmapTakingTiles(TiledImage32& pixels, const TMaterialState& state, bool render);
    void InsertFrame(int index, const TMaterialState& state, bool isRect, bool render);
    void AddFrame(const TMaterialState& state, bool isRect, bool render);

    // --- Whole list ---
    // This list becomes a copy of other, its overlay and levels included.
    // The items are copied aside first: false, this list unchanged, when one
    // could not be copied whole.
    bool Assign(const CMangaMaterialList& other);
    // Every item removed, then rendered.
    void Clear();
    // Overlay sized to w x h and its levels emptied; draws nothing.
    void ResizeOverlay(int w, int h);
    // Canvas resized with an offset: items move, the overlay takes the new size.
    void OffsetItems(int dx, int dy, int w, int h);
    // Image rescaled about the document origin.
    void ScaleItems(double sx, double sy);
    // Bitmap pixels turned to grey (alpha kept), every tile made; a position
    // whose tile cannot be made keeps its fill value, greyed. Cannot fail
    // partway. The caller renders.
    void GreyBitmaps();
    // Whole document turned or mirrored (codes of RotateOrFlip: 0 right,
    // 1 left, 2 left to right, 3 upside down, 4 half turn) on a canvas that
    // measured canvasW x canvasH before: every item keeps its place on the
    // page, a mirrored bitmap gets a negative scale, and the overlay takes
    // the turned layer's size w x h. The turned items and their overlay are
    // made aside first, the list unchanged (false when memory runs out or
    // the overlay could not be drawn whole); CommitTurn then puts them in
    // place and cannot fail. The reduced levels of the overlay are the
    // caller's to size and recompute afterwards.
    struct TTurn {
        std::vector<TMaterialState> states;
        TiledImage32 overlay;
    };
    [[nodiscard]] bool PrepareTurn(int code, int canvasW, int canvasH, int w, int h, TTurn& out);
    void CommitTurn(TTurn& turn) noexcept;

    // --- Queries ---
    bool HasItems() const { return items.Count() > 0; }
    bool IsNotEmpty() const { return HasItems(); }
    bool CanAdd() const { return items.Count() != kMaterialCapacity; }
    bool HasFrames() const;
    bool CurrentIsScaled() const;
    bool CurrentIsRotated() const;
    // Items only; the overlay is not counted.
    int MemoryUse() const;
    // Topmost item whose outline holds the point; index -1 when none.
    bool FindItemAt(int px, int py, int& index) const;
    // Colour of the topmost item with a non-transparent pixel there.
    TBpp32 PixelAt(int px, int py, int& index) const;

    // --- Rendering ---
    // Overlay emptied, every item drawn in order as far as the overlay's
    // allowance goes, levels recomputed.
    void Render();
    // Render, true when the overlay came out whole: for a command that
    // changes the items and must not stand over an overlay with holes.
    [[nodiscard]] bool RenderWhole();
    // Render with every item charged first; an item the charge refuses is
    // not drawn (it stays in the list). False when one was left out.
    bool RenderCharged(const TMaterialDrawCharge& charge);
    // Render again when the last drawing left the overlay incomplete, and
    // the levels recomputed when they are; true when both are whole now.
    // Whatever shows, saves or exports the overlay asks this first.
    [[nodiscard]] bool MendOverlay();
    // The overlay pixels drawing the item walks: the box of its placed
    // picture, or of its outline grown by the frame's width, clipped.
    std::int64_t DrawnArea(const CMangaMaterial& item) const;
    // The overlay level that serves the view zoom redrawn with the bitmaps
    // only (those Render draws), quickly, then the level below it; for live
    // dragging. Levels that memory leaves short (or a bad_alloc leaves
    // half drawn) mark the overlay incomplete.
    void RenderForZoom(double zoom);
    // False when the drawing's own buffers could not be had (the item then
    // drawn in part or not at all).
    bool DrawBitmap(TiledImage32& target, const CMangaMaterial& item);
    bool DrawRectFrame(TiledImage32& target, const CMangaMaterial& item);
    bool DrawPolyFrame(TiledImage32& target, const CMangaMaterial& item);

private:
    CMangaMaterial* InsertNew(int index);
    // A bitmap item at index taking the store's content; false when full.
    bool InsertTaking(int index, TiledImage32& pixels, const TMaterialState& state);
    // RenderCharged without the levels: the overlay emptied and the items
    // drawn into it; outDrawnWhole false when an item's drawing ran short,
    // a scaled picture's levels have holes or the overlay missed a tile.
    bool DrawItems(const TMaterialDrawCharge& charge, bool& outDrawnWhole);
    // A charge of this overlay's allowance (MaterialDrawAllowance), for one
    // drawing of the list.
    TMaterialDrawCharge OverlayAllowance() const;
};

// Every layer's overlay mended (MendOverlay); false when one still has
// holes. A save or export that draws the overlays asks this first and fails
// rather than write the holes. Application thread only.
[[nodiscard]] bool MendMaterialOverlays(CMangaDocument& document);

} // namespace vorn
