#pragma once
// What the canvas windows, dock panels and dialogs ask of the program's main
// window. They see the window only through this interface, so they build and
// test without it; the main window implements it and registers itself once
// its docks exist (setWindowServices). Application thread only.
#include <QString>

#include <optional>
#include <vector>

class ConfigFile;
class DocumentChanges;
class DocumentWindow;
class QDropEvent;
class QMdiArea;
class QWidget;
class WidgetFileDroppableBase;
struct MainOptions;
struct SettingsPaths;

namespace vorn {
class CAutoSaveController;
}

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // --- The window and its document area ------------------------------------------
    // The top-level widget: the parent and anchor of dialogs.
    virtual QWidget* windowWidget() = 0;
    // The canvas window of the active sub-window; null when there is none.
    virtual DocumentWindow* currentChild() const = 0;
    // The tabbed area holding the canvas windows; null before it exists.
    virtual QMdiArea* documentArea() const = 0;
    // A long operation runs (the busy indicator shows): canvas windows defer
    // their relayout meanwhile.
    virtual bool isProcessing() const = 0;
    // Where the panels subscribe to the changes of the active document.
    virtual DocumentChanges& documentChanges() = 0;

    // --- Refreshing ---------------------------------------------------------------------
    // Refreshes the active canvas window as the UpdateFlags bits ask and
    // publishes their change set (with DocumentChanges::Command) to the panels.
    virtual void updatePanels(int flags) = 0;
    virtual void updateUndoRedoButtons() = 0;
    virtual void updateStatusBar() = 0;
    // A short notice in the status line's hint place, kept there until the
    // next press on a canvas (an empty text takes it away): what a tool or a
    // command went short of, where a message box would stop the painter's
    // work.
    virtual void showStatusNotice(const QString& text) = 0;
    // The Edit menu's states follow the active document.
    virtual void onEditMenu() = 0;

    // --- Free transform and material paste ---------------------------------------------
    virtual void cancelPendingTransform() = 0;
    // Applies a floating transform as its bar's OK does; false when none
    // was pending or it was refused.
    virtual bool applyPendingTransform() = 0;
    virtual void hideTransformBars() = 0;
    // The bars' numbers follow the transform.
    virtual void refreshTransformBars() = 0;
    // After a drag of the transform's handles: the bars' numbers follow it,
    // and the mesh grid's size can no longer be chosen.
    virtual void transformReleased() = 0;
    virtual void cancelMaterialPaste() = 0;

    // --- Settings of the run -------------------------------------------------------------
    virtual MainOptions& mainOptions() = 0;
    virtual const SettingsPaths& settingsPaths() const = 0;
    // Config.ini of the run; null while it is not open.
    virtual ConfigFile* configSettings() const = 0;
    virtual QString installationId() const = 0;
    virtual void addRecentFile(const QString& path) = 0;
    // The auto-save of the run every canvas window takes part in; null
    // while there is none.
    virtual vorn::CAutoSaveController* autoSaveController() = 0;
    // The brush sizes the brush-size panel offers, in its order.
    virtual std::vector<double>& brushSizeSteps() = 0;
    // The text bar's anti-aliasing choice; nothing when there is no text bar.
    virtual std::optional<bool> textBarAntiAlias() const = 0;

    // --- Commands -------------------------------------------------------------------------
    // Opens the document at `path` in a new canvas window; `remember` records
    // its folder and the recent list. Null when it was not opened.
    virtual DocumentWindow* openDocumentFile(const QString& path, bool remember) = 0;
    // File > Open's dialog.
    virtual void showOpenDialog() = 0;
    // The snap state of the active document changed: the window's snap
    // settings action follows it.
    virtual void snapStateChanged() = 0;
    // Layer > Clear on the active document, through the window's checks.
    virtual void clearActiveLayer() = 0;
    // The halftone layer's dialog and command; its menu entry is retired.
    virtual void addHalftoneLayer() = 0;
    // The frame properties dialog of the window's current frame layer.
    virtual void editFrameProperties(DocumentWindow& window) = 0;
    virtual void setPathTool() = 0;
    // The pen's eraser end came near (true) or the tip did: the tool follows.
    virtual void onPenTail(bool eraserNear) = 0;

    // --- Files dragged over the window ---------------------------------------------------
    virtual void beginFileDrag(QDropEvent* event) = 0;
    virtual void moveFileDrag(QDropEvent* event) = 0;
    virtual void endFileDrag() = 0;
    // Shows the window's drop hints over `target` while files are dragged.
    virtual void addDropOverlay(WidgetFileDroppableBase* target) = 0;
};

// The registered window; null before the main window has built its docks and
// after it is gone.
WindowServices* windowServices();
void setWindowServices(WindowServices* services);
