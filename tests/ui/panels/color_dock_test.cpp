// The colour dock: the RGB fields clamp what is typed into the fore colour,
// the picker changes the fore colour only while a drag is on, the swatches
// swap or choose the transparent colour, and a rebuilt picker keeps the fore
// colour; with colour management on, the picker and the swatches show
// their colours as the canvas shows the document's. A picture of the dock
// goes to build/artifacts.
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "panel_window_fixture.h"
#include "support/icc_profiles.h"

#include "ui/panels/widget_color.h"

#include "app/app_context.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/tool_settings.h"
#include "engine/compose/colour_manager.h"
#include "engine/edit/engine_context.h"
#include "engine/support/interface_style.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <memory>
#include <vector>

namespace color_dock_test {

// What the document's display conversion makes of one colour.
vorn::TBpp32 shownAs(vorn::CColorManager& manager, vorn::TBpp32 colour)
{
    // The manager converts whole images, so the colour travels in a picture of one pixel.
    vorn::CImage32 pixel(1, 1);
    pixel.SetPixel(0, 0, colour);
    manager.ApplyToImage(pixel);
    // Made opaque as in grabbedAt, so that the two results can be compared directly.
    return pixel.GetPixel(0, 0) | 0xff000000u;
}

// Renders the widget afresh into a picture and reads one point in the widget's own coordinates, so
// the result is what its painting produces at that moment.
vorn::TBpp32 grabbedAt(QWidget* widget, QPoint p)
{
    return widget->grab().toImage().pixel(p) | 0xff000000u;
}

// These settings live in the engine context, not in the dock, so a colour set here outlasts the
// dock and has to be set again for each test.
vorn::CToolSettings& tools()
{
    return *vorn::GetEngineContext()->tools;
}

// Shows one colour dock of fixed size over the fixture's services, starting from a known fore
// colour, a white back colour and the transparent colour off.
class ColorDockTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        savedScale = vorn::UiScale();
        vorn::SetUiScale(1.0);
        // The tool colours are set before the dock is built, because the first test expects the
        // fields to show them without a sync.
        tools().SetForeColor(0xff102030u);
        tools().SetBackColor(0xffffffffu);
        tools().transparentColor = false;
        dock.reset(static_cast<WidgetColor*>(createColorDockPanel(*services)));
        dock->resize(260, 140);
        dock->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    }
    void TearDown() override
    {
        // The dock goes first, while the services it was built over still exist; the base class is
        // torn down last.
        dock.reset();
        // The registry holds a plain pointer, which would otherwise still point at the destroyed
        // dock.
        panelRegistry().colorPanel = nullptr;
        tools().transparentColor = false;
        vorn::SetUiScale(savedScale);
        PanelWindowTest::TearDown();
    }

    // Replaces the field's text by key events. Unlike setText(), these pass the field's input
    // checks and emit textEdited, as typing by a user does.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<WidgetColor> dock;
    double savedScale = 1.0;
};

