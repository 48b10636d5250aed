/*
 * Shows the active document's layers as rows and turns clicks, menu choices and dropped files into
 * layer edits. Drawing and hit testing are left to `view`, which answers a pointer event with
 * update flags and an action code; the handlers here translate these into selection changes,
 * engine commands or dialogs, then have the canvas and the other panels drawn again. Clicks and
 * dialogs first finish an undo or redo that stopped part way, because that can change which layer
 * a row stands for. Dialogs preview on the live layer, so its old state is put back before a step
 * is recorded.
 */
#include "ui/panels/widget_layer_list.h"

#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/picture_refusal.h"
#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_context.h"
#include "ui/kit/panel_drawing.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "l10n/uitext.h"
#include "ui/canvas/widget_central.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/edit/layer_panel_commands.h"
#include "engine/edit/open_as_layer.h"
#include "engine/history/manga_history.h"
#include "engine/support/interface_style.h"
#include "engine/support/rect.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/view/canvas_view.h"
#include "platform/wait_cursor.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

// Shared by all lists and tested before use: while none is set, asking for the properties of a
// layer that is neither text nor vector opens nothing.
WidgetLayerList::PropertiesDialog WidgetLayerList::propertiesDialog;

namespace {

// Design size to screen pixels, rounded down: at a scale of 1.25, `u(9)` is 11.
int u(int n)
{
    return static_cast<int>(n * vorn::UiScale());
}

QString listText(int id)
{
    return UiText::layerList(AppContext::instance(), id);
}

// A resource icon in the variant for the UI scale; 1 x 1 when it does not
// load.
void loadIcon(vorn::CImage32& image, const char* path, bool ratioVariant)
{
    // With `ratioVariant` false the plain file is loaded and the caller does the scaling, as for
    // the gear. The 1 x 1 fallback leaves later code an image with valid dimensions.
    const QString file = QString::fromLatin1(path);
    const QString chosen = ratioVariant ? pixelRatioImagePath(file, vorn::UiScale()) : file;
    if (vorn::ReadPictureImage(chosen, image) != vorn::EPictureRead::Ok)
        (void)image.Resize(1, 1);
}

// The preview of the layer property dialog: the layer fitted into a
// u(200) square, on the checkerboard where it may be transparent.
vorn::CImage32 propertiesPreview(const vorn::CMangaDocument& document, const vorn::CMangaLayer& layer)
{
    const int box = std::max(1, u(200));
    vorn::TRect fitted;
    // Both layer sides are raised to at least 1, so a layer without a size cannot bring a zero
    // into the proportion.
    vorn::FitAspect(box, box, std::max(1, layer.GetWidth()), std::max(1, layer.GetHeight()), fitted);
    vorn::CImage32 preview;
    vorn::CImage8 coverage;
    // If either image cannot be sized, the preview goes back undrawn and the dialog can still
    // open.
    if (!preview.Resize(std::max(1, fitted.width), std::max(1, fitted.height))
        || !coverage.Resize(preview.width, preview.height))
        return preview;
    preview.Fill(0);
    (void)coverage.Fill(0);
    // A folder has no picture of its own to show and gets a plain white one.
    if (layer.IsFolder()) {
        preview.Fill(0xffffffffu);
        return preview;
    }
    // Both targets are passed, and the layer's kind decides which one is used below: the coverage
    // for 1-bit and 8-bit layers, the colour image for the others.
    layer.DrawThumbnail(preview, coverage);
    const vorn::CEngineSettings* settings = document.engineSettings;
    const vorn::TBpp32 a = settings ? settings->checkerColor1 : 0xfff8f8f8u;
    const vorn::TBpp32 b = settings ? settings->checkerColor2 : 0xffe8e8e8u;
    // Half the canvas cell, as the preview is small: the fallback of 16 gives 8. The lower bound
    // matters for a cell of 1, whose half would be 0.
    const int cell = std::max(1, (settings ? settings->checkerCell : 16) / 2);
    if (layer.kind == vorn::kLayer1bpp || layer.kind == vorn::kLayer8bpp) {
        (void)preview.FillChecker(a, b, cell);
        // The coverage is painted in opaque black whatever the layer's own colour is.
        vorn::TPaintOp32 op;
        op.mode = vorn::EPaintMode::kColourNormal;
        op.coverageColour = 0xff000000u;
        (void)vorn::BlitImage8To32(op, preview, 0, 0, coverage);
    } else {
        (void)preview.FlattenOnChecker(a, b, cell);
    }
    return preview;
}

// The font entry of a stored style is looked up again, so the dialog shows
// the family installed now.
void refreshTextFont(vorn::TTextStyle& style)
{
    // Keeps the font name and only looks up its character set again.
    style.SetFont(style.font, vorn::GetGdiFontCharset(style.font));
}

// The text dialog run on the layer being edited, its preview drawing into
// that layer: the edit puts back exactly that layer or object afterwards, so
// a preview written anywhere else would stay without an undo step.
vorn::TTextDialogRun textDialogRun(DocumentWindow& window, vorn::CMangaDocument& document, int layerIndex)
{
    // The window and the document are captured by reference, so the returned function must run
    // while both exist; the callers pass it straight into the edit call. The layer is captured by
    // index and looked up at each preview, so no layer pointer is held while the dialog is open.
    return [&window, &document, layerIndex](vorn::TTextStyle& style) {
        WindowServices* main = panelMainWindow();
        DialogText dialog(main ? main->configSettings() : nullptr);
        dialog.setPreviewTarget({[&document, layerIndex] { return document.GetLayer(layerIndex); },
                                 [&window] {
                                     window.requestFullRepaint();
                                     refreshPanels(UpdateFlags::LAYER_R);
                                 }});
        // The style is both input and result. It is written back only after OK, so a cancelled
        // dialog leaves the caller's style as it was.
        dialog.setTextStyle(style);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.getTextStyle(style);
        return true;
    };
}

// The property fields a dialog may change while it previews, with the name.
// Put back by exchange, which needs no memory, so that the layer can be put
// back also when memory ran out; a second call changes nothing.
struct SavedProperties {
    // Only the `TLayerProps` base part of the layer is copied, not its pixels or objects; a dialog
    // that changed those would not be undone by this.
    vorn::TLayerProps props;
    std::wstring name;
    bool restored = false;

