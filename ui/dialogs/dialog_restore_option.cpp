/*
 * Offers two exclusive radio buttons below a line with the given name, full sync being checked at
 * the start. A caller can preset the choice with setMode and reads it back with mode(); the
 * buttons themselves hold the state.
 */
#include "ui/dialogs/dialog_restore_option.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString restoreText(int id)
{
    return UiText::restoreOption(AppContext::instance(), id);
}

} // namespace

DialogRestoreOption::DialogRestoreOption(const QString& name, QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The localized text needs a %1 marker, or the name does not appear.
    layout->addWidget(new QLabel(restoreText(2).arg(name), this));
    layout->addWidget(new QLabel(restoreText(3), this));
    fullSyncButton = new QRadioButton(restoreText(4), this);
    fullSyncButton->setChecked(true);
    layout->addWidget(fullSyncButton);
    appendButton = new QRadioButton(restoreText(5), this);
    layout->addWidget(appendButton);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(fullSyncButton);
    group->addButton(appendButton);

    layout->addWidget(newOkCancelButtons(this));
    setWindowTitle(restoreText(1));
}

void DialogRestoreOption::setMode(int mode)
{
    if (mode == kFullSync)
        fullSyncButton->setChecked(true);
    else if (mode == kAppend)
        appendButton->setChecked(true);
}

int DialogRestoreOption::mode() const
{
    // The exclusive group keeps one of the two checked, so testing one button is enough.
    return fullSyncButton->isChecked() ? kFullSync : kAppend;
}
