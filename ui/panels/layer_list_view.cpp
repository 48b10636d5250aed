/*
 * Draws the layer list and turns pointer input into document changes or into action codes for the
 * caller. Rows are numbered from the bottom, so a row number, a display position and a layer index
 * are three different things, converted by a few helpers that hit-testing, dragging and painting
 * share. A press records what a drag needs, moves update the pointer and switch visibility along
 * the way, and a release performs the drop and clears the drag state. Each of these pins the list
 * of visible rows for its duration; code that changes the rows must pin them again before asking
 * for a row.
 */
#include "ui/panels/layer_list_view.h"

#include "platform/key_state.h"
#include "ui/kit/key_modifiers.h"
#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_drawing.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/onion_skin.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/support/update_flags.h"
#include "engine/edit/layer_panel_commands.h"
#include "engine/support/engine_text.h"
#include "engine/support/held_keys.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "platform/wait_cursor.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace vorn {

namespace {

// A bit every press has set in its result beside the named refresh requests;
// the update dispatcher reads nothing from it, but callers that compare the
// whole result rely on it.
constexpr int kLayerPressUnreadBit = 0x80;
// What every press asks for: the list and the whole canvas window repainted.
constexpr int kLayerPressRefresh = UpdateFlags::LAYER | kLayerPressUnreadBit | UpdateFlags::CHILD;

// Truncates, so sums must be built from the same parts wherever they have to agree: at scale 1.5,
// u(5) + u(5) is 14 but u(10) is 15.
int u(int n)
{
    return static_cast<int>(n * UiScale());
}

CMangaDocument* DocumentOf(const CMangaView* view)
{
    return view ? view->document : nullptr;
}

// An index that is negative or past the stored words reads as not set; the sign is tested before
// the shift is evaluated.
bool TestBit(const std::vector<std::uint32_t>& bits, int i)
{
    const auto word = static_cast<std::size_t>(i) / 32;
    return i >= 0 && word < bits.size() && ((bits[word] >> (i % 32)) & 1u) != 0;
}

void SetBit(std::vector<std::uint32_t>& bits, int i)
{
    const auto word = static_cast<std::size_t>(i) / 32;
    if (i >= 0 && word < bits.size())
        bits[word] |= 1u << (i % 32);
}

// The active layer counts as selected even when the selection itself does not contain it.
bool IsSelectedRow(const CMangaDocument& document, int index)
{
    return document.layers.IsSelected(index) || index == document.ActiveIndex();
}

// Blits an icon at (x, y) leaving out the pixels equal to key.
void BlitKeyed(CImage32& target, const CImage32& icon, int x, int y, TBpp32 key, std::uint8_t opacity)
{
    TPaintOp32 op;
    op.mode = EPaintMode::kSkipKeyColour;
    op.colour = key;
    op.opacity = opacity;
    (void)target.Blit(op, x, y, icon);
}

void DrawDisc(CImage32& image, double cx, double cy, double radius, TBpp32 colour, std::uint8_t opacity)
{
    // The negated form refuses a NaN radius as well as one outside the range.
    if (!(radius > 0.0 && radius <= 1000.0))
        return;
    TDiscStyle style;
    style.colour = colour;
    style.opacity = opacity;
    (void)FillDiscOp32(image, style, cx, cy, radius);
}

} // namespace

namespace {

// Gives the layer index of each listed row, bottom row first; without a document the list is
// empty.
std::vector<int> ListRows(const CMangaView* view)
{
    std::vector<int> indexes;
    if (const CMangaDocument* document = DocumentOf(view)) {
        std::vector<CMangaLayer*> rows;
        document->ListVisibleRows(rows, indexes);
    }
    return indexes;
}

} // namespace

// Keeps one snapshot of the visible rows while a method runs, so that the many row lookups inside
// it don't ask the document again. Pins nest: a press pins, and the paint it ends with pins again,
// but only the outermost one takes the snapshot. The destructor lowers the depth on every way out,
// early returns included.
class CLayerListView::TRowsPin {
public:
    TRowsPin(CLayerListView& owner, const CMangaView* view) : owner_(owner)
    {
        if (owner_.pinDepth_++ == 0)
            owner_.PinRows(view);
    }
    ~TRowsPin() { --owner_.pinDepth_; }
    TRowsPin(const TRowsPin&) = delete;
    TRowsPin& operator=(const TRowsPin&) = delete;

private:
    CLayerListView& owner_;
};

// Also called while a pin is held, to replace a snapshot that a folder toggle or a layer move has
// made stale.
void CLayerListView::PinRows(const CMangaView* view)
{
    pinnedView_ = view;
    pinnedRows_ = ListRows(view);
}

