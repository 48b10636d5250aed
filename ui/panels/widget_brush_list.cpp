// The brush list panel: pointer handling, selection, the list commands and
// the brush files. The built-in set is in widget_brush_list_defaults.cpp.
// First: Qt's `slots` keyword must not reach this header.
#include "engine/brush/tip_set.h"

#include "ui/kit/context_text.h"
#include "ui/kit/list_scroll_bar.h"
#include "ui/panels/widget_brush_list.h"

#include "ui/kit/panel_context.h"
#include "ui/kit/panel_drawing.h"
#include "ui/kit/panel_resources.h"
#include "ui/kit/script_error_box.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_bottom.h"

#include "app/app_context.h"
#include "app/brush_folder_files.h"
#include "app/brush_groups_file.h"
#include "app/brush_list_append.h"
#include "app/brush_list_file.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_brush_script.h"
#include "ui/kit/file_dialogs.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/script_host.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/file/brush_file.h"
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/image/picture_file.h"
#include "engine/support/file_system.h"
#include "engine/support/interface_style.h"
#include "platform/wait_cursor.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <new>
#include <utility>

// Dialogs supplied by other code. They return false on cancel, and an empty function means no
// dialog is available, so it is tested before each call.
std::function<bool(QWidget*, vorn::CBrushInfo&)> WidgetBrushList::brushEditDialog;
std::function<bool(QWidget*, QString&)> WidgetBrushList::groupNameDialog;

namespace {

// Together with the step below this gives at most 20 moves of 10 a second while a pressed pointer
// is outside the list.
constexpr int kAutoScrollMs = 50;
constexpr int kAutoScrollStep = 10;
// How often the list file is compared with the list: the most a killed
// process can lose of changes that write nothing at once (a size set in the
// controls, a brush chosen).
constexpr int kFollowMs = 1000;
// Scroll distance of one wheel event, whatever the size of its delta.
constexpr int kWheelStep = 15;
// Largest width or height of a native document used as a brush tip; exactly 2048 is still
// accepted.
constexpr int kMaxTipSide = 2048;
constexpr int kMaxTipLayers = 32;
constexpr int kUntitledTextId = 72; // common
constexpr int kFailedToSaveTextId = 3; // document window

// Needs the engine context to exist already, including when the panel is destroyed.
vorn::CToolSettings& engineTools()
{
    return *vorn::GetEngineContext()->tools;
}

} // namespace

WidgetBrushList::WidgetBrushList(QWidget* parent)
    : QWidget(parent), tipSet(std::make_unique<vorn::TBrushTipSet>()), gearImage(1, 1)
{
    initPanelResources();
    setMouseTracking(true);
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    // The view is given the address of the panel's own vector, so brushes are added and removed in
    // that vector and never in a second copy.
    view.Attach(scrollBar, 0, &brushes);
    view.SetSelected(0);
    drawGearIcon();

    // The actions belong to the panel and not to the menu, which is created anew for each right
    // click.
    groupRenameAction = new QAction(brushListText(8), this);
    groupDeleteAction = new QAction(brushListText(9), this);
    groupUpAction = new QAction(brushListText(11), this);
    groupDownAction = new QAction(brushListText(12), this);
    exportAction = new QAction(brushListText(31) + QStringLiteral("..."), this);
    importAction = new QAction(brushListText(32) + QStringLiteral("..."), this);
    connect(scrollBar, &QScrollBar::valueChanged, this, &WidgetBrushList::onScroll);
    connect(groupRenameAction, &QAction::triggered, this, &WidgetBrushList::onMenuGroupName);
    connect(groupDeleteAction, &QAction::triggered, this, &WidgetBrushList::onMenuGroupDelete);
    connect(groupUpAction, &QAction::triggered, this, &WidgetBrushList::onMenuGroupUpper);
    connect(groupDownAction, &QAction::triggered, this, &WidgetBrushList::onMenuGroupLower);
    connect(exportAction, &QAction::triggered, this, &WidgetBrushList::onMenuExport);
    connect(importAction, &QAction::triggered, this, &WidgetBrushList::onMenuImport);
    scrollTimerId = startTimer(kAutoScrollMs, Qt::CoarseTimer);
    followTimerId = startTimer(kFollowMs, Qt::CoarseTimer);
}

