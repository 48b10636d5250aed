/*
 * Builds the layer dock and its button bar and keeps them in step with the active document. The
 * dock stacks property bar, list and button bar and hands the list and the property bar pointers
 * to their neighbours. Change sets arrive in `followChanges`, which refreshes only the parts a
 * flag concerns; pixel changes merely restart a timer whose timeout redraws a stale thumbnail.
 * Apart from the halftone slot, which calls the window directly, the bar's slots look up the
 * command registered for their button and trigger it, so a button has no effect until
 * `setCommandAction` has been called for it.
 */
#include "ui/panels/widget_layer.h"

#include "ui/kit/document_changes.h"
#include "ui/kit/panel_context.h"
#include "ui/kit/panel_resources.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_layer_panel.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/window_services.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"

#include <QAction>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString layerBottomText(int id)
{
    return UiText::layerBottom(AppContext::instance(), id);
}

// The ten actions in construction order: the member, icon and text id.
struct LayerBottomAction {
    // A pointer to member lets one table serve both the constructor, which fills the members, and
    // the scale change, which reads them.
    QAction* WidgetLayerBottom::*member;
    const char* icon;
    int text;
};

// The row order does not decide the order on the bar; the `addAction` calls in the constructor do.
// The text ids follow neither: the second row uses text 4, the last one text 3.
const LayerBottomAction kBottomActions[] = {
    {&WidgetLayerBottom::actionAdd, ":/images/layer_add.png", 0},
    {&WidgetLayerBottom::actionAdd8, ":/images/layer_add8.png", 4},
    {&WidgetLayerBottom::actionAdd1, ":/images/layer_add1.png", 5},
    {&WidgetLayerBottom::actionAddHalftone, ":/images/layer_add_halftone.png", 7},
    {&WidgetLayerBottom::actionAddMask, ":/images/layer_add_mask.png", 9},
    {&WidgetLayerBottom::actionAddStencil, ":/images/layer_add_stencil.png", 10},
    {&WidgetLayerBottom::actionAddFolder, ":/images/layer_folder.png", 6},
    {&WidgetLayerBottom::actionDuplicate, ":/images/layer_duplicate.png", 1},
    {&WidgetLayerBottom::actionMerge, ":/images/layer_merge.png", 2},
    {&WidgetLayerBottom::actionRemove, ":/images/layer_remove.png", 3},
};

} // namespace

// --- Bottom bar ---------------------------------------------------------------------------

WidgetLayerBottom::WidgetLayerBottom(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(20, 20));
    layout->addWidget(toolBar);

    for (const LayerBottomAction& row : kBottomActions) {
        const QString text = layerBottomText(row.text);
        // Made without text, so the description shows only as a status tip. The tool bar is the
        // parent and deletes the actions with itself.
        auto* action = new QAction(QIcon(QString::fromLatin1(row.icon)), QString(), toolBar);
        action->setStatusTip(text);
        // The actions that are not on the bar carry their text for menus.
        if (row.member == &WidgetLayerBottom::actionAddHalftone || row.member == &WidgetLayerBottom::actionAddMask
            || row.member == &WidgetLayerBottom::actionAddStencil)
            action->setText(text);
        // Fills the member named by the row. The loop must finish before the `addAction` and
        // `connect` calls below, which read these members and would otherwise find null.
        this->*row.member = action;
    }
    toolBar->addAction(actionAdd);
    toolBar->addAction(actionAdd8);
    toolBar->addAction(actionAdd1);
    toolBar->addAction(actionAddHalftone);
    toolBar->addAction(actionAddFolder);
    toolBar->addSeparator();
    toolBar->addAction(actionDuplicate);
    toolBar->addAction(actionMerge);
    toolBar->addAction(actionRemove);
    // These three have their place in the bar but start hidden; `setExtraActionsVisible` later
    // shows or hides the first two.
    actionAdd8->setVisible(false);
    actionAdd1->setVisible(false);
    actionAddHalftone->setVisible(false);

    connect(actionAdd, &QAction::triggered, this, &WidgetLayerBottom::onAdd);
    connect(actionAdd8, &QAction::triggered, this, &WidgetLayerBottom::onAdd8);
    connect(actionAdd1, &QAction::triggered, this, &WidgetLayerBottom::onAdd1);
    connect(actionAddStencil, &QAction::triggered, this, &WidgetLayerBottom::onAddStencil);
    connect(actionAddFolder, &QAction::triggered, this, &WidgetLayerBottom::onAddFolder);
    connect(actionDuplicate, &QAction::triggered, this, &WidgetLayerBottom::onDuplicate);
    connect(actionMerge, &QAction::triggered, this, &WidgetLayerBottom::onMerge);
    connect(actionRemove, &QAction::triggered, this, &WidgetLayerBottom::onRemove);
}