CLayerListView::CLayerListView()
    : image(std::make_unique<CImageView>(8, 8)), rowImage(std::make_unique<CImageView>(8, 8))
{
}

CLayerListView::~CLayerListView() = default;

void CLayerListView::Attach(QAbstractSlider* bar, int offsetY)
{
    scrollBar = bar;
    drawOffsetY = offsetY;
}

// The icon is copied because it is rescaled in place; the caller's image stays as it was. If the
// copy fails, rescaling is skipped.
void CLayerListView::SetDraftIcon(const CImage32& icon, int width, int height)
{
    if (draftIcon.Assign(icon))
        (void)RescaleIcon32(draftIcon, width, height);
}

void CLayerListView::SetLockIcon(const CImage32& icon, int width, int height)
{
    if (lockIcon.Assign(icon))
        (void)RescaleIcon32(lockIcon, width, height);
}

void CLayerListView::SetClipIcon(const CImage32& icon, int width, int height)
{
    if (clipIcon.Assign(icon))
        (void)RescaleIcon32(clipIcon, width, height);
}

// Slot 0 is the icon of an open folder and slot 1 that of a closed one, as the row painting picks
// them; other slots are ignored.
void CLayerListView::SetFolderIcon(const CImage32& icon, int slot, int width, int height)
{
    if (slot < 0 || slot > 1)
        return;
    if (folderIcons[slot].Assign(icon))
        (void)RescaleIcon32(folderIcons[slot], width, height);
}

void CLayerListView::Resize(const CMangaView* view, int width, int height)
{
    // The pin serves the row count passed to the scroll bar below.
    const TRowsPin pin(*this, view);
    (void)image->Resize(std::max(1, width), std::max(1, height));
    setScrollBarRange(scrollBar, static_cast<int>(VisibleIndexes(view).size()), RowHeight(), height);
}

// --- Geometry -----------------------------------------------------------------------------

int CLayerListView::RowHeight() const
{
    return std::max(1, u(kRowUnits));
}

int CLayerListView::ScrollValue() const
{
    return scrollBarValue(scrollBar);
}

// The snapshot is used only for the view it was taken from; another view, or a call outside a pin,
// gets a fresh list.
std::vector<int> CLayerListView::VisibleIndexes(const CMangaView* view) const
{
    if (pinDepth_ > 0 && pinnedView_ == view)
        return pinnedRows_;
    return ListRows(view);
}

int CLayerListView::ThumbnailColumnOffset() const
{
    return compactThumbnailColumn ? 0 : -(u(kVisibilityUnits) / 3);
}

// Turns the pointer's height into a row number, counted from the bottom. With 5 rows of height 40
// and scroll 20, y = 30 gives p = 50, display position 1 and row 5 - 1 - 1 = 3, with yInRow 10.
// Outside the image or below the last row the result is -1; yInRow is left untouched only when the
// pointer is outside the image.
int CLayerListView::RowAtPointer(const CMangaView* view, int* yInRow) const
{
    const int y = pointerY;
    if (y < 0 || y >= image->height)
        return -1;
    const int H = RowHeight();
    const int p = y + ScrollValue();
    if (yInRow)
        *yInRow = p % H;
    if (!view)
        return -1;
    const int count = static_cast<int>(VisibleIndexes(view).size());
    const int t = p / H;
    return p >= 0 && t < count ? count - t - 1 : -1;
}

// A row past the top gives the layer count, one past the last index, which serves as the drop
// target above everything. A negative row or a missing document gives 0, which is also a real
// layer index, so callers must test the row for -1 first.
int CLayerListView::LayerIndexAtRow(const CMangaView* view, int row) const
{
    const CMangaDocument* document = DocumentOf(view);
    if (!document || row < 0)
        return 0;
    const std::vector<int> indexes = VisibleIndexes(view);
    if (row >= static_cast<int>(indexes.size()))
        return document->LayerCount();
    return indexes[static_cast<std::size_t>(row)];
}

// Pixels by which a row is shifted right: one step for each folder level, plus an extra step for a
// clipped layer. Hit-testing and painting both use it, so a click lands on what is drawn.
int CLayerListView::RowIndent(const CMangaDocument& document, int layerIndex) const
{
    bool clipped = false;
    const int depth = document.GetLayerIndent(layerIndex, &clipped);
    return depth * u(kIndentUnits) + (clipped ? u(kClipIndentUnits) : 0);
}

