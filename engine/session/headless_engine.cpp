/*
 * Binds a document, its view, a navigator, a tool controller and an undo history into one session
 * that is driven by plain calls. The constructor builds them in order of dependence, and the
 * methods work through raw pointers to these owned objects. Edits made here first finish a step
 * that was stopped earlier, then record into the history, then change the document; a change that
 * could not be completed is taken back together with its step. Undo and redo share one path, which
 * drops the view's tiles when the history's serial has moved.
 */
#include "engine/session/headless_engine.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/navigator_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace vorn {

namespace {

// The phase of the marching ants, shared by every front end.
int outlinePhase = 0;

} // namespace

// The order matters: the document is given the snap and engine settings, the view is given the
// document, and the navigator and controller are given the view. Each must exist before the next
// one takes its pointer.
CHeadlessEngine::CHeadlessEngine()
    : ownedSnap(std::make_unique<TSnapSettings>()),
      ownedTools(std::make_unique<CToolSettings>()),
      ownedSettings(std::make_unique<CEngineSettings>()),
      ownedHistory(std::make_unique<CMangaHistory>())
{
    snap = ownedSnap.get();
    tools = ownedTools.get();
    settings = ownedSettings.get();
    history = ownedHistory.get();
    ownedDocument = std::make_unique<CMangaDocument>(snap, settings);
    document = ownedDocument.get();
    (void)document->Create(500, 700, kLayer32bpp);
    ownedView = std::make_unique<CMangaView>();
    view = ownedView.get();
    view->SetDocument(document);
    ownedNavigator = std::make_unique<CNavigatorView>();
    navigator = ownedNavigator.get();
    navigator->Render(view, 128, 128, true, history->serial, false);
    ownedController = std::make_unique<CMangaToolController>();
    controller = ownedController.get();
    controller->Link(view, GetCurrentTool(), history, tools);
    // Set last, these replace whatever the new settings objects started with: no grid, no rulers,
    // and no stroke spline.
    settings->showGrid = false;
    settings->showRulers = false;
    tools->strokeSpline = 0;
}

CHeadlessEngine::~CHeadlessEngine()
{
    // The controller and view point at the document and history: they go first.
    ownedController.reset();
    ownedNavigator.reset();
    ownedView.reset();
    // The snap, tool and engine settings are not reset here. They go with the members after this
    // body, so the document, which holds pointers to two of them, never outlives them.
    ownedDocument.reset();
    ownedHistory.reset();
}

// --- View and navigator -------------------------------------------------------------

void CHeadlessEngine::InvalidateIfHistoryChanged(bool force)
{
    // The serial seen last is kept, so repeated calls with no history change between them cost
    // nothing. With force the tiles go regardless, and the serial is brought up to date as well.
    if (force || history->serial != lastHistorySerial) {
        view->InvalidateTiles();
        lastHistorySerial = history->serial;
    }
}

void CHeadlessEngine::ResizeView(int width, int height)
{
    // The size is multiplied by the view scale and cut to whole pixels: a width of 333 at a scale
    // of 1.5 becomes 499.
    view->commands->Resize(static_cast<int>(width * ViewScale()), static_cast<int>(height * ViewScale()));
}

void CHeadlessEngine::RenderNavigator(int width, int height)
{
    navigator->Render(view, width, height, true, history->serial, true);
}

bool CHeadlessEngine::DrawSelectionOutline(QPainter* target)
{
    // Without a selection in use the phase does not advance. Otherwise each call moves it on by
    // one, and since it is a single variable for the program, several engines step the same phase.
    const CMangaSelection* selection = document->CurrentSelectionMask();
    if (!SelectionInUse(selection))
        return false;
    // The controller keeps no drag offset of a moved selection in this
    // build: the outline is drawn where the mask lies.
    return view->commands->DrawSelectionOutline(target, outlinePhase++, 0, 0, false);
}

// --- Documents ------------------------------------------------------------------------

void CHeadlessEngine::ResetViewTransform()
{
    // Takes back mirroring and rotation only, so that a new page is not shown turned the way the
    // last one was.
    view->transform->mirrorX = 1.0;
    view->transform->angle = 0.0;
}

// The history is emptied before the page is replaced, since its steps belong to the old one. The
// view returned is the engine's own, the same for each document, and stays owned by the engine.
CMangaView* CHeadlessEngine::NewDocument(int width, int height, int kind)
{
    history->Clear();
    (void)document->Create(width, height, kind);
    ResetViewTransform();
    return view;
}

CMangaView* CHeadlessEngine::NewDocument32(int width, int height)
{
    return NewDocument(width, height, kLayer32bpp);
}

CMangaView* CHeadlessEngine::NewDocument1(int width, int height)
{
    return NewDocument(width, height, kLayer1bpp);
}

