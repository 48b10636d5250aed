#pragma once
// The frame every editing command shares: the update flags it returns to the
// main window's dispatcher, the wait-cursor and engine-busy sections that end
// on every way out, and the few questions commands ask before they record.
//
// A command resolves the document and the active layer, refuses before it
// records anything (so a refusal leaves document and history untouched),
// records exactly one undo step, changes the document, calls a change
// notification (change_notify.h) and returns its flags.
#include "engine/history/undo_redo_step.h"
#include "platform/wait_cursor.h"

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
struct TEditContext;

// The combinations the commands return.
inline constexpr int kUpdateNone = 0;
inline constexpr int kUpdateLayerNavi = UpdateFlags::LAYER | UpdateFlags::NAVI; // 0x11
inline constexpr int kUpdateLayerNaviWindow = UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD; // 0x111
inline constexpr int kUpdateLayerNewNaviWindow = UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD; // 0x121
inline constexpr int kUpdateMoved = kUpdateLayerNewNaviWindow; // 0x121
inline constexpr int kUpdateLayerNewNaviLayout =
    UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R; // 0x221
inline constexpr int kUpdateRowsWindow = UpdateFlags::NAVI_R | UpdateFlags::CHILD | UpdateFlags::LAYER_R; // 0x920
inline constexpr int kUpdatePasted = kUpdateRowsWindow; // 0x920
inline constexpr int kUpdateRowsLayout =
    UpdateFlags::NAVI_R | UpdateFlags::CHILD_R | UpdateFlags::LAYER_R; // 0xA20
inline constexpr int kUpdateFlattened = kUpdateRowsLayout; // 0xA20
// 0xB21
inline constexpr int kUpdateEverything =
    UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD | UpdateFlags::CHILD_R | UpdateFlags::LAYER_R;

// Sets the engine-busy flag and puts it back as it was found on leaving,
// so a nested section never clears the flag of the one around it.
class CEngineBusyScope {
public:
    CEngineBusyScope();
    ~CEngineBusyScope();
    CEngineBusyScope(const CEngineBusyScope&) = delete;
    CEngineBusyScope& operator=(const CEngineBusyScope&) = delete;

private:
    bool previous_;
};

// An operation started while the engine is busy (a long operation keeps the
// event loop turning for its progress) or while a whole-document operation
// holds the document's lock refuses before it records or changes anything.
// True, too, without a document. Otherwise, with the context's history, an
// undo or redo that memory stopped part way is finished first
// (FinishPendingStep), so the operation works on a page the history knows;
// when it cannot be, bad_alloc, nothing recorded.
bool EditingRefused(const TEditContext& context);

// That finishing alone, for an operation that asks nothing else before it
// reads the page: nothing without a document or a history. The finished
// step's update flags are kept in the history (KeepFinishedStepFlags) for
// the window's refresh, and so is a refresh of everything when the try
// stops again.
void FinishStoppedStep(const TEditContext& context);
// The same for an operation given only the document and its history: no
// view is redrawn, the caller's refresh shows the kept flags.
void FinishStoppedStep(CMangaDocument& document, CMangaHistory& history);

// The active layer is of a raster kind (1, 8 or 32 bits).
bool IsActiveLayerRaster(const TEditContext& context);

// The layer's index in the context's document, -1 when it is not there.
int IndexOfLayer(const TEditContext& context, const CMangaLayer* layer);

} // namespace vorn
