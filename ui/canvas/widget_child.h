#pragma once
// The canvas window: one per open document, shown in a sub-window of the
// document area. It embeds the document's engine editor (document, view,
// undo history, tool controller), blits what the view rendered, turns mouse,
// pen, wheel and key input into editor calls, and saves, opens and exports
// its document. The main window reaches it only through DocumentWindow.
// Definitions are split by concern:
//   widget_child.cpp           construction, set-up, close, title
//   widget_child_paint.cpp     paint handler, repaint entry points, layout
//   widget_child_input.cpp     mouse, pen, wheel, double-click, keys, cursor
//   widget_child_commands.cpp  undo, redo and the other document commands
//   widget_child_files.cpp     save, save as, export
//   widget_child_logo.cpp      the logo button's menu
//   widget_child_material.cpp  materials placed from the material panel
// Application thread only.
#include "ui/kit/document_window.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"
#include "engine/view/editor.h"

#include <QCursor>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <string>

class WindowServices;
class QAction;
class QImage;
class QMouseEvent;
class QScrollBar;
class QTabletEvent;
class ViewSliderAdapter;
class WidgetMaterialPaste;

namespace vorn {
class CAutoSaveSession;
class CImage1;
class CImage8;
class CMangaDocument;
struct TTabletState;
struct TViewButton;
} // namespace vorn

class WidgetChild : public QWidget, public DocumentWindow {
    Q_OBJECT
public:
    // `mainWindow` may be null (a window on its own, as in tests): then the
    // window uses the default options and refreshes no panels.
    explicit WidgetChild(WindowServices* mainWindow, QWidget* parent = nullptr);
    ~WidgetChild() override;

    // --- Document set-up: one of these, once, right after construction -------
    // A document of one layer (kind 1 8-bit, 2 32-bit colour, 0 1-bit).
    // False, with the window's empty document kept, when it cannot be made.
    [[nodiscard]] bool newDocument(int width, int height, int dpi, int layerKind);
    // One 32-bit layer holding a copy of the image.
    [[nodiscard]] bool newFromImage32(const vorn::CImage32& image, int dpi);
    // One 32-bit layer from a decoded picture (engine/image/picture_file.h),
    // taken over row by row and released before the window is set up, so a
    // large picture is never held twice.
    [[nodiscard]] bool newFromPicture(QImage picture, int dpi);
    // One 8-bit (grey) or 1-bit layer holding a copy of the image.
    [[nodiscard]] bool newFromImage8(const vorn::CImage8& image, int dpi);
    [[nodiscard]] bool newFromImage1(const vorn::CImage1& image, int dpi);
    // A one-layer document taking over the tiles of a tiled image (File >
    // Rasterize); nothing is copied.
    [[nodiscard]] bool newFromTiled32(vorn::TiledImage32&& image, int dpi);
    [[nodiscard]] bool newFromTiled8(vorn::TiledImage8&& image, int dpi);
    [[nodiscard]] bool newFromTiled1(vorn::TiledImage1&& image, int dpi);
    // Reads a native document; false (with the window's empty document
    // kept) when the file cannot be read, the reader's reason in *reason.
    // Layers that did not open whole become the open notice, and a save
    // over that file asks first. A read that takes a while shows a progress
    // window whose Cancel stops it: then false, with openCancelled() true
    // and no reason.
    [[nodiscard]] bool openKvx(const std::wstring& path, QString* reason = nullptr);
    bool openCancelled() const { return openWasCancelled; }
    // Reads a PSD file into 32-bit layers; false when it cannot be read,
    // the reader's reason in *reason. What the file held that a document
    // cannot keep becomes the open notice, and a save over that file asks
    // first.
    [[nodiscard]] bool openPsd(const std::wstring& path, QString* reason = nullptr);
    // Reads a PNG, JPEG, BMP or GIF file (engine/image/picture_file.h) into
    // one 32-bit layer at the resolution it states, with a PNG's or JPEG's
    // colour profile; false when it cannot be read or is refused, the reason
    // in *reason. A damaged file opens with that as the open notice.
    [[nodiscard]] bool openPicture(const QString& path, QString* reason = nullptr);
    // The message to show once the window is up (what the file it was
    // opened from held that was left out, or that it was damaged); empty
    // after the first call.
    QString takeOpenNotice();

