#pragma once
// One open picture: canvas size and resolution, comic-page settings, the
// layer table (at most 1024 layers, index 0 at the bottom, with the layer
// panel's multi-selection), guides and snap rulers, and the scratch, backup
// and cache images that editing, display and colour picking need.
//
// A plain record without virtual functions: the view, the tools, the
// editing operations, the files and the undo history read and write the
// fields directly. The layer tree is carried by ids: each layer names its
// folder by the folder's `id` in its `parentId` (-1 at top level), and a
// folder's contents at any depth occupy the run of indexes directly below
// it. The active layer is the layer table's current entry.
//
// Application thread only; compositing tasks call the read-only tree queries
// with their own worker slot.
#include "engine/document/document_guides.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/tile_record_cache.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/progress.h"
#include "engine/support/ptr_list.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct TSnapSettings;
class CEngineSettings;
class CColorManager;
class CMangaCompositor;
class COnionSkin;
class TTopImageList;

constexpr int kMaxLayerCount = 1024;
constexpr int kMaxSelectionMaskCount = 16;
constexpr int kMaxDocumentSide = 32760;
constexpr int kDefaultResolution = 600;

// Engine text ids of the default layer names.
constexpr int kTextLayerName = 0;
constexpr int kTextFolderName = 2;
constexpr int kTextMaskName = 3;
constexpr int kTextStencilName = 4;

// The process-wide busy flag of long editing operations; application thread.
bool GetEngineBusy();
void SetEngineBusy(bool busy);

// Opaque black on a light colour (luminance of at least 128 gives white).
TBpp32 BlackOrWhiteFor(TBpp32 c);

class CMangaDocumentBase {
public:
    TSnapSettings* snapSettings = nullptr;
    CEngineSettings* engineSettings = nullptr;
    TComicGuide comicGuide;
    std::uint8_t modified = 0;
    std::wstring name = L"Untitled";
    std::int32_t createTime = 0;
    std::int32_t revision = 0;
    std::int32_t width = 10;
    std::int32_t height = 10;
    std::int32_t dpi = kDefaultResolution;
    std::uint8_t checkerBG = 1;
    TBpp32 bgColor = 0xffffffffu;
    std::unique_ptr<CImage32> previewScratch = std::make_unique<CImage32>();
    std::unique_ptr<CImage32> previewImage = std::make_unique<CImage32>();
    double previewScale = 0.25;
    TTiledWorkBuffer workBuffer;
    TiledImage8 savedSelection;
    std::vector<TGuide> guides;
    std::uint8_t shiftDown = 0;
    std::uint8_t ctrlDown = 0;
    std::uint8_t dragShift = 0;
    std::uint8_t dragCtrl = 0;

    CMangaDocumentBase(TSnapSettings* snap, CEngineSettings* settings);
    CMangaDocumentBase(const CMangaDocumentBase&) = delete;
    CMangaDocumentBase& operator=(const CMangaDocumentBase&) = delete;
};

class CMangaDocument : public CMangaDocumentBase {
public:
    std::uint8_t documentLock = 0;
    std::int32_t layerPanelScroll = 0;
    TSelectableList<CMangaLayer> layers{kMaxLayerCount};
    // The current entry is the selection in use.
    TPtrList<CMangaSelection> masks{kMaxSelectionMaskCount};
    TRect dirtyRect;
    std::uint8_t compositeCacheEnabled = 0;
    TiledImage32 compositeCache;
    TTilePyramid32 compositeCacheLevels;
    std::vector<bool> compositeValid;
    TiledImage32 compositeTiles;
    std::vector<TBpp32*> compositeRows;
    std::int32_t compositeRowCount = 0;
    // Each given this document; owned.
    std::unique_ptr<COnionSkin> onionSkin;
    std::unique_ptr<CMangaCompositor> compositor;
    std::unique_ptr<TTopImageList> topImages;
    std::vector<TSnapRuler> snapRulers;
    // Owned, never null: the document's colour-management settings and profiles.
    std::unique_ptr<CColorManager> colorManager;
    // The compressed tile records of the native file last saved or opened
    // whole, reused by the next save for tiles that did not change.
    CTileRecordSet tileRecords;

