// The brush editor: the width rules, typed widths, type changes within a
// category and their presets, the option rows of each kind, the held-back
// sample stroke, and, in the real main window, that an edit reaches the
// brush list and the next stroke on the canvas.
#include "modal_driver.h"
#include "support/artifacts.h"
#include "support/brush_rows.h"
#include "support/timer_steps.h"

#include "ui/dialogs/dialog_brush_param.h"
#include "ui/dialogs/dialog_brush_param_tables.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/kit/widget_trackbar_simple.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "ui/shell/main_window.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/support/held_keys.h"
#include "engine/view/editor.h"
#include "engine/view/pointer_route_qt.h"
#include "engine/view/tool_controller.h"
#include "tests/support/brush_stroke_look.h"
#include "tests/support/fresh_program_start.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brush_param_dialog_test {

// Exercises the brush editor at two levels. Bare dialogs are loaded with setBrush, driven through
// their widgets and read back through brush(), while modal runs go through runBrushEditDialog or a
// double click in the brush list. A modal call returns only once its dialog has closed, so the
// answer that edits and closes it is registered before the call. brushOfType supplies the starting
// brush and chooseType the type changes; the last part builds a main window, edits a row of its
// brush list and measures the strokes drawn afterwards.
vorn::CBrushInfo brushOfType(int type, double size)
{
    vorn::CBrushInfo brush;
    // This also fills in the options of the type: the option row test expects seven for a bitmap
    // brush made here and sets none itself.
    brush.SetType(type);
    brush.size = size;
    // Size and R start equal and are checked separately after an edit, so an edit that reaches
    // just one of them shows up.
    brush.R = size;
    brush.name = L"Mine";
    return brush;
}

// Chooses the type-list row as the user does (activated, not just set).
void chooseType(DialogBrushEdit& d, int row)
{
    // Setting the index alone does not count as a user's choice: QComboBox sends activated for
    // user interaction, not for changes made by code.
    d.typeList->setCurrentIndex(row);
    // Sent by hand even when the row is already current, which lets a test pick the same type
    // twice.
    emit d.typeList->activated(row);
}

TEST(BrushEditDialog, WidthsFrom15AreWholePixelsEvenWhenNothingIsTouched)
{
    struct Case {
        double width;
        double kept;
        const char* text;
    };
    // The limit is tested on the width as it comes in: 14.6 is below 15 and keeps its fraction,
    // although rounding would give 15. From 15 on the width goes to the nearest whole pixel with
    // halves going up, so 22.4 becomes 22 and 22.5 becomes 23.
    const Case cases[] = {{14.6, 14.6, "14.6"}, {22.4, 22, "22"}, {22.5, 23, "23"}, {15, 15, "15"}, {0.1, 0.1, "0.1"}};
    for (const Case& c : cases) {
        vorn::CBrushInfo brush = brushOfType(vorn::kBrushPen, c.width);
        test::answerNextModal<DialogBrushEdit>([&c](DialogBrushEdit* d) {
            // The text is already rounded when the dialog opens, so the rounding belongs to
            // loading the brush and not to an edit.
            EXPECT_EQ(d->widthEdit->text(), c.text) << c.width;
            d->accept();
        });
        ASSERT_TRUE(runBrushEditDialog(nullptr, brush));
        EXPECT_DOUBLE_EQ(brush.size, c.kept) << c.width;
        EXPECT_DOUBLE_EQ(brush.R, c.kept) << c.width;
    }
}