    // Copying the name can run out of memory, so the object has to be built before the dialog
    // touches the layer.
    explicit SavedProperties(const vorn::CMangaLayer& layer) : props(layer), name(layer.name) {}
    void restore(vorn::CMangaLayer& layer) noexcept
    {
        // The guard is needed because a swap undoes itself: a second one would bring the dialog's
        // name back into the layer.
        if (restored)
            return;
        static_cast<vorn::TLayerProps&>(layer) = props;
        layer.name.swap(name);
        restored = true;
    }
};

} // namespace

WidgetLayerList::WidgetLayerList(QWidget* parent) : WidgetFileDroppableBase(parent)
{
    // Moves must arrive without a pressed button too, for the hover display.
    setMouseTracking(true);
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    view.Attach(scrollBar, 0);
    view.compactThumbnailColumn = false;
    // Loads the icons once here, so the view has them before the first paint.
    onUiPixelRatioChanged();

    actionFore2Lc = new QAction(listText(0), this);
    actionLc2Fore = new QAction(listText(1), this);
    // Has no text yet; `prepareContextMenu` sets it when the entry is shown.
    actionEntrenchEffect = new QAction(this);
    actionCombineInFolder = new QAction(listText(4), this);
    actionImportAsSelection = new QAction(listText(5), this);
    actionImportAsSelectionAdd = new QAction(listText(6), this);
    connect(actionFore2Lc, &QAction::triggered, this, &WidgetLayerList::onMenuFore2Lc);
    connect(actionLc2Fore, &QAction::triggered, this, &WidgetLayerList::onMenuLc2Fore);
    connect(actionEntrenchEffect, &QAction::triggered, this, &WidgetLayerList::onMenuEntrenchEffect);
    connect(actionCombineInFolder, &QAction::triggered, this, &WidgetLayerList::onMenuCombineInFolder);
    connect(actionImportAsSelection, &QAction::triggered, this, &WidgetLayerList::onMenuImportAsSelection);
    connect(actionImportAsSelectionAdd, &QAction::triggered, this, &WidgetLayerList::onMenuImportAsSelectionAdd);
    contextLayer = -1;

    connect(scrollBar, &QScrollBar::valueChanged, this, &WidgetLayerList::onScroll);
    // Qt sends `sliderMoved` only while the user drags the slider, unlike `valueChanged`, which
    // also follows the wheel and calls from code.
    connect(scrollBar, &QScrollBar::sliderMoved, this, &WidgetLayerList::onSliderMoved);
    setAcceptDrops(true);
    // Runs for the widget's whole life, every 50 ms. A pointer held still outside the list sends
    // no move events, so scrolling during a drag needs a clock of its own.
    dragScrollTimer = startTimer(50);
}

