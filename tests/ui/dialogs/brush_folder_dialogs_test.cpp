// The brush group name and brush size list dialogs: what the size text
// yields, the default list, and what each hook hands back on OK and Cancel.
#include "modal_driver.h"

#include "ui/dialogs/dialog_brush_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace brush_folder_dialogs_test {

TEST(BrushSizeDialog, KeepsNumbersInRangeInTheirOrder)
{
    struct Case {
        const char* text;
        std::vector<double> sizes;
    };
    const Case cases[] = {
        {"10\nabc\n\n0\n1000\n1000.5\n-3\n  7  \n", {10, 1000, 7}},
        {"20\n10\n5\n5", {20, 10, 5, 5}},
        {"", {}},
        {"0.5\n1e3\nnan\ninf\n", {0.5, 1000}},
    };
    for (const Case& c : cases) {
        DialogBrushSize dialog({});
        dialog.text->setPlainText(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.parseSizeList(), c.sizes) << c.text;
    }
}

TEST(BrushSizeDialog, InitializeRefillsTheTextButOnlyOkHandsItBack)
{
    const std::vector<double> mine = {3, 1.5, 800};
    for (const bool ok : {false, true}) {
        std::vector<double> sizes = mine;
        test::answerNextModal<DialogBrushSize>([ok](DialogBrushSize* d) {
            EXPECT_EQ(d->parseSizeList(), (std::vector<double>{3, 1.5, 800})) << "the text starts from the list";
            d->findChild<QPushButton*>()->click();
            EXPECT_EQ(d->parseSizeList().size(), 26u);
            ok ? d->accept() : d->reject();
        });
        EXPECT_EQ(runBrushSizeListDialog(nullptr, sizes), ok);
        EXPECT_EQ(sizes, ok ? DialogBrushSize::defaultSizes() : mine) << ok;
    }
    EXPECT_EQ(DialogBrushSize::defaultSizes().front(), 0.5);
    EXPECT_EQ(DialogBrushSize::defaultSizes().back(), 1000);
}

TEST(BrushGroupDialog, TakesTheNameAsTypedAndCancelKeepsIt)
{
    for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral("Füller 2")}) {
        QString name = QStringLiteral("Untitled");
        test::answerNextModal<DialogBrushFolder>([&typed](DialogBrushFolder* d) {
            EXPECT_EQ(d->name(), "Untitled");
            // The modal is activated by the window system; a loaded machine may run
            // this before that, so wait for the focus rather than sample it.
            EXPECT_TRUE(QTest::qWaitFor([d] { return d->nameEdit->hasFocus(); }, 5000));
            d->nameEdit->setText(typed);
            d->accept();
        });
        ASSERT_TRUE(runBrushGroupNameDialog(nullptr, name));
        EXPECT_EQ(name, typed);
    }
    QString kept = QStringLiteral("Pens");
    test::answerNextModal<DialogBrushFolder>([](DialogBrushFolder* d) {
        d->nameEdit->setText(QStringLiteral("other"));
        d->reject();
    });
    EXPECT_FALSE(runBrushGroupNameDialog(nullptr, kept));
    EXPECT_EQ(kept, "Pens");
}

} // namespace brush_folder_dialogs_test