    // --- DocumentWindow ------------------------------------------------------
    QWidget* widget() override { return this; }
    vorn::CMangaEditor& editor() override { return canvasEditor; }
    bool isReady() const override { return ready; }
    void setReady(bool on) override { ready = on; }
    void repaintDirtyArea() override;
    void requestFullRepaint() override;
    bool captureFilterTarget(vorn::TFilterContext& context) override;
    void updateLayout() override;
    void invalidateView() override;
    void clearViewCache() override;
    void updateCursor() override;
    QPoint cursorPosition() const override { return localCursorPos; }
    void requestPartialRepaint() override;
    void zoomToFit() override;
    void showBrushSizePreview(double size, bool centred) override;
    void updateWindowTitle(const QString& path) override;
    bool isTransformFloating() const override;
    bool transformHasChange() const override;
    void finishTransform(bool ask) override;
    void applyTransform() override;
    void showFinishedStep() override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void trimCanvas() override;
    void changeResolution() override;
    void resizeCanvas() override;
    void rotateCanvasLeft() override;
    void rotateCanvasRight() override;
    void mirrorCanvas() override;
    void onKeyPress(QKeyEvent* event) override;
    void onKeyRelease(QKeyEvent* event) override;
    void onPenProximity(QEvent* event) override;
    void addMaterial(int x, int y, const QByteArray& data) override;

    // --- State ---------------------------------------------------------------
    // The undo history counts a change (commits and redos up, undos down)
    // and the document is marked modified (a save clears the mark).
    bool hasUnsavedChanges() const;
    vorn::CMangaDocument* document() const { return canvasEditor.Document(); }
    // The document's name: its file's full path, or "Untitled".
    QString documentName() const;
    // Repaints the area of the circle last drawn at the pointer together with
    // the new one's when one is pending (brushPreviewPending), else only
    // clears the old.
    void repaintBrushCircle();
    void updateToolCursor();
    // A material paste waits on this window and takes its pointer input.
    bool hasPendingMaterialPaste() const;
    // The tool controller shows the hand, rotate or zoom cursor: those keep
    // working on the view while a material paste is pending.
    bool isViewCursor() const;
    // Width and height of the box of the selected pixels; the canvas size
    // when nothing is selected.
    void selectionExtent(int& outWidth, int& outHeight) const;
    // The logo button's menu at the cursor: clear the layer, post the
    // image, open the image service's page (widget_child_logo.cpp).
    void showLogoMenu();
    QAction* actClearLayer = nullptr;
    QAction* actShareImage = nullptr;
    QAction* actOpenWebsite = nullptr;
    // View commands: they change how the document is shown, never the
    // document, and record no undo step.
    void zoomIn() override;
    void zoomOut() override;
    void zoom100();
    void zoom200();
    void flipView() override;
    void resetViewRotation() override;
    void rotateViewRight() override;
    void rotateViewLeft() override;

    // --- Saving and export (widget_child_files.cpp) --------------------------
    // Each of these first passes DocumentWindow::prepareForOutput: refused
    // (false) while the window is busy, and a floating transform ended, so
    // no file misses the lifted pixels.
    // Saves to the document's file (through saveAs while it has none). True
    // only when a file was written; false when cancelled or failed (the
    // failure shown to the user).
    bool save();
    bool saveAs();
    // Writes the document to `path` as the suffix says: ".kvx" the native
    // format, ".psd" PSD, png/jpg/jpeg/bmp a flat picture. A native or PSD
    // save names the document after the file and clears its modified state;
    // a flat save of a layered document is an export and leaves both. The
    // old file stays intact on failure. `asked` skips the question about
    // lost layers (the caller asked).
    bool saveToPath(const QString& path, bool asked = false);
    // File > Export: the export dialog, then a picture file or the
    // clipboard. True when something was written.
    bool exportImage();
    // File > Export CMYK: the composite through the soft-proof transform as
    // a CMYK PSD. Refused with a hint unless the CMYK soft proof is on.
    bool exportCmyk();

