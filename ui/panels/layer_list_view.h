#pragma once
// The drawing and pointer logic of the layer list: one row per layer whose
// folders are all open, the topmost layer at the top, drawn into the view's
// own image. Pointer positions become visibility toggles (also by dragging
// across the boxes), folder openings, single, range and toggle selection,
// drags that move layers between rows or into folders, the gear that asks
// for the property dialog and a Ctrl-press on a thumbnail that asks for a
// selection from the layer's pixels.
//
// Works on the engine's types only: every call re-reads the rows of the
// document of the view it is given (null: no document, an empty list and
// no change). It reports what it did as update flags of the main window's
// dispatcher and, for what only the panel can do, as a TLayerListAction.
// Sizes scale with the UI scale s: u(n) = trunc(n x s), taken afresh at
// every use. GUI thread only; the view keeps no layer pointer between calls.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <cstdint>
#include <memory>
#include <vector>

class QAbstractSlider;
class QPainter;

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
class CMangaView;

// What a press or release asks of the panel; all -1 when nothing.
struct TLayerListAction {
    // 2 press in the lock column; 3 gear hit: open the layer's properties;
    // 4 Shift-press: select from the active layer to the layer; 5 Ctrl-press:
    // toggle the layer's selection; 6 Ctrl-press on a thumbnail: select the
    // thumbnail layer's pixels; 7 the same with Shift: add them.
    int action = -1;
    int layer = -1;
    int thumbnailLayer = -1;

    void Reset() { *this = TLayerListAction(); }
};

// Where a dragged row would land: slot k is the gap directly below visible
// row k (row 0 at the bottom); slot count is above the top row. into: the
// middle third of a folder's row, dropped into that folder.
struct TLayerDropSlot {
    int slot = -1;
    bool into = false;
};

class CLayerListView {
public:
    // Unscaled geometry, in units of the UI scale.
    static constexpr int kRowUnits = 40;
    static constexpr int kVisibilityUnits = 20;
    static constexpr int kLockUnits = 16;
    static constexpr int kFolderIconUnits = 41;
    static constexpr int kIndentUnits = 20;
    static constexpr int kClipIndentUnits = 10;

    static constexpr TBpp32 kRowColour = 0xffffffffu;
    static constexpr TBpp32 kFrameColour = 0xff202020u;
    static constexpr TBpp32 kGroupHighlight = 0xff80e080u;
    static constexpr TBpp32 kShiftAccent = 0xfff05050u;
    static constexpr TBpp32 kIconKey = 0xff0000ffu;

    CLayerListView();
    ~CLayerListView();
    CLayerListView(const CLayerListView&) = delete;
    CLayerListView& operator=(const CLayerListView&) = delete;

    // --- Set-up ----------------------------------------------------------------------
    // The panel's scroll bar (not owned; its value is the scroll offset in
    // pixels) and where the image is painted in the panel.
    void Attach(QAbstractSlider* bar, int drawOffsetY);
    void SetBackgroundColor(TBpp32 colour) { background = colour; }
    // Not owned; the gear is drawn and hit-tested only while it is set.
    void SetGearIcon(const CImage32* icon) { gearIcon = icon; }
    // Copies of the panel's icons, rescaled to width x height (a side of 0 or
    // less: the UI scale times the image's own size). slot 0 open, 1 closed.
    void SetDraftIcon(const CImage32& icon, int width, int height);
    void SetLockIcon(const CImage32& icon, int width, int height);
    void SetClipIcon(const CImage32& icon, int width, int height);
    void SetFolderIcon(const CImage32& icon, int slot, int width, int height);
    // The list image becomes width x height and the scroll bar's range
    // follows the visible rows.
    void Resize(const CMangaView* view, int width, int height);

