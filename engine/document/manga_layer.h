#pragma once
// One layer of a document: a raster layer of 1, 8 or 32 bits, a vector
// layer, a text layer or a folder. A plain record: the document, the
// compositor, the view, the tools, the files and the undo history read and
// write the fields directly, so their order and defaults are shared.
//
// The layer owns its stores, their reduced levels, its images and buffers;
// it points to its document without owning it and never outlives it.
// Application thread only, except that compositing tasks each use their own
// worker slot's buffer and flags (slots 0..11).
#include "engine/blend/paint_op.h"
#include "engine/document/compose_buffer.h"
#include "engine/document/halftone_screen.h"
#include "engine/document/layer_props.h"
#include "engine/document/material_list.h"
#include "engine/document/vector_object_list.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"
#include "engine/text/text_style.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CMangaDocument;
struct TComicGuide;

// Values of CMangaLayer::kind.
enum ELayerKind : std::uint32_t {
    kLayer1bpp = 0,
    kLayer8bpp = 1,
    kLayer32bpp = 2,
    kLayer64bpp = 3,
    kLayerVector = 4,
    kLayerText = 5,
    kLayerFolder = 6,
};

// Offset from store positions to halftone screen positions.
struct TScreenOrigin {
    int x = 0;
    int y = 0;
};

// A layer's content and placement moved aside (CMangaLayer::
// MoveContentAside), to take the layer's place with nothing left to fail.
struct TMovedContent {
    TiledImage32 store32;
    TiledImage8 store8;
    TiledImage1 store1;
    int width = 0;
    int height = 0;
    int ofsx = 0;
    int ofsy = 0;
    int tofsx = 0;
    int tofsy = 0;
    // The stores were made: false for kinds without pixels of their own
    // and for a move past the largest store, which leaves the pixels where
    // they are.
    bool stores = false;
};

// The property fields (mode .. aa) come from TLayerProps.
class CMangaLayer : public TLayerProps {
public:
    static constexpr int kSlotCount = 12;
    static constexpr int kHistogramBins = 256;

    CMangaDocument* document = nullptr;
    std::uint32_t kind = kLayer32bpp;
    std::wstring name;
    std::int32_t id = 0;
    std::int32_t group = -1;
    std::int32_t parentId = -1;
    std::uint8_t folderOpen = 1;
    std::uint8_t folderSlotDirty[kSlotCount] = {};
    std::uint8_t clipSlotDirty[kSlotCount] = {};
    CImage32 thumbnail;
    CImage8 thumbnailCoverage;
    CImage32 vectorPreview;
    TiledImage64 store64;
    TiledImage32 store32;
    TiledImage8 store8;
    TiledImage1 store1;
    // Objects of a vector layer with their panel selection flags.
    TVectorObjectList objects{kVectorObjectCapacity};
    // Material items drawn above the pixels, with their rendered overlay.
    CMangaMaterialList materials;
    std::int32_t tofsx = 0;
    std::int32_t tofsy = 0;
    // The text of a kind-5 layer; its rendering lives in store32.
    TTextStyle textStyle;
    std::int32_t vectorCount = 0;
    // The screen cells of a kind-1 layer with a halftone.
    CHalftoneScreen halftoneScreen;
    std::uint8_t toneTable[256] = {};
    std::int32_t width = 1;
    std::int32_t height = 1;
    // 0: 8-bit values, or the red, green and blue values together; then red,
    // green, blue.
    std::vector<std::int32_t> histograms[4];
    std::uint8_t modified = 0;
    std::int32_t modifiedTimeMs = 0;
    std::uint8_t histogramDirty = 0;
    std::uint8_t thumbnailDirty = 0;
    TTilePyramid32 levels32;
    TTilePyramid8 levels8;
    TTilePyramid1 levels1;
    TiledImage8 edgeMask;
    TiledImage8 edgeScratch;
    TiledImage32 edgeResult;
    TTilePyramid32 edgeLevels;
    CImage32 vectorViewImage;
    CComposeBuffer folderBuffers[kSlotCount];
    CComposeBuffer clipBuffers[kSlotCount];
    TRect clipBufferRects[kSlotCount];