    CMangaDocument(TSnapSettings* snap, CEngineSettings* settings);
    ~CMangaDocument();

    // --- Lifecycle -----------------------------------------------------------
    // Sides clamped to 1..32760; the caches and scratch images follow,
    // layers are left to the caller. False when a cache or scratch image
    // stayed short.
    bool SetSize(int w, int h);
    // The composite bookkeeping of a w x h canvas, made before the size
    // changes (throws bad_alloc): SetSize with it cannot run out of memory
    // (a cache or scratch image that cannot take the size stays short).
    struct TCanvasBuffers {
        std::vector<bool> valid;
        std::vector<TBpp32*> rows;
    };
    TCanvasBuffers MakeCanvasBuffers(int w, int h) const;
    bool SetSize(int w, int h, TCanvasBuffers buffers) noexcept;
    // SetSize, then no layers and one empty selection mask of the canvas
    // size; false when the mask, a cache or a scratch image cannot be
    // allocated.
    bool Reset(int w, int h);
    // A document of one layer of the given kind (0 1bpp, 1 8bpp, 2 32bpp)
    // named "Layer1" with id 0, active and selected. False when the layer's
    // store cannot be allocated.
    [[nodiscard]] bool Create(int w, int h, int kind);
    [[nodiscard]] bool NewFromTiled32(const TiledImage32& src);
    [[nodiscard]] bool NewFromTiled8(const TiledImage8& src);
    [[nodiscard]] bool NewFromTiled1(const TiledImage1& src);
    // The same, the tiles moved out of src rather than copied; src keeps its
    // size with every tile gone.
    [[nodiscard]] bool NewFromTiled32(TiledImage32&& src);
    [[nodiscard]] bool NewFromTiled8(TiledImage8&& src);
    [[nodiscard]] bool NewFromTiled1(TiledImage1&& src);
    [[nodiscard]] bool NewFromImage32(const CImage32& src);
    [[nodiscard]] bool NewFromImage8(const CImage8& src);
    [[nodiscard]] bool NewFromImage1(const CImage1& src);
    // One 32-bit layer of w x h whose rows the source writes (y, then a row
    // of w words to fill). Areas that come out uniform keep no tiles, so a
    // picture that is mostly one colour costs little whatever its size.
    // False when the document cannot be made or the source fails a row.
    using TRowSource32 = std::function<bool(int y, TBpp32* row)>;
    [[nodiscard]] bool NewFromRows32(int w, int h, const TRowSource32& rows);
    // The other document's structure (settings, size, as many empty layers),
    // not its content.
    void Assign(const CMangaDocument& src);
    void AssignBase(const CMangaDocumentBase& src);
    // A full copy of the layers; false when some store could not be copied.
    [[nodiscard]] bool CopyFrom(const CMangaDocument& src);

    // --- Resolution and change state ---------------------------------------
    int SetResolution(int newDpi);
    // After dpi changed: every 8bpp layer's halftone screen rebuilt and its
    // dots redrawn.
    void UpdateForResolution();
    int GetResolution() const { return dpi; }
    void MarkModified();
    void ClearLayerModifiedFlags();

    // --- Captured modifier keys ------------------------------------------------
    void CaptureModifierKeys();
    bool IsShiftDown() const { return shiftDown != 0; }
    bool IsCtrlDown() const { return ctrlDown != 0; }
    void SetDragShift(bool on) { dragShift = on ? 1 : 0; }
    void SetDragCtrl(bool on) { dragCtrl = on ? 1 : 0; }
    bool IsDragShift() const { return dragShift != 0; }
    bool IsDragCtrl() const { return dragCtrl != 0; }