WidgetBrushList::~WidgetBrushList()
{
    // The engine must not keep pointing into the brushes or the tips that
    // go with this panel.
    vorn::CToolSettings& tools = engineTools();
    // Tests by address whether a brush lies in this panel's vector; the engine may instead be
    // using one of its own records, which must be left alone.
    const auto ours = [this](const vorn::CBrushInfo* brush) {
        return brush && !brushes.empty() && brush >= brushes.data() && brush < brushes.data() + brushes.size();
    };
    // The current brush is put right first, because the stroke below falls back to whatever
    // CurrentBrush() then returns.
    if (ours(tools.CurrentBrush()))
        tools.SetCurrentBrush(&tools.brushDefault);
    if (ours(tools.stroke.GetBrush()))
        tools.stroke.SetBrush(tools.CurrentBrush());
    // The engine's own records outlive the panel, so any that borrowed the tip set lose the
    // pointer before the set is freed.
    for (vorn::CBrushInfo* record : {&tools.brushDefault, &tools.brushEraser, &tools.brushPattern})
        if (record->tips == tipSet.get())
            record->tips = nullptr;
}

// --- The current brush ----------------------------------------------------------------------

bool WidgetBrushList::hasValidSelection() const
{
    return view.selected >= 0 && view.selected < static_cast<int>(brushes.size());
}

// The eraser record wins over any selection. An empty list falls back to the engine's brush, and a
// list with nothing selected gives null, which callers must check.
vorn::CBrushInfo* WidgetBrushList::currentBrush()
{
    vorn::CToolSettings& tools = engineTools();
    if (vorn::GetCurrentTool()->IsEraser())
        return &tools.brushEraser;
    if (brushes.empty())
        return tools.CurrentBrush();
    if (!hasValidSelection())
        return nullptr;
    return &brushes[static_cast<std::size_t>(view.selected)];
}

// Works without a brush dock too, by choosing between the eraser record and the engine's current
// brush.
vorn::CBrushInfo* WidgetBrushList::appCurrentBrush()
{
    if (WidgetBrush* dock = panelRegistry().brushPanel)
        return dock->brushList->currentBrush();
    vorn::CToolSettings& tools = engineTools();
    return vorn::GetCurrentTool()->IsEraser() ? &tools.brushEraser : tools.CurrentBrush();
}

void WidgetBrushList::repaintAppList()
{
    if (WidgetBrush* dock = panelRegistry().brushPanel)
        dock->brushList->repaintList();
}