CMangaView* CHeadlessEngine::NewDocument8(int width, int height)
{
    return NewDocument(width, height, kLayer8bpp);
}

// The history is emptied before the image is taken in, so the steps of the former document are
// gone even when false is returned.
bool CHeadlessEngine::OpenImage(const void* target, const CImage32& image)
{
    (void)target;
    history->Clear();
    const bool ok = document->NewFromImage32(image);
    ResetViewTransform();
    view->Redraw();
    return ok;
}

// Codes here are 0 for a left turn, 1 for a right turn, 2 for a mirror and 3 for upside down.
// Another code changes nothing on the page and still returns true.
bool CHeadlessEngine::RotateOrFlip(int code)
{
    FinishStoppedStep(controller->EditContext());
    double cx = 0.0;
    double cy = 0.0;
    // The centre is read before the turn and set again at the end, so that the view stays on the
    // same document coordinates though the page may have changed shape.
    view->GetViewCenterInDoc(cx, cy);
    // Record codes: 0 turn right, 1 turn left, 3 mirror, 4 upside down;
    // document codes: 0 clockwise, 1 counter-clockwise, 2 mirror, 3 upside down.
    static constexpr int kRecord[4] = {1, 0, 3, 4};
    // Both tables are indexed by the caller's code and must agree: code 0 picks record 1 and turn
    // 1, both to the left, and code 2 picks record 3 and turn 2, both the mirror.
    static constexpr int kTurn[4] = {1, 0, 2, 3};
    bool turned = true;
    if (code >= 0 && code < 4) {
        // The step holds no pixels: a turn that did not happen leaves only
        // the step to withdraw, whose undo would turn the page.
        const CTentativeStep step(*history);
        // Memory can run out while recording or while turning. Either way the call goes on as if
        // the turn had returned false, so the step is withdrawn and the view is still centred.
        try {
            history->RecordDocumentTransform(kRecord[code], "");
            turned = document->RotateOrFlip(kTurn[code], nullptr);
        } catch (const std::bad_alloc&) {
            turned = false;
        }
        if (!turned)
            (void)history->WithdrawStep();
    }
    view->CenterOn(cx, cy);
    return turned;
}

// A size change memory ran out for goes back with its step: false then.
bool CHeadlessEngine::ResizeCanvas(int width, int height, int anchor)
{
    FinishStoppedStep(controller->EditContext());
    // The lambda answers whether the change is whole. It returns false early when the step could
    // not be recorded, so the canvas is never resized without a step to go back to.
    return WrittenWholeOrTakenBack(controller->EditContext(), [&] {
        if (!RecordedOrWithdrawn(*history, [&] { return history->RecordDocument(*document, ""); }))
            return false;
        // The count of missed tiles is taken before and after, because a resize can return true
        // and still have left tiles out. Only an unchanged count passes as a full success.
        const std::uint64_t missed = MissedDocumentTiles(*document);
        return document->ResizeCanvas(width, height, anchor, true, nullptr) && MissedDocumentTiles(*document) == missed;
    });
}

bool CHeadlessEngine::ResizeImage(int width, int height)
{
    FinishStoppedStep(controller->EditContext());
    // A layer that cannot scale would stay as it was under a recorded step.
    if (!ImageScaleKeepsContent(*document, width, height))
        return false;
    return WrittenWholeOrTakenBack(controller->EditContext(), [&] {
        if (!RecordedOrWithdrawn(*history, [&] { return history->RecordDocument(*document, ""); }))
            return false;
        const std::uint64_t missed = MissedDocumentTiles(*document);
        // The resize must stand first in this condition: the second count means something only
        // once the work is done.
        return document->ResizeImage(width, height, nullptr) && MissedDocumentTiles(*document) == missed;
    });
}

// --- Layers ---------------------------------------------------------------------------------

void CHeadlessEngine::AddLayer32()
{
    AddLayerByKind(controller->EditContext(), kAdd32bpp);
}

void CHeadlessEngine::AddLayer1()
{
    AddLayerByKind(controller->EditContext(), kAdd1bpp);
}

void CHeadlessEngine::AddLayer8()
{
    AddLayerByKind(controller->EditContext(), kAdd8bpp);
}

void CHeadlessEngine::AddFolder()
{
    AddLayerByKind(controller->EditContext(), kAddFolder);
}

// Unlike AddLayer32 this hands back the new layer, or null when either the recording or the adding
// failed. The layer that was active is left locked on success.
CMangaLayer* CHeadlessEngine::AddLayer32Recorded()
{
    FinishStoppedStep(controller->EditContext());
    CMangaLayer* added = nullptr;
    // A layer that cannot be had takes the lock back with the step.
    (void)WrittenWholeOrTakenBack(controller->EditContext(), [&] {
        if (!RecordedOrWithdrawn(*history, [&] { return history->RecordDocument(*document, ""); }))
            return false;
        // The lock is set after the document has been recorded, so the step holds the layer as it
        // was before.
        if (CMangaLayer* active = document->ActiveLayer())
            active->locked = 1;
        int index = 0;
        added = document->AddLayer32(&index, true, false);
        return added != nullptr;
    });
    return added;
}

