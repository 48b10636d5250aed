/*
 * Shows the material library under three tabs and moves materials between it and the active
 * canvas. Each tab stands for a top-level row of one model, and the list shows what lies below
 * that row. The model is loaded when the panel is first shown, not in the constructor. A change of
 * tab, current item or canvas window leads to activateActions, which decides what the toolbar
 * offers. Additions from a file, or from the canvas by way of a temporary PNG, meet in
 * addMaterial; pasting hands the item's bytes to the canvas window.
 */
#include "ui/panels/widget_material.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/file_replace.h"
#include "ui/kit/window_services.h"
#include "app/config_file.h"
#include "engine/document/banded_composite.h"
#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/image/material_images.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/open_messages.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/panel_context.h"
#include "ui/kit/material_item_model.h"
#include "ui/panels/material_item_preview.h"
#include "ui/panels/material_item_view.h"
#include "ui/canvas/widget_material_paste.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must stand outside any namespace: the panel's icons are a
// resource file of the static widget library, linked in only when named.
static void registerMaterialResources()
{
    Q_INIT_RESOURCE(materials);
}

namespace {

QString MaterialText(int id)
{
    return UiText::material(AppContext::instance(), id);
}

// The main window's settings file; null without a main window.
ConfigFile* TheConfig()
{
    WindowServices* main = panelMainWindow();
    return main ? main->configSettings() : nullptr;
}

} // namespace

// The largest side, by kind, that a material made from the canvas may have without a question.
// With the tile limit of 512, an extent of 600 by 400 asks, while the same extent passes for a
// tone.
int WidgetMaterial::canvasSizeLimit(int kind)
{
    switch (kind) {
    case vorn::kMaterialTile: return 512;
    case vorn::kMaterialTone: return 8000;
    default: return 2048;
    }
}

