#include "ui/dialogs/dialog_placeholder_filters.h"

#include "app/interface_utils.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QBoxLayout>

filter_dialog::RememberedPosition DialogGradMap::lastPosition;
filter_dialog::RememberedPosition DialogRadialBlur::lastPosition;

DialogPlaceholderFilter::DialogPlaceholderFilter(const QString& title, filter_dialog::RememberedPosition& position,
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
    position.place(*this);
}

void DialogPlaceholderFilter::hideEvent(QHideEvent*)
{
    position.remember(*this);
}

DialogGradMap::DialogGradMap(QWidget* parent)
    : DialogPlaceholderFilter(QStringLiteral("Gradation Map"), lastPosition, parent)
{
}

DialogRadialBlur::DialogRadialBlur(QWidget* parent)
    : DialogPlaceholderFilter(QStringLiteral("Radial Blur"), lastPosition, parent)
{
}