TEST(BrushEditDialog, TypedWidthsAreClampedAndTextThatIsNoNumberIsIgnored)
{
    struct Case {
        const char* typed;
        double width;
        const char* shown;
    };
    // Typing 2000 passes through 2, 20 and 200 before the last key goes over the limit, which sets
    // the width to 1000 and rewrites the text. Typing 0 gives the width 0.1 but leaves the text as
    // typed. For abc the width is still the 40 from setBrush, so neither the emptied field nor the
    // letters changed it.
    const Case cases[] = {
        {"2000", 1000, "1000"}, {"0", 0.1, "0"}, {"abc", 40, "abc"}, {"37.5", 37.5, "37.5"}, {"1000", 1000, "1000"},
    };
    for (const Case& c : cases) {
        DialogBrushEdit d;
        d.setBrush(brushOfType(vorn::kBrushPen, 40), false);
        d.widthEdit->clear();
        // Real key events run the dialog's handling of each key. Where the preset test sets the
        // text from code, it calls onEditWidthUp itself.
        QTest::keyClicks(d.widthEdit, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(d.brush().size, c.width) << c.typed;
        EXPECT_DOUBLE_EQ(d.brush().R, c.width) << c.typed;
        EXPECT_EQ(d.widthEdit->text(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(d.widthTrackbar->model.GetValue(0), c.width) << c.typed;
    }
    // The next text refresh shows the clamped width.
    DialogBrushEdit d;
    d.setBrush(brushOfType(vorn::kBrushPen, 40), false);
    d.widthEdit->clear();
    QTest::keyClick(d.widthEdit, Qt::Key_0);
    d.onUpdateControl();
    EXPECT_EQ(d.widthEdit->text(), "0.1");
}

TEST(BrushEditDialog, PlainTypesBringTheirPresetsButTheOwnTypeKeepsEverything)
{
    struct Case {
        int row;
        int type;
        bool pressTrans;
        bool pressWidth;
        double alpha;
        double minR;
        double width;
    };
    const Case cases[] = {
        {0, vorn::kBrushPen, false, true, 1.0, 0.0, 10},   {1, vorn::kBrushAir, true, false, 0.3, 0.8, 70},
        {2, vorn::kBrushEraser, true, true, 1.0, 0.5, 20},  {3, vorn::kBrushWatercolor, true, true, 0.7, 0.5, 80},
        {4, vorn::kBrushBlur, true, true, 1.0, 0.8, 50},    {5, vorn::kBrushFinger, false, true, 1.0, 0.0, 50},
        {6, vorn::kBrushEdge, false, true, 1.0, 0.6, 15},   {7, vorn::kBrushMix, true, true, 0.3, 0.6, 80},
    };
    for (const Case& c : cases) {
        DialogBrushEdit d;
        // The starting type is none of the eight in the list, so even row 0, which is already
        // shown, is a real change to Pen. The width 33, alpha 0.5 and minR 0.25 appear in no
        // preset below, so a value that was not replaced is noticed.
        vorn::CBrushInfo start = brushOfType(vorn::kBrushEdge2, 33);
        start.alpha = 0.5;
        start.minR = 0.25;
        d.setBrush(start, false);
        ASSERT_EQ(d.typeList->count(), 8);
        EXPECT_EQ(d.typeList->currentIndex(), 0) << "edge2 has no entry and shows Pen";
        chooseType(d, c.row);
        const vorn::CBrushInfo& b = d.brush();
        EXPECT_EQ(b.type, c.type) << c.row;
        EXPECT_EQ(b.pressTrans, c.pressTrans) << c.row;
        EXPECT_EQ(b.pressWidth, c.pressWidth) << c.row;
        EXPECT_DOUBLE_EQ(b.alpha, c.alpha) << c.row;
        EXPECT_DOUBLE_EQ(b.minR, c.minR) << c.row;
        EXPECT_DOUBLE_EQ(b.size, c.width) << c.row;
        EXPECT_DOUBLE_EQ(b.R, c.width) << c.row;
        EXPECT_EQ(d.widthEdit->text(), QString::number(c.width)) << c.row;
        // The dialog is not shown here, so isVisible would be false for all its children; isHidden
        // tells whether the group itself was hidden.
        EXPECT_EQ(d.optionsGroup->isHidden(), brush_param::hidesOptions(c.type)) << c.row;

        // Picking the same type again changes nothing.
        d.widthEdit->setText(QStringLiteral("23"));
        // 23 is no type's preset width, so a preset applied a second time would overwrite it and
        // fail the check below.
        d.onEditWidthUp();
        // Counted after the width edit, so a redraw caused by that edit is not blamed on the
        // second choice.
        const int renders = d.previewRenders;
        chooseType(d, c.row);
        EXPECT_EQ(d.previewRenders, renders) << c.row;
        EXPECT_DOUBLE_EQ(d.brush().size, 23) << c.row;
        EXPECT_DOUBLE_EQ(d.brush().alpha, c.alpha) << c.row;
    }
}

TEST(BrushEditDialog, ImageAndScriptBrushesKeepTheirCategory)
{
    DialogBrushEdit d;
    d.setBrush(brushOfType(vorn::kBrushBitmap, 70), false);
    ASSERT_EQ(d.typeList->count(), 6);
    EXPECT_EQ(d.typeList->itemText(0), "Bitmap");
    // Row numbers count within the category: row 2 is the eraser among the plain types and Scatter
    // here.
    chooseType(d, 2);
    EXPECT_EQ(d.brush().type, vorn::kBrushScatter);
    EXPECT_DOUBLE_EQ(d.brush().size, 70) << "no preset width for the image types";
    EXPECT_EQ(d.rows[0].name->text(), "Scatter Strength");
    EXPECT_EQ(d.rows[8].name->text(), "Hue Jitter");

    // A script brush brings its own option names and ranges, so the row labels must come from the
    // brush and not from a table of types.
    vorn::CBrushInfo script = brushOfType(vorn::kBrushProgram, 20);
    script.options.count = 2;
    script.options.name[0] = L"Spikes";
    script.options.SetRange(0, 0, 40, 12);
    script.options.name[1] = L"Mirror";
    script.options.SetRange(1, 0, 1, 1);
    // The same dialog is loaded again, so the type list has to be rebuilt from six entries to one
    // and the labels of the scatter rows replaced.
    d.setBrush(script, false);
    ASSERT_EQ(d.typeList->count(), 1);
    EXPECT_EQ(d.typeList->itemText(0), "Brush Script");
    EXPECT_FALSE(d.opacityByPressure->isEnabled());
    EXPECT_EQ(d.rows[0].name->text(), "Spikes");
    EXPECT_EQ(d.rows[1].name->text(), "Mirror");
    // With two options in use, index 2 is the first row that must be hidden.
    EXPECT_TRUE(d.rows[2].name->isHidden());
    chooseType(d, 0);
    EXPECT_EQ(d.brush().type, vorn::kBrushProgram);
}

TEST(BrushEditDialog, OptionRowsAreSlidersOrCheckBoxesAndShowTheDisplayOffset)
{
    DialogBrushEdit d;
    vorn::CBrushInfo bitmap = brushOfType(vorn::kBrushBitmap, 70);
    d.setBrush(bitmap, false);
    // This refers to the local brush, which keeps its starting values while the dialog edits its
    // own; the check box test at the end compares against them.
    const vorn::TBrushOptions& o = bitmap.options;
    ASSERT_EQ(o.count, 7);
    for (int i = 0; i < DialogBrushEdit::kOptionRows; ++i) {
        const DialogBrushEdit::OptionRow& r = d.rows[static_cast<std::size_t>(i)];
        if (i >= o.count) {
            EXPECT_TRUE(r.name->isHidden() && r.slider->isHidden() && r.check->isHidden()) << i;
            continue;
        }
        // A row whose maximum is 1 or less is an on/off option and gets the check box; a larger
        // maximum gets the slider. The two are never shown together.
        EXPECT_EQ(r.slider->isHidden(), o.max[i] <= 1) << i;
        EXPECT_EQ(r.check->isHidden(), o.max[i] > 1) << i;
        if (o.max[i] > 1) {
            EXPECT_EQ(r.slider->minimum(), o.min[i]) << i;
            EXPECT_EQ(r.slider->maximum(), o.max[i]) << i;
            // The label shows the stored value plus the display offset, while the slider itself
            // runs over the stored range.
            EXPECT_EQ(r.value->text().toInt(), o.value[i] + o.displayOffset[i]) << i;
        } else {
            EXPECT_EQ(r.check->isChecked(), o.value[i] == 1) << i;
        }
    }
    // The rotation angle is stored 0..100 and shown from -50.
    const DialogBrushEdit::OptionRow& angle = d.rows[2];
    ASSERT_EQ(angle.name->text(), "Rotate Angle");
    angle.slider->setValue(50);
    EXPECT_EQ(angle.value->text(), "0");
    angle.slider->setValue(80);
    // The label is checked straight after the slider moves, but the brush only after this update.
    // With the offset of -50 the stored 80 reads as 30.
    d.onUpdateControl();
    EXPECT_EQ(d.brush().options.value[2], 80);
    EXPECT_EQ(angle.value->text(), "30");
    d.rows[1].check->click();
    EXPECT_EQ(d.brush().options.value[1], o.value[1] == 1 ? 0 : 1);
}

TEST(BrushEditDialog, SampleStrokeWaitsForSlidersToSettleAndIgnoresForceFade)
{
    DialogBrushEdit d;
    d.setBrush(brushOfType(vorn::kBrushWatercolor, 40), false);
    const int before = d.previewRenders;
    // A deep copy, since the preview goes on drawing into its own image and the last check needs
    // the old picture.
    const QImage first = d.preview->image.Image()->copy();

    d.forceFade->click();
    EXPECT_EQ(d.previewRenders, before) << "force fade does not redraw";

    std::int64_t nowMs = 1000000;
    // The settle time is measured with this clock, so the test decides how much time has passed,
    // however slowly the real timer steps arrive.
    d.clock = [&nowMs] { return nowMs; };
    QSlider* mixing = d.rows[0].slider;
    // Five moves, 10 to 90, each followed by 20 ms and a timer step. Each move starts the wait
    // anew.
    for (int v = 10; v <= 90; v += 20) {
        mixing->setValue(v);
        nowMs += 20;
        EXPECT_TRUE(test_support::waitForTimerSteps(d, 1));
    }
    EXPECT_EQ(d.previewRenders, before) << "no sample while the slider moves";
    // The last move was made 20 ms ago, so this brings the time since then to exactly
    // kSliderSettleMs. That is not yet enough: the wait must be exceeded, which the single
    // millisecond added below does.
    nowMs += DialogBrushEdit::kSliderSettleMs - 20;
    EXPECT_TRUE(test_support::waitForTimerSteps(d, 2));
    EXPECT_EQ(d.previewRenders, before) << "no sample at the settle time's last millisecond";
    nowMs += 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.previewRenders == before + 1; }));
    // Further steps with the clock standing still would reveal a sample that is drawn again at
    // each step.
    EXPECT_TRUE(test_support::waitForTimerSteps(d, 3));
    EXPECT_EQ(d.previewRenders, before + 1) << "one sample once it settled";
    EXPECT_EQ(d.brush().options.value[0], 90);
    // This is the force fade box clicked at the start, which caused no redraw of its own.
    EXPECT_TRUE(d.brush().iriNuki) << "read at the update";

    d.sizeByPressure->click();
    EXPECT_EQ(d.previewRenders, before + 2) << "check boxes redraw at once";
    EXPECT_NE(d.preview->image.Image()->copy(), first);
}