WidgetLayerList::~WidgetLayerList() = default;

void WidgetLayerList::onUiPixelRatioChanged()
{
    loadIcon(lockImage, ":/images/layer_lock.png", true);
    loadIcon(draftImage, ":/images/layer_draft.png", true);
    loadIcon(clipImage, ":/images/layer_clip.png", true);
    loadIcon(folderOpenImage, ":/images/folder_41_open.png", true);
    loadIcon(folderClosedImage, ":/images/folder_41_close.png", true);
    view.SetLockIcon(lockImage, u(9), u(14));
    view.SetDraftIcon(draftImage, u(10), u(10));
    view.SetClipIcon(clipImage, u(9), u(10));
    view.SetFolderIcon(folderOpenImage, 0, u(41), u(41));
    view.SetFolderIcon(folderClosedImage, 1, u(41), u(41));

    // The gear has no variant for each scale, so the base image is resized here: an image 18
    // pixels wide becomes 27 at a scale of 1.5.
    loadIcon(gearImage, ":/images/gear_18.png", false);
    const double s = vorn::UiScale();
    if (s != 1.0)
        (void)vorn::RescaleIcon32(gearImage, static_cast<int>(s * gearImage.width),
                                  static_cast<int>(s * gearImage.height));
    view.SetGearIcon(&gearImage);
    // A grey gear: the image's shape with its alpha, in one grey.
    for (int y = 0; y < gearImage.height; ++y)
        for (int x = 0; x < gearImage.width; ++x)
            gearImage.SetPixel(x, y, (gearImage.GetPixel(x, y) & 0xff000000u) | 0x808080u);

    // The thumbnails are made for the UI scale as well, so those of the open document are resized
    // and drawn again, for every layer and not only the visible rows.
    if (vorn::CMangaDocument* document = documentOf(activeDocumentWindow())) {
        for (int i = 0; i < document->LayerCount(); ++i) {
            vorn::CMangaLayer* layer = document->GetLayer(i);
            layer->ResizeThumbnail();
            layer->UpdateThumbnail();
        }
    }
}

// --- Layout and painting ----------------------------------------------------------------

void WidgetLayerList::rebuild()
{
    // A strip of 20 pixels on the right belongs to the scroll bar, at any UI scale: a list 220
    // wide leaves 200 for the rows. The lower bound keeps the row width valid while the widget is
    // still tiny.
    const int listWidth = std::max(1, width() - 20);
    scrollBar->setGeometry(width() - 20, 0, 20, height());
    vorn::CMangaView* current = viewOf(activeDocumentWindow());
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    // The range follows the number of rows and the height of the widget, so this method has to run
    // whenever either changes. Without a document the count is 0.
    setScrollBarRange(scrollBar, document ? document->LayerCount() : 0, view.RowHeight(), height());
    view.Resize(current, listWidth, height());
    repaint();
}

void WidgetLayerList::repaintList()
{
    repaint();
}

void WidgetLayerList::updateActiveLayer()
{
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    if (!document || !scrollBar->isEnabled())
        return;
    // The highest index is the top row, so the position counts down from the end: with 5 layers
    // and layer 3 active, (5 - 3 - 1) is one row height. This puts the active row at the top edge,
    // or as near as the bar's range allows.
    scrollBar->setValue((document->LayerCount() - document->ActiveIndex() - 1) * view.RowHeight());
    repaint();
}

void WidgetLayerList::resizeEvent(QResizeEvent*)
{
    rebuild();
}

void WidgetLayerList::paintEvent(QPaintEvent*)
{
    // Asked at every paint, so a changed background shows without a notification. When no colour
    // is supplied, the view keeps the one it has.
    if (QColor ground; documentAreaBackground(ground))
        view.SetBackgroundColor(ground.rgba());
    QPainter painter(this);
    view.Paint(&painter, viewOf(activeDocumentWindow()));
}

