/*
 * Joins a localized heading to the message, decoded as UTF-8, and blocks in a modal box with an
 * empty title until the user dismisses it.
 */
#include "ui/kit/script_error_box.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include <QMessageBox>

namespace {

constexpr int kScriptErrorTextId = 7; // brushList

} // namespace

void showScriptError(QWidget* parent, const std::string& message)
{
    QMessageBox::warning(parent, QString(),
                         UiText::brushList(AppContext::instance(), kScriptErrorTextId) + QStringLiteral("\n\n")
                             + QString::fromStdString(message),
                         QMessageBox::Ok);
}