// Names the part of the row under x: 1 the visibility box, 2 the same with Shift held, 3 a
// folder's icon, 4 the lock column, 0 anything else. The columns are measured from the row's
// indentation, and each test relies on the ones before it having ruled out smaller x.
int CLayerListView::HoverZone(const CMangaView* view, int row, int x) const
{
    const CMangaDocument* document = DocumentOf(view);
    if (!document || row < 0)
        return 0;
    const int index = LayerIndexAtRow(view, row);
    const CMangaLayer* layer = document->GetLayer(index);
    if (!layer)
        return 0;
    const int I = RowIndent(*document, index);
    const int box = u(kVisibilityUnits);
    const int lock = u(kLockUnits);
    if (x < I)
        return 0;
    if (x < I + box)
        return IsKeyHeld(kVkShift) ? 2 : 1;
    if (x < I + box + lock)
        return 4;
    if (layer->IsFolder() && x < I + box + lock + u(kFolderIconUnits))
        return 3;
    return 0;
}

int CLayerListView::GearZoneLeft() const
{
    // Without a gear the zone starts beyond the image, so no x inside the image can reach it.
    if (!gearIcon)
        return image->width + 1;
    return image->width - gearIcon->width - 4;
}

// Sets the row whose thumbnail is under x while Ctrl is held, else -1. The result depends on the
// keyboard as well as the pointer, and a later press reads it to choose its action.
void CLayerListView::UpdateThumbnailHover(const CMangaView* view, int row, int x)
{
    thumbnailHoverRow = -1;
    const CMangaDocument* document = DocumentOf(view);
    if (!document || row == -1 || !IsKeyHeld(kVkControl))
        return;
    const int d = RowIndent(*document, LayerIndexAtRow(view, row)) + u(kVisibilityUnits) + u(kLockUnits);
    if (d <= x && x < d + u(kRowUnits))
        thumbnailHoverRow = row;
}

void CLayerListView::RefreshThumbnailHover(const CMangaView* view)
{
    // Works from the stored pointer position, so the highlight can follow a key change while the
    // mouse rests.
    UpdateThumbnailHover(view, RowAtPointer(view, nullptr), pointerX);
}

// Finds the gap a drag points at. Slot s lies between rows s - 1 and s, so slot 0 is below the
// bottom row and slot count is above the top one. With 5 rows of height 48, display position 1 is
// row 3: an offset of 10 is in the upper third and gives slot 4, an offset of 40 is in the lower
// third and gives slot 3.
TLayerDropSlot CLayerListView::DropSlot(const CMangaView* view) const
{
    TLayerDropSlot result;
    const CMangaDocument* document = DocumentOf(view);
    if (!document || draggedLayer == -1 || pointerY < 0 || pointerY >= image->height)
        return result;
    const int H = RowHeight();
    const int p = pointerY + ScrollValue();
    if (p < 0)
        return result;
    const int t = p / H;
    const int yIn = p % H;
    const int third = H / 3;
    const int count = static_cast<int>(VisibleIndexes(view).size());
    if (t > count)
        return result;
    // Just below the bottom row, a strip a third of a row high still counts as the lowest gap;
    // further down there is no slot.
    if (t == count) {
        if (yIn < third)
            result.slot = 0;
        return result;
    }
    if (yIn < third) {
        result.slot = count - t;
    } else if (yIn > 2 * third) {
        result.slot = count - t - 1;
    } else {
        // The middle third drops into a folder. On any other layer it acts like the lower third.
        result.slot = count - t - 1;
        const CMangaLayer* layer = document->GetLayer(LayerIndexAtRow(view, result.slot));
        result.into = layer && layer->IsFolder();
    }
    return result;
}

bool CLayerListView::DropAllowed(const CMangaView* view, int target, int dragged, bool& blocked) const
{
    // Set before the early return, so that a vertical movement of less than half a row reads as
    // blocked. Callers accept a drop into a folder even when this method returns false, and only
    // this flag stops a plain click on a folder from becoming a move.
    blocked = true;
    const CMangaDocument* document = DocumentOf(view);
    if (!document || std::abs(pointerY - pressY) < u(kRowUnits) / 2)
        return false;
    return document->CanDropLayer(target, dragged, &blocked);
}

// --- Pointer --------------------------------------------------------------------------------

