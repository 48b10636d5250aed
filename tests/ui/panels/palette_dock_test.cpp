// The palette dock: clicking a swatch announces its colour, adding and
// editing through the entry dialog (channels taken modulo 256), deleting
// after the question, the fore colour selecting its first swatch, the name
// label, and Palette.ini written after every change.
#include "panel_window_fixture.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/panels/widget_palette.h"

#include "app/palette_file.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace palette_dock_test {

// Works the palette dock through its actions, mouse events and direct calls, then checks the
// list's entries, the selection with its name label, and the palette file as read back from disk.
// WidgetPaletteList::nameDialog is a static hook that answers in place of the entry dialog, so a
// test sets it before the action that asks. The fore colour is held by the engine's tools, and
// both it and the hook are set to known values before each test.
class PaletteDockTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        WidgetPaletteList::nameDialog = nullptr;
        vorn::GetEngineContext()->tools->SetForeColor(0xff000000u);
    }
    void TearDown() override
    {
        // The hook may hold a lambda that captured a test's local by reference, and that local is
        // gone by now.
        WidgetPaletteList::nameDialog = nullptr;
        palette.reset();
        PanelWindowTest::TearDown();
    }

    WidgetPalette& makeDock()
    {
        palette.reset(static_cast<WidgetPalette*>(createPaletteDockPanel(*services)));
        // Ten swatches of 14 pixels take 140 of the 141. The mouse positions below are column * 14
        // + 5 in the first row and depend on that size.
        palette->resize(161, 120); // a list 141 pixels wide: ten swatches a row
        palette->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
        return *palette;
    }

    // Reads the file anew on each call, so it shows what was written and not what the dock holds
    // in memory.
    std::vector<vorn::CMangaPalette> stored() const { return PaletteFile(services->paths.paletteIniPath).read(); }

    std::unique_ptr<WidgetPalette> palette;
};

vorn::CMangaPalette entry(vorn::TBpp32 colour, const wchar_t* name)
{
    vorn::CMangaPalette e;
    e.color = colour;
    e.name = name;
    return e;
}

