#pragma once
// What the main window asks of a canvas window: the one document window of
// each open document, shown in a sub-window of the document area. The main
// window's routing, menu states, timers and update dispatcher reach the
// active document only through this interface (MainWindow::currentChild), so
// the canvas window plugs in by implementing it:
//
//     class WidgetChild : public QWidget, public DocumentWindow { ... };
//
// and every sub-window whose widget implements it counts as a document
// window. Application thread only.
#include <QPoint>
#include <QString>

class QByteArray;
class QEvent;
class QKeyEvent;
class QWidget;

namespace vorn {
class CMangaEditor;
struct TFilterContext;
}

class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;

    // The widget in the sub-window (the object that implements this).
    virtual QWidget* widget() = 0;
    // The engine side: document, view, undo history and tool controller.
    virtual vorn::CMangaEditor& editor() = 0;

    // Set once the window is installed in the document area; painting and the
    // main window's periodic work skip a window until then.
    virtual bool isReady() const = 0;
    virtual void setReady(bool ready) = 0;

    // --- Repaint and layout ---------------------------------------------------
    // The bounding rectangle of what the view marked dirty; nothing when empty.
    virtual void repaintDirtyArea() = 0;
    virtual void requestFullRepaint() = 0;
    // Frames a filter preview pass: the visible area at the preview level as
    // the work rectangle, the preview's mask level when something is
    // selected, the layer's offset at that level and the sample step. False
    // (context untouched) for a window that has no filter preview.
    virtual bool captureFilterTarget(vorn::TFilterContext& /*context*/) { return false; }
    // Scroll bars, view size, display, then a full repaint.
    virtual void updateLayout() = 0;
    // Drops the view's display cache and repaints everything.
    virtual void invalidateView() = 0;
    // Drops the view's display cache when the document changed since.
    virtual void clearViewCache() = 0;
    // Maps the global cursor position into the window and updates the cursor.
    virtual void updateCursor() = 0;
    // The cursor position in window pixels as the last updateCursor took it.
    virtual QPoint cursorPosition() const = 0;
    // Repaints the picture and the overlay marks (the marching ants) queued
    // since, without rendering the document again.
    virtual void requestPartialRepaint() = 0;
    virtual void zoomToFit() = 0;
    // Shows a brush circle of the size (document pixels) until the pointer
    // moves, in the window's centre or at the pointer.
    virtual void showBrushSizePreview(double /*size*/, bool /*centred*/) {}
    // The title from the document's name ("Untitled" when it has none).
    virtual void updateWindowTitle(const QString& path) = 0;

    // --- View steps (the navigator's buttons and wheel) ---------------------------
    // Each changes how the document is shown, never the document, and
    // refreshes the panels that show the view. Zooming waits while a
    // material paste is pending on the window.
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    virtual void rotateViewLeft() = 0;
    virtual void rotateViewRight() = 0;
    virtual void resetViewRotation() = 0;
    virtual void flipView() = 0;

    // --- Free and mesh transform ------------------------------------------------
    // Pixels are lifted into the view's free transform.
    virtual bool isTransformFloating() const = 0;
    virtual bool transformHasChange() const = 0;
    // Writes floating pixels back where they came from (asking first when
    // `ask` and something changed); nothing when none float.
    virtual void finishTransform(bool ask) = 0;
    // Applies the floating transform as one undo step.
    virtual void applyTransform() = 0;
    // Its commands refuse now (vorn::CMangaEditor::IsBusy): a tool operation
    // runs, the document is locked or the engine is busy.
    bool isBusy();
    // An undo or redo whose try memory stopped part way left a page that is
    // neither before nor after the step: the try is finished, so that what
    // is read next (written out, previewed over, picked in a panel) is a
    // page the history knows, and the window shows what the step changed
    // (showFinishedStep). When it stops again, bad_alloc, the window
    // refreshed all the same. True when a try was finished: an index read
    // from the page before may now name another layer.
    bool finishStoppedStep();
    // Refreshes what the steps finished by the commands' gates changed
    // (vorn::CMangaHistory::TakeFinishedStepFlags); nothing when none was.
    virtual void showFinishedStep() {}
    // The rule of every path that writes the document's pixels out (save,
    // export, print, rasterize, numbered frames, posting, the close
    // question). While the window is busy it refuses (false): a stroke or a
    // moved selection is only half in the layers. An undo or redo memory
    // stopped part way is finished (finishStoppedStep): when it cannot be,
    // bad_alloc, nothing written. Otherwise nothing floats
    // outside the layers afterwards: a transform with a change is applied as
    // its bar's OK would (one undo step); one without a change, or one its
    // layer refuses (hidden or locked), is put back where it was lifted.
    // Material overlays left with holes by memory running out are drawn
    // again; when they still cannot be had whole, bad_alloc.
    [[nodiscard]] bool prepareForOutput();

    // --- Edit commands (each records its undo step and refreshes itself) -----
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void trimCanvas() = 0;
    virtual void changeResolution() = 0;
    virtual void resizeCanvas() = 0;
    virtual void rotateCanvasLeft() = 0;
    virtual void rotateCanvasRight() = 0;
    virtual void mirrorCanvas() = 0;

    // --- Input handed on by the main window ------------------------------------
    virtual void onKeyPress(QKeyEvent* event) = 0;
    virtual void onKeyRelease(QKeyEvent* event) = 0;
    // Tablet proximity (enter or leave) while this window is active.
    virtual void onPenProximity(QEvent* event) = 0;
    // A material dragged from the material panel and dropped at (x, y) of the
    // document area; `data` is the drag's material record.
    virtual void addMaterial(int x, int y, const QByteArray& data) = 0;
};