TEST_F(ColorDockTest, TypedChannelsAreClampedAndNonNumbersIgnored)
{
    // 16 is 0x10, the red byte of the fore colour set in SetUp.
    EXPECT_EQ(dock->info->red->text(), QStringLiteral("16"));
    // The rows build on each other, so their order matters. From 0xff102030, red 300 is cut to 255
    // and gives 0xffff2030; green 7 then gives 0xffff0730, blue 12 (0x0c) gives 0xffff070c and
    // blue 0 gives 0xffff0700.
    const struct {
        QLineEdit* WidgetColorInfo::*field;
        QString typed;
        vorn::TBpp32 fore;
        QString shown;
    } cases[] = {
        {&WidgetColorInfo::red, QStringLiteral("300"), 0xffff2030u, QStringLiteral("255")},
        {&WidgetColorInfo::green, QStringLiteral("7"), 0xffff0730u, QStringLiteral("7")},
        {&WidgetColorInfo::blue, QStringLiteral("12a"), 0xffff070cu, QStringLiteral("12")}, // "a" is refused
        {&WidgetColorInfo::blue, QStringLiteral("0"), 0xffff0700u, QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = dock->info->*c.field;
        typeInto(edit, c.typed);
        EXPECT_EQ(tools().ForeColor(), c.fore) << c.typed.toStdString();
        // The field must show the value in use: after "300" it reads 255, not the typed text.
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
    }
    // Emptied text is no number: the colour stays.
    dock->info->green->clear();
    // clear() changes the text without emitting textEdited, so the signal is sent by hand to reach
    // the code that handles typing.
    emit dock->info->green->textEdited(QString());
    EXPECT_EQ(tools().ForeColor(), 0xffff0700u);
}

TEST_F(ColorDockTest, PickerChangesTheForeColourOnlyDuringADrag)
{
    WidgetColorGradImage* picker = dock->picker;
    QSignalSpy moved(dock.get(), &WidgetColor::mouseMoved);
    QSignalSpy pressed(dock.get(), &WidgetColor::mousePressed);
    QSignalSpy changed(dock.get(), &WidgetColor::colorChanged);
    const vorn::TBpp32 before = tools().ForeColor();

    // A hover is still reported through mouseMoved, although it picks nothing.
    move(picker, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(tools().ForeColor(), before);

    // The gap between the square and the strip.
    const int gap = picker->model.SquareRect().width + 1;
    press(picker, Qt::LeftButton, QPoint(gap, 10));
    release(picker, Qt::LeftButton, QPoint(gap, 10));
    // The spies are never cleared, so every count in this test is a running total.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tools().ForeColor(), before);

    // Top right of the square: the strip's hue at full strength.
    press(picker, Qt::LeftButton, QPoint(picker->model.SquareRect().width - 1, 0));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tools().ForeColor(), picker->model.GetSelectedColor());
    // The drag leaves the picker 50 pixels below its bottom edge. The position is held to the
    // square, so x = 0 there still picks its bottom left corner, black.
    move(picker, QPoint(0, picker->height() + 50));
    release(picker, Qt::LeftButton, QPoint(0, picker->height() + 50));
    // The press made the first change; the move and the release at the same point together add
    // just one more.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(tools().ForeColor(), 0xff000000u);
    EXPECT_EQ(dock->info->red->text(), QStringLiteral("0"));
}

TEST_F(ColorDockTest, SwatchesSwapOrLeaveTheTransparentColour)
{
    WidgetColorInfo* info = dock->info;
    QTest::mouseClick(info->transparent, Qt::LeftButton);
    EXPECT_TRUE(tools().transparentColor);

    // While the transparent colour is chosen, the first click on this swatch only returns to the
    // fore colour.
    QTest::mouseClick(info->foreBack, Qt::LeftButton);
    EXPECT_FALSE(tools().transparentColor);
    EXPECT_EQ(tools().ForeColor(), 0xff102030u); // not swapped

    // With the transparent colour off, the same click now exchanges the two colours set in SetUp,
    // 0xff102030 and white.
    QTest::mouseClick(info->foreBack, Qt::LeftButton);
    EXPECT_EQ(tools().ForeColor(), 0xffffffffu);
    EXPECT_EQ(tools().BackColor(), 0xff102030u);
    EXPECT_EQ(info->red->text(), QStringLiteral("255"));
}

TEST_F(ColorDockTest, PublishedForeColourSyncsAndTheWheelSwitches)
{
    tools().SetForeColor(0xff40c080u);
    // The new colour was written straight into the tool settings; the dock takes it over when this
    // change is published.
    services->changes.publish(DocumentChanges::ForeColour);
    // 192 is 0xc0, the green byte of 0xff40c080.
    EXPECT_EQ(dock->info->green->text(), QStringLiteral("192"));
    const vorn::TBpp32 located = dock->picker->model.GetSelectedColor();

    dock->setPickerType(vorn::CColorPickerModel::kTypeWheel);
    EXPECT_EQ(dock->pickerType(), 1);
    EXPECT_EQ(tools().ForeColor(), 0xff40c080u);
    dock->setPickerType(vorn::CColorPickerModel::kTypeBar);
    // Compared with what the first bar picker located, not with the fore colour, so a small
    // difference between those two would not matter here.
    EXPECT_EQ(dock->picker->model.GetSelectedColor(), located);
    // The picker is rebuilt directly and then through a published change; neither may write its
    // own located colour back over the fore colour.
    dock->picker->rebuildPicker();
    services->changes.publish(DocumentChanges::ColourPickers);
    EXPECT_EQ(tools().ForeColor(), 0xff40c080u);
}

TEST_F(ColorDockTest, PickerAndSwatchesShowColoursThroughTheDocumentsColourManagement)
{
    openDocument();
    // The manager belongs to the document, so one has to be open before this line.
    vorn::CColorManager& manager = *doc().colorManager;
    const std::vector<std::uint8_t> profile = vorn::test::LinearRgbProfileBytes();
    ASSERT_FALSE(profile.empty());
    // Loading the profile does not turn the conversion on; SetEnabled does that further down.
    ASSERT_TRUE(manager.SetRgbProfileData(profile.data(), static_cast<int>(profile.size())));
    // A mid grey, because a difference in tone curve shows in the middle tones and leaves pure
    // black and white as they are.
    tools().SetForeColor(0xff808080u);
    dock->syncColor();

    WidgetColorGradImage* picker = dock->picker;
    const vorn::TRect& square = picker->model.SquareRect();
    // Away from the marker, which sits on the fore colour.
    const QPoint inSquare(square.x + square.width / 4, square.y + square.height / 4);
    // The model's picture starts at its own 0, 0, so the square's position inside the widget is
    // subtracted. This is the colour before any display conversion.
    const vorn::TBpp32 plain = picker->model.Square().GetPixel(inSquare.x() - square.x, inSquare.y() - square.y);
    const QPoint inFore(5, 5);
    const struct {
        QWidget* widget;
        QPoint at;
        vorn::TBpp32 colour;
    } shown[] = {{picker, inSquare, plain | 0xff000000u}, {dock->info->foreBack, inFore, 0xff808080u}};

    // The profile is already loaded here, so this pass shows that loading alone changes nothing on
    // screen.
    for (const auto& s : shown)
        EXPECT_EQ(grabbedAt(s.widget, s.at), s.colour) << "colour management is off";
    // Nothing is synced after this; the next grab paints the widgets again and must already show
    // converted colours.
    manager.SetEnabled(true);
    for (const auto& s : shown) {
        const vorn::TBpp32 converted = shownAs(manager, s.colour);
        ASSERT_NE(converted, s.colour) << "the profile must change the colour for the test to mean anything";
        EXPECT_EQ(grabbedAt(s.widget, s.at), converted);
    }
    // The fore colour and the picked colour stay the document's own.
    EXPECT_EQ(tools().ForeColor(), 0xff808080u);
    EXPECT_EQ(picker->model.Square().GetPixel(inSquare.x() - square.x, inSquare.y() - square.y), plain);
    manager.SetEnabled(false);
}

TEST_F(ColorDockTest, PictureOfBarAndWheel)
{
    const QString folder = test_support::artifactsFolder();
    tools().SetForeColor(0xff3366ccu);
    // The colour was set without publishing a change, so the dock is told directly before its
    // picture is taken.
    dock->syncColor();
    // Taken before the switch, since the same dock then shows the wheel.
    const QImage bar = dock->grab().toImage();
    dock->setPickerType(vorn::CColorPickerModel::kTypeWheel);
    const QImage wheel = dock->grab().toImage();
    ASSERT_FALSE(bar.isNull());
    ASSERT_FALSE(wheel.isNull());
    // Equal pictures would mean that the switch to the wheel changed nothing visible.
    EXPECT_NE(bar, wheel);
    // Both show the fore colour in its swatch.
    EXPECT_GT(test_support::pixelsOfColour(bar, bar.rect(), 0x3366ccu, 2), 20);
    EXPECT_GT(test_support::pixelsOfColour(wheel, wheel.rect(), 0x3366ccu, 2), 20);
    EXPECT_TRUE(bar.save(folder + QStringLiteral("/color_dock_bar.png")));
    EXPECT_TRUE(wheel.save(folder + QStringLiteral("/color_dock_wheel.png")));
}

} // namespace color_dock_test