// Makes the engine follow the list's selection: points the tools at the brush, loads its tips and
// script settings, then has listeners redraw. Run it after anything that changes the selection or
// moves entries, because the engine holds a raw pointer into the vector.
void WidgetBrushList::applySelectedBrush()
{
    scriptFailure.clear();
    // The state that read the chosen brush's settings; its preview stroke
    // runs on it, so choosing a brush runs the script once.
    std::unique_ptr<vorn::CLuaSandbox> loadedScript;
    const vorn::CBrushInfo* loadedFor = nullptr;
    vorn::CToolSettings& tools = engineTools();
    const int n = static_cast<int>(brushes.size());
    const int selected = view.selected;
    // An index outside the list, other than -1, ends here on the default brush without
    // brushChosen(). A plain "nothing selected" takes the next branch and still informs the
    // listeners.
    if (n == 0 || (selected != -1 && !hasValidSelection())) {
        tools.SetCurrentBrush(&tools.brushDefault);
        tools.stroke.SetBrush(tools.CurrentBrush());
        return;
    }
    if (selected == -1) {
        tools.SetCurrentBrush(&tools.brushDefault);
        tools.stroke.SetBrush(tools.CurrentBrush());
    } else {
        vorn::CBrushInfo& brush = brushes[static_cast<std::size_t>(selected)];
        tools.SetCurrentBrush(&brush);
        tools.stroke.SetBrush(&brush);
        if (brush.UsesImageFile())
            loadBrushTips(brush);
        scriptFailure = vorn::LoadScriptBrushParams(brush, false, &loadedScript);
        loadedFor = &brush;
    }
    // The selected brush was prepared above all the same, but while the eraser is on the engine
    // has to draw with the eraser record.
    if (vorn::GetCurrentTool()->IsEraser()) {
        tools.SetCurrentBrush(&tools.brushEraser);
        tools.stroke.SetBrush(&tools.brushEraser);
    }

    BrushTipRequest request;
    request.runScript = scriptFailure.empty();
    // The script state is handed on only if the brush to be previewed is the one it was loaded
    // for. With the eraser on the two differ, and the state is freed at the end of this method.
    if (appCurrentBrush() == loadedFor)
        request.loadedScript = std::move(loadedScript);
    {
        const vorn::CWaitCursorScope wait;
        // The request is read again below, so its listeners must fill in the failure before the
        // emit returns, as directly connected slots do.
        emit brushChosen(request);
    }
    // A failure while loading the settings is kept in preference to one from the preview.
    // mouseReleaseEvent() shows the message later.
    if (scriptFailure.empty())
        scriptFailure = request.failure;
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    snap.ResetGuidePoints();
    if (DocumentWindow* window = activeDocumentWindow())
        window->requestFullRepaint();
    syncBrushScriptEditor();
}

void WidgetBrushList::selectBrush(int n)
{
    if (n < 0 || n >= static_cast<int>(brushes.size()))
        return;
    view.SetSelected(n);
    applySelectedBrush();
}

// Fills the panel's single tip set from the brush's file: one tip from a picture, or one for each
// layer that yields an image from a native document. The set is shared, so loading one brush
// replaces the tips of the last.
void WidgetBrushList::loadBrushTips(vorn::CBrushInfo& brush)
{
    const QString path = bitmapFolder + QString::fromStdWString(brush.bitmapFile);
    tipSet->ClearExtraTips();
    if (QFileInfo(path).suffix().toLower() != QLatin1String("kvx")) {
        vorn::CImage32 tip(1, 1);
        {
            const vorn::CWaitCursorScope wait;
            // An unreadable picture becomes a 1 x 1 image, so the first slot is replaced in any
            // case and does not keep the previous brush's tip.
            if (vorn::ReadPictureImage(path, tip) != vorn::EPictureRead::Ok)
                (void)tip.Resize(1, 1);
        }
        tipSet->SetTip(tip, 0);
    } else {
        std::unique_ptr<vorn::CMangaDocument> document = vorn::GetEngineContext()->NewDocument();
        vorn::TKvxReadInfo info;
        if (document && vorn::LoadKvxDocument(*document, path.toStdWString(), nullptr, info, nullptr)) {
            unsigned slot = 0;
            // Roller tips are copied with cropping off, all other types with it on.
            const bool crop = brush.type != vorn::kBrushRoller;
            for (int i = 0; i < document->LayerCount(); ++i) {
                const vorn::CMangaLayer* layer = document->GetLayer(i);
                vorn::CImage32 tip;
                // The slot advances only after a successful copy, so tips stay without gaps: if
                // the second of three layers gives no image, the other two fill slots 0 and 1.
                if (layer && layer->CopyContentToImage(tip, crop))
                    tipSet->SetTip(tip, slot++);
            }
        }
    }
    // The brush only borrows the set; the panel owns it, and the destructor clears such pointers
    // from the engine's records.
    brush.tips = tipSet.get();
}

// --- Layout and painting ----------------------------------------------------------------------

void WidgetBrushList::repaintList()
{
    repaint();
}

void WidgetBrushList::updateLayout()
{
    scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    // The view gets the width left of the scroll bar, so the two do not overlap.
    view.Resize(width() - kScrollBarWidth, height());
    repaint();
}

void WidgetBrushList::resizeEvent(QResizeEvent*)
{
    updateLayout();
}

