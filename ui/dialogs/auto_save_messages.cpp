/*
 * Turns the results of auto-save ticks into display texts and runs the recovery questions at
 * start-up. The text functions keep no state: each builds its string from its argument and the
 * localized tables, and an empty string means there is nothing to show.
 * RecoverAutoSavedDocuments() takes its list from the controller and uses the question and
 * unreadable texts for its dialogs, which the hooks can replace.
 */
#include "ui/dialogs/auto_save_messages.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include <QMessageBox>

namespace {

// The auto-save texts of this program's own (the others come with the
// common table).
constexpr int kLayerNotWritten = 100;
constexpr int kFileNotWritten = 101;
constexpr int kSaveYourself = 102;
constexpr int kInformationUnreadable = 103;

QString CommonText(int id)
{
    return UiText::common(AppContext::instance(), id);
}

} // namespace

QString AutoSaveStatusText(const vorn::TAutoSaveTick& tick)
{
    // Completion is tested first, so it is reported even when showStatus is off.
    if (tick.completed)
        return CommonText(131);
    if (!tick.showStatus || tick.publishFailed)
        return QString();
    // With layerWriteMs 12 and runMs 340 the text ends in "12/340 [ms]".
    return CommonText(130) + QLatin1Char(' ') + QString::number(tick.layerWriteMs) + QLatin1Char('/') +
           QString::number(tick.runMs) + QStringLiteral(" [ms]");
}

QString AutoSaveFailureText(const vorn::TAutoSaveTick& tick)
{
    using vorn::EAutoSaveFailure;
    const vorn::TAutoSaveFailure& f = tick.failure;
    // Both must hold: the last step failed and a kind of failure was recorded.
    if (tick.lastStep != vorn::kAutoSaveFailed || f.kind == EAutoSaveFailure::None)
        return QString();
    // Returns before the path and reason are read, as this text names no file.
    if (f.kind == EAutoSaveFailure::Memory)
        return CommonText(132);
    const QString path = QString::fromStdWString(f.path);
    const QString reason = QString::fromLocal8Bit(f.reason.c_str());
    const AppContext* context = AppContext::instance();
    // Layers count from 0 inside and from 1 for the user, so layer 0 is shown as 1. The path is
    // filled in last, so a "%1" within it is not taken for a placeholder. Every kind other than
    // LayerImage gets the file text.
    QString what = f.kind == EAutoSaveFailure::LayerImage
                       ? UiText::autoSave(context, kLayerNotWritten).arg(f.layer + 1).arg(path)
                       : UiText::autoSave(context, kFileNotWritten).arg(path);
    if (!reason.isEmpty())
        what += QStringLiteral(" (") + reason + QLatin1Char(')');
    return what + QStringLiteral("\n\n") + UiText::autoSave(context, kSaveYourself);
}

QString AutoSaveRecoveryQuestion(const vorn::TAutoSaveRecoverable& item)
{
    return CommonText(133) + QStringLiteral("\n\n") + QString::fromStdWString(item.documentPath);
}

QString AutoSaveUnreadableText(const QStringList& containers)
{
    return UiText::autoSave(AppContext::instance(), kInformationUnreadable) + QStringLiteral("\n\n") +
           containers.join(QLatin1Char('\n'));
}

int RecoverAutoSavedDocuments(vorn::CAutoSaveController& controller, QWidget* parent,
                              const AutoSaveRecoveryHooks& hooks)
{
    const auto ask = hooks.ask ? hooks.ask : [parent](const QString& question) {
        return QMessageBox::question(parent, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::NoButton) == QMessageBox::Yes;
    };
    QStringList unreadable;
    // One call fills both lists: the images to offer and the containers whose information cannot
    // be read.
    const std::vector<vorn::TAutoSaveRecoverable> found = controller.FindRecoverable(&unreadable);
    if (!unreadable.isEmpty()) {
        const QString message = AutoSaveUnreadableText(unreadable);
        if (hooks.tell)
            hooks.tell(message);
        else
            QMessageBox::warning(parent, QString(), message);
    }
    // Counts successful opens only: of three images, one declined, one that fails to open and one
    // opened give 1. Without an open hook the count stays 0 and accepted images are left in place.
    int recovered = 0;
    for (const vorn::TAutoSaveRecoverable& item : found) {
        if (!ask(AutoSaveRecoveryQuestion(item))) {
            controller.DeclineRecovery(item);
            continue;
        }
        // A file that could not be opened stays for the next start: deleting
        // it would lose the only copy of the work.
        if (hooks.open && hooks.open(item))
            ++recovered;
    }
    return recovered;
}