void WidgetLayerList::onScroll(int value)
{
    // The bar already holds this value when its signal arrives, and setting an equal value sends
    // no new signal, so this does not loop. The repaint is the actual effect.
    scrollBar->setValue(value);
    repaint();
}

void WidgetLayerList::onSliderMoved(int value)
{
    // The position is kept in the document, and the dock sets it again when that document is
    // shown. Only dragging the slider gets here; wheel and automatic scrolling leave the stored
    // value alone.
    if (vorn::CMangaDocument* document = documentOf(activeDocumentWindow()))
        document->layerPanelScroll = value;
}

// --- Pointer -----------------------------------------------------------------------------------

void WidgetLayerList::refreshSiblings()
{
    // Both pointers are null until the dock has set them, and events can arrive before that.
    if (panel)
        panel->syncFromCurrentLayer();
    if (bottom)
        bottom->updatePanel();
}

void WidgetLayerList::selectFromLayerPixels(int layerIndex, bool add)
{
    DocumentWindow* window = commandDocumentWindow();
    if (!window)
        return;
    vorn::CWaitCursorScope wait;
    vorn::SelectFromLayerPixels(panelEditContext(*window), layerIndex, vorn::kSelectFromOpacity, add);
}

// The common path of a single press and of a double click on the left part of a row. The view
// finds what was hit and handles it as far as it can; what needs the document's selection comes
// back as an action code.
void WidgetLayerList::mousePress(vorn::CMangaView* current, int x, int y, int button)
{
    // Done before the view handles the press, since the press may change the active layer under a
    // transform still in progress.
    cancelPendingTransformOfMain();
    vorn::TLayerListAction action;
    const int flags = view.OnPointerPress(nullptr, current, x, y, button, &action);
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaDocument* document = documentOf(window);
    if (window && document) {
        if (action.action == 4) {
            // Action 4 selects a range: all layers between the active one and the clicked one,
            // both included. With layer 5 active and layer 2 clicked, that is 2 to 5. Layers
            // already selected outside the range stay selected, and the bounds are held within the
            // layer count.
            const int active = document->ActiveIndex();
            const int from = std::min(active, action.layer);
            const int to = std::max(active, action.layer);
            for (int i = std::max(0, from); i <= to && i < document->LayerCount(); ++i)
                document->layers.SetSelected(i, true);
        } else if (action.action == 5) {
            // Action 5 toggles one layer. The active layer is left out, so its selection cannot be
            // switched off this way.
            if (document->GetLayer(action.layer) && action.layer != document->ActiveIndex())
                document->layers.SetSelected(action.layer, !document->layers.IsSelected(action.layer));
        } else if (action.action == 6 || action.action == 7) {
            // Actions 6 and 7 come from a thumbnail and carry its layer in a field of its own. 7
            // adds to the existing selection, 6 does not.
            selectFromLayerPixels(action.thumbnailLayer, action.action == 7);
        }
        repaint();
        // Only this flag says that the canvas picture changed; other clicks leave it alone and
        // save rendering it.
        if (flags & UpdateFlags::CHILD) {
            window->invalidateView();
            refreshPanels(UpdateFlags::NAVI_R | UpdateFlags::LAYER_R);
        }
    } else {
        repaint();
    }
    refreshSiblings();
}

// Finishes an undo or redo that stopped part way. True tells the caller to drop the click: the
// rows may now show other layers than the one the user aimed at.
bool WidgetLayerList::finishedStepUnderRows()
{
    DocumentWindow* window = activeDocumentWindow();
    if (!window || !window->finishStoppedStep())
        return false;
    repaint();
    refreshSiblings();
    return true;
}

void WidgetLayerList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // Reordering, the eyes and the thumbnails record undo steps: the list
    // waits while the document is busy, as the commands do.
    if (DocumentWindow* window = activeDocumentWindow(); window && window->isBusy())
        return;
    // Cleared before the next early return, so a menu opened at the release cannot act on the row
    // of an earlier click.
    contextLayer = -1;
    if (finishedStepUnderRows())
        return;
    // The view's own button codes: 1 is left, 2 is right.
    const int button = event->button() == Qt::RightButton ? 2 : 1;
    vorn::CMangaView* current = viewOf(activeDocumentWindow());
    {
        vorn::CWaitCursorScope wait;
        const QPoint p = roundedPosition(event);
        mousePress(current, p.x(), p.y(), button);
    }
    // Remembered for the menu, which opens only at the release, when the pointer may be over
    // another row.
    if (button == 2)
        contextLayer = view.LayerIndexAtRow(current, view.RowAtPointer(current, nullptr));
}

