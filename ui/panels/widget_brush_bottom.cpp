/*
 * Builds the brush tool bar from one table and forwards each button to the brush list. The table
 * ties every action to its icon, its tip text and its slot, so the constructor and the later icon
 * renewal work from the same rows. The adding commands end in refreshAfterChange(); deletion has
 * its own path with a question and its own signal. The constructor leaves every action enabled, so
 * updatePanel() has to run once the list pointer is set.
 */
#include "ui/panels/widget_brush_bottom.h"

#include "ui/kit/panel_resources.h"
#include "ui/panels/widget_brush_list.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include <QAction>
#include <QIcon>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One button. Pointers to members let the static table name the field that receives the action and
// the slot it triggers before a bar exists.
struct BottomAction {
    QAction* WidgetBrushBottom::*member;
    const char* icon;
    int tip; // brushBottom text
    void (WidgetBrushBottom::*slot)();
};

// In tool-bar order; a separator stands before the last.
const BottomAction kActions[] = {
    {&WidgetBrushBottom::addAction, ":/images/brush_add.png", 0, &WidgetBrushBottom::onAdd},
    {&WidgetBrushBottom::addBitmapAction, ":/images/brush_bitmap.png", 4, &WidgetBrushBottom::onAddBitmap},
    {&WidgetBrushBottom::addScriptAction, ":/images/brush_script.png", 5, &WidgetBrushBottom::onAddScript},
    {&WidgetBrushBottom::folderAction, ":/images/brush_folder.png", 7, &WidgetBrushBottom::onFolder},
    {&WidgetBrushBottom::duplicateAction, ":/images/brush_duplicate.png", 1, &WidgetBrushBottom::onDuplicate},
    {&WidgetBrushBottom::removeAction, ":/images/brush_remove.png", 2, &WidgetBrushBottom::onRemove},
};

// Counts in the same text table as the tips in kActions.
constexpr int kDeleteQuestionId = 3;

QString bottomText(int id)
{
    return UiText::brushBottom(AppContext::instance(), id);
}

} // namespace

WidgetBrushBottom::WidgetBrushBottom(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(nullptr);
    toolBar->setIconSize(QSize(20, 20));
    for (const BottomAction& row : kActions) {
        auto* action = new QAction(QIcon(QString::fromLatin1(row.icon)), QString(), this);
        action->setStatusTip(bottomText(row.tip));
        action->setToolTip(bottomText(row.tip));
        this->*row.member = action;
        // The row is recognised by its member pointer, so the separator stays before the delete
        // button if rows are added ahead of it.
        if (row.member == &WidgetBrushBottom::removeAction)
            toolBar->addSeparator();
        toolBar->addAction(action);
        connect(action, &QAction::triggered, this, row.slot);
    }
    layout->addWidget(toolBar, 0);
    setLayout(layout);
}

// Also runs after a cancelled dialog, because the list's commands do not report back; listeners
// must cope with an unchanged list.
void WidgetBrushBottom::refreshAfterChange()
{
    updatePanel();
    emit brushesChanged();
}

void WidgetBrushBottom::onAdd()
{
    if (list)
        list->addBrush();
    refreshAfterChange();
}

void WidgetBrushBottom::onAddBitmap()
{
    if (list)
        list->addBitmapBrush();
    refreshAfterChange();
}

void WidgetBrushBottom::onAddScript()
{
    if (list)
        list->addScriptBrush();
    refreshAfterChange();
}

void WidgetBrushBottom::onFolder()
{
    if (list)
        list->addGroup();
    refreshAfterChange();
}

void WidgetBrushBottom::onDuplicate()
{
    if (list)
        list->duplicateBrush();
    refreshAfterChange();
}

void WidgetBrushBottom::onRemove()
{
    // The list can hold brushes while nothing is selected, so both conditions are tested before
    // indexing.
    if (!list || list->brushes.empty() || !list->hasValidSelection())
        return;
    // This reference points into the list's vector and is only good until removeSelectedBrush()
    // erases the entry.
    const vorn::CBrushInfo& brush = list->brushes[static_cast<std::size_t>(list->selectedIndex())];
    const QString text =
        bottomText(kDeleteQuestionId) + QStringLiteral("\n\n") + QString::fromStdWString(brush.name);
    if (QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        != QMessageBox::Ok)
        return;
    list->removeSelectedBrush();
    updatePanel();
    emit brushRemoved();
}

void WidgetBrushBottom::updatePanel()
{
    const bool any = list && !list->brushes.empty();
    // The brush and group dialogs come from another part of the program;
    // until it is there, their commands stay off.
    addAction->setEnabled(static_cast<bool>(WidgetBrushList::brushEditDialog));
    folderAction->setEnabled(static_cast<bool>(WidgetBrushList::groupNameDialog));
    duplicateAction->setEnabled(any);
    removeAction->setEnabled(any);
}

void WidgetBrushBottom::onUiPixelRatioChanged()
{
    // The order in which the icons are renewed.
    for (const int i : {0, 2, 3, 4, 5, 1}) {
        // The numbers index kActions, so a new row needs its index added to the loop above or its
        // icon keeps the old scale.
        const BottomAction& row = kActions[i];
        setScaledIcon(this->*row.member, toolBar, QString::fromLatin1(row.icon), bottomText(row.tip), QString(), 18);
    }
}