    CMangaLayer();
    CMangaLayer(const CMangaLayer&) = delete;
    CMangaLayer& operator=(const CMangaLayer&) = delete;
    ~CMangaLayer();

    // --- Simple properties ---------------------------------------------------
    void SetEdgeEffect(int e) { effect = e; }
    bool HasEdgeEffect() const { return effect == 1 || effect == 2; }
    void SetEdgeWidth(int px);
    void SetEdgeAlpha(int a);
    void SetFolderOpen(bool open) { folderOpen = open ? 1 : 0; }
    bool IsFolderOpen() const { return folderOpen != 0; }
    void SetVectorCount(int n) { vectorCount = n; }
    int GetVectorCount() const { return vectorCount; }
    int IncrementVectorCount() { return ++vectorCount; }
    // The store's size for kinds 0, 1, 2 and 5, else the size fields.
    int GetWidth() const;
    int GetHeight() const;
    void SwapSize();
    bool IsOffsetTileAligned() const;

    // --- Pending move offset --------------------------------------------------
    void SetMoveOffset(double dx, double dy);
    void AddMoveOffset(double dx, double dy);
    // While the document's Shift state is held the smaller axis reads 0.
    double GetMoveOffsetX() const;
    double GetMoveOffsetY() const;

    // --- Change stamps --------------------------------------------------------
    void MarkModified();
    bool IsModified() const { return modified != 0; }
    void SetModified(bool on) { modified = on ? 1 : 0; }
    int GetModifiedTime() const { return modifiedTimeMs; }
    bool IsHistogramDirty() const { return histogramDirty != 0; }
    bool TakeThumbnailDirty();

    // --- Per-slot buffers -------------------------------------------------------
    // Slot < 0 means slot 0; slot > 11 gives null.
    CImage32* GetFolderBuffer(int slot);
    CImage32* GetClipBuffer(int slot);
    TRect* GetClipBufferRect(int slot);
    // Any slot outside 0..11 means slot 0.
    void SetFolderSlotDirty(bool dirty, int slot);
    void SetClipSlotDirty(bool dirty, int slot);
    bool IsFolderSlotDirty(int slot) const;
    bool IsClipSlotDirty(int slot) const;

    // --- Predicates ---------------------------------------------------------------
    bool IsRaster() const { return kind < kLayer64bpp; }
    bool IsVector() const { return kind == kLayerVector; }
    bool IsFolder() const { return kind == kLayerFolder; }
    bool HasPixels32() const { return kind == kLayer32bpp || kind == kLayerText; }
    // Layers above may clip to this one.
    bool IsClippingBase() const;
    // The one answer to "does this layer hold pixels": some pixel of the
    // kind's store is not 0, held in a tile or as a fill value (raster kinds
    // and 64-bit only; false for the others).
    bool HasPixelContent() const;
    bool HasEditableContent() const;
    // Kind 4 only: some object is visible; unlocked with some selected
    // object of a path kind.
    bool HasVisibleObject() const;
    bool HasSelectedPathObject() const;

    // --- Compositing mode -----------------------------------------------------------
    // Paint-operation mode for drawing the layer over what lies below, and
    // the mode when it clips to a base.
    EPaintMode CompositeMode() const;
    EPaintMode ClippedCompositeMode() const;

    // --- Copies ---------------------------------------------------------------------
    // Everything but the pixels and material items: properties, tree
    // fields, text placement and style, vector objects, thumbnail. False
    // when the objects could not all be copied.
    [[nodiscard]] bool CopyProperties(const CMangaLayer& other, CMangaDocument* doc);
    // A full copy; false when a store could not be copied whole.
    [[nodiscard]] bool Assign(const CMangaLayer& other, CMangaDocument* doc);