void CHeadlessEngine::DuplicateLayers()
{
    // The qualifier is needed: inside this method the bare name finds the member itself, which
    // takes no arguments.
    vorn::DuplicateLayers(controller->EditContext());
}

void CHeadlessEngine::DeleteLayers()
{
    vorn::DeleteLayers(controller->EditContext());
}

void CHeadlessEngine::MoveLayerUp()
{
    MoveActiveLayerUp(controller->EditContext());
}

void CHeadlessEngine::MoveLayerDown()
{
    MoveActiveLayerDown(controller->EditContext());
}

void CHeadlessEngine::MergeDown()
{
    FinishStoppedStep(controller->EditContext());
    const int i = document->ActiveIndex();
    CMangaLayer* upper = document->ActiveLayer();
    // The layer below has the next lower index, so with layer 3 active the target is 2. Layer 0
    // has nothing beneath it, and the method ends before anything is recorded.
    CMangaLayer* lower = i >= 1 ? document->GetLayer(i - 1) : nullptr;
    if (!upper || !lower)
        return;
    // A lower layer that cannot take the whole upper one gets both back.
    WriteWholeOrTakeBack(controller->EditContext(), [&] {
        if (!RecordedOrWithdrawn(*history,
                                 [&] { return history->RecordMergeDown(*upper, i, *lower, i - 1, false, ""); }))
            return false;
        // The watch has to be set up before the merge, as it is asked afterwards whether the lower
        // layer got all its tiles.
        const CLayerTileWatch watch(*lower);
        if (!document->MergeDown(i)) {
            // Nothing merged: only the step goes.
            (void)history->WithdrawStep();
            // True although nothing was merged: the step is already withdrawn, and false would ask
            // the wrapper to take back a change that was never made.
            return true;
        }
        return watch.Whole();
    });
}

void CHeadlessEngine::MergeFolder()
{
    FinishStoppedStep(controller->EditContext());
    ChangeDocumentWholeOrTakeBack(controller->EditContext(), "", [&] { return document->MergeActiveFolder(); });
}

bool CHeadlessEngine::CanMoveLayerUp() const
{
    return document->CanMoveLayerUp();
}

bool CHeadlessEngine::CanMoveLayerDown() const
{
    return document->CanMoveLayerDown();
}

bool CHeadlessEngine::CanMergeDown() const
{
    return document->CanMergeDown();
}

bool CHeadlessEngine::CanDropLayer(int from, int to, bool* outForbidden) const
{
    return document->CanDropLayer(from, to, outForbidden);
}

bool CHeadlessEngine::CanToggleClipping(int below) const
{
    return document->CanToggleClipping(below);
}

int CHeadlessEngine::GetLayerDepth(int index) const
{
    return document->GetLayerDepth(index);
}

// --- Layer properties ---------------------------------------------------------------------

CMangaLayer* CHeadlessEngine::LayerToSet(int index)
{
    // Finishing a stopped step can change the layers, so the lookup comes after it and not before.
    // The result may be null, and the setters then return without doing anything.
    FinishStoppedStep(controller->EditContext());
    return document->GetLayer(index);
}

void CHeadlessEngine::RecordActiveProperties()
{
    const CMangaLayer* active = document->ActiveLayer();
    if (!active)
        return;
    // Setters call this before they write. When the recording fails, the exception leaves the
    // setter too, and the layer keeps its values.
    RecordWholeOrThrow(*history, [&] {
        return history->RecordLayerProperties(document->ActiveIndex(), *active, active->name, "");
    });
}

void CHeadlessEngine::Recomposite()
{
    // Marks the whole page, not just the area the layer covers, so callers need not know where its
    // pixels lie.
    document->InvalidateCompositeTiles(0, 0, document->width, document->height);
}

bool CHeadlessEngine::IsLayerVisible(int index) const
{
    // The layer getters use the lookup's result directly, so the index must name an existing
    // layer. The setters are more lenient and ignore an index without one.
    return document->GetLayer(index)->visible != 0;
}

void CHeadlessEngine::SetLayerVisible(int index, bool visible)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    // Showing or hiding a layer records no step, unlike opacity, blend mode or clipping, so it
    // cannot be undone by itself.
    layer->visible = visible ? 1 : 0;
    Recomposite();
}

int CHeadlessEngine::GetLayerOpacity(int index) const
{
    return document->GetLayer(index)->alpha;
}