void WidgetLayerBottom::setExtraActionsVisible(bool visible)
{
    actionAdd8->setVisible(visible);
    actionAdd1->setVisible(visible);
}

// The member pointer is resolved to the action object here, and that object is the key, so the bar
// must be fully built first. A second call for the same button replaces its command.
void WidgetLayerBottom::setCommandAction(QAction* WidgetLayerBottom::*button, QAction* command)
{
    commands.insert(this->*button, command);
}

// An unregistered button yields a null pointer, and so does a command deleted since, because the
// map holds guarded pointers; both cases do nothing. `trigger` on a disabled action has no effect
// either, which is how the menu's own state also governs the button.
void WidgetLayerBottom::triggerCommand(QAction* button)
{
    if (QAction* command = commands.value(button))
        command->trigger();
}

void WidgetLayerBottom::onAdd()
{
    triggerCommand(actionAdd);
}

void WidgetLayerBottom::onAddFolder()
{
    triggerCommand(actionAddFolder);
}

void WidgetLayerBottom::onAdd8()
{
    triggerCommand(actionAdd8);
}

void WidgetLayerBottom::onAdd1()
{
    triggerCommand(actionAdd1);
}

// Its menu entry is retired and hidden, which disables its action, so the
// command is asked for directly.
void WidgetLayerBottom::onAddHalftone()
{
    if (WindowServices* main = panelMainWindow())
        main->addHalftoneLayer();
}

void WidgetLayerBottom::onAddMask()
{
    triggerCommand(actionAddMask);
}

void WidgetLayerBottom::onAddStencil()
{
    triggerCommand(actionAddStencil);
}

void WidgetLayerBottom::onDuplicate()
{
    triggerCommand(actionDuplicate);
}

void WidgetLayerBottom::onMerge()
{
    triggerCommand(actionMerge);
}

void WidgetLayerBottom::onRemove()
{
    triggerCommand(actionRemove);
}

void WidgetLayerBottom::updatePanel()
{
    const vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    // Without a document each test short-circuits to false. One answer covers all seven kinds of
    // add, while the other three actions each ask the document for their own condition.
    const bool canAdd = document && document->CanAddLayer();
    for (QAction* action : {actionAdd, actionAdd8, actionAdd1, actionAddHalftone, actionAddMask, actionAddStencil,
                            actionAddFolder})
        action->setEnabled(canAdd);
    actionDuplicate->setEnabled(document && document->CanDuplicate());
    actionMerge->setEnabled(document && document->CanMergeDown());
    actionRemove->setEnabled(document && document->CanDeleteLayer());
}

// Walks the same table as the constructor, so an action added there is rescaled without further
// code here.
void WidgetLayerBottom::onUiPixelRatioChanged()
{
    for (const LayerBottomAction& row : kBottomActions) {
        const QString text = layerBottomText(row.text);
        setScaledIcon(this->*row.member, toolBar, QString::fromLatin1(row.icon), text, QString(), 18);
    }
}

// --- Dock ------------------------------------------------------------------------------------

WidgetLayer::WidgetLayer(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    panel = new WidgetLayerPanel;
    list = new WidgetLayerList;
    bottom = new WidgetLayerBottom;
    // The three widgets reach each other only through these pointers. The list tests its two for
    // null, since it can get events before they are set.
    panel->list = list;
    panel->bottom = bottom;
    list->panel = panel;
    list->bottom = bottom;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Stretch factors of 1, 100 and 1 give nearly all spare height to the list.
    layout->addWidget(panel, 1);
    layout->addWidget(list, 100);
    layout->addWidget(bottom, 1);
    thumbnailTimer = new QTimer(this);
    // Single shot, and `start` on a running timer begins the wait anew, so a run of changes ends
    // in one timeout, 2000 ms after the last of them.
    thumbnailTimer->setSingleShot(true);
    thumbnailTimer->setInterval(kThumbnailSettleMs);
    connect(thumbnailTimer, &QTimer::timeout, this, &WidgetLayer::refreshStaleThumbnail);
}