void WidgetBrushList::paintEvent(QPaintEvent*)
{
    // Asked for at every paint, so a changed background colour shows at the next repaint.
    if (QColor ground; documentAreaBackground(ground))
        view.SetBackground(ground.rgba());
    QPainter painter(this);
    view.Paint(&painter);
}

void WidgetBrushList::drawGearIcon()
{
    // If the icon cannot be read, a 1 x 1 image takes its place so the steps below still have
    // something to work on.
    if (vorn::ReadPictureImage(QStringLiteral(":/images/gear_12.png"), gearImage) != vorn::EPictureRead::Ok)
        (void)gearImage.Resize(1, 1);
    const double scale = vorn::UiScale();
    // A side of 12 pixels becomes 18 at a scale of 1.5; fractions are cut off.
    if (scale != 1.0)
        (void)vorn::RescaleIcon32(gearImage, static_cast<int>(gearImage.width * scale),
                                  static_cast<int>(gearImage.height * scale));
    for (int y = 0; y < gearImage.height; ++y)
        for (int x = 0; x < gearImage.width; ++x) {
            // Keeps the top eight bits, the alpha, and turns the colour into middle grey, so the
            // icon's shape survives whatever its original colours.
            vorn::TBpp32* p = gearImage.PixelPtr(x, y);
            *p = (*p & 0xff000000u) | 0x808080u;
        }
    view.SetGearIcon(&gearImage);
}

// --- Pointer --------------------------------------------------------------------------------------

void WidgetBrushList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    view.OnPointerMove(p.x(), p.y());
    repaint();
}

void WidgetBrushList::leaveEvent(QEvent*)
{
    // A point far outside the panel clears the hover mark, since no more moves arrive once the
    // pointer has left.
    view.OnPointerMove(99999, 99999);
    repaint();
}

void WidgetBrushList::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    // Remembered for the release, which uses it instead of its own event. Every button other than
    // the right one counts as the left.
    lastButton = event->button() == Qt::RightButton ? 2 : 1;
    (void)view.OnPointerPress(p.x(), p.y(), lastButton);
    repaint();
    // Runs after every press, because the press may have changed the selection in the view.
    applySelectedBrush();
}

void WidgetBrushList::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    const vorn::TBrushListRelease result = view.OnPointerRelease(p.x(), p.y(), lastButton);
    repaint();
    if (result.changed) {
        // Entries moved or changed group: the engine's pointer may now name
        // another brush, and the list file must follow.
        applySelectedBrush();
        (void)saveList();
    }
    // The chosen brush's script failed: said once, now that the click is
    // over (a box opened during the press would swallow the release).
    if (!scriptFailure.empty()) {
        // Copied and cleared before the box opens. The box runs its own event loop, and the stored
        // text must not be shown a second time from there.
        const std::string message = scriptFailure;
        scriptFailure.clear();
        showScriptError(this, message);
    }
    // Code 1 from a press that was not the right button needs neither menu nor editor. A right
    // click goes on to the menu whatever the code.
    if (result.code == 1 && lastButton != 2) {
        updateLayout();
        return;
    }
    if (lastButton == 2)
        showContextMenu(event->globalPos());
    else if (result.code == 2)
        editSelectedBrush();
    updateLayout();
}

void WidgetBrushList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On a brush a double click opens the editor. Elsewhere it is passed on as a second press,
    // because Qt sends this event in place of the press and quick clicks would otherwise lose
    // every other one.
    if (view.hoverBrush != -1) {
        editSelectedBrush();
        return;
    }
    const QPoint p = roundedPosition(event);
    (void)view.OnPointerPress(p.x(), p.y(), 1);
}

void WidgetBrushList::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    // Falls back to the horizontal delta, so sideways wheels scroll the list as well.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    scrollBar->setValue(scrollBar->value() + (delta > 0 ? -kWheelStep : kWheelStep));
    repaint();
}