int CLayerListView::OnPointerPress(QPainter* painter, CMangaView* view, int x, int y, int button,
                                   TLayerListAction* action)
{
    const TRowsPin pin(*this, view);
    pressed = true;
    pressX = x;
    pressY = y;
    // The panel tracks the mouse, so the last move normally lies here
    // already; a press without a move before it must hit the same row.
    pointerX = x;
    // Must be stored before the row lookup below, which reads the member and not the parameter.
    pointerY = y;
    hoverRow = RowAtPointer(view, nullptr);
    if (action)
        action->Reset();
    int c = 0;
    CMangaDocument* document = DocumentOf(view);
    const int row = hoverRow;

    if (document && button == 1 && row != -1) {
        const int L = LayerIndexAtRow(view, row);
        CMangaLayer* layer = document->GetLayer(L);
        const int I = RowIndent(*document, L);
        const int a = x - I;
        const int box = u(kVisibilityUnits);
        const int lock = u(kLockUnits);
        bool done = false;

        // Alt switches off the visibility and lock columns, so such a press falls through to the
        // code below.
        if (layer && a >= 0 && a < box + lock && !IsKeyHeld(kVkAlt)) {
            // The lock column changes nothing in the document here: the caller gets action 2 with
            // the layer, and the press ends without painting.
            if (a >= box) {
                if (action) {
                    action->action = 2;
                    action->layer = L;
                }
                return UpdateFlags::LAYER | UpdateFlags::NAVI_R;
            }
            if (IsKeyHeld(kVkShift)) {
                FlipLayerVisibility(*document, L, true);
            } else {
                // One bit for each layer, rounded up to whole words: 33 layers take 2 words. The
                // snapshot must be filled before the pressed layer is flipped, because the drag
                // sets each layer it crosses to the opposite of its state at the press.
                const std::size_t words = (static_cast<std::size_t>(document->LayerCount()) + 31) / 32;
                visibilityAtPress.assign(words, 0);
                toggledInDrag.assign(words, 0);
                for (int i = 0; i < document->LayerCount(); ++i)
                    if (document->GetLayer(i)->visible)
                        SetBit(visibilityAtPress, i);
                // Marks the pressed layer as done, so that moving within its row or back over it
                // does not flip it again.
                SetBit(toggledInDrag, L);
                visibilityDrag = true;
                FlipLayerVisibility(*document, L, false);
            }
            c = UpdateFlags::NAVI_R;
            done = true;
        }

        bool folderToggled = false;
        if (!done && layer && layer->IsFolder() && IsNoModifier() && a - box - lock < u(kFolderIconUnits)) {
            layer->SetFolderOpen(!layer->IsFolderOpen());
            // Opening or closing the folder changed the visible rows, so the snapshot and the
            // hovered row are taken anew before the paint at the end. L was read before that and
            // is still the folder's layer index.
            PinRows(view);
            hoverRow = RowAtPointer(view, nullptr);
            CWaitCursorScope wait;
            document->SetActiveLayer(L);
            c = UpdateFlags::LAYER_R;
            folderToggled = true;
        }

        if (!done && !folderToggled) {
            if (IsShiftOnly()) {
                if (action) {
                    action->action = 4;
                    action->layer = L;
                }
                c |= UpdateFlags::LAYER | UpdateFlags::NAVI_R;
            } else if (IsCtrlOnly()) {
                if (action) {
                    action->action = 5;
                    action->layer = L;
                }
                c |= UpdateFlags::LAYER | UpdateFlags::NAVI_R;
            } else if (IsNoModifier()) {
                const int n = document->layers.SelectedCount();
                const int A = document->ActiveIndex();
                // Nothing to activate when the pressed layer is already the active one and no
                // other is selected; a drag can start all the same.
                if (!(n <= 1 && L == A)) {
                    CWaitCursorScope wait;
                    // Pressing one of several selected layers must not reduce the selection yet,
                    // since the press may begin a drag of all of them. The layer is kept aside and
                    // the release activates it if nothing was moved.
                    if (n == 1)
                        document->SetActiveLayer(L);
                    else if (document->layers.IsSelected(L))
                        deferredLayer = L;
                    else
                        document->SetActiveLayer(L);
                }
                dragging = true;
                draggedLayer = L;
            }
        }

        // Runs after the modifier cases so that it can replace their action: Ctrl on a thumbnail
        // first sets 5 and ends as 6, and Ctrl with Shift gives 7.
        if (!done && thumbnailHoverRow != -1) {
            if (action) {
                action->action = IsKeyHeld(kVkShift) ? 7 : 6;
                action->thumbnailLayer = LayerIndexAtRow(view, thumbnailHoverRow);
            }
            c |= UpdateFlags::LAYER | UpdateFlags::NAVI_R;
        }
    }

    int result = c | kLayerPressRefresh;
    // With several layers selected, the second button leaves the selection as it is.
    if (document && button == 2 && row != -1 && document->layers.SelectedCount() == 1) {
        CWaitCursorScope wait;
        document->SetActiveLayer(LayerIndexAtRow(view, row));
    }
    if (document && document->onionSkin && document->onionSkin->enabled) {
        view->InvalidateTiles();
        // The view's tiles were dropped; the navigator's picture is rendered
        // anew with them.
        result = c | kLayerPressRefresh | UpdateFlags::NAVI_R;
    }
    // Painted last, so that the picture shows the selection, visibility and folder state this
    // press has set.
    Paint(painter, view);
    return result;
}