void WidgetLayerList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    DocumentWindow* window = activeDocumentWindow();
    const int flags = view.OnPointerMove(viewOf(window), p.x(), p.y());
    // The flags go on to the other panels unchanged, so a move that changed nothing costs them no
    // refresh.
    if (flags) {
        // A visibility drag changed a layer: the canvas must render again.
        if (window)
            window->invalidateView();
        refreshPanels(flags);
    }
    // The paint decides whether a drop target shows; the cursor follows it.
    repaint();
    updateCursor();
}

void WidgetLayerList::mouseReleaseEvent(QMouseEvent* event)
{
    DocumentWindow* window = activeDocumentWindow();
    if (event->button() == Qt::LeftButton) {
        vorn::TLayerListAction action;
        const QPoint p = roundedPosition(event);
        // The history is passed in because ending a drag can record a step, such as a reordering.
        // What the release meant comes back in `action`.
        const int flags = view.OnPointerRelease(viewOf(window), historyOf(window), p.x(), &action);
        repaint();
        // Action 3 asks for the properties. It is handled after the repaint, so the list already
        // shows the finished drag while a dialog is open.
        if (action.action == 3)
            openLayerProperties(action.layer);
        if ((flags & UpdateFlags::CHILD) && window) {
            window->invalidateView();
            refreshPanels(UpdateFlags::NAVI_R);
        }
    } else if (event->button() == Qt::RightButton) {
        // Blocks until the menu closes. The actions belong to the list and not to the menu, so
        // deleting the menu leaves them for the next one.
        QMenu* menu = buildContextMenu(this);
        menu->exec(event->globalPos());
        delete menu;
    }
    updateCursor();
    refreshSiblings();
}

void WidgetLayerList::mouseDoubleClickEvent(QMouseEvent* event)
{
    DocumentWindow* window = activeDocumentWindow();
    if ((window && window->isBusy()) || finishedStepUnderRows())
        return;
    vorn::CMangaDocument* document = documentOf(window);
    vorn::CMangaView* current = viewOf(window);
    const QPoint p = roundedPosition(event);
    // `RowAtPointer` works from the position stored in the view, so it has to be set before the
    // row is asked for.
    view.pointerX = p.x();
    view.pointerY = p.y();
    const int row = view.RowAtPointer(current, nullptr);
    if (!document || row == -1)
        return;
    const int L = view.LayerIndexAtRow(current, row);
    const vorn::CMangaLayer* layer = document->GetLayer(L);
    if (!layer)
        return;
    // Where the name part of the row starts; to its left are the controls, indented with the
    // folder depth. At a scale of 1, a clipped layer at depth 2 gives 20 + 10 + 40 = 70, and a
    // folder at depth 0 gives 20 + 41 + 16 = 77. A double click left of this counts as another
    // press, so quick clicks on a control are not swallowed. The widths have to match what the
    // view draws.
    int threshold = u(20) + (layer->clipping ? u(10) : 0) + u(20) * document->GetLayerDepth(L);
    if (layer->IsFolder())
        threshold += u(41) + u(16);
    if (p.x() >= threshold)
        openLayerProperties(L);
    else
        mousePress(current, p.x(), p.y(), 1);
}

void WidgetLayerList::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    // The angle is preferred, and the pixel delta serves devices that send no vertical angle. Only
    // the direction is used: a delta of 120 and one of 15 both scroll 25 pixels.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    scrollBar->setValue(scrollBar->value() + (delta <= 0 ? 25 : -25));
    repaint();
}

void WidgetLayerList::dragScrollStep(int cursorY)
{
    // Does nothing unless a layer is being dragged, which makes the permanent timer harmless.
    if (view.draggedLayer == -1)
        return;
    // Above or below the list each tick moves 15 pixels, about 300 a second; inside it nothing
    // scrolls. With a height of 400, a pointer at 401 scrolls down and one at 400 does not.
    if (cursorY < 0)
        scrollBar->setValue(scrollBar->value() - 15);
    else if (cursorY > height())
        scrollBar->setValue(scrollBar->value() + 15);
}