void WidgetBrushList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == followTimerId) {
        (void)followList();
        return;
    }
    // Automatic scrolling runs only while a button is held in the list, such as during a drag past
    // its edge.
    if (event->timerId() != scrollTimerId || !view.pressed)
        return;
    // The global cursor position is used because a pointer resting outside the panel sends no
    // further move events.
    const int y = mapFromGlobal(QCursor::pos()).y();
    if (y < 0)
        scrollBar->setValue(scrollBar->value() - kAutoScrollStep);
    else if (y > height())
        scrollBar->setValue(scrollBar->value() + kAutoScrollStep);
}

void WidgetBrushList::onScroll(int value)
{
    // Does not loop: setting the value the bar already has raises no new valueChanged.
    scrollBar->setValue(value);
    view.Paint(nullptr);
    repaint();
}

void WidgetBrushList::showContextMenu(const QPoint& globalPos)
{
    // The group commands read this index after the menu picks them, so it is reset first and set
    // only when the click was on a group.
    contextGroup = -1;
    QMenu menu;
    if (view.hoverOnGroup && view.hoverIndex >= 0) {
        contextGroup = view.hoverIndex;
        const int n = static_cast<int>(view.groups.size());
        groupRenameAction->setEnabled(static_cast<bool>(groupNameDialog));
        groupDeleteAction->setEnabled(isContextGroupEmpty());
        groupUpAction->setEnabled(n > 1 && contextGroup > 0);
        groupDownAction->setEnabled(n > 1 && contextGroup < n - 1);
        menu.addAction(groupRenameAction);
        menu.addAction(groupDeleteAction);
        menu.addSeparator();
        menu.addAction(groupUpAction);
        menu.addAction(groupDownAction);
    } else {
        menu.addAction(exportAction);
        menu.addAction(importAction);
    }
    // Blocks until the menu closes, so the local menu outlives the choice made in it.
    menu.exec(globalPos);
}

// --- Groups ------------------------------------------------------------------------------------------

bool WidgetBrushList::isContextGroupEmpty() const
{
    return view.GroupMembers(contextGroup).empty();
}

void WidgetBrushList::onMenuGroupName()
{
    // The index is checked again here, since the slot relies on a field and not on an argument.
    if (!groupNameDialog || contextGroup < 0 || contextGroup >= static_cast<int>(view.groups.size()))
        return;
    QString name = QString::fromStdWString(view.groups[static_cast<std::size_t>(contextGroup)].name);
    // The dialog works on a copy of the name; cancelling leaves the group as it was.
    if (!groupNameDialog(this, name))
        return;
    view.groups[static_cast<std::size_t>(contextGroup)].name = name.toStdWString();
    (void)saveGroups();
    updateLayout();
    applySelectedBrush();
}

// Only an empty group can be deleted, so no brush is left without one. Brushes store their group
// by index, which is why both files are saved.
void WidgetBrushList::onMenuGroupDelete()
{
    const int g = contextGroup;
    if (g < 0 || g >= static_cast<int>(view.groups.size()) || !isContextGroupEmpty())
        return;
    // Later groups move up by one. With group 1 deleted, brushes of group 2 become group 1 and
    // those of group 3 become group 2.
    for (vorn::CBrushInfo& brush : brushes)
        if (brush.group >= g)
            --brush.group;
    view.groups.erase(view.groups.begin() + g);
    // The old index now names another group or none, so it must not be used again.
    contextGroup = -1;
    (void)saveGroups();
    (void)saveList();
    updateLayout();
}

void WidgetBrushList::swapGroups(int g, int t)
{
    const int n = static_cast<int>(view.groups.size());
    if (g < 0 || g >= n || t < 0 || t >= n)
        return;
    // Brushes follow their group to its new index. The else matters: with two separate tests a
    // brush just moved from t to g would be moved straight back.
    for (vorn::CBrushInfo& brush : brushes) {
        if (brush.group == t)
            brush.group = g;
        else if (brush.group == g)
            brush.group = t;
    }
    std::swap(view.groups[static_cast<std::size_t>(g)], view.groups[static_cast<std::size_t>(t)]);
    (void)saveGroups();
    (void)saveList();
    updateLayout();
}

void WidgetBrushList::onMenuGroupUpper()
{
    // For the first group the target is -1, which swapGroups() refuses; the last group moving down
    // is refused in the same way.
    swapGroups(contextGroup, contextGroup - 1);
}