    // --- Selection masks ----------------------------------------------------------
    // A new mask owned by this document, appended as the current one; the
    // caller sizes it. Null when 16 masks exist.
    CMangaSelection* AddSelectionMask(int* index);
    CMangaSelection* GetSelectionMask(int i) const { return masks.Get(i); }
    CMangaSelection* CurrentSelectionMask() const { return masks.GetCurrent(); }
    // savedSelection becomes a copy of the current mask (emptied without one).
    void SaveSelectionCopyAll();
    // Whether savedSelection is a whole copy of the current mask, copying it
    // again first when an earlier copy ran out of memory. A selection stroke
    // draws beside that copy and records its step from it, so it may start
    // only on true.
    [[nodiscard]] bool SavedSelectionUpToDate();

    // --- Preview images and backups ---------------------------------------------
    // The navigator's preview images and their scale taken out into scratch
    // and image (new images, whose 1 x 1 the document keeps meanwhile) for a
    // render that sizes them for itself, and put back after it: exchanges of
    // buffers, so neither can fail.
    void SaveVectorPreview(CImage32* scratch, CImage32* image, double* scale);
    void RestoreVectorPreview(CImage32* scratch, CImage32* image, const double* scale);
    void ClearWorkBuffer();
    void ResizeWorkBuffer();
    void ResetLayerLevels(CMangaLayer* layer);
    // The active raster layer's store becomes a copy of the backup, levels
    // rebuilt. False when the backup could not be brought up to date or
    // the copy found no memory: the layer is then as it was. True, nothing
    // done, without an active raster layer.
    [[nodiscard]] bool RestoreActiveLayer();

    // --- Layer depth conversion (layer_depth.cpp) --------------------------------
    // The store of the target depth computed from the layer's current one,
    // the old store emptied, levels rebuilt, the backup refreshed, all under
    // the document lock. A layer already of the target kind, and a kind with
    // no rule for the target, are left untouched (a vector layer would lose
    // its content). An 8bpp layer with a halftone becomes the dots it shows.
    // False when the layer was left untouched.
    bool ConvertLayerTo1bpp(CMangaLayer* layer, TProgressCallback progress);
    bool ConvertLayerTo8bpp(CMangaLayer* layer, bool useColorGrey, TProgressCallback progress);
    bool ConvertLayerTo32bpp(CMangaLayer* layer, TProgressCallback progress);
    // Every layer that has a rule for 32 bits, in index order.
    void ConvertAllTo32bpp();
    // Every 8bpp layer loses its halftone, every 1bpp layer becomes 8bpp;
    // vector layers are offered 32 bits, which keeps them as they are.
    void PromoteLayerKinds();
    // The active 8bpp layer's halftone dots written into its pixels.
    void EntrenchActiveHalftone();
    // The active 32bpp layer composited over opaque white, or recoloured to
    // c with its darkness as alpha; nothing for other kinds.
    void FlattenActiveOverWhite(TProgressCallback progress);
    void ActiveDarknessToAlpha(TBpp32 c, TProgressCallback progress);

    // --- Merging layers (layer_merge.cpp) -------------------------------------------
    // Layer index blended into the layer below it (its opacity, blend mode,
    // colour and edge effect baked into the lower layer's pixels), then
    // removed; the lower layer becomes active. Nothing for an index outside
    // the table or without a layer below. The pair is not checked here:
    // callers ask CanMergeDown first; pairs without a rule blend nothing.
    // False, both layers as they were, when what the upper layer gives (its
    // coverage in colour, its pixels with its material items) could not be
    // made whole.
    bool MergeDown(int index);
    // As MergeDown, but the upper layer is blended into a copy of the lower
    // one made aside, which takes the lower one's place, and the upper one
    // goes, only when the blend went whole: false, the document as it was,
    // when memory ran out for the copy or for a tile of the blend, so that
    // the same merge run again blends once. The lower layer is not made
    // active; the caller does that.
    [[nodiscard]] bool MergeDownWhole(int index);
    void MergeActive();
    // The active folder and its members replaced by one 32bpp layer holding
    // their composite, at the folder's place and with its name and blend
    // mode (pass-through becoming normal). Nothing unless the active layer
    // is a folder; nothing and false when the new layer or a whole composite
    // cannot be had for lack of memory.
    bool MergeActiveFolder();
    bool CanMergeFolder() const;