// Tracks the pointer and carries on a visibility drag. The result is 0 unless a layer was
// switched; nothing is painted here.
int CLayerListView::OnPointerMove(CMangaView* view, int x, int y)
{
    const TRowsPin pin(*this, view);
    pointerX = x;
    pointerY = y;
    hoverRow = RowAtPointer(view, nullptr);
    int result = 0;
    CMangaDocument* document = DocumentOf(view);
    if (visibilityDrag && document && hoverRow != -1) {
        const int L = LayerIndexAtRow(view, hoverRow);
        CMangaLayer* layer = document->GetLayer(L);
        // Each layer is switched once in a drag. If layer 2 was visible and layer 3 hidden at the
        // press, crossing both hides 2 and shows 3, and going back over them changes nothing.
        if (layer && !TestBit(toggledInDrag, L)) {
            SetLayerVisibility(*document, L, !TestBit(visibilityAtPress, L));
            SetBit(toggledInDrag, L);
            result = UpdateFlags::NAVI_R | UpdateFlags::CHILD;
        }
    }
    UpdateThumbnailHover(view, hoverRow, x);
    return result;
}

// Ends a press: performs the drop, or activates the layer whose activation was put off, and
// reports a click on the gear. Only x is passed in; the row comes from the height stored by the
// last press or move. The drag fields are cleared at the end because the drop still needs them.
int CLayerListView::OnPointerRelease(CMangaView* view, CMangaHistory* history, int x, TLayerListAction* action)
{
    const TRowsPin pin(*this, view);
    int result = 0;
    CMangaDocument* document = DocumentOf(view);
    const TLayerDropSlot drop = DropSlot(view);
    bool moved = false;
    if (document && drop.slot != -1) {
        int target = LayerIndexAtRow(view, drop.slot);
        int folderId = -1;
        const CMangaLayer* targetLayer = document->GetLayer(target);
        // A drop into a folder passes the folder's id to the move; every other drop passes -1.
        if (drop.into) {
            folderId = targetLayer ? targetLayer->id : -1;
        } else if (targetLayer && targetLayer->IsFolder() && !targetLayer->IsFolderOpen()) {
            // Between a closed folder and the row below it: below the
            // folder's members, not inside the folder.
            target = drop.slot == 0 ? 0 : LayerIndexAtRow(view, drop.slot - 1) + 1;
        }
        bool blocked = true;
        const bool allowed = DropAllowed(view, target, draggedLayer, blocked);
        // A drop into a folder may go ahead without being allowed as a plain reorder, but never
        // while blocked. Without a history nothing is moved.
        if ((allowed || drop.into) && !blocked && history) {
            TEditContext context;
            context.view = view;
            context.history = history;
            context.document = document;
            CWaitCursorScope wait;
            result = MoveLayersTo(context, target, draggedLayer, folderId);
            moved = true;
            // The move has changed the layer order, and the gear test below looks up a row again.
            PinRows(view);
        }
    }
    if (!moved && document && deferredLayer != -1)
        document->SetActiveLayer(deferredLayer);

    // Beside the gear but on no row, the layer is reported as -1 and the action code is left
    // alone.
    if (gearIcon && x >= GearZoneLeft() && action) {
        action->layer = -1;
        const int row = RowAtPointer(view, nullptr);
        if (row != -1) {
            action->action = 3;
            action->layer = LayerIndexAtRow(view, row);
        }
    }
    draggedLayer = -1;
    deferredLayer = -1;
    dragging = false;
    pressed = false;
    visibilityDrag = false;
    return result;
}

// --- Drawing ----------------------------------------------------------------------------------

void CLayerListView::PaintRowText(CImageView& row, const CMangaDocument& document, const CMangaLayer& layer,
                                  bool selected) const
{
    QImage* target = row.Image();
    if (!target)
        return;
    QString text = QString::fromStdWString(layer.name);
    if (layer.masking)
        text += QStringLiteral(" [")
                + QString::fromStdWString(GetEngineText(layer.maskingType == 1 ? kTextStencilName : kTextMaskName))
                + QStringLiteral("]");
    if (layer.materials.HasItems())
        text += QStringLiteral(" @") + QString::number(layer.materials.Count());
    // The name starts after the thumbnail, whose width comes from the document's settings or,
    // without them, is taken as the row height.
    const int thumbnail = document.engineSettings ? document.engineSettings->ThumbnailSize() : RowHeight();
    QPainter painter(target);
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, u(kRowUnits) / 3));
    font.setWeight(selected ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.drawText(u(kVisibilityUnits) + u(kLockUnits) + thumbnail + u(14), u(12) + u(13), text);
}

