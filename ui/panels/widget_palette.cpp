/*
 * Shows a list of named colours and keeps three things in step: the list's entries, the engine's
 * fore colour and the palette file. attachTo sets the file path, loads the entries and listens for
 * fore colour changes. Adding a swatch runs through appendEntry, which changes the list and the
 * fore colour before it matches the selection and saves. syncPalette is the meeting point: it
 * derives the selection from the fore colour, so code that alters either one calls it afterwards,
 * and it ends in updateControl, which refreshes the delete button and the name label.
 */
#include "ui/panels/widget_palette.h"

#include "ui/kit/panel_resources.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/palette_file.h"
#include "ui/kit/document_changes.h"
#include "ui/kit/window_services.h"
#include "app/settings_folder.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString paletteText(int id)
{
    return UiText::palette(AppContext::instance(), id);
}

// The alpha byte is forced to full, so a swatch made from this colour starts opaque: 0x00336699
// becomes 0xff336699.
vorn::TBpp32 foreColour()
{
    return vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u;
}

} // namespace

// --- Dock -------------------------------------------------------------------------------------

WidgetPalette::WidgetPalette(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    list = new WidgetPaletteList;
    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(20, 20));
    actionAdd = new QAction(QIcon(QStringLiteral(":/images/palette_add.png")), tr(""), toolBar);
    actionAdd->setStatusTip(paletteText(0));
    actionDelete = new QAction(QIcon(QStringLiteral(":/images/palette_remove.png")), tr(""), toolBar);
    actionDelete->setStatusTip(paletteText(1));
    nameLabel = new QLabel(QStringLiteral("---"));
    nameLabel->setMargin(2);
    nameLabel->setWordWrap(true);
    toolBar->addAction(actionAdd);
    toolBar->addAction(actionDelete);
    toolBar->addSeparator();
    toolBar->addWidget(nameLabel);
    connect(actionAdd, &QAction::triggered, this, &WidgetPalette::onAdd);
    connect(actionDelete, &QAction::triggered, this, &WidgetPalette::onDelete);
    // Changes made inside the list widget reach the file through this connection; appendEntry and
    // onDelete alter the entries directly and therefore save by themselves.
    connect(list, &WidgetPaletteList::entriesChanged, this, [this]() { (void)savePalette(); });
    connect(list, &WidgetPaletteList::shownEntryChanged, this, &WidgetPalette::updateControl);
    connect(list, &WidgetPaletteList::entryEdited, this, &WidgetPalette::syncPalette);

    // The layout is installed on this widget, so addWidget makes the list and the tool bar its
    // children and they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(list, 100);
    layout->addWidget(toolBar, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QSize WidgetPalette::sizeHint() const
{
    return QSize(200, 55);
}

void WidgetPalette::onAdd()
{
    // nameDialog is shared by the class and may be unset; without it nothing can be added here.
    if (!editable || !WidgetPaletteList::nameDialog)
        return;
    vorn::CMangaPalette entry;
    entry.color = foreColour();
    entry.name = L"NONAME";
    PaletteNameFields fields;
    setPaletteFieldsColour(fields, entry.color);
    if (!WidgetPaletteList::nameDialog(this, UiText::paletteName(AppContext::instance(), 0), fields))
        return;
    // A name that was never set is null and leaves NONAME in place.
    if (!fields.name.isNull())
        entry.name = fields.name.toStdWString();
    entry.color = paletteColourFromFields(fields);
    // Tested again because editable is public and may have changed while the dialog was open.
    if (editable)
        appendEntry(entry);
}

void WidgetPalette::add(const vorn::CMangaPalette& entry)
{
    if (editable)
        appendEntry(entry);
}

// Does not look at editable; onAdd and add test it first, and a new caller must do the same. The
// fore colour has to be set before syncPalette runs, because that matches against the fore colour
// and would otherwise move the selection to the swatch of the previous one.
void WidgetPalette::appendEntry(const vorn::CMangaPalette& entry)
{
    list->entries.push_back(entry);
    // The new entry is the last: with four entries its index is 3.
    list->view.SetSelected(static_cast<int>(list->entries.size()) - 1);
    list->layoutChildren();
    vorn::GetEngineContext()->tools->SetForeColor(entry.color);
    emit foreColourChanged();
    syncPalette();
    updateControl();
    (void)savePalette();
}

void WidgetPalette::onDelete()
{
    const int i = list->view.selectedIndex;
    if (!editable || i < 0 || i >= static_cast<int>(list->entries.size()))
        return;
    const QString question = paletteText(2) + QStringLiteral("\n\n")
                             + QString::fromStdWString(list->entries[static_cast<std::size_t>(i)].name);
    if (QMessageBox::question(this, tr(""), question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        != QMessageBox::Ok)
        return;
    list->entries.erase(list->entries.begin() + i);
    // After the erase the old index names the following swatch, or lies one past the end, so it is
    // dropped before the list is laid out again.
    list->view.ClearSelection();
    list->layoutChildren();
    // Another swatch with the current fore colour may become selected here; if there is none, the
    // selection stays empty and the delete button is disabled.
    syncPalette();
    repaint();
    (void)savePalette();
}

// The label prefers the swatch under the pointer, then the selected one, then "---". Both indices
// are checked against the current size, with -1 failing the check as well.
void WidgetPalette::updateControl()
{
    const int count = static_cast<int>(list->entries.size());
    const int selected = list->view.selectedIndex;
    const int hover = list->view.hoverIndex;
    actionAdd->setEnabled(true);
    actionDelete->setEnabled(selected >= 0 && selected < count);
    QString name = QStringLiteral("---");
    if (list->pointerInside && hover >= 0 && hover < count)
        name = QString::fromStdWString(list->entries[static_cast<std::size_t>(hover)].name);
    else if (selected >= 0 && selected < count)
        name = QString::fromStdWString(list->entries[static_cast<std::size_t>(selected)].name);
    nameLabel->setText(name);
}

void WidgetPalette::syncPalette()
{
    const vorn::TBpp32 fore = foreColour();
    int match = -1;
    // Alpha is masked off, so 0xff112233 and 0x80112233 count as the same colour. The search stops
    // at the first hit, so among duplicates the lowest index wins.
    for (std::size_t i = 0; i < list->entries.size(); ++i)
        if ((list->entries[i].color & 0xffffffu) == (fore & 0xffffffu)) {
            match = static_cast<int>(i);
            break;
        }
    if (match >= 0)
        list->view.SetSelected(match);
    else
        list->view.ClearSelection();
    updateControl();
    list->repaint();
}

void WidgetPalette::onUiPixelRatioChanged()
{
    setScaledIcon(actionAdd, toolBar, QStringLiteral(":/images/palette_add.png"), paletteText(0), QString(), 18);
    setScaledIcon(actionDelete, toolBar, QStringLiteral(":/images/palette_remove.png"), paletteText(1), QString(), 18);
}

// hiddenByUser follows hide and show events only once ignoreVisibilityEvents has been cleared; it
// starts out true, so earlier events leave no trace.
void WidgetPalette::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetPalette::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

void WidgetPalette::loadPalette()
{
    // Without a path the entries stay as they are, but the selection is still worked out afresh
    // below.
    if (!paletteFilePath.isEmpty()) {
        list->entries = PaletteFile(paletteFilePath).read();
        for (vorn::CMangaPalette& entry : list->entries)
            if (entry.name.empty())
                entry.name = L"NONAME";
    }
    // The old index belonged to the previous entries and must not carry over to the new ones.
    list->view.ClearSelection();
    list->layoutChildren();
    syncPalette();
}

bool WidgetPalette::savePalette() const
{
    if (paletteFilePath.isEmpty())
        return false;
    return PaletteFile(paletteFilePath).write(list->entries);
}

void WidgetPalette::attachTo(WindowServices& main)
{
    panelRegistry().palettePanel = this;
    // changes is a set of flags, so the test also holds when the fore colour changed along with
    // something else.
    connect(&main.documentChanges(), &DocumentChanges::changed, this, [this](DocumentChanges::Changes changes) {
        if (changes & DocumentChanges::ForeColour)
            syncPalette();
    });
    // The path must be set first, since loadPalette reads from it.
    setPaletteFile(main.settingsPaths().paletteIniPath);
    loadPalette();
    onUiPixelRatioChanged();
}

QWidget* createPaletteDockPanel(WindowServices& main)
{
    // Created without a parent: the caller has to place it in a widget tree or delete it.
    auto* dock = new WidgetPalette;
    dock->attachTo(main);
    return dock;
}