void WidgetBrushList::onMenuGroupLower()
{
    swapGroups(contextGroup, contextGroup + 1);
}

void WidgetBrushList::addGroup()
{
    if (!groupNameDialog)
        return;
    QString name = UiText::common(AppContext::instance(), kUntitledTextId);
    if (!groupNameDialog(this, name))
        return;
    vorn::TBrushGroup group;
    group.expanded = true;
    group.name = name.toStdWString();
    // Added at the end, so the indexes stored in the brushes stay right and only the groups file
    // needs saving.
    view.groups.push_back(group);
    (void)saveGroups();
    updateLayout();
    applySelectedBrush();
}

// --- Adding, editing, removing ---------------------------------------------------------------------

void WidgetBrushList::appendBrush(const vorn::CBrushInfo& brush)
{
    // Growing the vector can move every entry, which would leave the engine's pointer to the
    // current brush dangling; the helper is given the tools so that it can keep the current brush.
    appendBrushKeepingCurrent(brushes, brush, engineTools());
    // With deferSave set, whoever adds the brushes has to save the list afterwards.
    if (!deferSave)
        (void)saveList();
}

// Call directly after an append: it takes the last entry for the new brush.
void WidgetBrushList::selectAppendedBrush()
{
    // The saved record includes the selected index, so the new selection is written as well.
    view.SetSelected(static_cast<int>(brushes.size()) - 1);
    (void)saveList();
    updateLayout();
    applySelectedBrush();
    view.ScrollToEnd();
}

void WidgetBrushList::editSelectedBrush()
{
    if (!brushEditDialog || brushes.empty() || !hasValidSelection() || view.hoverOnGroup)
        return;
    vorn::CBrushInfo& brush = brushes[static_cast<std::size_t>(view.selected)];
    // The dialog edits a copy, so cancelling cannot leave the real brush half changed.
    vorn::CBrushInfo edited(brush);
    if (!brushEditDialog(this, edited))
        return;
    brush.Assign(edited);
    repaint();
    emit brushEdited();
    (void)saveList();
}

void WidgetBrushList::addBrush()
{
    if (!brushEditDialog)
        return;
    vorn::CBrushInfo brush;
    if (!brushEditDialog(this, brush))
        return;
    appendBrush(brush);
    selectAppendedBrush();
}

// Accepts a native document as a tip file if it can be read and is within the size and layer
// limits. Other file types and unreadable files give false without a message, even with
// showMessages set; only an exceeded limit is explained.
bool WidgetBrushList::checkBitmapBrushFile(const QString& path, bool showMessages)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("kvx"))
        return false;
    vorn::TKvxPeekInfo info;
    if (!vorn::PeekKvxFile(path.toStdWString(), info))
        return false;
    const auto refuse = [&](int text, int detail, int limit) {
        if (showMessages) {
            QMessageBox box(QMessageBox::Critical, QString(),
                            UiText::brushBottom(AppContext::instance(), text), QMessageBox::Ok, this);
            box.setInformativeText(UiText::brushBottom(AppContext::instance(), detail).arg(limit)
                                   + QStringLiteral("\n\n") + path);
            box.exec();
        }
        return false;
    };
    // One side over the limit is enough: 2048 x 2048 passes, 2049 x 10 is refused.
    if (info.width > kMaxTipSide || info.height > kMaxTipSide)
        return refuse(13, 14, kMaxTipSide);
    if (info.layerCount > kMaxTipLayers)
        return refuse(15, 16, kMaxTipLayers);
    return true;
}

void WidgetBrushList::addBitmapBrush()
{
    const QString path =
        openFileDialog(this, QString(), vorn::DefaultFileFolder(), QStringLiteral("PNG/KVX (*.png *.kvx)"));
    if (path.isEmpty())
        return;
    // The limits apply to native documents only; a PNG goes straight to the copy.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("kvx") && !checkBitmapBrushFile(path, true))
        return;
    QString baseName;
    // The brush will refer to the copy in the brush folder, so the file the user picked can later
    // be moved or deleted.
    const QString copied = copyIntoBrushFolder(path, bitmapFolder, &baseName);
    if (copied.isEmpty()) {
        QMessageBox::warning(this, QString(), unreadableBrushFilesText({path}), QMessageBox::Ok);
        return;
    }
    addBitmapBrushFromFile(copied, baseName);
}