    // --- Geometry and hit tests ------------------------------------------------------
    int RowHeight() const;
    // The visible row under the stored pointer (0 at the bottom), or -1;
    // *yInRow (when given) the pointer's y inside that row.
    int RowAtPointer(const CMangaView* view, int* yInRow) const;
    int HoveredRow(const CMangaView* view) const { return RowAtPointer(view, nullptr); }
    // The layer of a visible row; 0 for a negative row or no view, the layer
    // count for a row at or past the end.
    int LayerIndexAtRow(const CMangaView* view, int row) const;
    // The x where a row's contents start: depth x u(20), plus u(10) for a
    // clipping or mask layer.
    int RowIndent(const CMangaDocument& document, int layerIndex) const;
    // 0 none or elsewhere, 1 visibility box (2 while Shift is held), 4 lock
    // column, 3 folder icon.
    int HoverZone(const CMangaView* view, int row, int x) const;
    TLayerDropSlot DropSlot(const CMangaView* view) const;
    // Whether the dragged layer may be dropped in front of target; blocked
    // tells a refused drop from one that merely changes nothing.
    bool DropAllowed(const CMangaView* view, int target, int dragged, bool& blocked) const;
    // The x from which the gear's zone runs to the right edge; past the
    // image without a gear.
    int GearZoneLeft() const;

    // --- Pointer -------------------------------------------------------------------------
    // button 1 left, 2 right. Paints (with the painter, which may be null)
    // before returning.
    int OnPointerPress(QPainter* painter, CMangaView* view, int x, int y, int button, TLayerListAction* action);
    // 0, or 0x120 when a visibility drag flipped a row.
    int OnPointerMove(CMangaView* view, int x, int y);
    // The flags of the move the release made (0 when nothing moved).
    int OnPointerRelease(CMangaView* view, CMangaHistory* history, int x, TLayerListAction* action);

    // Row and x of the pointer over a thumbnail while Ctrl is held.
    void UpdateThumbnailHover(const CMangaView* view, int row, int x);
    void RefreshThumbnailHover(const CMangaView* view);
    void ClearThumbnailHover() { thumbnailHoverRow = -1; }

    // --- Drawing --------------------------------------------------------------------------
    void Paint(QPainter* painter, const CMangaView* view);
    const CImageView& Image() const { return *image; }

    // --- State (read by the panel and the tests) ---------------------------------------
    QAbstractSlider* scrollBar = nullptr;
    bool compactThumbnailColumn = true;
    TBpp32 background = 0xff808080u;
    int drawOffsetY = 0;
    std::unique_ptr<CImageView> image;
    bool pressed = false;
    int pointerX = -1;
    int pointerY = -1;
    int pressX = -1;
    int pressY = -1;
    bool dragging = false;
    int draggedLayer = -1;
    int deferredLayer = -1;
    int hoverRow = -1;
    bool dropTargetShown = false;
    int thumbnailHoverRow = -1;
    bool visibilityDrag = false;
    std::vector<std::uint32_t> visibilityAtPress;
    std::vector<std::uint32_t> toggledInDrag;
    const CImage32* gearIcon = nullptr;
    CImage32 draftIcon;
    CImage32 lockIcon;
    CImage32 clipIcon;
    CImage32 folderIcons[2];

private:
    // Holds the visible rows for the length of one event: the tree walk
    // behind them costs time in the layer count, and an event asks for them
    // many times. Events that change the rows pin them again.
    class TRowsPin;
    void PinRows(const CMangaView* view);

    int ScrollValue() const;
    // The visible rows' layer indexes, bottom to top.
    std::vector<int> VisibleIndexes(const CMangaView* view) const;
    int ThumbnailColumnOffset() const;
    void PaintRow(CImageView& row, const CMangaDocument& document, int layerIndex, int r, bool bottomRow,
                  int hoverZone, bool washSelected) const;
    void PaintRowText(CImageView& row, const CMangaDocument& document, const CMangaLayer& layer,
                      bool selected) const;
    void PaintDropIndicator(int kind, int slot, int count);

    std::unique_ptr<CImageView> rowImage;
    int pinDepth_ = 0;
    const CMangaView* pinnedView_ = nullptr;
    std::vector<int> pinnedRows_;
};

} // namespace vorn
