/*
 * Builds the border and the expand/contract dialogs, each filled from a process-wide record of
 * last values and read back through its getters. The records are written differently: DialogExpand
 * stores its fields itself whenever it hides, while DialogBorder leaves that to a caller of
 * storeLastValues. The constructors read the records once, so a later change affects the next
 * dialog and not an open one.
 */
#include "ui/dialogs/selection_dialogs.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Screen positions are kept apart from the field values below, and separately for the two dialogs.
RememberedDialogPosition borderPosition;
RememberedDialogPosition expandPosition;

QSpinBox* newWidthSpin(QWidget* parent, int value)
{
    auto* spin = new QSpinBox(parent);
    // The range has to come before the value: a new QSpinBox allows 0 to 99, so a remembered 100
    // would be cut to 99.
    spin->setRange(1, 100);
    spin->setValue(value);
    // Keeps input methods out of the field, so typed digits reach the spin box directly.
    spin->setAttribute(Qt::WA_InputMethodEnabled, false);
    return spin;
}

QHBoxLayout* pixelRow(QWidget* parent, QSpinBox* spin)
{
    // The row has no parent yet; the addLayout call at the caller takes ownership of it.
    auto* row = new QHBoxLayout;
    row->addWidget(spin);
    row->addWidget(new QLabel(QStringLiteral("pixel"), parent));
    return row;
}

} // namespace

// --- Border ---------------------------------------------------------------------------------

BorderDialogValues& DialogBorder::lastValues()
{
    // Holds the struct's default values until something is stored. The reference returned is to
    // the shared record itself, so writing through it changes the next dialog's presets.
    static BorderDialogValues values;
    return values;
}

void DialogBorder::storeLastValues(int position, int width, bool roundCorners)
{
    lastValues() = BorderDialogValues{position, width, roundCorners};
}

DialogBorder::DialogBorder(QWidget* parent) : PlacedDialog(&borderPosition, parent)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    const BorderDialogValues& last = lastValues();
    setWindowTitle(UiText::selectBorder(context, 0));

    auto* box = new QVBoxLayout(this);
    positionList = new QComboBox(this);
    // Texts 1 to 3 become list indices 0 to 2. position() returns the index unchanged as the
    // position code, so the order of the items must not change.
    for (int id = 1; id <= 3; ++id)
        positionList->addItem(UiText::selectBorder(context, id));
    // A stored position outside the list is pulled to its nearest end, for example 7 to 2, so an
    // entry is always selected.
    positionList->setCurrentIndex(qBound(0, last.position, 2));
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(positionList);
    box->addLayout(listRow);

    widthSpin = newWidthSpin(this, last.width);
    box->addLayout(pixelRow(this, widthSpin));
    roundCheck = new QCheckBox(UiText::common(context, 150), this);
    roundCheck->setChecked(last.roundCorners);
    box->addWidget(roundCheck);
    addOkCancelRow(this, box);
}

int DialogBorder::position() const
{
    return positionList->currentIndex();
}

int DialogBorder::width() const
{
    return widthSpin->value();
}

bool DialogBorder::roundCorners() const
{
    return roundCheck->isChecked();
}

// --- Expand and contract --------------------------------------------------------------------

ExpandDialogValues& DialogExpand::lastValues()
{
    static ExpandDialogValues values;
    return values;
}

DialogExpand::DialogExpand(QWidget* parent) : PlacedDialog(&expandPosition, parent)
{
    removeContextHelpButton(this);
    const ExpandDialogValues& last = lastValues();
    auto* box = new QVBoxLayout(this);
    widthSpin = newWidthSpin(this, last.width);
    box->addLayout(pixelRow(this, widthSpin));
    roundCheck = new QCheckBox(UiText::common(AppContext::instance(), 140), this);
    roundCheck->setChecked(last.roundCorners);
    box->addWidget(roundCheck);
    addOkCancelRow(this, box);
}

int DialogExpand::width() const
{
    return widthSpin->value();
}

bool DialogExpand::roundCorners() const
{
    return roundCheck->isChecked();
}

void DialogExpand::showEvent(QShowEvent* event)
{
    // The base handler places the dialog first. Then the width gets the focus with its text
    // selected, so typing replaces the remembered number at once.
    PlacedDialog::showEvent(event);
    widthSpin->setFocus(Qt::OtherFocusReason);
    widthSpin->selectAll();
}

void DialogExpand::hideEvent(QHideEvent* event)
{
    // Runs on cancel as well as on OK, since both hide the dialog. The getters stay valid
    // afterwards because the widgets live until the dialog is deleted.
    lastValues() = ExpandDialogValues{widthSpin->value(), roundCheck->isChecked()};
    PlacedDialog::hideEvent(event);
}