    // A change the undo history does not record (a recovered document, new
    // colour settings) that the close question counts as unsaved.
    bool unsavedExtraChange = false;
    // The window's auto-save: its own folder and step-wise writer, made with
    // the main window's controller (a process-wide one for a window without
    // a main window).
    vorn::CAutoSaveSession* autoSaveSession() { return autoSave.get(); }

signals:
    // Every key press (true) and release (false) in this window, with its
    // view: the layer dock's thumbnail hover follows Ctrl.
    void heldKeysChanged(bool pressed, const vorn::CMangaView* view);
    void closed(WidgetChild* window);

public slots:
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void onScrollBarX(int);
    void onScrollBarY(int);
    void scrollBarMoved();
    // The button strip over the current material item (rotate, raise,
    // lower, delete, properties) and the handles' hit size, at the UI
    // scale (widget_child_material.cpp).
    void onUiPixelRatioChanged();
    void onActPelmoq0(bool);
    void onActPelmoq1(bool);
    void onActPelmoq2(bool);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    // The scroll bars' enter and leave: the pointer leaves and enters the view.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Touch contacts: one draws like the mouse, two pan and zoom the view.
    bool event(QEvent* event) override;

public:
    // How a release reached the window: from the pointer, or made for a
    // gesture whose own release went elsewhere. That one only ends the
    // gesture: it places no new text.
    enum class ReleaseFrom { Pointer, LostGesture };
    // Shared by the mouse and the pen: press, move and release in window
    // pixels with the sample's pressure.
    void canvasPress(double x, double y, Qt::MouseButton button, double pressure);
    void canvasMove(double x, double y, double pressure);
    void canvasRelease(double x, double y, Qt::MouseButton button, double pressure,
                       ReleaseFrom from = ReleaseFrom::Pointer);
    // A pointer event that reached a widget other than a canvas window
    // (gesture_watch.h): a gesture under way in a canvas window ends where it
    // was last seen when the event shows it over, as the same event there
    // would. Other events change nothing.
    static void endGestureShownOverElsewhere(const QEvent& event);
    // What a native pen filter stores: pressure in (0, 1), else none.
    void setPenPressure(double pressure, bool eraserButton);
    double storedPressure() const { return storedPenPressure; }
    // The text tool's release at a window point: the text dialog for a new
    // text layer there, when the press and the release allow it
    // (widget_child_text.cpp).
    void placeNewText(double releaseX, double releaseY);
    // A double-click with the text tool on a text object or text layer
    // opens it in the text dialog; false when there is none.
    bool editTextAtPointer();
    // Last repaint region asked for by repaintDirtyArea (for checks).
    QRect lastDirtyRepaint() const { return lastDirtyRect; }
    // A warning box with the document window's text textIndex and the path.
    void showFileError(int textIndex, const QString& path);

private:
    void finishSetup();
    // The window takes the new document and is set up for it; false, with
    // its document kept, for a null one.
    [[nodiscard]] bool adoptDocument(std::unique_ptr<vorn::CMangaDocument> fresh);
    // The logo button's action and menu entries, and what the material
    // button strip's property button opens (widget_child_logo.cpp).
    void connectLogoAndMaterialHooks(vorn::TViewButton& logo);
    // After a release on a floating transform: the bars follow it (the mesh
    // grid is fixed from the first release on).
    void transformReleased();
    // After a transform was applied or put back: the bars hidden, one
    // relayout at the final size, the panels refreshed with `flags`.
    void showTransformEnded(int flags);
    // The monitor's profile, when one is known, as the colour manager's
    // output profile; its use as the main window's setting says.
    void applyDisplayProfile();
    // After a document arrived from a file or the dialog: the view sized to
    // the window and rendered.
    void adoptDocument();
    bool isBrushCircleShown() const;
    void drawBrushCircle(QPainter& painter, bool centred);
    // Whether the pointer is over the view: the window less its scroll bars.
    void setPointerOverView(bool over);
    // Hands the pointer position to the pending material paste, unless
    // the tool is working on the view; true when it did.
    bool divertToPaste(void (WidgetMaterialPaste::*step)(QPointF), double x, double y);
    void wheelZoomStep(bool backward);
    // A view command's common end: scroll bars, repaint, navigator.
    void finishViewCommand(int flags);
    void rotateViewStep(int direction);
    // One undo (0) or redo (1) step and the refresh after it.
    void stepHistory(int direction);
    void afterInput(int flags, bool release);
    // A pen sample: a hover, the pen as the pointer, a material paste's
    // step, or a sample on the pen's own road to the editor.
    void takePenSample(const QTabletEvent& event, ReleaseFrom from);
    // With "use tablet and mouse at the same time": the pen drives the
    // window's own press, move and release as the mouse does (material
    // paste, text placement and status included), and the tool controller
    // takes each sample as well while strokes follow tablet positions.
    void penAsPointer(const QTabletEvent& event, bool tabletPositions, ReleaseFrom from);
    // A gesture whose release never arrived (taken by a popup, a dialog or
    // another window, or the pen lifted or put away unseen) is ended by the
    // next event that shows it over, in whichever canvas window that event
    // comes: the pen's by a hover, a press of either pointer, or the mouse's
    // by a move without its button, a press, or the pen's next event.
    void endGestureOverBy(const QTabletEvent& event);
    void endGestureOverBy(const QMouseEvent& event);
    // A release reaching this window while a gesture is under way in
    // another canvas window, whose own release Qt handed here: it ends that
    // gesture there and nothing here (true).
    bool endsGestureOfAnotherWindow(const QEvent& release);
    // The gesture under way in this window, pen or mouse, released where it
    // was last seen: what it drew is kept as one undo step, and nothing is
    // drawn toward where the pointer is now. releaseMayFollow: the pointer
    // may still be down, so its own release, if it comes, ends nothing more.
    void endGestureWhereLastSeen(bool releaseMayFollow);
    // The pen's release at its last position in this window.
    void liftPenWhereLastSeen();
    // The program's windows lost the pointer mid-gesture (deactivated, a
    // popup took the input, the application left the foreground): the
    // gesture ends in whichever canvas window it is under way.
    void endInterruptedGesture();
    // A mouse release's pressure: with native pressure on, the pen's stored
    // pressure or next to none, so the stroke tapers as a pen lift does.
    double mouseReleasePressure() const;
    // A pointer went up: panels, snap button and navigator follow.
    void afterRelease(int flags);
    bool writeNative(const QString& path);
    // False when the user declines to save over the file the document was
    // opened from with parts left out.
    bool confirmSaveOverLosses(const QString& path);