    // --- Whole-document geometry (document_resize.cpp, document_turn.cpp) -------
    // Each runs under the document lock, visits every layer and mask and
    // reports once per layer and mask. ResizeImage and CropOrExtend give
    // false when memory ran out for some layer or mask, the document then
    // partway: their caller's undo step puts it back.
    // Every layer and mask scaled to w x h (sides clamped to 1..32760; the
    // scale factors follow the clamped size), guides scaled with them.
    bool ResizeImage(int w, int h, TProgressCallback progress);
    // The canvas becomes rectangle r of the old one; with resizeStores the
    // raster stores are cut to it too. Guides move with the content.
    bool CropOrExtend(const TRect& r, bool resizeStores, TProgressCallback progress);
    // CropOrExtend with the new w x h canvas placed by a 3 x 3 anchor cell.
    bool ResizeCanvas(int w, int h, int anchor, bool resizeStores, TProgressCallback progress);
    // The canvas sized to the visible comic page with its bleed.
    void FitCanvasToComicGuide(int anchor, TProgressCallback progress);
    // 0 quarter turn clockwise, 1 counter-clockwise, 2 mirror left to right,
    // 3 upside down, 4 half turn; any other code changes nothing. False,
    // nothing turned, when a layer or mask could not be turned.
    bool RotateOrFlip(int code, TProgressCallback progress);

    // --- Active-layer backup and saved selection (layer_backup.cpp) -----------
    // The untouched copy of the active layer's store of that depth, which a
    // stroke draws beside, records its undo step from and is cancelled back
    // to. A whole-layer change (undo, redo, a filter) leaves the copy to be
    // taken on first use, so these bring it up to date before handing it out.
    TiledImage32& Backup32();
    TiledImage8& Backup8();
    TiledImage1& Backup1();
    // Whether the backup is a whole copy of the active layer's store,
    // copying it again first when an earlier copy ran out of memory. A
    // stroke draws beside it and records its step from it, so it may start
    // only on true.
    [[nodiscard]] bool BackupUpToDate();
    // The backup of the active layer's depth becomes a copy of its store;
    // the other two and the colour planes of the work buffer are emptied.
    // Nothing without an active layer.
    void SnapshotActiveLayer();
    // After the active layer changed inside (x, y, w, h): the backup takes
    // the store's tiles and fills over the rectangle widened to whole tiles.
    // A backup of another size is left alone (only the full area re-copies).
    // The full area marks the backup to be copied whole on first use.
    void SnapshotActiveLayerRect(int x, int y, int w, int h);
    // Rectangle r of the backup copied back into the active store, levels
    // updated there; raster kinds only.
    void RestoreActiveLayerRect(const TRect& r);
    // Rectangle (x, y, w, h) of the current mask (the whole mask when it is
    // its full area) copied into savedSelection; nothing without a mask.
    void SaveSelectionCopy(int x, int y, int w, int h);
    // Rectangle r of savedSelection copied back into the current mask and
    // its levels updated there; thumbnail and outline untouched.
    void RestoreSelectionRect(const TRect& r);
    // After the active index changed: fresh backups, saved selection and
    // scratch planes; a modified previous layer (may be null) gets its
    // histograms recomputed.
    void OnActiveLayerChanged(int index, CMangaLayer* previous);

    // Bytes held, for the undo history's memory limit.
    std::int64_t MemoryUse() const;

    // --- Small services -----------------------------------------------------------
    void CanvasAnchorOffset(int w, int h, int anchor, int* x, int* y) const;
    bool ComicGuideMatchesSize() const;