// Paints one row into a scratch image as if it had no indentation; the caller then copies it to
// the right by the indentation. Whatever is aligned to the right edge therefore has to subtract
// the indentation itself, or the copy would push it out of the list. L must name an existing
// layer, since the pointer is used unchecked.
void CLayerListView::PaintRow(CImageView& R, const CMangaDocument& document, int L, int r, bool bottomRow,
                              int zone, bool washSelected) const
{
    const CMangaLayer& layer = *document.GetLayer(L);
    const int W = R.width;
    const int H = RowHeight();
    const int box = u(kVisibilityUnits);
    const int lock = u(kLockUnits);
    const int C = ThumbnailColumnOffset();
    const int N = box + lock + u(2) + C;
    const bool selected = IsSelectedRow(document, L);
    const bool hovered = r == hoverRow;
    bool clipped = false;
    const int depth = document.GetLayerIndent(L, &clipped);

    // 1. Ground and selection.
    R.Fill(kRowColour);
    // The wash starts right of the visibility box, which has a highlight of its own. The faint
    // hover wash is left out during a drag.
    if (selected)
        (void)R.FillRectBlend(box, 0, W, H, layer.group != -1 ? kGroupHighlight : ListHighlightColor(), 128);
    else if (hovered && zone == 0 && !dragging)
        (void)R.FillRectBlend(box, 0, W, H, ListHighlightColor(), 24);

    // 2-4. Visibility box.
    if (layer.visible) {
        DrawDisc(R, box / 2, H / 2, 5.0 * UiScale(), 0xff000000u, 64);
        DrawDisc(R, box / 2, H / 2, 2.5 * UiScale(), 0xffffffffu, 96);
    }
    (void)DrawRectOutline32(R, 0, 0, box, bottomRow ? H : H + 1, kFrameColour, 255);
    // Without Shift only the hovered box lights up. With Shift the caller passes zone 2 to every
    // row, and all boxes except the hovered one light up.
    if ((zone == 1 && hovered) || (zone == 2 && !hovered))
        (void)R.FillRectBlend(0, 0, box, H, ListHighlightColor(), 24);

    // 5. Folder icon or thumbnail.
    const int cx = N + H / 2;
    const int cy = H / 2;
    if (layer.IsFolder()) {
        const CImage32& icon = folderIcons[layer.IsFolderOpen() ? 0 : 1];
        BlitKeyed(R, icon, cx - icon.width / 2, cy - icon.height / 2, kIconKey, hovered && zone == 3 ? 196 : 255);
    } else {
        // Layers of 1 and 8 bits keep their thumbnail as coverage, which has no colour of its own
        // and takes one when drawn; the others have a 32-bit thumbnail.
        const bool coverage = layer.kind == kLayer1bpp || layer.kind == kLayer8bpp;
        const int tw = coverage ? layer.thumbnailCoverage.width : layer.thumbnail.width;
        const int th = coverage ? layer.thumbnailCoverage.height : layer.thumbnail.height;
        const int x0 = cx - tw / 2;
        const int y0 = cy - th / 2;
        TPaintOp32 op;
        if (layer.masking) {
            // A stencil is shown white on black, any other mask black on white. A 32-bit mask
            // layer contributes only its alpha, not its colours.
            const bool stencil = layer.maskingType == 1;
            const TBpp32 ground = stencil ? 0xff000000u : 0xffffffffu;
            const TBpp32 ink = stencil ? 0xffffffffu : 0xff000000u;
            (void)R.FillRect(x0, y0, tw, th, ground);
            op.coverageColour = ink;
            if (coverage) {
                op.mode = EPaintMode::kColourNormal;
                (void)BlitImage8To32(op, R, x0, y0, layer.thumbnailCoverage);
            } else {
                op.mode = EPaintMode::kCoverageBySourceAlpha;
                (void)R.Blit(op, x0, y0, layer.thumbnail);
            }
        } else {
            (void)R.FillCheckerRect(x0, y0, tw, th, 0xffffffffu, 0xffe0e0e0u, 8, 0, 0);
            op.mode = EPaintMode::kColourNormal;
            if (coverage) {
                op.coverageColour = layer.color;
                (void)BlitImage8To32(op, R, x0, y0, layer.thumbnailCoverage);
            } else {
                (void)R.Blit(op, x0, y0, layer.thumbnail);
            }
        }
        (void)DrawRectOutline32(R, x0, y0, tw, th, 0xff000000u, 128);
    }

    // 6. Thumbnail highlight while Ctrl is held over it.
    if (thumbnailHoverRow != -1 && hovered) {
        // The highlight has the size of the open-folder icon on every row, whatever the size of
        // the thumbnail under it.
        const int w = folderIcons[0].width;
        const int h = folderIcons[0].height;
        const int x = cx - w / 2;
        const int y = cy - h / 2;
        const TBpp32 accent = IsKeyHeld(kVkShift) ? kShiftAccent : ListAccentColor();
        (void)R.FillRectBlend(x, y, w, h, 0xffffffffu, 128);
        (void)DrawRectOutline32(R, x, y, w, h, accent, 255);
        (void)DrawRectOutline32(R, x + 1, y + 1, w - 2, h - 2, accent, 255);
    }

    // 7. Name.
    PaintRowText(R, document, layer, selected);

    // 8. Row frame.
    const int I = depth * u(kIndentUnits) + (clipped ? u(kClipIndentUnits) : 0);
    (void)DrawRectOutline32(R, 0, 0, W - I, bottomRow ? H : H + 1, kFrameColour, 255);

    // 9. Colour swatch and depth of a 1- or 8-bit layer.
    const int G = selected && gearIcon ? gearIcon->width + u(4) : 0;
    // With W = 200, scale 1, no indentation and a gear 16 wide on a selected row, G is 20 and the
    // swatch starts at 200 - 10 - 20 - 4 = 166, or at 156 for a clipping layer.
    if ((layer.kind == kLayer1bpp || layer.kind == kLayer8bpp) && !layer.masking) {
        const int side = u(10);
        int U = W - side - G - u(kIndentUnits) * depth - 4;
        if (layer.clipping)
            U -= u(10);
        const int sy = u(kRowUnits) - side - 4;
        (void)R.FillRect(U - 1, sy - 1, side + 2, side + 2, 0xff808080u);
        (void)R.FillRect(U, sy, side, side, layer.color | 0xff000000u);
        if (QImage* target = R.Image()) {
            QPainter painter(target);
            QFont font = QGuiApplication::font();
            font.setPixelSize(std::max(1, u(kRowUnits) / 4));
            painter.setFont(font);
            painter.drawText(U - u(8), u(8) + sy, layer.kind == kLayer1bpp ? QStringLiteral("1") : QStringLiteral("8"));
        }
    }

    // 10. Draft and lock marks.
    if (layer.draft) {
        int x = W - u(15) - G - u(kIndentUnits) * depth;
        if (clipped)
            x -= u(10);
        BlitKeyed(R, draftIcon, x, u(4), 0, 255);
    }
    if (layer.locked)
        BlitKeyed(R, lockIcon, box + lock + C - u(3), u(14), kIconKey, 255);

    // 11. Rows being dragged look faded.
    if (washSelected && selected)
        (void)R.FillBlend(0xffffffffu, 128);
}