void WidgetBrushList::addBitmapBrushFromFile(const QString& fileName, const QString& baseName)
{
    vorn::CBrushInfo brush;
    WidgetBrush::setupBitmapBrush(brush, fileName, baseName);
    // Done before the dialog, so the editor receives a brush whose tips are already loaded.
    loadBrushTips(brush);
    // Without the brush editor the brush is added as set up.
    if (brushEditDialog && !brushEditDialog(this, brush))
        return;
    appendBrush(brush);
    selectAppendedBrush();
}

void WidgetBrushList::addScriptBrush()
{
    const QString path = openFileDialog(this, QString(), vorn::DefaultFileFolder(), QStringLiteral("Brush Script (*.bs)"));
    if (path.isEmpty())
        return;
    // Uses the panel's own dock if it is set, otherwise the registered one; with neither, nothing
    // is added.
    WidgetBrush* target = dock ? dock : panelRegistry().brushPanel;
    // The dock checks the script and appends the brush itself, so only selecting it is left to do
    // here.
    if (target && target->addScriptBrushFile(path))
        selectAppendedBrush();
}

void WidgetBrushList::duplicateBrush()
{
    if (!hasValidSelection())
        return;
    // A real copy is needed, because appending can move the vector's storage and a reference into
    // it would break halfway.
    const vorn::CBrushInfo copy(brushes[static_cast<std::size_t>(view.selected)]);
    // The duplicate goes to the end and the original stays selected. Both name the same tip or
    // script file, which removeBrush() takes into account.
    appendBrush(copy);
    updateLayout();
    applySelectedBrush();
}

void WidgetBrushList::removeSelectedBrush()
{
    if (brushes.empty() || !hasValidSelection())
        return;
    removeBrush(view.selected);
}

// Deletes a brush and any tip or script file that no other brush uses. The index is not checked
// here, so the caller must pass a valid one.
void WidgetBrushList::removeBrush(int index)
{
    const vorn::CBrushInfo& brush = brushes[static_cast<std::size_t>(index)];
    // Takes a pointer to the name field, so one search serves both tip files and scripts. Of two
    // duplicates, the first removal keeps the file and the second deletes it.
    const auto usedByOthers = [&](const std::wstring vorn::CBrushInfo::*field) {
        for (int i = 0; i < static_cast<int>(brushes.size()); ++i)
            if (i != index && brushes[static_cast<std::size_t>(i)].*field == brush.*field)
                return true;
        return false;
    };
    if (brush.UsesImageFile() && !brush.bitmapFile.empty() && !usedByOthers(&vorn::CBrushInfo::bitmapFile))
        QFile::remove(bitmapFolder + QString::fromStdWString(brush.bitmapFile));
    if (brush.type == vorn::kBrushProgram && !brush.script.empty() && !usedByOthers(&vorn::CBrushInfo::script)) {
        const QString script = scriptFolder + QString::fromStdWString(brush.script);
        // Made writable first, because a read-only file cannot be deleted on Windows.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(script);
    }
    // The erase moves entries: the engine must not point at a moved one.
    vorn::CToolSettings& tools = engineTools();
    tools.SetCurrentBrush(&tools.brushDefault);
    tools.stroke.SetBrush(&tools.brushDefault);
    // From here on the reference taken at the top no longer names the removed brush and must not
    // be used.
    brushes.erase(brushes.begin() + index);
    // Cleared first because the old index may be past the end. If the list is now empty,
    // selectBrush(0) does nothing and the later applySelectedBrush() settles on the default brush.
    view.SetSelected(-1);
    selectBrush(0);
    updateLayout();
    applySelectedBrush();
    (void)saveList();
}