    // --- Stores and levels ----------------------------------------------------------
    // Every store (but the 64-bit one) resized to w x h and emptied, levels
    // sized; false when some store or level could not be sized.
    [[nodiscard]] bool SetSize(int w, int h);
    [[nodiscard]] bool Resize(int w, int h);
    // After an operation put new content of another size into the store.
    void SetCanvasSize(int w, int h);
    TRect GetContentBounds() const;
    // Raster kinds only: image becomes the store's content (crop: its
    // content bounds; else the whole store) drawn over transparency, 1- and
    // 8-bit coverage as opaque black's alpha whatever the layer colour.
    // False, image untouched, for another kind or nothing to copy; false
    // too when the image cannot take the size.
    [[nodiscard]] bool CopyContentToImage(CImage32& image, bool crop) const;
    // Bytes held by stores, levels and buffers, for the undo budget.
    std::int64_t MemoryUse() const;
    std::int64_t MemoryUseKiB() const;
    void ComputeHistogram();
    // Level n of the 32-bit store as displayed (the edge result with an edge
    // effect); null above 7.
    TiledImage32* GetLevel32(unsigned n);
    // firstLevelMade: a 32-bit or text layer's first reduced level already
    // holds its pixels halved (an open makes it as it decodes the tiles).
    void RebuildLevels(bool firstLevelMade = false);
    void UpdateLevelsInRect(int x, int y, int w, int h);
    // The lighter update while a stroke is drawn: no compaction, no
    // thumbnail.
    void UpdatePyramidRect(int x, int y, int w, int h);
    void ClearLevels();

    // --- Ready-made comic panels (panel_templates.cpp) -------------------------
    // Rectangular frame items of a four-panel page laid into the guide's
    // inner frame (both pages of a spread), frame width fw pixels, lengths
    // placed at dpi; the material list is rendered afterwards. Only the
    // standard 18 x 27 cm inner frame of a visible guide gets panels; any
    // other guide adds nothing. A: four equal panels per column, two columns
    // a page. B: a title strip, then four panels per column.
    void AddPanelTemplateA(const TComicGuide& guide, int fw, int dpi);
    void AddPanelTemplateB(const TComicGuide& guide, int fw, int dpi);

    // --- Offset, crop and rotation (layer_transform.cpp) -----------------------
    // Raster kinds: the content moved by (dx, dy) into a fresh store whose
    // origin (ofsx, ofsy) is 0 or a negative multiple of 128 and that reaches
    // at least the canvas's right and bottom edges; levels rebuilt. A text
    // layer only moves its text offset. False when memory ran out, the layer
    // then as it was.
    bool ApplyOffset(int dx, int dy);
    // ApplyOffset in two halves, for a move that must happen whole or not at
    // all, or for several layers together: the content moved by (dx, dy)
    // made in `moved` without touching the layer (false when memory ran
    // out), then put in the layer's place with nothing left to fail, `moved`
    // keeping the former content. The reduced levels, sized for the new
    // store, are the caller's to rebuild after.
    [[nodiscard]] bool MoveContentAside(int dx, int dy, TMovedContent& moved) const;
    // Whether the content moved by (dx, dy) lies within the largest store a
    // move may make: false when MoveContentAside would leave the pixels
    // where they are whatever memory there is. Reads the content bounds.
    [[nodiscard]] bool ContentMovable(int dx, int dy) const;
    // The same for a move placed on a canvas of docW x docH, as when the
    // canvas changes size with the move.
    [[nodiscard]] bool ContentMovable(int dx, int dy, int docW, int docH) const;
    void TakeMovedContent(TMovedContent& moved);
    // ApplyOffset(0, 0) and a level rebuild when the store is not the
    // docW x docH canvas at offset 0.
    void NormalizeToCanvas(int docW, int docH);
    // r (document pixels) becomes the layer's canvas: with resizeStore the
    // store is cut to r, else the content is moved by -r's position. False
    // when memory ran out and the pixels stayed where they were.
    bool CropToRect(const TRect& r, bool resizeStore);
    // Content scaled by (sx, sy) (area average where it shrinks); the store
    // becomes the scaled size with resizeStore, else it grows to hold it.
    // False when memory ran out and the pixels are not scaled whole. A store
    // whose scaled size no store can have, or a text offset no int holds,
    // stays as it is: callers ask ContentScalable first.
    bool Scale(double sx, double sy, bool resizeStore, TProgressCallback progress);
    // Whether Scale(sx, sy) scales this layer's pixels: false for a raster
    // store (content far off the canvas makes a large one) whose scaled
    // size is past the largest side a store may have or holds more tiles
    // than the largest store a move makes, and for text whose scaled offset
    // is past what an int holds.
    [[nodiscard]] bool ContentScalable(double sx, double sy) const;
    // Turns the pixels by angle radians about the store's centre; vector
    // layers stay as they are. The quarter and half turns never interpolate.
    // The turned store is made aside: false, the layer as it was, when memory
    // ran out. A store whose turned bounds no store can hold stays as it is:
    // callers ask ContentTurnable first.
    [[nodiscard]] bool Rotate(double angle, bool interpolate, TProgressCallback progress);
    // Whether Rotate(angle) turns this layer: false when the store's turned
    // bounds are past the largest side a store may have or hold more tiles
    // than the largest store a move makes (a free turn of content lying far
    // out turns a long store into a wide and tall one).
    [[nodiscard]] bool ContentTurnable(double angle) const;