    // --- Lookup ---------------------------------------------------------------------
    int LayerCount() const { return layers.Count(); }
    // The active index, -1 for an empty table.
    int ActiveIndex() const { return layers.CurrentIndex(); }
    CMangaLayer* ActiveLayer() const { return layers.GetCurrent(); }
    CMangaLayer* GetLayer(int i) const { return layers.Get(i); }
    CMangaLayer* FindLayerById(int id) const;
    int FindLayerIndexById(int id) const;
    int NextLayerId() const;
    int MaxLayerId() const;
    void MakeLayerIdsUnique();

    // --- Active layer and selection ----------------------------------------------------
    // Clamps i into the table and makes that layer active and the only
    // selected one; an empty table keeps no active layer.
    void SetActiveLayer(int i);
    void SetActiveLayerById(int id);
    void SetActiveLayerKeepSelection(int i);
    // Stores the pointer at i without deleting the old object (the caller
    // owns it); the current entry becomes the only selected one.
    void ReplaceLayerAt(int i, CMangaLayer* layer);
    // Selected layers and the contents of selected folders, ascending.
    std::vector<int> GetSelectedLayerIndices() const;
    void ListVisibleRows(std::vector<CMangaLayer*>& rows, std::vector<int>& indexes) const;

    // --- Tree walks (i names an existing layer; -1 or false otherwise) ------------
    int GetParentIndex(int i) const;
    int GetLayerDepth(int i) const;
    int GetLayerIndent(int i, bool* clipped) const;
    bool IsInsideFolder(int i, int folderId) const;
    std::vector<int> ListFolderMembers(int i) const;
    bool GetFolderSpan(int i, int* first, int* last) const;
    int GetRootAncestorIndex(int i) const;
    void OpenParentFolders(int i);
    bool AreAncestorsOpen(int i) const;
    bool IsVisibleInTree(int i) const;
    bool IsLockedInTree(int i) const;
    bool IsDraftInTree(int i) const;
    bool IsEditableInTree(int i) const;
    bool IsInGroup(int i, int group) const;

    // --- Clipping and composition (read-only; safe from worker slots) --------------
    int FindCompositeFolder(int i, bool* visible, int* opacity) const;
    // Clipping groups: a base (CMangaLayer::IsClippingBase) and the layers
    // above it in its folder that are not bases. A pass-through folder is
    // always a base, even with the clipping or mask flag, so it never joins
    // the group below it.
    int FindClipBase(int i, bool* found) const;
    int FindClipGroupBase(const CMangaLayer* layer, int i) const;
    CImage32* GetClipBaseBuffer(int i, TRect** rect, int slot) const;
    bool HasClippedLayersAbove(int i) const;
    void MarkSlotBuffersDirty(int slot);

    // --- Link groups --------------------------------------------------------------------
    bool CanLinkWithActive(int i) const;
    void ToggleLinkWithActive(int i);

    // --- Adding, deleting, duplicating --------------------------------------------------
    // Each add returns the new layer (active, only selected, every folder
    // holding it open) and writes its index, or null when the table is full
    // or the layer's store cannot be allocated (then nothing changes but the
    // selection, which falls back to the active layer alone). Memory running
    // out while the new layer is made whole takes it out again before the
    // bad_alloc leaves: no layer stays half made.
    CMangaLayer* FindInsertParent(bool considerMembers, bool enabled, bool* intoActiveFolder) const;
    CMangaLayer* AddLayer32(int* index, bool intoFolder);
    // With atActive the layer goes to top level under the active layer, or
    // under the outermost folder holding it (index 0 for an empty table), as
    // merging and flattening ask; intoFolder is then not used.
    CMangaLayer* AddLayer32(int* index, bool intoFolder, bool atActive);
    CMangaLayer* AddLayer8(int* index, bool intoFolder, int variant);
    CMangaLayer* AddLayer1(int* index, bool intoFolder);
    CMangaLayer* AddVectorLayer(int* index, bool intoFolder);
    CMangaLayer* AddTextLayer(int* index, bool intoFolder);
    CMangaLayer* AddFolder(int* index, bool intoFolder);
    CMangaLayer* InsertBackgroundLayer(TBpp32 color);
    CMangaLayer* InsertLayerCopy(int i, const CMangaLayer* source);
    // Takes out again the layer an add or a duplicate just put at index (for
    // a command whose undo step could not be recorded) and makes the layer
    // active before it (at its index then) active again. Cannot fail.
    void RemoveAddedLayer(int index, int previousActive) noexcept;
    void DeleteLayer(int i);
    void DeleteSelectedLayers();
    CMangaLayer* DuplicateActive(int* index);
    void DuplicateSelectedLayers();
    // A new empty object of this document at pos in a vector layer's list
    // (appended when pos lies outside), current and only selected; null for
    // a null or non-vector layer or a full list.
    CMangaVectorObject* AddVectorObject(CMangaLayer* layer, int pos);
    // The object at objectIndex of layer layerIndex's list; null for an index
    // outside either table.
    CMangaVectorObject* GetVectorObject(int layerIndex, int objectIndex) const;

