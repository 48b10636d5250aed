#include "ui/dialogs/dialog_placeholder_filters.h"

#include "app/interface_utils.h"

#include <QBoxLayout>
#include <QDialogButtonBox>

filter_dialog::RememberedPosition DialogGradMap::lastPosition;
filter_dialog::RememberedPosition DialogRadialBlur::lastPosition;

DialogPlaceholderFilter::DialogPlaceholderFilter(const QString& title, filter_dialog::RememberedPosition& position,
                                                 QWidget* parent)
    : QDialog(parent), position(position)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(buttons, 0);
    layout->addLayout(row);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogPlaceholderFilter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogPlaceholderFilter::reject);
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