    // --- Halftone settings and watercolour edge (halftone.cpp, watercolour_edge_layer.cpp)
    // Kind 1 only: density clamped to 1..100, lines at least 5, the "fixed"
    // tone table refilled. The screen cells are not built here.
    void SetHalftone(int type, int lines, int densityType, int densityValue);
    // The same, then BuildHalftoneScreen(sizeStores).
    void SetHalftone(int type, int lines, int densityType, int densityValue, bool sizeStores);
    void SetHalftoneWithOrigin(int type, int lines, int densityType, int densityValue, int originX, int originY,
                               bool sizeStores);
    void ClearHalftone(bool sizeStores);
    // Kind 1 only. The screen cells rebuilt for the type, lines and the
    // document's resolution (freed for type 0), the "fixed" tone table
    // refilled; with sizeStores the dot store and its levels sized to the
    // 8-bit store, emptied. Draws no dots.
    void BuildHalftoneScreen(bool sizeStores);
    // Kind 1 only: the dots over r (store pixels) drawn anew from the 8-bit
    // store, the dot levels updated there; the Update form only with a
    // halftone type.
    void RenderHalftoneRect(const TRect& r);
    void UpdateHalftoneRect(const TRect& r);
    // Kind 1 only: the dot store and its levels emptied, then with a halftone
    // type redrawn wherever the 8-bit store has content.
    void RenderHalftoneAll();
    void RefreshHalftone();
    // Kind 1 with a halftone type and a document only: the 8-bit pixels
    // become the dots (255 ink, 0 paper) and the halftone is dropped.
    void EntrenchHalftone(CMangaDocument* doc);
    // toneTable with the "fixed" density, else the identity table.
    const std::uint8_t* GetToneTable() const;
    // Added to store positions to give screen positions.
    TScreenOrigin GetHalftoneOrigin() const { return TScreenOrigin{halftoneOriginX + ofsx, halftoneOriginY + ofsy}; }
    // The edge result recomputed over *r (grown by the edge width) or the
    // whole layer when r is null; emptied when the layer has no effect.
    void RenderEdgeEffect(const TRect* r);
    // Edge mask, scratch and result sized to the layer, levels emptied.
    void ResizeEdgeImages();

    // --- Depth reduction ------------------------------------------------------------
    // Changes the kind to a smaller depth when no information is lost: a
    // 32-bit layer of one colour becomes 1-bit (all visible pixels opaque)
    // or 8-bit with the alpha as value, an 8-bit layer of only 0 and 255
    // becomes 1-bit. False, with the layer untouched, when the reduction
    // would lose something or the smaller store cannot be allocated.
    [[nodiscard]] bool ReduceDepthIfLossless();
    [[nodiscard]] bool ReduceSingleColour32();
    [[nodiscard]] bool Reduce8To1();