// settingsFolder is joined to file names as it stands, so it must end with a separator.
WidgetMaterial::WidgetMaterial(const QString& settingsFolder, QWidget* parent)
    : QWidget(parent), mSettingsFolder(settingsFolder)
{
    // A static initialiser, so the resources are registered once however many panels are made. It
    // must come before the icons below, which are loaded from those resources.
    static const bool registered = (registerMaterialResources(), true);
    (void)registered;
    // Materials dropped on a canvas window are found in this library.
    WidgetMaterialPaste::librarySettingsFolder() = settingsFolder;

    mTabBar = new QTabBar(this);
    mView = new MaterialItemView(this);
    mPreview = new MaterialItemPreview(this);
    mToolBar = new QToolBar(this);

    // Pairs each action member with its icon and object name, so the loop can create them all. The
    // texts are set further down, and a new action needs a line there too.
    const struct {
        QAction* WidgetMaterial::*field;
        const char* icon;
        const char* objectName;
    } kActions[] = {
        {&WidgetMaterial::mActAddFromLocal, ":/images/material_add.png", "mActAddFromLocal"},
        {&WidgetMaterial::mActAddFromCanvas, ":/images/material_canvas.png", "mActAddFromCanvas"},
        {&WidgetMaterial::mActAddFromCloud, ":/images/material_cloud.png", "mActAddFromCloud"},
        {&WidgetMaterial::mActAddFolder, ":/images/material_folder.png", "mActAddFolder"},
        {&WidgetMaterial::mActPaste, ":/images/material_paste.png", "mActPaste"},
        {&WidgetMaterial::mActPreview, ":/images/material_preview_close.png", "mActPreview"},
        {&WidgetMaterial::mActRemove, ":/images/material_remove.png", "mActRemove"},
    };
    for (const auto& a : kActions) {
        this->*a.field = new QAction(QIcon(QLatin1String(a.icon)), QString(), this);
        (this->*a.field)->setObjectName(QLatin1String(a.objectName));
    }

    mModel = new MaterialItemModel(settingsFolder, this);
    mSelection = new QItemSelectionModel(mModel, this);
    mDelegate = new MaterialItemDelegate(this);

    // The order of the tabs is part of the logic: a tab's index is used as the row of its kind in
    // the model, so tabs and top-level rows must stay in the same order.
    mTabBar->addTab(QIcon(QStringLiteral(":/images/material_tile.png")), MaterialText(10));
    mTabBar->addTab(QIcon(QStringLiteral(":/images/material_tone.png")), MaterialText(11));
    mTabBar->addTab(QIcon(QStringLiteral(":/images/material_item.png")), MaterialText(12));
    // The three kinds side by side and whole in every language: the panel
    // is never made narrower than its tabs, which would hide one behind
    // scroll arrows.
    mTabBar->setUsesScrollButtons(false);
    mTabBar->setElideMode(Qt::ElideNone);

    mView->setModel(mModel);
    // Must follow setModel, which gives the view a selection model of its own. The connections
    // below listen to mSelection and would hear nothing if the view used another.
    mView->setSelectionModel(mSelection);
    mView->setItemDelegate(mDelegate);

    mToolBar->setIconSize(QSize(20, 20));
    mToolBar->addAction(mActPaste);
    mToolBar->addAction(mActPreview);
    mToolBar->addSeparator();
    mToolBar->addAction(mActAddFromCloud);
    mToolBar->addAction(mActAddFromLocal);
    mToolBar->addAction(mActAddFromCanvas);
    mToolBar->addAction(mActAddFolder);
    mToolBar->addSeparator();
    mToolBar->addAction(mActRemove);

    mActAddFromLocal->setText(MaterialText(1606));
    mActAddFromCanvas->setText(MaterialText(1607));
    mActAddFromCloud->setText(MaterialText(1608));
    mActAddFolder->setText(MaterialText(1609));
    mActPaste->setText(MaterialText(1610));
    mActPreview->setText(MaterialText(1611));
    mActRemove->setText(MaterialText(1612));

    mActAddFromCanvas->setEnabled(false);
    mActPaste->setEnabled(false);
    mActPreview->setCheckable(true);
    // Checked before toggled is connected, to agree with the preview, which starts out visible.
    mActPreview->setChecked(true);
    mActAddFromCloud->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTabBar, 0);
    layout->addWidget(mView, 2);
    layout->addWidget(mPreview, 1);
    layout->addWidget(mToolBar, 0);

    setWindowTitle(MaterialText(0));

    connect(mTabBar, &QTabBar::currentChanged, this, &WidgetMaterial::on_mTabBar_currentChanged);
    connect(mActAddFromLocal, &QAction::triggered, this, &WidgetMaterial::on_mActAddFromLocal_triggered);
    connect(mActAddFromCanvas, &QAction::triggered, this, &WidgetMaterial::on_mActAddFromCanvas_triggered);
    connect(mActAddFromCloud, &QAction::triggered, this, &WidgetMaterial::on_mActAddFromCloud_triggered);
    connect(mActAddFolder, &QAction::triggered, this, &WidgetMaterial::on_mActAddFolder_triggered);
    connect(mActPaste, &QAction::triggered, this, &WidgetMaterial::on_mActPaste_triggered);
    connect(mActRemove, &QAction::triggered, this, &WidgetMaterial::on_mActRemove_triggered);
    connect(mActPreview, &QAction::toggled, mPreview, &QWidget::setVisible);
    // Both signals are needed: currentChanged covers the keyboard and changes made by code, while
    // clicked covers a click on the item that is already current, for which currentChanged is not
    // sent.
    connect(mView, &QAbstractItemView::clicked, this, &WidgetMaterial::activateActions);
    connect(mView, &QAbstractItemView::clicked, mPreview, &MaterialItemPreview::setMaterialItem);
    connect(mSelection, &QItemSelectionModel::currentChanged, this, &WidgetMaterial::activateActions);
    connect(mSelection, &QItemSelectionModel::currentChanged, mPreview, &MaterialItemPreview::setMaterialItem);
    // Pasting and adding from the canvas depend on the active window, so a switch of window must
    // update them. The connection is made only if the main window and its document area exist by
    // now.
    if (WindowServices* main = panelMainWindow(); main && main->documentArea())
        connect(main->documentArea(), &QMdiArea::subWindowActivated, this, &WidgetMaterial::activateActions);

    // Adding the first tab made it current before the signal was connected, so the first update is
    // called by hand.
    on_mTabBar_currentChanged(mTabBar->currentIndex());
}