    // --- Command predicates -------------------------------------------------------------
    bool CanAddLayer() const;
    bool CanMoveLayerUp() const;
    bool CanMoveLayerDown() const;
    bool CanDropLayer(int gap, int source, bool* forbidden) const;
    bool ActiveIsLeafOrEmptyFolder() const;
    bool CanDuplicate() const;
    bool CanDeleteLayer() const;
    bool CanToggleClipping(int below) const;
    bool CanToggleMask(bool baseBelow) const;
    bool CanMergeDown() const;
    bool ActiveIsEditableRaster() const;
    // Visible and unlocked, and of a kind that holds editable pixels or
    // objects: raster and 64-bit layers, a vector layer with an object.
    bool ActiveIsEditableKind() const;
    bool ActiveIsVectorOrFolderWithRoom() const;
    // The active vector layer's object list; null for other kinds.
    TVectorObjectList* ActiveVectorObjects() const;
    // The active layer's current material item can go up (is not the top
    // one) or down (is not the bottom one).
    bool CanMoveMaterialUp() const;
    bool CanMoveMaterialDown() const;

    // --- Whole-document layer queries -----------------------------------------------------
    bool HasColoredMonoLayers() const;
    bool HasOffsetOrSizedLayers() const;
    int RequiredColorDepth() const;
    bool HasClippingLayers() const;
    bool HasMaskLayers() const;
    bool HasVectorLayers() const;
    bool HasHalftoneLayers() const;
    int CountNonFolderLayers() const;
    // Comic page guide objects over all vector layers.
    int CountComicObjects() const;
    // Appends the text of every text object of every vector layer that out
    // does not hold yet, in layer and object order.
    void CollectTextObjectStrings(std::vector<std::wstring>& out) const;
    void RefreshAllThumbnails();
    void RebuildAllLevels();

    // --- Dirty rectangle and content --------------------------------------------------------
    void MarkDirty(int x, int y, int w, int h);
    void MarkAllDirty();
    TRect& GetDirtyRect() { return dirtyRect; }
    void GetFolderContentBounds(TRect& result, bool exact) const;
    bool LayerHasContent(const CMangaLayer* layer) const;
    bool ActiveHasContent() const;
    bool ActiveHasEditableContent() const;
    // Sizes the reduced preview image for a view of that width.
    void SetVectorPreviewSize(int viewWidth, int viewHeight);
    void ClearAllLayerLevels();