    // --- Thumbnails -------------------------------------------------------------------
    void ResizeThumbnail();
    // Redraws the part of a thumbnail pair that shows the store rectangle
    // (x, y, w, h): colour into image for kinds 2 and 5, coverage into
    // coverage for kinds 0 and 1, read from level 2 when the thumbnail is
    // smaller than that level.
    void DrawThumbnailRect(CImage32& image, CImage8& coverage, int x, int y, int w, int h) const;
    void DrawThumbnail(CImage32& image, CImage8& coverage) const;
    void UpdateThumbnail() { DrawThumbnail(thumbnail, thumbnailCoverage); }
    void UpdateThumbnailRect(int x, int y, int w, int h) { DrawThumbnailRect(thumbnail, thumbnailCoverage, x, y, w, h); }
    void ClearThumbnail();
    void ClearVectorPreview();

    // --- Vector content (vector_layer_content.cpp) ----------------------------------
    // Every visible object drawn in list order into an image that stands for
    // the whole document scaled to its size; DrawVector only on kind 4.
    void DrawObjects(CImage32& image);
    void DrawVector(CImage32& image);
    // The topmost visible object that draws a pixel at column x of document
    // row y, each object drawn alone into one row as wide as the document
    // (without the editing guides); -1 for none, and on other layer kinds.
    // Drawing refreshes the objects' outline caches.
    int ObjectAt(int x, int y) const;
    // image emptied, the objects drawn into it (kind 4), then the image
    // scaled into the thumbnail.
    void RenderVectorThumbnail(CImage32& image);
    void RenderVectorPreview();
    void DrawVectorInto(CImage32& image) { RenderVectorThumbnail(image); }
    // Kind 4: the objects drawn into target (scaled from the document's
    // size to target's) 256 rows at a time and laid over it; uniform tiles
    // compacted. False for other kinds or without a band image.
    [[nodiscard]] bool RasterizeVector(TiledImage32& target, TProgressCallback progress);
    // Mean of the bounds centres of the selected (listed) path objects;
    // returns how many there were.
    int SelectedPathsCenter(double& cx, double& cy) const;
    int PathsCenterAt(const std::vector<int>& indices, double& cx, double& cy) const;
    // The visible selected objects' points turned about (cx, cy), as the
    // rotation's undo step records them; the angle is added to each selected
    // object's total rotation.
    void RotateSelectedObjects(double angle, double cx, double cy);
    void ScaleObjects(double sx, double sy, bool selectedOnly, bool keepTopLeft);
    // True when the selected objects share one kind (written out; left
    // alone when nothing is selected); false on other layer kinds.
    bool SelectedObjectsShareKind(int& outKind) const;
    // Above the topmost selected object when several are selected, else
    // above the current one; 0 for an empty list.
    int VectorInsertPosition() const;
    // Only the listed objects (indexes outside the list ignored) selected.
    void SelectObjects(const std::vector<int>& indices);
    // The listed objects that are in the list are deleted with their flags.
    void RemoveObjects(const std::vector<CMangaVectorObject*>& list);
    void RemoveSelectedObjects();

    // --- Text content (text_layer_content.cpp) ---------------------------------------
    // store32 becomes the image (tiles dropped, copied in at (0, 0)) with its
    // levels and thumbnail; the text offset stays. The style is not read.
    [[nodiscard]] bool SetTextImage(const TTextStyle& style, const CImage32& image);
    // The style drawn at the document's resolution into store32. False,
    // the layer as it was, when the text could not be drawn.
    [[nodiscard]] bool RenderText(const TTextStyle& style);

private:
    void DrawObjectsScaled(CImage32& image, double offsetY, double scaleX, double scaleY);
    bool SizeLevelsOfKind();
};

} // namespace vorn