// Marks the drop target: kind 1 frames a folder's row, kind 2 draws a bar across a gap, 0 draws
// nothing. y is the lower edge of row slot, so that row starts at y - H: with 5 rows of height 40,
// no scroll and slot 3, y is 80 and the row covers 40 to 79.
void CLayerListView::PaintDropIndicator(int kind, int slot, int count)
{
    const int H = RowHeight();
    const int W = image->width;
    const int y = (count - slot) * H - ScrollValue();
    const TBpp32 accent = ListAccentColor();
    if (kind == 1) {
        // Five frames, each one pixel further in, fade towards the inside of the row.
        static constexpr std::uint8_t kOpacities[5] = {162, 162, 128, 64, 48};
        for (int i = 0; i < 5; ++i)
            (void)DrawRectOutline32(*image, i, y - H + i, W - 2 * i, H - 2 * i, accent, kOpacities[i]);
    } else if (kind == 2) {
        (void)image->FillRectBlend(0, y - 2, W, 4, accent, 192);
        // Pairs of lines widen the bar evenly while fading: around y = 80 the bar covers 78 to 81,
        // then come 77 and 82, 76 and 83, 75 and 84.
        const struct {
            int dy;
            std::uint8_t opacity;
        } kLines[] = {{-3, 128}, {2, 128}, {-4, 64}, {3, 64}, {-5, 48}, {4, 48}};
        for (const auto& line : kLines)
            (void)image->FillRectBlend(0, y + line.dy, W, 1, accent, line.opacity);
    }
}