// Looked up anew at each use, not kept, since the active window can change or close between two
// actions. Null without a main window.
DocumentWindow* WidgetMaterial::activeWindow() const
{
    WindowServices* main = panelMainWindow();
    return main ? main->currentChild() : nullptr;
}

void WidgetMaterial::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows keep the loaded model, the chosen tab and the current item.
    if (!mFirstShow)
        return;
    mModel->load();
    // The rows arrived without signals: the list lays itself out anew.
    mView->reset();
    // Must come after reset, which clears the view's root index; before it, the list would fall
    // back to the top level of the model.
    mView->setRootIndex(mModel->index(mTabBar->currentIndex(), 0));
    mView->setCurrentIndex(mView->rootIndex());
    emit dataLoaded();
    mFirstShow = false;
}

void WidgetMaterial::on_mTabBar_currentChanged(int index)
{
    const QModelIndex root = mModel->index(index, 0);
    mActAddFromLocal->setEnabled(true);
    mActAddFromCanvas->setEnabled(true);
    mView->setRootIndex(root);
    mView->setCurrentIndex(root);
    // Called directly as well, because currentChanged stays silent when the current index does not
    // change. It comes last, as it has the final say on adding from the canvas.
    activateActions();
}

// Works from the current item and the active window only, so it can be called at any time. An
// index without an item gives a null item, and type -1 then stands for none.
void WidgetMaterial::activateActions()
{
    const auto* item = dynamic_cast<const MaterialItem*>(mModel->itemFromIndex(mView->currentIndex()));
    const int type = item ? item->nodeType() : -1;
    if (item && activeWindow()) {
        mActAddFromCanvas->setEnabled(item->kind() != 0);
        // Materials only: a folder or the root of a kind can be current but not pasted.
        mActPaste->setEnabled(type == MaterialItem::Material);
    } else {
        mActAddFromCanvas->setEnabled(false);
        mActPaste->setEnabled(false);
    }
    // Outside the window test, since removing changes the library and needs no canvas.
    mActRemove->setEnabled(type == MaterialItem::Material || type == MaterialItem::Folder);
}

void WidgetMaterial::on_mActAddFromLocal_triggered()
{
    // The add dialog starts where the last file was opened.
    const QString path = openFileDialog(this, MaterialText(1613),
                                        storedOpenFolder(TheConfig(), QStringLiteral("main/openFolder")),
                                        QStringLiteral("PNG (*.png)"));
    // An empty path means the dialog was cancelled; the remembered folder then stays as it was.
    if (path.isEmpty())
        return;
    addMaterial(path, QString());
    rememberFolderOf(TheConfig(), QStringLiteral("main/openFolder"), path);
}

// The common end of both ways to add. An empty name means that the label comes from the file name
// up to its first dot: sky.night.png becomes sky.
void WidgetMaterial::addMaterial(const QString& path, const QString& name)
{
    const QString label = name.isEmpty() ? QFileInfo(path).baseName() : name;
    MaterialItem* item = mModel->addMaterialFile(currentOrRootIndex(mView), path, label);
    // Null when the model added nothing; the current item then stays, and no editor opens.
    if (!item)
        return;
    mView->setCurrentIndex(item->index());
    // Opens the label for editing at once, so the name taken from the file is only a proposal.
    mView->edit(item->index());
}