// --- Brush files -------------------------------------------------------------------------------------

void WidgetBrushList::importBrushFiles(const QStringList& paths)
{
    // Converted once and shared by all imports; the reader receives it as the folder for tip
    // images.
    const std::wstring folder = bitmapFolder.toStdWString();
    const BrushImport read = readBrushFiles(paths, [&folder](const QString& path, vorn::CBrushInfo& brush) {
        return vorn::ImportBrushFile(path.toStdWString(), brush, folder);
    });
    // Readable files are added together and saved once, even if others failed; the failed ones are
    // named in a single message at the end.
    if (!read.brushes.empty()) {
        appendBrushesKeepingCurrent(brushes, read.brushes, engineTools());
        (void)saveList();
    }
    updateLayout();
    if (!read.unreadable.isEmpty())
        QMessageBox::warning(this, QString(), unreadableBrushFilesText(read.unreadable), QMessageBox::Ok);
}

void WidgetBrushList::onMenuExport()
{
    // While the eraser is on this is the eraser record, so that is what gets exported, whatever is
    // selected in the list.
    const vorn::CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const QString path = saveFileDialog(this, brushListText(31),
                                        suggestedSavePath(vorn::DefaultFileFolder(), QString::fromStdWString(brush->name)),
                                        brushListText(30));
    if (path.isEmpty())
        return;
    // The painter chose this file: a write that failed (full disk, no right
    // to the folder, memory) must not pass for a saved brush.
    if (!vorn::ExportBrushFile(path.toStdWString(), *brush, bitmapFolder.toStdWString()))
        QMessageBox::warning(this, QString(),
                             UiText::documentWindow(AppContext::instance(), kFailedToSaveTextId)
                                 + QStringLiteral("\n\n") + path,
                             QMessageBox::Ok);
}

void WidgetBrushList::onMenuImport()
{
    const QStringList paths = openFilesDialog(this, brushListText(32), vorn::DefaultFileFolder(), brushListText(30));
    if (!paths.isEmpty())
        importBrushFiles(paths);
}

void WidgetBrushList::onRemove()
{
    // Goes through the bottom bar, so the same question is asked as for its delete button.
    if (dock && dock->bottomBar)
        dock->bottomBar->onRemove();
}

bool WidgetBrushList::saveList()
{
    // Without a path the list lives in memory only, which counts as success.
    if (brushListPath.isEmpty())
        return true;
    // The record of what the file is to hold is made before the write: once
    // the new file is in place nothing may fail, or the answer would deny a
    // write that landed and the record would still name the old list.
    // Memory running out before that leaves the file as it was, and stays
    // here: the commands that save run inside Qt's signal delivery.
    try {
        BrushListRecord record = brushListRecord(brushes, view.selected);
        if (BrushListFile(brushListPath).write(record)) {
            // Updated only after a successful write. After a failure the old record stays, so
            // followList() sees a difference and tries again at the next tick.
            savedRecord = std::move(record);
            return true;
        }
        qWarning("The brush list could not be written to %s", qUtf8Printable(brushListPath));
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool WidgetBrushList::followList()
{
    // Runs from the panel's timer: memory running out stays here, and the
    // next tick compares again.
    try {
        // The selection is part of the comparison, so choosing another brush is enough to cause a
        // write.
        if (brushListPath.isEmpty() || brushListRecord(brushes, view.selected) == savedRecord)
            return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return saveList();
}

// Sets the state followList() compares with. Passing what the file already holds avoids a needless
// write at the first tick.
void WidgetBrushList::setSavedList(const std::vector<vorn::CBrushInfo>& saved, int activeIndex)
{
    savedRecord = brushListRecord(saved, activeIndex);
}

bool WidgetBrushList::saveGroups()
{
    if (brushGroupsPath.isEmpty())
        return true;
    // The timer compares only brushes and selection, so each command that changes groups has to
    // call this itself.
    if (BrushGroupsFile(brushGroupsPath).write(view.groups))
        return true;
    qWarning("The brush groups could not be written to %s", qUtf8Printable(brushGroupsPath));
    return false;
}