    // --- Composite cache, composite tiles and rows, colour picks ---------------
    // (engine/document/composite_cache.cpp and colour_pick.cpp). All on the
    // calling thread with slot -1: no parallel render of this document may
    // run meanwhile.
    // The per-tile cache is switched off: false for every document.
    bool IsCompositeComplete() const;
    // Clears the valid bits of the tiles the rectangle meets; nothing while
    // the cache is off.
    void InvalidateCompositeTiles(int x, int y, int w, int h);
    void InvalidateAllCompositeTiles();
    void RefreshCompositeCacheTile(int col, int row);
    // Refreshes the first stale cache tile; true (percent 100) when none is
    // left or the cache is off.
    bool RefreshNextCompositeCacheTile(int* percent);
    // Tile (col, row) of the composite over transparency, composited the
    // first time it is asked for and kept until ReleaseCompositeTiles; null
    // outside the grid or when it cannot be made whole. Edits do not refresh
    // it.
    CImage32* GetCompositeTile(int col, int row);
    // 0 outside the canvas; none when its tile cannot be made whole.
    std::optional<TBpp32> GetCompositePixel(int x, int y);
    // Row y of the composite over transparency (64 rows are composited at a
    // time), with withSelection the selection shown over it. Null outside
    // the canvas, with withSelection and no selection mask, or when the row
    // cannot be composited whole or kept for lack of memory: a reader must
    // tell these apart by the first two.
    const TBpp32* GetCompositeRow(int y, bool withSelection);
    // Frees the composite tiles and rows; whoever reads them releases them
    // when done.
    void ReleaseCompositeTiles();
    // The opaque colour at a point from 32-, 8- and 1-bit layers alone,
    // blended over white (no folders' modes, clipping, masks or text).
    TBpp32 ComputePixel(int x, int y) const;
    // out becomes size.width x size.height nearest samples of source by
    // ComputePixel.
    void RenderCompositePreview(const TRect& source, const TRect& size, CImage32& out) const;
    // The picks composite the one pixel; when a buffer the composite needs
    // cannot be had they throw bad_alloc rather than give another colour.
    // The flattened colour over white, 1- and 8-bit layers in black or white.
    TBpp32 PickCompositeColor(int x, int y);
    // The composite over the document background (transparent with the
    // checkerboard).
    TBpp32 PickCompositeColorRaw(int x, int y);
    // The composite over the background, then over opaque white.
    TBpp32 PickCompositeColorOverWhite(int x, int y, bool monoBlack, bool excludeDrafts);
    // The active 32bpp layer's pixel (white where transparent or outside);
    // 0 with *is32 false for other kinds.
    TBpp32 GetActivePixel32(int x, int y, bool* is32) const;
    // Layers that show at the point, top first, appended to out; true when
    // out holds an index afterwards.
    bool FindLayersAtPoint(int x, int y, bool skipDrafts, std::vector<int>& out) const;

private:
    TiledImage32 backup32;
    TiledImage8 backup8;
    TiledImage1 backup1;
    // The active layer's store changed whole since the backup was taken:
    // it is copied before anything reads it.
    bool backupStale = false;
    void BringBackupUpToDate();
    // A copy into savedSelection ran out of memory: it holds holes until it
    // is copied whole again.
    bool savedSelectionStale = false;

    // Calls visit(index, folder) for each ancestor folder found, innermost
    // first, until visit returns false. True when the walk stopped there or
    // reached the top level; false when an id was not found.
    template <class TVisit>
    bool WalkAncestors(int i, TVisit&& visit) const;
    // Where a layer goes at top level: above the outermost folder holding
    // the active layer, or with `below` under that folder and its contents.
    int TopLevelPosition(bool below) const;
    // Inserts a new layer owned by this document, sized to the canvas and
    // given the next id; null when the table is full or the stores cannot be
    // allocated, with the active layer restored.
    CMangaLayer* InsertNewLayer(bool intoFolder, bool considerMembers, bool atActive, int* index,
                                CMangaLayer** parent);
    CMangaLayer* InitNewLayer(int bits, int variant, CMangaLayer* parent, CMangaLayer* layer, int* index);
    // Names the layer, makes it active and puts it into its folder.
    CMangaLayer* FinishNewLayer(CMangaLayer* layer, CMangaLayer* parent, int index, int nameText);
    void RemoveEntry(int i);
};

} // namespace vorn