void WidgetMaterial::on_mActAddFromCanvas_triggered()
{
    DocumentWindow* window = activeWindow();
    auto* canvas = window ? qobject_cast<WidgetChild*>(window->widget()) : nullptr;
    vorn::CMangaDocument* document = canvas ? canvas->document() : nullptr;
    if (!document)
        return;
    // The material is made from the page the history knows, not from one
    // an undo or redo stopped part way left.
    if (!canvas->isBusy())
        (void)canvas->finishStoppedStep();
    // The list's root is the row of the current tab, so the limit follows the tab and not the
    // folder or material that is current.
    const int limit = canvasSizeLimit(mView->rootIndex().data(MaterialItem::KindRole).toInt());
    int w = 0;
    int h = 0;
    canvas->selectionExtent(w, h);
    // One side over the limit is enough to ask. It is a question, not a refusal: OK goes on at
    // full size, and Cancel is the default button.
    if (w > limit || h > limit) {
        QMessageBox box(QMessageBox::Warning, QString(), MaterialText(1616).arg(limit),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setInformativeText(MaterialText(1617));
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    }

    // The selection's box cut out by the selection, else the whole canvas,
    // composited straight into the rows of the picture the file is written
    // from: the one copy of it held, let go before the file is read back.
    const QString path = mSettingsFolder + QStringLiteral("Untitled.png");
    {
        const vorn::CWaitCursorScope wait;
        vorn::TCompositeOptions options;
        options.background = 0x00FFFFFFu;
        const vorn::CMangaSelection* selection = document->CurrentSelectionMask();
        const vorn::TRect box = selection ? vorn::SelectionBounds(selection->mask) : vorn::TRect();
        // True only with a selection whose bounds have some width, so the mask is reached through
        // the pointer below only when there is one. An empty selection gives the whole canvas,
        // like no selection.
        const bool cut = box.width > 0;
        QImage picture;
        // A failure here or in writing the file returns before addMaterial, so the library gets no
        // item without a finished picture.
        if (!vorn::CompositeToQImage(picture, *document, options,
                                     cut ? box : vorn::TRect(0, 0, document->width, document->height),
                                     cut ? &selection->mask : nullptr, QImage::Format_ARGB32)) {
            QMessageBox::warning(this, QString(), openOutOfMemoryText());
            return;
        }
        if (!replaceFileWithImage(path, picture, "PNG"))
            return;
    }
    addMaterial(path, QString());
    // Only after addMaterial, which reads the picture from this path. The removal also happens
    // when no item came of it.
    QFile::remove(path);
}

void WidgetMaterial::on_mActAddFromCloud_triggered() {}

void WidgetMaterial::on_mActAddFolder_triggered()
{
    // The new folder is made current and opened for naming, as addMaterial does with a material.
    MaterialItem* folder = mModel->addFolder(currentOrRootIndex(mView));
    if (!folder)
        return;
    mView->setCurrentIndex(folder->index());
    mView->edit(folder->index());
}

void WidgetMaterial::on_mActPaste_triggered()
{
    pasteMaterial(mModel->materialItem(mView->currentIndex()));
}

// Pastes at the centre of the selection in use, else of the canvas. A null item, document or view
// ends it without effect, so the caller can pass on what the model finds for the current index.
void WidgetMaterial::pasteMaterial(MaterialItem* item)
{
    DocumentWindow* window = activeWindow();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    vorn::CMangaView* view = window ? window->editor().View() : nullptr;
    if (!item || !document || !view)
        return;
    // Integer halves: a canvas 1001 wide gives x 500, and a selection box at x 100 with width 51
    // gives 125.
    int x = document->width / 2;
    int y = document->height / 2;
    if (vorn::SelectionInUse(document->CurrentSelectionMask())) {
        const vorn::TRect box = document->CurrentSelectionMask()->mask.ContentBounds();
        x = box.x + box.width / 2;
        y = box.y + box.height / 2;
    }
    double wx = 0.0;
    double wy = 0.0;
    view->DocToView(x, y, wx, wy);
    // The window maps its pixels through the view scale; undo it here so the
    // material lands on the point whatever the scale.
    vorn::RemoveViewScale(wx, wy);
    // Takes window pixels, not document coordinates, which is why the point went through DocToView
    // first. The casts drop the fraction.
    window->addMaterial(static_cast<int>(wx), static_cast<int>(wy), item->toByteArray());
}

void WidgetMaterial::on_mActRemove_triggered()
{
    const QModelIndex index = mView->currentIndex();
    const auto* item = dynamic_cast<const MaterialItem*>(mModel->itemFromIndex(index));
    // A kind root is never removed, even when asked for by code.
    if (!item || (item->nodeType() != MaterialItem::Material && item->nodeType() != MaterialItem::Folder))
        return;
    QMessageBox box(QMessageBox::Information, QString(), MaterialText(1614).arg(item->label()),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // A folder goes with its contents, so the question gives a number. It counts direct children
    // only: two materials and a subfolder of five make 3.
    if (item->nodeType() == MaterialItem::Folder)
        box.setInformativeText(MaterialText(1615).arg(item->rowCount()));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    // The row is named by its parent and position, so it can lie at any depth. The item pointer is
    // not used after this.
    mModel->removeRows(index.row(), 1, index.parent());
}