TEST(BrushEditDialog, CancelLeavesTheBrushAndAnEmptyNameKeepsTheOldOne)
{
    for (const bool ok : {false, true}) {
        vorn::CBrushInfo brush = brushOfType(vorn::kBrushPen, 12);
        test::answerNextModal<DialogBrushEdit>([ok](DialogBrushEdit* d) {
            // The name is selected when the dialog opens, so typing replaces it.
            EXPECT_EQ(d->nameEdit->selectedText(), "Mine");
            d->nameEdit->clear();
            d->sizeByPressure->click();
            chooseType(*d, 1);
            ok ? d->accept() : d->reject();
        });
        EXPECT_EQ(runBrushEditDialog(nullptr, brush), ok);
        // On OK the emptied name field is ignored while the other edits are taken over; on Cancel
        // nothing is.
        EXPECT_EQ(brush.name, L"Mine") << ok;
        EXPECT_EQ(brush.type, ok ? vorn::kBrushAir : vorn::kBrushPen) << ok;
        // The air preset turns size-by-pressure off; the click came before it.
        EXPECT_EQ(brush.pressWidth, !ok) << ok;
        // 70 is the preset width of the air brush chosen in the dialog.
        EXPECT_DOUBLE_EQ(brush.size, ok ? 70 : 12) << ok;
    }
}