void CHeadlessEngine::SetLayerOpacity(int index, int opacity)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    // Held to 0..255 before the narrowing cast, which would otherwise wrap: 300 becomes 255 and
    // not 44, and -5 becomes 0.
    layer->alpha = static_cast<std::uint8_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity));
    Recomposite();
}

int CHeadlessEngine::GetLayerBlendMode(int index) const
{
    return document->GetLayer(index)->mode;
}

void CHeadlessEngine::SetLayerBlendMode(int index, int mode)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    layer->mode = mode;
    Recomposite();
}

TBpp32 CHeadlessEngine::GetLayerColor(int index) const
{
    return document->GetLayer(index)->color;
}

void CHeadlessEngine::SetLayerColor(int index, TBpp32 colour)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    layer->color = colour;
}

std::wstring CHeadlessEngine::GetLayerName(int index) const
{
    return document->GetLayer(index)->name;
}

void CHeadlessEngine::SetLayerName(int index, const std::wstring& name)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    // A name does not show in the composite, so no tiles are marked here.
    layer->name = name;
}

bool CHeadlessEngine::GetLayerClipping(int index) const
{
    return document->GetLayer(index)->clipping != 0;
}

void CHeadlessEngine::SetLayerClipping(int index, bool clipping)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    layer->clipping = clipping ? 1 : 0;
    Recomposite();
}

bool CHeadlessEngine::GetLayerProtectAlpha(int index) const
{
    return document->GetLayer(index)->protectAlpha != 0;
}

void CHeadlessEngine::SetLayerProtectAlpha(int index, bool protect)
{
    CMangaLayer* layer = LayerToSet(index);
    if (!layer)
        return;
    RecordActiveProperties();
    // The flag leaves the pixels already there as they are, so the composite stays valid.
    layer->protectAlpha = protect ? 1 : 0;
}

bool CHeadlessEngine::IsFolderOpen(int index) const
{
    return document->GetLayer(index)->IsFolderOpen();
}

void CHeadlessEngine::SetFolderOpen(int index, bool open)
{
    // Opening or closing a folder is neither recorded nor followed by a recomposite.
    if (CMangaLayer* layer = LayerToSet(index))
        layer->SetFolderOpen(open);
}

// Gives 0 for a folder, which has no pixels of its own, and -1 for a kind not listed here.
int CHeadlessEngine::GetLayerBitDepth(int index) const
{
    switch (document->GetLayer(index)->kind) {
    case kLayer1bpp: return 1;
    case kLayer8bpp: return 8;
    case kLayer32bpp: return 32;
    case kLayerFolder: return 0;
    default: return -1;
    }
}

// --- History ------------------------------------------------------------------------------------

// An undo (0) or redo (1) step. One that could not put the document back
// whole may have changed the page: the view's tiles go as after any step,
// then the call ends in a bad_alloc. Stopped by memory, the step stays to be
// undone (redone), and the same call run again finishes it.
int CHeadlessEngine::StepHistory(int direction, const void* target)
{
    int kind = -1;
    // A step can fail in two ways: by throwing, or by returning with this flag cleared. Both reach
    // the caller as a bad_alloc, so the flags returned always belong to a step that was completed.
    bool complete = true;
    int flags = 0;
    try {
        flags = UndoRedoStep(direction, target, document, view, history, &kind, &complete);
    } catch (const std::bad_alloc&) {
        InvalidateIfHistoryChanged(false);
        throw;
    }
    InvalidateIfHistoryChanged(false);
    if (!complete)
        throw std::bad_alloc();
    return flags;
}

int CHeadlessEngine::Undo(const void* target)
{
    return StepHistory(0, target);
}

int CHeadlessEngine::Redo(const void* target)
{
    return StepHistory(1, target);
}

bool CHeadlessEngine::CanUndo() const
{
    return history->CanUndo();
}

bool CHeadlessEngine::CanRedo() const
{
    return history->CanRedo();
}

double DegreesToRadians(int degrees)
{
    // Dividing by 180.0 first keeps the fraction: 90 gives 0.5 and then about 1.5708. Whole-number
    // division would turn angles below 180 into 0.
    return degrees / 180.0 * 3.141592653589793;
}

double LevelGamma(int low, int mid, int high)
{
    const int e = high + 1;
    // Equal low and end points leave no range to place the mid point in.
    const double f = e != low ? static_cast<double>(mid - low) / (e - low) : 0.5;
    // The two slopes meet at 1 in the middle. Below it the value falls towards 0, above it rises
    // to 5 at the end of the range.
    const double r = f < 0.5 ? 2.0 * f : (f - 0.5) * 8.0 + 1.0;
    // Within one step of the middle the result is exactly 1, so a handle at 127, 128 or 129 of the
    // full range changes nothing.
    const int m = (low + e) / 2;
    return mid >= m - 1 && mid <= m + 1 ? 1.0 : r;
}

} // namespace vorn