TEST(PaletteDock_Fields, ChannelsAreTheLowEightBitsOfTheirDecimalValue)
{
    // 300 - 256 = 44 is 0x2c, 256 wraps to 0 and -1 to 255. Text that is no number, or empty,
    // counts as 0, and blanks around a number are ignored. The alpha comes out as 0xff.
    const struct {
        const char* r;
        const char* g;
        const char* b;
        vorn::TBpp32 colour;
    } kCases[] = {
        {"12", "0", "255", 0xff0c00ffu}, {"300", "256", "-1", 0xff2c00ffu}, {"x", "", " 7 ", 0xff000007u},
    };
    for (const auto& c : kCases) {
        PaletteNameFields fields;
        fields.red = QString::fromLatin1(c.r);
        fields.green = QString::fromLatin1(c.g);
        fields.blue = QString::fromLatin1(c.b);
        EXPECT_EQ(paletteColourFromFields(fields), c.colour) << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(PaletteDockTest, AddingSelectsWritesAndMakesTheForeColour)
{
    WidgetPalette& dock = makeDock();
    EXPECT_EQ(dock.list->entries.size(), 0u) << "no file yet";
    EXPECT_EQ(dock.nameLabel->text(), QStringLiteral("---"));
    EXPECT_FALSE(dock.actionDelete->isEnabled());

    // The dialog opens with this colour in decimal: 0x10, 0x20 and 0x30 are the 16, 32 and 48
    // checked in the hook.
    vorn::GetEngineContext()->tools->SetForeColor(0xff102030u);
    QString title;
    // The hook runs inside trigger(), so capturing the local title is fine. The fields carry
    // values both ways, and returning true accepts them.
    WidgetPaletteList::nameDialog = [&title](QWidget*, const QString& t, PaletteNameFields& fields) {
        title = t;
        EXPECT_EQ(fields.red, QStringLiteral("16"));
        EXPECT_EQ(fields.green, QStringLiteral("32"));
        EXPECT_EQ(fields.blue, QStringLiteral("48"));
        fields.name = QStringLiteral("Sky");
        fields.blue = QStringLiteral("304"); // 304 mod 256 = 48 + 0
        return true;
    };
    dock.actionAdd->trigger();
    EXPECT_EQ(title, QStringLiteral("Add Color"));
    ASSERT_EQ(dock.list->entries.size(), 1u);
    EXPECT_EQ(dock.list->entries[0].color, 0xff102030u);
    EXPECT_EQ(dock.list->view.selectedIndex, 0);
    EXPECT_EQ(dock.nameLabel->text(), QStringLiteral("Sky"));
    EXPECT_TRUE(dock.actionDelete->isEnabled());
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, L"Sky");

    // A cancelled dialog adds nothing; the add slot adds directly.
    WidgetPaletteList::nameDialog = [](QWidget*, const QString&, PaletteNameFields&) { return false; };
    dock.actionAdd->trigger();
    EXPECT_EQ(dock.list->entries.size(), 1u);
    // The hook still refuses here, so an entry that gets in has not been through the dialog.
    dock.add(entry(0xffabcdefu, L"Direct"));
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(vorn::GetEngineContext()->tools->ForeColor(), 0xffabcdefu);
    // A dock that is not editable turns down even the direct call.
    dock.editable = false;
    dock.add(entry(0xff000001u, L"Refused"));
    EXPECT_EQ(dock.list->entries.size(), 2u);
}

TEST_F(PaletteDockTest, TheForeColourSelectsItsFirstSwatch)
{
    WidgetPalette& dock = makeDock();
    // The entries are assigned directly, past add(), so the selection changes only through
    // syncPalette().
    dock.list->entries = {entry(0xff0000ffu, L"blue"), entry(0x80ff0000u, L"red"), entry(0xffff0000u, L"red 2")};
    // The alpha takes no part in the match: entry 1 with alpha 0x80 wins over entry 2, which is
    // equal in all four channels but comes later.
    vorn::GetEngineContext()->tools->SetForeColor(0xffff0000u);
    dock.syncPalette();
    EXPECT_EQ(dock.list->view.selectedIndex, 1) << "the first of the same red, green and blue";
    vorn::GetEngineContext()->tools->SetForeColor(0xff123456u);
    dock.syncPalette();
    EXPECT_EQ(dock.list->view.selectedIndex, -1);
    EXPECT_EQ(dock.nameLabel->text(), QStringLiteral("---"));
}

TEST_F(PaletteDockTest, ClickingASwatchAnnouncesItsColour)
{
    WidgetPalette& dock = makeDock();
    dock.list->entries = {entry(0xff0000ffu, L"blue"), entry(0xffff0000u, L"red")};
    // Assigning the entries does not place their swatches, so the layout is run by hand before a
    // click can hit one.
    dock.list->layoutChildren();
    QSignalSpy announced(dock.list, &WidgetPaletteList::activeColorChanged);
    // x = 19 falls in the second column, which holds red.
    QTest::mouseClick(dock.list, Qt::LeftButton, Qt::NoModifier, QPoint(14 + 5, 5));
    EXPECT_GE(announced.count(), 1);
    EXPECT_EQ(dock.list->activeColor, 0xffff0000u);
    EXPECT_EQ(dock.nameLabel->text(), QStringLiteral("red"));
    announced.clear();
    QTest::mouseClick(dock.list, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(announced.count(), 0) << "a right click selects nothing";
}

TEST_F(PaletteDockTest, DraggingASwatchReordersAndWrites)
{
    WidgetPalette& dock = makeDock();
    // Names and colours both follow the index, so each swatch can be told apart after a move.
    for (int i = 0; i < 6; ++i)
        dock.add(entry(0xff000000u | static_cast<vorn::TBpp32>(i), std::to_wstring(i).c_str()));
    // Dragging column 5 onto column 2 gives the order 0 1 5 2 3 4.
    press(dock.list, Qt::LeftButton, QPoint(5 * 14 + 5, 5));
    move(dock.list, QPoint(2 * 14 + 5, 5));
    release(dock.list, Qt::LeftButton, QPoint(2 * 14 + 5, 5));
    EXPECT_EQ(dock.list->entries[2].name, L"5");
    EXPECT_EQ(dock.list->view.selectedIndex, 2);
    EXPECT_EQ(stored()[2].name, L"5") << "the new order is written at once";

    // Locked (Color > Lock Palette): the same drag only selects the pressed swatch.
    dock.list->view.locked = true;
    // After the first drag column 4 holds "3". Dropping it on column 0 must leave both ends in
    // place, with the selection on the pressed swatch.
    press(dock.list, Qt::LeftButton, QPoint(4 * 14 + 5, 5));
    move(dock.list, QPoint(0 * 14 + 5, 5));
    release(dock.list, Qt::LeftButton, QPoint(0 * 14 + 5, 5));
    EXPECT_EQ(dock.list->entries[4].name, L"3");
    EXPECT_EQ(dock.list->entries[0].name, L"0");
    EXPECT_EQ(dock.list->view.selectedIndex, 4);
}

TEST_F(PaletteDockTest, EditingADoubleClickedSwatch)
{
    WidgetPalette& dock = makeDock();
    dock.add(entry(0xff112233u, L"old"));
    // Set up after add(), so only signals from the double click and the edit are counted.
    QSignalSpy announced(dock.list, &WidgetPaletteList::activeColorChanged);
    WidgetPaletteList::nameDialog = [](QWidget*, const QString& title, PaletteNameFields& fields) {
        EXPECT_EQ(title, QStringLiteral("Edit Color"));
        EXPECT_EQ(fields.name, QStringLiteral("old"));
        EXPECT_EQ(fields.red, QStringLiteral("17"));
        fields.name = QString();
        // 511 mod 256 is 255 and "oops" counts as 0, while the untouched blue stays 0x33: together
        // 0xffff0033. The empty name is accepted as it is.
        fields.red = QStringLiteral("511");
        fields.green = QStringLiteral("oops");
        return true;
    };
    QTest::mouseDClick(dock.list, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(dock.list->entries[0].color, 0xffff0033u);
    EXPECT_EQ(dock.list->entries[0].name, L"");
    EXPECT_GE(announced.count(), 1);
    // Only red, green and blue are compared in the file; the mask drops the alpha.
    EXPECT_EQ(stored()[0].color & 0xffffffu, 0xff0033u);
}

TEST_F(PaletteDockTest, DeletingAsksFirst)
{
    WidgetPalette& dock = makeDock();
    dock.add(entry(0xff112233u, L"first"));
    dock.add(entry(0xff445566u, L"last"));
    QString question;
    // The answer has to be armed before the trigger, because the message box blocks inside it
    // until a button is clicked.
    test::answerNextModal<QMessageBox>([&question](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    dock.actionDelete->trigger();
    // add() selected the newest entry, so the question names "last".
    EXPECT_EQ(question, QStringLiteral("Delete this color?\n\nlast"));
    EXPECT_EQ(dock.list->entries.size(), 2u);

    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    dock.actionDelete->trigger();
    ASSERT_EQ(dock.list->entries.size(), 1u);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(dock.nameLabel->text(), QStringLiteral("---")) << "the fore colour matches no swatch now";
    // One entry is left, but the fore colour is still that of the deleted one, so nothing is
    // selected and there is nothing to delete.
    EXPECT_FALSE(dock.actionDelete->isEnabled());
}

TEST_F(PaletteDockTest, ThePaletteFileIsReadAtStart)
{
    // The file has to exist before makeDock(), since the dock loads it while being set up. SetUp()
    // made the fore colour black, which picks "b" without a call to syncPalette() here.
    ASSERT_TRUE(PaletteFile(services->paths.paletteIniPath).write({entry(0xff010203u, L"a"), entry(0xff000000u, L"b")}));
    WidgetPalette& dock = makeDock();
    ASSERT_EQ(dock.list->entries.size(), 2u);
    EXPECT_EQ(dock.list->view.selectedIndex, 1) << "the fore colour (black) is selected";
}

}  // namespace palette_dock_test