void WidgetLayerList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == dragScrollTimer)
        dragScrollStep(mapFromGlobal(QCursor::pos()).y());
}

// Reports a position far outside the rows, so that the view drops its hover state; no move event
// does that once the pointer has left.
void WidgetLayerList::leaveEvent(QEvent*)
{
    (void)view.OnPointerMove(viewOf(activeDocumentWindow()), 99999, 99999);
    repaint();
}

void WidgetLayerList::updateCursor()
{
    // `dropTargetShown` is settled by the paint, so callers have to repaint before calling this.
    if (view.dropTargetShown)
        setCursor(Qt::DragMoveCursor);
    else
        unsetCursor();
}

// --- Context menu --------------------------------------------------------------------------------

void WidgetLayerList::prepareContextMenu()
{
    // Sets the entries for the layer under the right click. Without such a layer the colour
    // entries are off and the effect entry is hidden.
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    const vorn::CMangaLayer* layer = document ? document->GetLayer(contextLayer) : nullptr;
    bool colours = false;
    bool entrench = false;
    // Only 1-bit and 8-bit layers offer the colour entries, and only an 8-bit layer with a
    // halftone also offers the effect entry.
    if (layer && layer->kind == vorn::kLayer1bpp) {
        colours = true;
    } else if (layer && layer->kind == vorn::kLayer8bpp) {
        colours = true;
        if (layer->halftoneType != 0) {
            entrench = true;
            actionEntrenchEffect->setText(listText(2));
        }
    }
    actionFore2Lc->setEnabled(colours);
    actionLc2Fore->setEnabled(colours);
    actionEntrenchEffect->setVisible(entrench);
    actionCombineInFolder->setEnabled(document && document->CanAddLayer());
    // These two depend on the active layer and not on `contextLayer`, matching
    // `selectFromActiveLayerPixels`, which reads the active index.
    const bool content = document && document->ActiveHasContent();
    actionImportAsSelection->setEnabled(content);
    actionImportAsSelectionAdd->setEnabled(content);
}

QMenu* WidgetLayerList::buildContextMenu(QWidget* parent)
{
    prepareContextMenu();
    auto* menu = new QMenu(parent);
    menu->addAction(actionFore2Lc);
    menu->addAction(actionLc2Fore);
    menu->addAction(actionEntrenchEffect);
    menu->addSeparator();
    menu->addAction(actionCombineInFolder);
    menu->addSeparator();
    menu->addAction(actionImportAsSelection);
    menu->addAction(actionImportAsSelectionAdd);
    return menu;
}

void WidgetLayerList::onMenuFore2Lc()
{
    DocumentWindow* window = commandDocumentWindow();
    // The window is dereferenced only after `documentOf` has given a document. A refused command
    // returns before anything is redrawn.
    if (!documentOf(window)
        || !vorn::SetLayerColorOp(panelEditContext(*window), contextLayer, vorn::GetEngineContext()->tools->ForeColor()))
        return;
    window->invalidateView();
    refreshPanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD);
}

void WidgetLayerList::onMenuLc2Fore()
{
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    const vorn::CMangaLayer* layer = document ? document->GetLayer(contextLayer) : nullptr;
    if (!layer)
        return;
    // The fore colour is made opaque whatever the top byte of the layer colour holds: 0x00123456
    // becomes 0xff123456.
    vorn::GetEngineContext()->tools->SetForeColor(layer->color | 0xff000000u);
    // The tool settings do not announce the change here, so the signal tells whoever shows the
    // fore colour.
    emit foreColourChanged();
}

void WidgetLayerList::onMenuEntrenchEffect()
{
    DocumentWindow* window = commandDocumentWindow();
    if (!documentOf(window) || !vorn::EntrenchLayerEffect(panelEditContext(*window), contextLayer))
        return;
    refreshPanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD);
}

void WidgetLayerList::onMenuCombineInFolder()
{
    DocumentWindow* window = commandDocumentWindow();
    if (!window || !documentOf(window))
        return;
    vorn::CombineLayersInFolder(panelEditContext(*window));
    refreshPanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD);
}

void WidgetLayerList::onMenuImportAsSelection()
{
    selectFromActiveLayerPixels(false);
}

