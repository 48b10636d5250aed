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

class CMangaLayer;
struct TEditContext;

// The two bits the dispatcher has no name for, beside EUpdateFlag.
inline constexpr int kUpdateBit2 = 0x2;
inline constexpr int kUpdateBit80 = 0x80;

// The combinations the commands return.
inline constexpr int kUpdateNone = 0;
inline constexpr int kUpdateLayerNavi = kUpdateLayerList | kUpdateNavigator;                                // 0x11
inline constexpr int kUpdateLayerNaviWindow = kUpdateLayerList | kUpdateNavigator | kUpdateWindow;           // 0x111
inline constexpr int kUpdateLayerNewNaviWindow = kUpdateLayerList | kUpdateNavigatorNew | kUpdateWindow;     // 0x121
inline constexpr int kUpdateMoved = kUpdateLayerNewNaviWindow | kUpdateBit2;                                 // 0x123
inline constexpr int kUpdateLayerNewNaviLayout = kUpdateLayerList | kUpdateNavigatorNew | kUpdateWindowLayout; // 0x221
inline constexpr int kUpdateRowsWindow = kUpdateNavigatorNew | kUpdateWindow | kUpdateLayerRows;            // 0x920
inline constexpr int kUpdatePasted = kUpdateRowsWindow | kUpdateBit80;                                       // 0x9A0
inline constexpr int kUpdateRowsLayout = kUpdateNavigatorNew | kUpdateWindowLayout | kUpdateLayerRows;      // 0xA20
inline constexpr int kUpdateFlattened = kUpdateRowsLayout | kUpdateBit80;                                    // 0xAA0
inline constexpr int kUpdateEverything =
    kUpdateLayerList | kUpdateNavigatorNew | kUpdateWindow | kUpdateWindowLayout | kUpdateLayerRows;       // 0xB21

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
// True, too, without a document.
bool EditingRefused(const TEditContext& context);

// The active layer is of a raster kind (1, 8 or 32 bits).
bool IsActiveLayerRaster(const TEditContext& context);

// The layer's index in the context's document, -1 when it is not there.
int IndexOfLayer(const TEditContext& context, const CMangaLayer* layer);

} // namespace vorn