    WindowServices* mainWindow = nullptr;
    bool ready = false;
    // The engine side of this window (document, view, history, tools),
    // handed out as editor().
    vorn::CMangaEditor canvasEditor;
    QUuid uuid;
    QPoint globalCursorPos;
    QPoint localCursorPos;
    bool mouseInside = false;
    bool cursorInView = false;
    double pointerX = 0.0;
    double pointerY = 0.0;
    double pressX = 0.0;
    double pressY = 0.0;
    bool rightButtonHeld = false;
    // The button whose press began the drag under way; none between drags.
    Qt::MouseButton dragButton = Qt::NoButton;
    // Releases still to come of gestures ended before them: they end
    // nothing more. An event that shows the button or the pen's tip up
    // clears them.
    Qt::MouseButtons mouseReleasesOwed = Qt::NoButton;
    bool penReleaseOwed = false;
    // One of the window's input handlers runs, perhaps waiting on a dialog
    // it opened: its gesture is not ended under it.
    bool inputRunning = false;
    double storedPenPressure = -1.0;
    int paintTimeMs = 0;
    int cacheSerial = -1;
    bool fullRedraw = false;
    // The view was rendered whole just before the full repaint that
    // follows: the paint only shows it.
    bool displayJustRendered = false;
    bool partialRedraw = false;
    bool brushPreviewPending = false;
    bool brushPreviewCentred = false;
    double brushPreviewSize = 0.0;
    // Where the circle at the pointer was last drawn, with its margin; empty
    // while none is on screen.
    QRect brushCircleRect;
    QRect lastDirtyRect;
    // The product logo, shown as an on-canvas button at the top right.
    vorn::CImage32 logoImage{1, 1};
    QScrollBar* hScrollBar = nullptr;
    QScrollBar* vScrollBar = nullptr;
    std::unique_ptr<ViewSliderAdapter> hSlider;
    std::unique_ptr<ViewSliderAdapter> vSlider;
    std::unique_ptr<vorn::CAutoSaveSession> autoSave;
    QString openNotice;
    // The file the document came from with parts left out, until a save
    // writes over it, and whether it is a PSD file (else a native one).
    QString lossyPath;
    bool lossyPathIsPsd = false;
    bool openWasCancelled = false;
};

// The last sample of the pen, shared by every canvas window and linked to
// their tool controllers.
vorn::TTabletState& lastTabletSample();
