/*
 * Lets the user edit the program's grid as pixel or centimetre values on two tabs. The caller
 * fills both pages with showSettings, runs the dialog, and hands the settings to storeSettings,
 * which reads only the tab in front. The edits accept free text, so range checks happen on
 * storing, not while typing. Tab index and gridUnit share the same numbers, 0 for pixels and 1 for
 * centimetres.
 */
#include "ui/dialogs/dialog_grid.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/engine_settings.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSizePolicy>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lives at file scope because the dialog keeps its address with PlacedDialog and each new dialog
// reuses it.
RememberedDialogPosition gridPosition;

QString gridText(int id)
{
    return UiText::general(AppContext::instance(), id);
}

// A label, an edit with its initial text and a unit, stretch 1 each.
QLineEdit* addEditRow(QWidget* page, QVBoxLayout* layout, int labelId, const char* initial, const char* unit)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(QString::fromLatin1(initial), page);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(new QLabel(gridText(labelId), page), 1);
    row->addWidget(edit, 1);
    row->addWidget(new QLabel(QString::fromLatin1(unit), page), 1);
    layout->addLayout(row);
    return edit;
}

void setPagePolicy(QWidget* page)
{
    page->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

// Text that does not parse, such as "12.5" or an empty edit, gives 0, which storeSettings then
// lifts to its lower limit of 5.
int intText(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    return ok ? value : 0;
}

// Parses with a decimal point whatever the system locale, matching how showSettings writes the
// numbers. "1,5" fails and reads as 0.
double doubleText(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    // "nan" parses, and would pass through std::clamp untouched.
    return ok && !std::isnan(value) ? value : 0.0;
}

} // namespace

WidgetGridPixel::WidgetGridPixel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    xEdit = addEditRow(this, layout, 1801, "101", "px");
    yEdit = addEditRow(this, layout, 1802, "101", "px");
    auto* row = new QHBoxLayout;
    subdivisions = new QComboBox(this);
    // Item index plus one is the subdivision count; showSettings and storeSettings both rely on
    // that.
    for (int i = 1; i <= 10; ++i)
        subdivisions->addItem(QString::number(i));
    row->addWidget(new QLabel(gridText(1803), this), 1);
    // Stretch 2 spans the edit and unit columns of the rows above, so the labels line up.
    row->addWidget(subdivisions, 2);
    layout->addLayout(row);
    layout->addStretch();
    setPagePolicy(this);
}

WidgetGridCm::WidgetGridCm(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    xEdit = addEditRow(this, layout, 1801, "1.1", "cm");
    yEdit = addEditRow(this, layout, 1802, "1.1", "cm");
    layout->addStretch();
    setPagePolicy(this);
}

DialogGrid::DialogGrid(QWidget* parent) : PlacedDialog(&gridPosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    pixel_ = new WidgetGridPixel(tabs_);
    cm_ = new WidgetGridCm(tabs_);
    // The order of these two calls fixes the tab indexes that are stored as gridUnit.
    tabs_->addTab(pixel_, QStringLiteral("Pixel"));
    tabs_->addTab(cm_, QStringLiteral("Cm"));
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_);
    addOkCancelRow(this, layout);
    setWindowTitle(gridText(1800));
}

int DialogGrid::currentTab() const
{
    return tabs_->currentIndex();
}

void DialogGrid::setCurrentTab(int tab)
{
    if (tab == 0 || tab == 1)
        tabs_->setCurrentIndex(tab);
}

void DialogGrid::showSettings(const vorn::CEngineSettings& settings)
{
    // A unit other than 1 opens the pixel tab.
    setCurrentTab(settings.gridUnit == 1 ? 1 : 0);
    pixel_->xEdit->setText(QString::number(settings.gridPixelX));
    pixel_->yEdit->setText(QString::number(settings.gridPixelY));
    // A stored 3 selects index 2; a stored 0 is clamped to 1 and selects index 0.
    pixel_->subdivisions->setCurrentIndex(std::clamp(settings.gridSub, 1, 10) - 1);
    cm_->xEdit->setText(QString::number(settings.gridCmX, 'g', 6));
    cm_->yEdit->setText(QString::number(settings.gridCmY, 'g', 6));
}

void DialogGrid::storeSettings(vorn::CEngineSettings& settings) const
{
    if (currentTab() == 1) {
        settings.gridUnit = 1;
        // Typing 250 stores 100, and unreadable text stores 0.1.
        settings.gridCmX = std::clamp(doubleText(cm_->xEdit), 0.1, 100.0);
        settings.gridCmY = std::clamp(doubleText(cm_->yEdit), 0.1, 100.0);
        // Leaving here keeps the pixel values untouched.
        return;
    }
    settings.gridUnit = 0;
    settings.gridPixelX = std::clamp(intText(pixel_->xEdit), 5, 1000);
    settings.gridPixelY = std::clamp(intText(pixel_->yEdit), 5, 1000);
    settings.gridSub = std::clamp(pixel_->subdivisions->currentIndex() + 1, 1, 10);
}
