/*
 * Ties one canvas's document, view, history and tools together and routes pointer input between
 * them. Presses, moves and releases update a table of pointers: with at most one entry they go on
 * to the shape tools, with more they become a pan and pinch whose shift and ratio are kept in
 * members. ApplyGesture turns these into a new zoom and position, for good at the release and only
 * for a redraw during moves. Painting shows the queued patches if there are some, else the display
 * image. The view and tools work on raw pointers to what the editor owns, so the order of
 * creation, replacement and destruction matters.
 */
#include "engine/view/editor.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/image/image_view.h"
#include "engine/support/clock.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/shape_tool.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <QPainter>
#include <QRect>

#include <new>

namespace vorn {

namespace {

// The gesture preview redraws at most this often.
constexpr std::uint32_t kPreviewIntervalMs = 30;

int NowMs()
{
    return static_cast<int>(ElapsedMs());
}

// An undo (0) or redo (1) step that could not put the document back whole
// (memory ran out, or a record's payload was damaged) may have changed the
// page: it ends in a bad_alloc, which the event delivery reports as memory
// running out. Stopped by memory, the step stays to be undone (redone), and
// the painter's next press finishes it.
int StepWholeOrThrow(int direction, CMangaDocument* document, CMangaView* view, CMangaHistory* history)
{
    int kind = -1;
    bool complete = true;
    const int flags = UndoRedoStep(direction, nullptr, document, view, history, &kind, &complete);
    if (!complete)
        throw std::bad_alloc();
    return flags;
}

} // namespace

CMangaEditor::CMangaEditor()
    : document(GetEngineContext()->NewDocument()),
      tools(std::make_unique<CMangaToolController>()),
      view(std::make_unique<CMangaView>()),
      history(std::make_unique<CMangaHistory>())
{
    view->SetDocument(document.get());
    // Linked in the body because view and history are declared after tools and so do not exist yet
    // when tools is initialised.
    tools->Link(view.get(), GetCurrentTool(), history.get(), GetEngineContext()->tools.get());
}

CMangaEditor::~CMangaEditor()
{
    // The tools were linked to the view and the history, so they go first, and the document goes
    // last because the view points to it. The implicit order, the reverse of declaration, would
    // destroy history and view before the tools.
    tools.reset();
    history.reset();
    view.reset();
    document.reset();
}

// --- Pointer table -----------------------------------------------------------------------

TPointerEntry* CMangaEditor::FindEntry(int id)
{
    for (TPointerEntry& entry : pointers)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const TPointerEntry* CMangaEditor::FindPointer(int id) const
{
    for (const TPointerEntry& entry : pointers)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

int CMangaEditor::GetPointerButton(int id) const
{
    const TPointerEntry* entry = FindPointer(id);
    const int fallback = GetEngineContext()->DefaultPointerButton();
    if (entry == nullptr)
        return fallback;
    switch (entry->kind) {
    case kPointerButton:
        return 1;
    case kPointerMiddle:
        return 4;
    case kPointerRightButton:
        return 2;
    default:
        return fallback;
    }
}

void CMangaEditor::RemovePointer(int id)
{
    for (auto it = pointers.begin(); it != pointers.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop must be left at once.
            pointers.erase(it);
            return;
        }
    }
}

bool CMangaEditor::HasPointerOfKind(int kind) const
{
    for (const TPointerEntry& entry : pointers)
        if (entry.kind == kind)
            return true;
    return false;
}

int CMangaEditor::MsSincePointerTime(int id) const
{
    const TPointerEntry* entry = FindPointer(id);
    // An unknown id gives 0, the same as a pointer updated this very millisecond.
    return entry != nullptr ? NowMs() - entry->timeMs : 0;
}

void CMangaEditor::GetStartCentroid(double& outX, double& outY) const
{
    PointerCentroid(pointers, true, outX, outY);
}

void CMangaEditor::GetCurrentCentroid(double& outX, double& outY) const
{
    PointerCentroid(pointers, false, outX, outY);
}

// If two fingers start at (100,100) and (200,100) and are now at (120,140) and (220,140), the
// centroid went from (150,100) to (170,140) and the shift is (20,40).
void CMangaEditor::GetCentroidShift(double& outX, double& outY) const
{
    double sx = 0.0;
    double sy = 0.0;
    GetStartCentroid(sx, sy);
    GetCurrentCentroid(outX, outY);
    outX -= sx;
    outY -= sy;
}

void CMangaEditor::UpdateGestureValues()
{
    GetCentroidShift(shiftX, shiftY);
    pinchRatio = GetPinchRatio();
}

// Works from the zoom and scroll the view has now and from pinchRatio as last stored, so
// UpdateGestureValues must have run since the pointers last moved.
void CMangaEditor::ApplyGesture()
{
    double sx = 0.0;
    double sy = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    GetStartCentroid(sx, sy);
    GetCurrentCentroid(cx, cy);
    double docX = 0.0;
    double docY = 0.0;
    // Must come before SetZoom: the point under the start centroid has to be found with the old
    // zoom, or another point would be held under the fingers.
    view->ViewToDoc(sx, sy, docX, docY);
    view->transform->SetZoom(view->transform->zoom * pinchRatio);
    view->PlaceDocPointAt(docX, docY, static_cast<int>(cx), static_cast<int>(cy));
    view->Redraw();
}

// --- Pointer routing ---------------------------------------------------------------------

int CMangaEditor::OnPointerPress(double x, double y, double pressure, int id, int kind)
{
    TPointerEntry* entry = FindEntry(id);
    const bool present = entry != nullptr;
    // A known pointer is brought up to date even if the press is then refused below.
    if (present) {
        entry->x = x;
        entry->y = y;
        entry->pressure = pressure;
        entry->timeMs = NowMs();
    }
    // Tested before the new pointer is entered, so an exclusive pointer's own first press gets
    // through while later presses are refused.
    if (HasPointerOfKind(kPointerExclusive))
        return 0;
    // Refuses a button only while a finger is down. A finger that lands while a button is down is
    // still entered and starts a gesture.
    if (HasTouchPointer() && IsButtonKind(kind))
        return 0;
    // A pending stroke is finished before the table grows, so that it does not run on into a
    // gesture that moves the view.
    if (tools->strokeTool->strokePending)
        tools->FinishPending();
    if (!present) {
        TPointerEntry fresh;
        fresh.x = fresh.startX = x;
        fresh.y = fresh.startY = y;
        fresh.pressure = fresh.startPressure = pressure;
        fresh.timeMs = NowMs();
        fresh.id = id;
        fresh.kind = kind;
        // push_back may move the table, so entry must not be used after this point.
        pointers.push_back(fresh);
    }
    if (pointers.size() == 1) {
        const int result = tools->shapeTools->OnPress(GetPointerButton(id), x, y, pressure);
        ++pressCount;
        return result;
    }
    // The gesture starts from where both pointers are now. If the first finger came down at x 100
    // and has moved to 160, its start becomes 160; otherwise those 60 pixels would make the view
    // jump. A third pointer leaves the starts alone.
    if (pointers.size() == 2) {
        for (int i = 0; i < 2; ++i) {
            pointers[i].startX = pointers[i].x;
            pointers[i].startY = pointers[i].y;
            pointers[i].startPressure = pointers[i].pressure;
        }
    }
    UpdateGestureValues();
    gestureActive = 1;
    return 0;
}

int CMangaEditor::OnPointerMove(double x, double y, double pressure, int id)
{
    if (TPointerEntry* entry = FindEntry(id)) {
        entry->x = x;
        entry->y = y;
        entry->pressure = pressure;
        entry->timeMs = NowMs();
    }
    // Also holds with no pointer down, so hovering moves reach the tools, with the default button
    // for an unknown id.
    if (pointers.size() < 2)
        return tools->shapeTools->OnMove(GetPointerButton(id), x, y, pressure);
    UpdateGestureValues();
    const int now = NowMs();
    const bool due = static_cast<std::uint32_t>(now - lastPreviewMs) >= kPreviewIntervalMs;
    // Only the last entered pointer's moves trigger a preview, so one movement of two fingers does
    // not redraw twice; the other pointers' moves still update the values.
    if (GetEngineContext()->editMode == 0 && id == LastPointerId() && due) {
        // The view is put back after the preview because the ratio is always measured from the
        // gesture's start. Left in place, a ratio of 1.1 previewed twice from zoom 1.0 would give
        // 1.21.
        const double zoom = view->transform->zoom;
        const double scrollX = view->transform->scrollX;
        const double scrollY = view->transform->scrollY;
        ApplyGesture();
        view->transform->scrollX = scrollX;
        view->transform->scrollY = scrollY;
        view->transform->zoom = zoom;
        // Taken after the redraw, so a slow redraw still leaves the full interval before the next
        // one.
        lastPreviewMs = NowMs();
    }
    return 0;
}

int CMangaEditor::OnPointerRelease(double x, double y, double pressure, int id)
{
    int result = 0;
    // While two pointers are down, a release does not reach the tools. Lifting the first finger
    // applies the gesture and removes its entry; lifting the second finds one entry, calls
    // OnRelease and takes back the count added by the first press.
    if (pointers.size() <= 1) {
        result = tools->shapeTools->OnRelease(GetPointerButton(id), x, y, pressure);
        --pressCount;
    }
    // The release position is not written to the table, so the last move decides the final
    // placement.
    if (gestureActive != 0 && pointers.size() <= 2) {
        ApplyGesture();
        gestureActive = 0;
    }
    // Removed last, since the steps above still need this pointer's button and position.
    RemovePointer(id);
    return result;
}

// --- Document and view -----------------------------------------------------------------------

int CMangaEditor::NewDocument(int width, int height, int kind, int resolution)
{
    std::unique_ptr<CMangaDocument> fresh = GetEngineContext()->NewDocumentOfSize(width, height, kind, resolution);
    if (fresh == nullptr)
        return 0;
    ReplaceDocument(std::move(fresh));
    // Read from the member because fresh was emptied by the move.
    return document->GetResolution();
}

void CMangaEditor::ReplaceDocument(std::unique_ptr<CMangaDocument> replacement)
{
    if (replacement == nullptr)
        return;
    // Tools and history are emptied while the old document still exists.
    tools->Reset(true);
    history->Clear();
    document = std::move(replacement);
    // The assignment above destroyed the old document and the view still points to it, so nothing
    // may use the view before this line.
    view->SetDocument(document.get());
    document->SnapshotActiveLayer();
    document->SaveSelectionCopyAll();
}

void CMangaEditor::ResizeView(int width, int height)
{
    view->commands->Resize(width, height);
    view->Redraw();
}

int CMangaEditor::Wheel(int delta)
{
    // Only the sign counts: -1 and -120 both make one step in.
    if (delta < 0)
        return tools->WheelZoomIn();
    if (delta > 0)
        return tools->WheelZoomOut();
    return 0;
}

int CMangaEditor::Undo()
{
    return StepWholeOrThrow(0, document.get(), view.get(), history.get());
}

int CMangaEditor::Redo()
{
    return StepWholeOrThrow(1, document.get(), view.get(), history.get());
}

bool CMangaEditor::ToolOperationRuns() const
{
    // The destructor resets tools, hence the test for null.
    return tools
        && ((tools->strokeTool && tools->strokeTool->strokePending)
            || (tools->shapeTools && tools->shapeTools->pointerDown));
}

bool CMangaEditor::IsBusy() const
{
    if (ToolOperationRuns())
        return true;
    TEditContext context;
    context.document = document.get();
    return EditingRefused(context);
}

bool CMangaEditor::CanUndo() const
{
    return history->CanUndo();
}

bool CMangaEditor::CanRedo() const
{
    return history->CanRedo();
}

const CImage32& CMangaEditor::RenderSnapshot(int width, int height)
{
    double scale = 1.0;
    // The image and its scale are kept together for SnapshotPlacement. The returned reference is
    // to the member, so the next call overwrites its pixels.
    RenderDocumentRegion(*view, snapshotImage, width, height, scale);
    snapshotScale = scale;
    return snapshotImage;
}

void CMangaEditor::SnapshotPlacement(double& outScale, double& outX, double& outY) const
{
    // q is the number of view pixels per snapshot pixel. With zoom 0.5 and a snapshot at 0.25 it
    // is 2, so a snapshot 400 wide in a view 1000 wide, without scroll or shift, starts at 500 -
    // 400 = 100. The pinch enters outScale only; the position uses q alone.
    const double q = snapshotScale > 0.0 ? view->transform->zoom / snapshotScale : 1.0;
    outScale = q * pinchRatio;
    outX = view->GetWidth() / 2.0 + view->transform->scrollX - q * snapshotImage.width / 2.0 + shiftX;
    outY = view->GetHeight() / 2.0 + view->transform->scrollY - q * snapshotImage.height / 2.0 + shiftY;
}

bool CMangaEditor::PendingPaintBounds(TRect& outRect) const
{
    // With nothing queued, outRect is left untouched.
    if (view->patches.Count() == 0)
        return false;
    outRect = view->patches.Bounds();
    return true;
}

void CMangaEditor::Paint(QPainter& painter, const QRect& eventRect)
{
    if (view->patches.Count() != 0) {
        PaintPatches(&painter, view->patches);
        // Each queue is painted once, and the next paint without new patches draws from the
        // display image again.
        view->patches.Clear();
        return;
    }
    if (view->displayImage != nullptr)
        view->displayImage->DrawRect(&painter, eventRect.x(), eventRect.y(), eventRect.x(), eventRect.y(),
                                     eventRect.width(), eventRect.height());
}

} // namespace vorn
