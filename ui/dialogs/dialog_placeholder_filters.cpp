/*
 * Ties each dialog class to a static position record of its own, which the base class reads on
 * showing and overwrites on hiding, so the place outlives the dialog object and neither filter
 * moves the other.
 */
#include "ui/dialogs/dialog_placeholder_filters.h"

#include "app/interface_utils.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QBoxLayout>

RememberedDialogPosition DialogGradMap::lastPosition;
RememberedDialogPosition DialogRadialBlur::lastPosition;

// Only a reference to the position is kept, so the caller's record must outlive the dialog; the
// static members do.
DialogPlaceholderFilter::DialogPlaceholderFilter(const QString& title, RememberedDialogPosition& position,
                                                 QWidget* parent)
    : QDialog(parent), position(position)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout;
    addOkCancelRow(this, layout);
    setLayout(layout);
    setWindowTitle(title);
}

void DialogPlaceholderFilter::showEvent(QShowEvent*)
{
    placeDialog(this, position);
}

void DialogPlaceholderFilter::hideEvent(QHideEvent*)
{
    rememberDialogPosition(this, position);
}

DialogGradMap::DialogGradMap(QWidget* parent)
    : DialogPlaceholderFilter(QStringLiteral("Gradation Map"), lastPosition, parent)
{
}

DialogRadialBlur::DialogRadialBlur(QWidget* parent)
    : DialogPlaceholderFilter(QStringLiteral("Radial Blur"), lastPosition, parent)
{
}
