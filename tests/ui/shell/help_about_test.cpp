// Help > About through the main window: the box's contents, six presses
// leave no trace, the seventh opens the debug log and closes the box; and
// the debug log's numbering, "Add Log" and "Clear".
#include "ui/dialogs/modal_driver.h"

#include "support/artifacts.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "ui/shell/main_window.h"
#include "ui/dialogs/dialog_about.h"
#include "ui/dialogs/dialog_debug.h"
#include "ui_main_window.h"
#include "tests/support/fresh_app_data.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace help_about_test {

// Drives Help > About and the debug log through a real main window. openAbout queues an answer for
// the modal box, triggers the menu action and hands back what the box showed as a Seen value, so
// the checks run after the box is gone. The log and its window are reached through free functions
// and a singleton that outlive a MainWindow, so SetUp and TearDown both delete the window and
// clear the log. The second test calls openDebugLog directly instead of pressing the box.
class HelpAboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshAppData();
        // Titles are compared as literal text below, so the language is fixed before a window is
        // built.
        AppContext::instance()->setLanguageWithoutTranslator(0);
        // Deleting null does nothing, so this works whether or not a log window exists. The check
        // that six presses open no log needs a start without one.
        delete debugLogWindow();
        DebugLog::instance().clear();
    }
    void TearDown() override
    {
        // The log window has no parent, so destroying the test's MainWindow does not take it
        // along.
        delete debugLogWindow();
        DebugLog::instance().clear();
    }

    // Opens Help > About, presses the box `presses` times on its caption and
    // answers with OK when it is still open. Returns what the box showed.
    struct Seen {
        QString title;
        QStringList libraries;
        bool closedByPresses = false;
        // Starts as the opposite of what the test expects, so a box that did not open fails the
        // check.
        bool contextHelp = true;
    };
    // The answer is queued before the trigger because the modal box holds up the code that opens
    // it. The callback writes to the local seen by reference, so it has to run before this
    // function returns.
    static Seen openAbout(MainWindow& window, int presses)
    {
        Seen seen;
        test::answerNextModal<DialogAbout>([&seen, presses](DialogAbout* about) {
            seen.title = about->windowTitle();
            seen.contextHelp = about->windowFlags() & Qt::WindowContextHelpButtonHint;
            for (int i = 0; i < about->libraryList()->count(); ++i)
                seen.libraries << about->libraryList()->item(i)->text();
            // A press inside the list is the list's own and never counts.
            QTest::mouseClick(about->libraryList()->viewport(), Qt::LeftButton);
            // A plain label leaves mouse presses unhandled, and Qt then passes them up to its
            // parent, the box.
            QLabel* caption = about->findChild<QLabel*>();
            for (int i = 0; i < presses; ++i)
                QTest::mouseClick(caption, Qt::LeftButton);
            seen.closedByPresses = !about->isVisible();
            if (about->isVisible()) {
                // Equality here also shows that the earlier press inside the list was not counted.
                EXPECT_EQ(about->pressCount(), presses);
                about->grab().save(test_support::artifactsFolder() + QStringLiteral("/about_box.png"));
                about->accept();
            }
        });
        window.ui->action_HelpAbout->trigger();
        return seen;
    }
};

TEST_F(HelpAboutTest, ShowsTheVersionAndLibrariesAndOpensTheLogOnlyAtTheSeventhPress)
{
    MainWindow window;
    ASSERT_TRUE(window.ui->action_HelpAbout->isEnabled());

    const Seen six = openAbout(window, 6);
    EXPECT_EQ(six.title, "ver 2.1.21");
    EXPECT_FALSE(six.contextHelp) << "the box has no context-help button";
    // An assertion rather than an expectation, since the loop below indexes six entries.
    ASSERT_EQ(six.libraries.size(), 6);
    // Just the prefixes are compared, so a library update does not break the test.
    const char* const kNames[] = {"Qt - ", "Boost - ", "Snappy - ", "TinyXml - ", "Little CMS - ", "Lua - "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(six.libraries[i].startsWith(QLatin1String(kNames[i]))) << six.libraries[i].toStdString();
    EXPECT_FALSE(six.closedByPresses);
    EXPECT_EQ(debugLogWindow(), nullptr);

    // A new box counts from 0 again: six presses before do not carry over.
    const Seen seven = openAbout(window, 7);
    EXPECT_TRUE(seven.closedByPresses);
    DialogDebug* log = debugLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->windowTitle(), "Debug Log");
    EXPECT_TRUE(log->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(log->parentWidget(), nullptr);
    for (QLabel* label : log->statusLabels)
        EXPECT_EQ(label->text(), "---");
    EXPECT_TRUE(log->addLog->isChecked());
}

TEST_F(HelpAboutTest, DebugLogNumbersOnlyLoggedLinesAndClearKeepsTheCount)
{
    appendDebugLog(QStringLiteral("before the window"));
    setDebugStatusLabel(0, QStringLiteral("lost"));
    MainWindow window;
    window.openDebugLog();
    DialogDebug* log = debugLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->statusLabels[0]->text(), "---");
    // The number the next logged line will carry, read here so that the test does not depend on
    // where numbering starts.
    const int first = DebugLog::instance().counter();

    appendDebugLog(QStringLiteral("alpha"));
    log->addLog->click(); // off
    appendDebugLog(QStringLiteral("hidden"));
    // Only alpha took a number; the line sent while the box was unticked used none.
    EXPECT_EQ(DebugLog::instance().counter(), first + 1);
    log->addLog->click(); // on again: numbering continues
    appendDebugLog(QStringLiteral("beta"));
    const QString text = log->text->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("[%1] alpha").arg(first))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[%1] beta").arg(first + 1))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("hidden")));
    EXPECT_FALSE(text.contains(QStringLiteral("before the window")));

    // Indexes 3 and -1 lie outside the labels and must be ignored, so each text is searched for in
    // every label.
    const struct {
        int index;
        const char* text;
        bool shown;
    } kLabels[] = {{0, "zero", true}, {2, "two", true}, {3, "three", false}, {-1, "minus", false}};
    for (const auto& c : kLabels) {
        setDebugStatusLabel(c.index, QLatin1String(c.text));
        bool found = false;
        for (QLabel* label : log->statusLabels)
            found = found || label->text() == QLatin1String(c.text);
        EXPECT_EQ(found, c.shown) << c.text;
    }

    log->clearButton->click();
    EXPECT_TRUE(log->text->toPlainText().isEmpty());
    appendDebugLog(QStringLiteral("gamma"));
    // Clear empties the text but not the counter: if alpha was 5, beta was 6 and gamma is 7.
    EXPECT_TRUE(log->text->toPlainText().contains(QStringLiteral("[%1] gamma").arg(first + 2)));

    // Closing only hides; opening again brings back the same window and text.
    log->close();
    window.openDebugLog();
    EXPECT_EQ(debugLogWindow(), log);
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->text->toPlainText().contains(QStringLiteral("gamma")));
}

} // namespace help_about_test