void WidgetLayer::updatePanels()
{
    bottom->updatePanel();
    panel->syncFromCurrentLayer();
    list->rebuild();
}

void WidgetLayer::onUiPixelRatioChanged()
{
    bottom->onUiPixelRatioChanged();
    list->onUiPixelRatioChanged();
}

void WidgetLayer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The flag starts as true, so showing and hiding while the window is being built does not
    // count as the user's choice. Code that hides the dock itself must set it around the call, or
    // `hiddenByUser` changes with it.
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

void WidgetLayer::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    mouseInside = true;
}

void WidgetLayer::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mouseInside = false;
}

// The subscription brings only later changes, so the first fill and the first scaled icons are
// asked for explicitly afterwards.
void WidgetLayer::attachTo(WindowServices& main)
{
    panelRegistry().layerPanel = this;
    connect(&main.documentChanges(), &DocumentChanges::changed, this, &WidgetLayer::followChanges);
    main.addDropOverlay(list);
    updatePanels();
    onUiPixelRatioChanged();
}

// Applies a change set, which may carry several flags at once: the tests are therefore separate
// and not alternatives. Only a document change returns early, because the full refresh already
// covers the rest.
void WidgetLayer::followChanges(DocumentChanges::Changes changes)
{
    using Change = DocumentChanges::Change;
    if (changes & Change::Document) {
        updatePanels();
        // The saved scroll position is set after `updatePanels`, since the list's rebuild gives
        // the bar the range of the new document. Set earlier, the value would be clamped to the
        // range of the previous one.
        if (const vorn::CMangaDocument* document = documentOf(activeDocumentWindow()))
            if (list->scrollBar->value() != document->layerPanelScroll)
                list->scrollBar->setValue(document->layerPanelScroll);
        return;
    }
    if (changes & Change::LayerRows)
        list->repaintList();
    if (changes & Change::LayerTree)
        list->rebuild();
    // Comes after the rebuild for a changed tree, so that scrolling to the active row uses the new
    // layer count and range.
    if (changes & Change::ActiveLayer)
        list->updateActiveLayer();
    // A plain command counts too, as it can change whether adding, merging or deleting is
    // possible.
    if (changes & (Change::ActiveLayer | Change::LayerProperties | Change::Command)) {
        panel->syncFromCurrentLayer();
        bottom->updatePanel();
    }
    // A stroke publishes many changes: the thumbnails are drawn once the
    // document has been still for a while, not after every one of them.
    if (changes & Change::LayerPixels)
        thumbnailTimer->start();
}

// Runs when the pixels have settled. Without an active layer it just ends, and the next pixel
// change starts the timer again.
void WidgetLayer::refreshStaleThumbnail()
{
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaDocument* document = documentOf(window);
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer)
        return;
    const vorn::CMangaToolController* tools = toolsOf(window);
    const bool pointerDown = tools && tools->shapeTools && tools->shapeTools->pointerDown;
    // While the document is locked, the engine is busy or the pointer is down in a shape tool, the
    // check is put off by another full interval. The dirty mark is not taken on this path, so the
    // redraw is delayed and not lost.
    if (document->documentLock || vorn::GetEngineBusy() || pointerDown) {
        thumbnailTimer->start();
        return;
    }
    if (layer->TakeThumbnailDirty())
        list->repaintList();
}

// A key press of any kind asks the view to work out the hover afresh, and a release of any key
// clears it. The list is painted in both cases.
void WidgetLayer::followHeldKeys(bool pressed, const vorn::CMangaView* view)
{
    if (pressed)
        list->view.RefreshThumbnailHover(view);
    else
        list->view.ClearThumbnailHover();
    list->repaintList();
}

// The dock is made without a parent, so the caller has to place it in a widget that owns it. It is
// already filled from the active document when returned.
QWidget* createLayerDockPanel(WindowServices& main)
{
    auto* dock = new WidgetLayer;
    dock->attachTo(main);
    return dock;
}