// Rebuilds the whole picture from the current pointer, scroll and drag state, then draws it at the
// panel offset. Without a document only the background is shown.
void CLayerListView::Paint(QPainter* painter, const CMangaView* view)
{
    const TRowsPin pin(*this, view);
    dropTargetShown = false;
    image->Fill(background);
    const CMangaDocument* document = DocumentOf(view);
    if (!document) {
        image->DrawAt(painter, 0, drawOffsetY);
        return;
    }
    const std::vector<int> indexes = VisibleIndexes(view);
    const int count = static_cast<int>(indexes.size());
    const int hover = RowAtPointer(view, nullptr);
    const TLayerDropSlot drop = DropSlot(view);
    const int zone = HoverZone(view, hover, pointerX);

    int kind = 0;
    if (drop.slot != -1) {
        // The slot above the top row has no entry in the list, so the layer count stands for it.
        const int target = drop.slot < count ? indexes[static_cast<std::size_t>(drop.slot)] : document->LayerCount();
        bool blocked = true;
        const bool allowed = DropAllowed(view, target, draggedLayer, blocked);
        if ((allowed || drop.into) && !blocked) {
            const CMangaLayer* targetLayer = document->GetLayer(target);
            // The frame is used only for a drop into a folder; every other accepted drop shows the
            // bar.
            kind = targetLayer && targetLayer->IsFolder() && drop.into ? 1 : 2;
        }
        dropTargetShown = kind != 0;
    }

    const int W = image->width;
    const int H = RowHeight();
    const int scroll = ScrollValue();
    (void)rowImage->Resize(std::max(1, W), H);
    // The top line of each row starts at the indentation of the row above.
    // Rows above the image are not drawn; only the row just above the
    // first drawn one is needed, for where its top line starts.
    const int firstShown = std::max(0, std::min(count, scroll / H));
    // With scroll 100 and rows of 40, firstShown is 2 and the loop starts at 1. That row ends at
    // -20 and is not drawn, but its indentation sets where the top line of row 2 begins.
    const int firstK = std::max(0, firstShown - 1);
    int previousIndent = 0;
    for (int k = firstK; k < count; ++k) {
        const int r = count - 1 - k;
        const int L = indexes[static_cast<std::size_t>(r)];
        const int y = k * H - scroll;
        const int I = RowIndent(*document, L);
        // The fade of selected rows is tied to an accepted drop target, so a press that has not
        // yet become a drag leaves them at full strength.
        if (y + H > 0 && y < image->height) {
            PaintRow(*rowImage, *document, L, r, r == 0, hover == r ? zone : (zone == 2 ? 2 : 0), kind != 0);
            (void)image->Copy(I, y, *rowImage);
            (void)image->FillSpan(k == 0 ? 0 : previousIndent, W - 1, y, kFrameColour, 255);
            const CMangaLayer* layer = document->GetLayer(L);
            if (layer->clipping || layer->masking) {
                TPaintOp32 op;
                op.mode = EPaintMode::kColourMultiply;
                const int depth = document->GetLayerDepth(L);
                (void)image->Blit(op, u(kIndentUnits) * depth - u(10) / 2 + u(5), y + u(18), clipIcon);
            }
            // On a selected row the gear is always drawn, stronger while the pointer is in its
            // zone. On other rows it appears only while the pointer is in that zone, and faintly.
            if (gearIcon && (IsSelectedRow(*document, L) || r == hover)) {
                const bool inZone = r == hover && pointerX >= GearZoneLeft();
                int opacity = 0;
                if (IsSelectedRow(*document, L))
                    opacity = inZone ? 255 : 210;
                else if (inZone)
                    opacity = 96;
                if (opacity > 0) {
                    TPaintOp32 op;
                    op.mode = EPaintMode::kColourNormal;
                    op.opacity = static_cast<std::uint8_t>(opacity);
                    (void)image->Blit(op, W - gearIcon->width - 4, y + u(kRowUnits) / 2 - gearIcon->height / 2 + 1,
                                      *gearIcon);
                }
            }
        } else if (y >= image->height) {
            // Rows run downwards, so all the following ones lie below the image too.
            break;
        }
        // Also set for the row above the image that was not drawn.
        previousIndent = I;
    }
    // Drawn after all the rows, because it overlaps the neighbours of the gap and would otherwise
    // be painted over.
    PaintDropIndicator(kind, drop.slot, count);
    image->DrawAt(painter, 0, drawOffsetY);
}

} // namespace vorn
