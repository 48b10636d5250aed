// The palette entry dialog: the hexadecimal field's validator, its two-way
// sync with the channels, the swatch texts, and what the hook hands back on
// OK and Cancel.
#include "modal_driver.h"

#include "ui/dialogs/dialog_palette_name.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace palette_name_dialog_test {

TEST(PaletteHexValidator, AcceptsEmptyAndHexUpToWhite)
{
    struct Case {
        const char* text;
        QValidator::State state;
        int position; // -1: left as it was
    };
    // The limit is FFFFFF, so 1000000 is one too large; it is refused without moving the position.
    // A wrong character moves it to its own index: 2 for the G in "12G4", 0 for the "#".
    const Case cases[] = {
        {"", QValidator::Acceptable, -1},     {"FFFFFF", QValidator::Acceptable, -1},
        {"00ff", QValidator::Acceptable, -1}, {"1000000", QValidator::Invalid, -1},
        {"12G4", QValidator::Invalid, 2},     {"#12", QValidator::Invalid, 0},
    };
    const HexValidator validator(0, 0xFFFFFF);
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int position = -1;
        EXPECT_EQ(validator.validate(text, position), c.state) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(PaletteNameDialog, ChannelsAndHexFollowEachOtherAndHexDecidesAtOk)
{
    // Decimal 18, 52 and 86 are hexadecimal 12, 34 and 56, hence "123456" in the dialog. The empty
    // name is shown as "---".
    PaletteNameFields fields{QString(), QStringLiteral("18"), QStringLiteral("52"), QStringLiteral("86")};
    // The answer has to be registered before the dialog is run, because that call returns only
    // once the dialog has been closed.
    test::answerNextModal<DialogPaletteName>([](DialogPaletteName* d) {
        EXPECT_EQ(d->windowTitle(), "Edit");
        EXPECT_EQ(d->nameEdit->text(), "---");
        EXPECT_EQ(d->hexEdit->text(), "123456");
        EXPECT_EQ(d->previousText->text(), "#123456");
        d->redEdit->clear();
        // Typed key by key because QLineEdit emits textEdited for user input but not for
        // setText().
        QTest::keyClicks(d->redEdit, "255");
        EXPECT_EQ(d->hexEdit->text(), "FF3456");
        EXPECT_EQ(d->currentText->text(), "#FF3456");
        EXPECT_EQ(d->previousText->text(), "#123456") << "the colour at opening stays";
        d->hexEdit->clear();
        QTest::keyClicks(d->hexEdit, "abcdeF");
        // The middle pair CD is 12 * 16 + 13 = 205; lower and upper case digits are both taken.
        EXPECT_EQ(d->greenEdit->text(), "205");
        d->nameEdit->setText(QStringLiteral("空色"));
        // Channels changed behind the field's back do not win over it.
        d->blueEdit->setText(QStringLiteral("0"));
        d->accept();
    });
    ASSERT_TRUE(runPaletteNameDialog(nullptr, QStringLiteral("Edit"), fields));
    EXPECT_EQ(fields.name, QStringLiteral("空色"));
    // Blue comes back as EF, not as the 0 set last, and the alpha byte is FF.
    EXPECT_EQ(paletteColourFromFields(fields), 0xffabcdefu);

    PaletteNameFields untouched{QStringLiteral("Sky"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const PaletteNameFields copy = untouched;
    test::answerNextModal<DialogPaletteName>([](DialogPaletteName* d) {
        EXPECT_EQ(d->nameEdit->text(), "Sky");
        // Edits a field before rejecting, so that there is a change which Cancel must keep out of
        // the caller's fields.
        d->hexEdit->setText(QStringLiteral("FFFFFF"));
        d->reject();
    });
    EXPECT_FALSE(runPaletteNameDialog(nullptr, QStringLiteral("Edit"), untouched));
    EXPECT_EQ(untouched.name, copy.name);
    EXPECT_EQ(untouched.blue, copy.blue);
}

} // namespace palette_name_dialog_test