void WidgetLayerList::onMenuImportAsSelectionAdd()
{
    selectFromActiveLayerPixels(true);
}

void WidgetLayerList::selectFromActiveLayerPixels(bool add)
{
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    if (!document)
        return;
    // The layer active once an undo or redo stopped part way is finished.
    if (DocumentWindow* window = commandDocumentWindow())
        (void)window->finishStoppedStep();
    selectFromLayerPixels(document->ActiveIndex(), add);
    // Refreshes even if no selection was made, because finishing the stopped step may already have
    // changed the layers.
    refreshPanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD);
}

// --- Properties and text -------------------------------------------------------------------------

void WidgetLayerList::openLayerProperties(int layerIndex)
{
    // Opens the editor that fits the layer's kind: the 3D window, the text dialog or the property
    // dialog. The call is given up after finishing a stopped step, since `layerIndex` may then
    // name another layer.
    DocumentWindow* window = commandDocumentWindow();
    if (window && window->finishStoppedStep())
        return;
    vorn::CMangaDocument* document = documentOf(window);
    vorn::CMangaLayer* layer = document ? document->GetLayer(layerIndex) : nullptr;
    if (!layer)
        return;
    // A vector layer of one 3D object opens the 3D tool window, a text layer
    // the text dialog; other vector layers have none.
    if (vorn::CMangaHistory* history = historyOf(window); history && layer->kind == vorn::kLayerVector)
        (void)editLayerScene3D(*document, *history, layerIndex);
    if (vorn::CMangaHistory* history = historyOf(window); history && layer->kind == vorn::kLayerText) {
        refreshTextFont(layer->textStyle);
        const vorn::ETextEditEnd end = vorn::EditTextLayerThroughDialog(*document, *history, layerIndex,
                                                                        textDialogRun(*window, *document, layerIndex));
        // A cancelled edit records no step, so the undo buttons need a refresh only for the other
        // endings.
        if (end != vorn::ETextEditEnd::kCancelled)
            refreshUndoButtons();
        refreshPanels(UpdateFlags::LAYER_R);
        // The canvas and the list are marked and painted before the exception leaves, since the
        // code at the end of the method is then skipped.
        if (end == vorn::ETextEditEnd::kOutOfMemory) {
            window->invalidateView();
            repaint();
            throw std::bad_alloc();
        }
    }
    if (layer->kind != vorn::kLayerText && layer->kind != vorn::kLayerVector && propertiesDialog) {
        // Drawn before the dialog opens, so it shows the layer as it was and not a state under
        // preview.
        const vorn::CImage32 preview = propertiesPreview(*document, *layer);
        // Stands before the `try`: if this copy runs out of memory, the layer has not been touched
        // and there is nothing to put back.
        SavedProperties saved(*layer);
        // The dialog previews on the layer itself: however it ends, the
        // layer is put back before the OK records the step and sets the
        // values, and the display drawn for the preview is drawn again.
        bool applied = false;
        try {
            LayerPropertiesChoice choice;
            const bool accepted = propertiesDialog(this, preview, *layer, choice);
            vorn::TLayerDialogValues values;
            if (accepted) {
                // The choice is copied out before the layer is restored. Should the conversion run
                // out of memory, the handler below does the restoring instead.
                values.name = choice.name.toStdWString();
                values.draft = choice.draft;
                values.color = choice.color;
                values.effect = choice.effect;
                values.edgeWidth = choice.edgeWidth;
                values.edgeAlpha = choice.edgeAlpha;
            }
            // The undo step holds the layer the dialog edited, whichever
            // layer is active.
            saved.restore(*layer);
            // Stays false after a cancel and also when the command refuses the values, so both
            // take the rebuild below.
            applied = accepted && vorn::SetLayerDialogValues(panelEditContext(*window), layerIndex, values);
        } catch (const std::bad_alloc&) {
            // Harmless if the restore above has already run, for example when the command itself
            // ran out of memory.
            saved.restore(*layer);
            layer->RebuildLevels();
            // Painted once memory allows: a paint now would run out too.
            window->invalidateView();
            update();
            throw;
        }
        // The layer has its old values again, but its display levels may still come from the
        // preview and must be rebuilt from those values.
        if (!applied) {
            vorn::CWaitCursorScope wait;
            layer->RebuildLevels();
        }
    }
    // Reached for every kind of layer, also after a cancel, because a preview may have been drawn
    // on the canvas meanwhile.
    window->invalidateView();
    repaint();
    refreshPanels(UpdateFlags::NAVI_R);
}