// --- In the main window ---------------------------------------------------------------------------

class BrushEditInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshProgramStart();
        window = std::make_unique<MainWindow>();
        // The list belongs to the window's panel, so the pointer is good only until TearDown
        // destroys the window.
        list = panelRegistry().brushPanel->brushList;
        // Tall enough for 45 rows of 20 pixels, so clickRow can work out a row's place without
        // scrolling.
        list->resize(220, 900);
        list->updateLayout();
    }
    void TearDown() override { window.reset(); }

    void doubleClickRow(int row) { clickRow(row, true); }
    void clickRow(int row, bool twice = false)
    {
        // Five pixels into the row: row 2 is hit at y = 45.
        const QPoint p(60, row * 20 + 5);
        QMouseEvent move(QEvent::MouseMove, p, list->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
        test::clickListAt(list, p);
        if (!twice)
            return;
        // Sent as an event of its own, so it does not depend on how quickly two clicks follow each
        // other. It opens the editor and returns after the dialog has closed.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, list->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(list, &dbl);
    }

    std::unique_ptr<MainWindow> window;
    WidgetBrushList* list = nullptr;
};

using test_support::DrawBrushStroke;
using test_support::StrokeLook;

TEST_F(BrushEditInWindowTest, EditingTheSelectedBrushChangesTheNextStroke)
{
    clickRow(2); // "Pencil", size 10
    ASSERT_EQ(list->selectedIndex(), 2);
    // The number of pixel rows the stroke covers stands for its width, give or take one at the
    // edges.
    EXPECT_NEAR(DrawBrushStroke().rows, 10, 1);

    test::answerNextModal<DialogBrushEdit>([](DialogBrushEdit* d) {
        EXPECT_EQ(d->windowTitle(), "Edit Brush");
        d->widthEdit->clear();
        QTest::keyClicks(d->widthEdit, QStringLiteral("31"));
        d->nameEdit->setText(QStringLiteral("Thick pencil"));
        d->grab().save(test_support::artifactsFolder() + QStringLiteral("/dialog_brush_edit.png"));
        d->accept();
    });
    // The answer above runs inside this call, so the list already holds the edited brush on the
    // next line.
    doubleClickRow(2);
    EXPECT_EQ(list->brushes[2].name, L"Thick pencil");
    EXPECT_DOUBLE_EQ(list->brushes[2].size, 31);
    const StrokeLook thick = DrawBrushStroke();
    EXPECT_NEAR(thick.rows, 31, 1);
    EXPECT_EQ(thick.peakAlpha, 255);

    // Air brush: its preset opacity 0.3 makes the stroke translucent.
    test::answerNextModal<DialogBrushEdit>([](DialogBrushEdit* d) {
        chooseType(*d, 1);
        d->accept();
    });
    doubleClickRow(2);
    EXPECT_EQ(list->brushes[2].type, vorn::kBrushAir);
    const StrokeLook air = DrawBrushStroke();
    EXPECT_GT(air.peakAlpha, 0);
    // An opacity of 0.3 is about 77 of 255, so 200 leaves ample room while still ruling out an
    // opaque stroke.
    EXPECT_LT(air.peakAlpha, 200);

    // Cancel changes neither the brush nor the stroke.
    test::answerNextModal<DialogBrushEdit>([](DialogBrushEdit* d) {
        d->widthEdit->clear();
        QTest::keyClicks(d->widthEdit, QStringLiteral("5"));
        d->reject();
    });
    doubleClickRow(2);
    // 70 is the width the air preset brought in the accepted edit before; the typed 5 is gone.
    EXPECT_DOUBLE_EQ(list->brushes[2].size, 70);
}

} // namespace brush_param_dialog_test
