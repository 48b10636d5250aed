// The restore-option dialog: the name inside the quotation marks of its
// first line, full sync checked at first, and only the two known modes
// accepted by setMode.
#include "ui/dialogs/modal_driver.h"

#include "app/app_context.h"
#include "ui/dialogs/dialog_restore_option.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace restore_option_dialog_test {

TEST(DialogRestoreOption, ShowsTheNameAndReportsTheCheckedMode)
{
    AppContext::instance()->setLanguageWithoutTranslator(0);
    // A name with a placeholder of its own is shown as it is.
    DialogRestoreOption dialog(QStringLiteral("My brushes %2"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Restore Options"));
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("You are restoring \"My brushes %2\""));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Please select how to use current:"));
    EXPECT_EQ(dialog.mode(), DialogRestoreOption::kFullSync);

    const struct {
        int set;
        int reported;
    } kCases[] = {{101, 101}, {7, 101}, {100, 100}, {0, 100}, {-1, 100}, {101, 101}};
    for (const auto& c : kCases) {
        dialog.setMode(c.set);
        EXPECT_EQ(dialog.mode(), c.reported) << c.set;
    }
    // The buttons exclude each other when the user clicks.
    dialog.fullSyncButton->click();
    EXPECT_FALSE(dialog.appendButton->isChecked());
    EXPECT_EQ(dialog.mode(), 100);
}

TEST(DialogRestoreOption, OkWithoutAChangeReportsFullSync)
{
    DialogRestoreOption dialog(QStringLiteral("x"));
    test::answerNextModal<DialogRestoreOption>([](DialogRestoreOption* d) { d->accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.mode(), 100);
}

} // namespace restore_option_dialog_test