// Edits one text object inside a vector layer, where `openLayerProperties` handles a whole text
// layer. It gives up after finishing a stopped step for the same reason: both indexes may then
// point elsewhere.
void WidgetLayerList::editTextLayer(int layerIndex, int objectIndex)
{
    DocumentWindow* window = commandDocumentWindow();
    if (window && window->finishStoppedStep())
        return;
    vorn::CMangaDocument* document = documentOf(window);
    vorn::CMangaHistory* history = historyOf(window);
    vorn::CMangaLayer* layer = document ? document->GetLayer(layerIndex) : nullptr;
    // An object is looked up only in a vector layer; in other cases the null pointer leads to the
    // return below.
    vorn::CMangaVectorObject* object = layer && layer->IsVector() ? layer->objects.Get(objectIndex) : nullptr;
    // The preview draws into the layer's current object, so only that one
    // can be edited.
    if (!history || !object || object->kind != vorn::kVectorText || layer->objects.CurrentIndex() != objectIndex)
        return;
    refreshTextFont(object->textStyle);
    const vorn::ETextEditEnd end = vorn::EditTextObjectThroughDialog(*document, *history, layerIndex, objectIndex,
                                                                     textDialogRun(*window, *document, layerIndex));
    if (end != vorn::ETextEditEnd::kCancelled)
        refreshUndoButtons();
    // Done for every ending, as the preview may have changed the thumbnail even when the dialog
    // was cancelled.
    layer->UpdateThumbnail();
    window->invalidateView();
    repaint();
    refreshPanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
    // Thrown last, so the canvas, the list and the panels already show the restored object when
    // the error is reported.
    if (end == vorn::ETextEditEnd::kOutOfMemory)
        throw std::bad_alloc();
}

// --- Drops ---------------------------------------------------------------------------------------

bool WidgetLayerList::acceptsDropData(const QMimeData* data)
{
    // One local file with a picture suffix is enough to accept the whole drag. Web links and other
    // files in the same drag do not prevent it.
    if (!activeDocumentWindow() || !data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && vorn::IsLayerPictureSuffix(url.toLocalFile()))
            return true;
    return false;
}

QString WidgetLayerList::dropHintText()
{
    return UiText::general(AppContext::instance(), 1703);
}

void WidgetLayerList::dragEnterEvent(QDragEnterEvent* event)
{
    WidgetFileDroppableBase::dragEnterEvent(event);
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    // Accepts the drag unless the active layer is a vector layer; a document without an active
    // layer accepts it too. This comes on top of what the base class has decided.
    if (document && !(layer && layer->IsVector()))
        event->acceptProposedAction();
}

void WidgetLayerList::dropEvent(QDropEvent* event)
{
    WidgetFileDroppableBase::dropEvent(event);
    // Each local file is tried on its own, so one that cannot be opened does not stop the rest.
    // The panels are refreshed once after the loop, which is why `false` is passed.
    if (const QMimeData* data = event->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                (void)openImageAsLayer(url.toLocalFile(), false);
    refreshPanels(UpdateFlags::NAVI_R | UpdateFlags::CHILD_R | UpdateFlags::LAYER_R);
}

// Returns false without a document or when the engine does not open the file, and then shows no
// message.
bool WidgetLayerList::openImageAsLayer(const QString& path, bool refresh)
{
    DocumentWindow* window = commandDocumentWindow();
    vorn::TPicture picture;
    if (!window || !documentOf(window) || !vorn::OpenPictureAsLayer(panelEditContext(*window), path, &picture))
        return false;
    // A picture can come back with a refusal text although the call succeeded. The user is then
    // told which file it concerns, and the result is still true.
    const QString refusal = pictureRefusalText(picture);
    if (!refusal.isEmpty())
        QMessageBox::warning(this, QString(), refusal + QStringLiteral("\n\n") + path, QMessageBox::Ok);
    if (refresh)
        refreshPanels(UpdateFlags::NAVI_R | UpdateFlags::CHILD_R | UpdateFlags::LAYER_R);
    return true;
}
