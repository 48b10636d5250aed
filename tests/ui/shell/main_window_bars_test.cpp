// The main window's bars and docks under the offscreen platform: the tool bar
// in its groups, one option bar per tool, the bar values reaching the
// engine's tool settings as they change, the controls that follow each
// other, the snap buttons, the bar values kept from one run to the next, the
// dock table and Window > Show/Hide.
#include "fake_document_window.h"

#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "ui/dialogs/dialog_shortcut.h"
#include "ui/dialogs/dialog_snap.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/shell/main_window.h"
#include "ui/shell/snap_presets.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui_main_window.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "platform/colour_profiles.h"
#include "tests/support/fresh_app_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

namespace main_window_bars_test {

// Drives MainWindow through its own actions, buttons and bar widgets, then reads the result back
// from the engine objects, the widgets or the settings folder. The engine context, the current
// tool and AppContext belong to the whole process, so the fixture puts back the parts that the
// tests lean on before a test builds its window. Tests that need a document hand a
// FakeDocumentWindow to the window and then inspect its engine directly. Where a command opens a
// modal dialog, the answer is registered first and the command triggered after it. The plain TEST
// cases call the conversion and snap preset functions alone, with no window.
QString settingsFolder()
{
    return test_support::AppDataFolder();
}

// A window reads its saved bar values while it is constructed, so each test makes its MainWindow
// in the test body, after SetUp has emptied the folder. A window held as a fixture member would be
// built before SetUp runs and would pick up the values of the test before it.
class MainWindowBarsTest : public ::testing::Test {
protected:
    // Runs before each test's window exists. What is not reset here, such as the grid flags in the
    // engine settings, carries over from one test to the next; tests that depend on those flags
    // set them or compare with a value read at the start.
    void SetUp() override
    {
        QDir(settingsFolder()).removeRecursively();
        // Many tests compare visible texts word for word, such as "Undo", "Layer" or "No Option",
        // so the language state has to be the same at the start of each one.
        AppContext::instance()->setLanguageWithoutTranslator(0);
        AppContext::instance()->setTranslationEnabled(true);
        vorn::SetEngineBusy(false);
        vorn::GetCurrentTool()->Clear();
        // Several tests put snapKind back to 0 in their last line, which is not reached when an
        // ASSERT fails earlier. Resetting it here, with the editing flag, keeps one failure from
        // spreading to the tests after it.
        vorn::GetEngineContext()->snap->snapKind = 0;
        vorn::GetEngineContext()->snap->editing = false;
        setDesktopOpener([](const QUrl&) { return true; });
    }
    void TearDown() override { setDesktopOpener({}); }

    // The kind is the layer's colour depth: 0 is 1-bit, 1 is 8-bit and 2, the default, is 32-bit.
    // The document is handed to the window and the tests do not delete it; they use the returned
    // pointer only while that window is alive.
    static FakeDocumentWindow* openDocument(MainWindow& window, int kind = 2)
    {
        auto* document = new FakeDocumentWindow(200, 100, kind);
        window.addDocumentWindow(document, L"Untitled");
        return document;
    }
};

// The option bars (and the tool and undo bars) not explicitly hidden.
QStringList shownBars(MainWindow& window)
{
    // Most tests do not show the window, and in a window that is not shown isVisible() is false
    // for every bar. isHidden() tells whether the bar itself was hidden, which works either way.
    // The names come in child order, and callers compare the whole list, so the order counts too.
    QStringList shown;
    for (QToolBar* bar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            shown << bar->objectName();
    return shown;
}

TEST_F(MainWindowBarsTest, ToolBar_SeventeenToolsInSixGroupsAndTheUndoBar)
{
    MainWindow window;
    ASSERT_NE(window.toolBar, nullptr);
    EXPECT_EQ(window.toolBar->objectName(), QStringLiteral("ToolBar"));
    EXPECT_EQ(window.toolBarArea(window.toolBar), Qt::LeftToolBarArea);
    EXPECT_EQ(window.toolBar->iconSize(), QSize(24, 24));
    // Tool indexes in the bar's order, -1 for a separator.
    QList<int> order;
    for (QAction* action : window.toolBar->actions())
        order << (action->isSeparator() ? -1 : window.toolActions.indexOf(action));
    // Five separators split the 17 indexes into groups of 3, 1, 3, 5, 3 and 2. The indexes are
    // positions in toolActions, the numbers setTool() takes, and they do not run in the bar's
    // order: tool 2 stands before tool 1, and 6 before 4.
    EXPECT_EQ(order, QList<int>({0, 2, 1, -1, 3, -1, 6, 4, 5, -1, 7, 8, 9, 10, 11, -1, 12, 13, 14, -1, 15, 16}));
    EXPECT_EQ(window.toolActions.at(13)->statusTip(), QStringLiteral("Operation Tool"));

    ASSERT_NE(window.undoButton, nullptr);
    EXPECT_EQ(window.undoButton->objectName(), QStringLiteral("UndoUndo"));
    EXPECT_EQ(window.redoButton->objectName(), QStringLiteral("UndoRedo"));
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    EXPECT_EQ(window.undoButton->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.undoButton->toolTip(), QStringLiteral("Undo"));
    EXPECT_EQ(window.toolBarArea(window.undoBar), Qt::TopToolBarArea);
    // No tool has been set yet, so this is also the check that a new window starts with the brush
    // bar.
    EXPECT_EQ(shownBars(window), QStringList({"ToolBar", "UndoBar", "BrushBar"}));
}

TEST_F(MainWindowBarsTest, Tools_EveryToolShowsItsOneBarAndItsControls)
{
    MainWindow window;
    const OptionBarControls& bars = *window.optionBars;
    // Several tools share a bar, so the bar's name alone does not prove the switch: 0 and 2 share
    // BrushBar, and 7 and 8 share SelectBar. The two flags tell those apart. Only tool 2 enables
    // the eraser edge box, and only 8 and 9 disable the selection shape controls.
    const struct {
        int tool;
        const char* bar;
        bool eraserEdge;   // enabled afterwards
        bool selectShapes; // enabled afterwards
    } kCases[] = {
        {2, "BrushBar", true, true},      {0, "BrushBar", false, true},   {1, "DotBar", false, true},
        {3, "MoveBar", false, true},      {4, "BucketBar", false, true},  {5, "GradBar", false, true},
        {6, "FillBar", false, true},      {8, "SelectBar", false, false}, {9, "WandBar", false, false},
        {7, "SelectBar", false, true},    {10, "SelectPenBar", false, true}, {11, "SelectPenBar", false, true},
        {12, "TextBar", false, true},     {13, "NullBar", false, true},   {14, "DivideBar", false, true},
        {15, "NullBar", false, true},     {16, "NullBar", false, true},
    };
    // All cases run in one window, so each starts from what the tool before it left. The order of
    // the table uses this: 0 comes after 2 and must switch the eraser edge box off again, and 7
    // comes after 8 and 9 and must bring the shape controls back.
    for (const auto& c : kCases) {
        window.setTool(c.tool);
        int checked = 0;
        for (QAction* action : window.toolActions)
            checked += action->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1) << c.tool;
        EXPECT_TRUE(window.toolActions.at(c.tool)->isChecked()) << c.tool;
        // Comparing the full list also proves that the bar of the tool before was hidden, not just
        // that the new one appeared.
        EXPECT_EQ(shownBars(window), QStringList({"ToolBar", "UndoBar", QLatin1String(c.bar)})) << c.tool;
        EXPECT_EQ(bars.eraserEdgeCheck->isEnabled(), c.eraserEdge) << c.tool;
        for (QWidget* control : std::initializer_list<QWidget*>{bars.selectTypeCombo, bars.selectRoundCheck,
                                                                 bars.selectRoundCombo, bars.selectCenterCheck,
                                                                 bars.selectConstrainCheck})
            EXPECT_EQ(control->isEnabled(), c.selectShapes) << c.tool;
    }
    EXPECT_EQ(bars.nullBarLabel->text(), QStringLiteral("No Option"));
}

TEST_F(MainWindowBarsTest, Following_TheToolSettingsTakeEachBarValueAsItChanges)
{
    MainWindow window;
    OptionBarControls& bars = *window.optionBars;
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // Any change copies the bars: the engine's own flag goes back off with it.
    tools.bucketPointCheck = true;

    // No tool is switched and nothing is applied by hand between these changes: the widgets' own
    // change signals have to carry the values to the engine. The values differ from the start
    // values, so a control that is not connected shows up in the checks below.
    bars.brushTypeCombo->setCurrentIndex(4);
    bars.brushCorrectionCombo->setCurrentIndex(17);
    bars.brushAACheck->setChecked(false);
    bars.dotPixelCombo->setCurrentIndex(2);
    bars.eraserEdgeCheck->setChecked(true); // read although disabled
    bars.fillAlphaSlider->setValue(128);
    bars.fillRoundCheck->setChecked(true);
    bars.fillRoundCombo->setEditText(QStringLiteral("35"));
    bars.fillConstrainCheck->setChecked(true);
    bars.bucketReferenceCombo->setCurrentIndex(1);
    bars.bucketToleranceSlider->setValue(200);
    bars.bucketExtendCombo->setCurrentIndex(3);
    bars.wandToleranceSlider->setValue(9);
    bars.selectCenterCheck->setChecked(true);
    bars.divideXSpin->setValue(12);
    bars.divideUnitYCombo->setCurrentIndex(0);
    bars.gradShapeCombo->setCurrentIndex(1);
    bars.movePickLayerCheck->setChecked(true);

    // The checks come after all the changes, so each value must also have survived the copies made
    // by the later ones.
    EXPECT_EQ(tools.strokeShape, 4);
    EXPECT_EQ(tools.brushCorrection, 17);
    EXPECT_FALSE(tools.brushAA);
    // The engine's value is not the combo's index here: index 2 arrives as 3. The restart test
    // relies on the same pair.
    EXPECT_EQ(tools.dotPixel, 3);
    EXPECT_TRUE(tools.brushEraser.softEdge);
    EXPECT_DOUBLE_EQ(tools.brushEraser.minR, 0.5);
    EXPECT_EQ(tools.fillAlpha, 128);
    EXPECT_TRUE(tools.fillRound);
    // The edited text "35" is a percentage and becomes 0.35. Only the fill bar's box was edited,
    // so the selection's ratio two lines below must still be 0.6; the two boxes are separate.
    EXPECT_DOUBLE_EQ(tools.fillRoundRatio, 0.35);
    EXPECT_TRUE(tools.fillSquare);
    EXPECT_DOUBLE_EQ(tools.selectRoundRatio, 0.6); // the box's start text
    EXPECT_EQ(tools.bucketTarget, 1);
    EXPECT_EQ(tools.bucketTolerance, 200);
    EXPECT_EQ(tools.bucketExtend, 3);
    EXPECT_EQ(tools.wandTolerance, 9);
    EXPECT_TRUE(tools.selectFromCentre);
    // On each axis just one of the two values was changed, the gap for X and the unit for Y. The
    // other two keep their start values, 6 for the Y gap and 1 for the X unit, so a mix-up of the
    // axes would be noticed.
    EXPECT_EQ(tools.divideGapX, 12);
    EXPECT_EQ(tools.divideGapY, 6);
    EXPECT_EQ(tools.divideUnitX, 1);
    EXPECT_EQ(tools.divideUnitY, 0);
    EXPECT_EQ(tools.gradientThird, 1);
    EXPECT_EQ(tools.gradientEdge, 0);
    EXPECT_TRUE(bars.movePickLayerCheck->isEnabled());
    EXPECT_TRUE(tools.selectPenOption) << "the move tool picks the layer under its press";
    EXPECT_FALSE(tools.bucketPointCheck);
}

TEST_F(MainWindowBarsTest, Following_GapLevelsFollowTheFillInGapsBoxAndItsCombo)
{
    MainWindow window;
    OptionBarControls& bars = *window.optionBars;
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // With the box unticked the level is 0 whatever the combo says; the first row uses index 4 to
    // show it. With the box ticked, indexes 0 to 4 give 2, 4, 8, 12 and 15, which is neither the
    // index nor a fixed step.
    const struct {
        bool checked;
        int index;
        int level;
    } kCases[] = {{false, 4, 0}, {true, 0, 2}, {true, 1, 4}, {true, 2, 8}, {true, 3, 12}, {true, 4, 15}};
    for (const auto& c : kCases) {
        bars.bucketLeakCheck->setChecked(c.checked);
        bars.bucketLeakCombo->setCurrentIndex(c.index);
        bars.wandLeakCheck->setChecked(c.checked);
        // The wand gets the mirrored index so that the two tools hold different levels and a
        // crossed connection fails. For index 1 the bucket gets 4, while the wand's index 3 gives
        // 12. Only the middle row, index 2, gives both the same level, 8.
        bars.wandLeakCombo->setCurrentIndex(4 - c.index);
        EXPECT_EQ(tools.bucketLeakGap, c.level) << c.index;
        EXPECT_EQ(tools.wandLeakGap, gapLevelOf(c.checked, 4 - c.index)) << c.index;
    }
    // Indexes outside the combo's five entries, including the -1 of a combo with no current entry,
    // fall back to the level of index 0.
    EXPECT_EQ(gapLevelOf(true, 5), 2);
    EXPECT_EQ(gapLevelOf(true, -1), 2);
}

TEST(OptionBarValues, RoundRateAndGridSnapConversions)
{
    const struct {
        const char* text;
        double rate;
    } kRates[] = {{"35", 0.35}, {"60", 0.6}, {"150", 1.5}, {"abc", 0.0}, {"", 0.0}, {"4.5", 0.0}, {"-20", -0.2}};
    // The text is read as a whole number of percent. Text that is not one, such as "abc", an empty
    // text or "4.5", counts as 0. Numbers are not limited to a range: "150" gives 1.5 and "-20"
    // gives -0.2.
    for (const auto& c : kRates)
        EXPECT_DOUBLE_EQ(roundRateOf(QLatin1String(c.text)), c.rate) << c.text;

    // tool, fill box, select box, gradient box, mode
    const int kModes[][5] = {{6, 1, 0, 0, 1}, {4, 1, 0, 0, 1}, {6, 0, 1, 1, 0}, {7, 0, 1, 0, 1}, {8, 0, 1, 0, 1},
                             {9, 0, 1, 0, 1}, {11, 0, 1, 0, 1}, {5, 0, 0, 1, 1}, {5, 1, 1, 0, 0}, {0, 1, 1, 1, 0},
                             {12, 1, 1, 1, 0}};
    // Each tool listens to one box at most. Tools 4 and 6 follow the fill box, 7, 8, 9 and 11 the
    // select box, and 5 the gradient box. Tools 0 and 12 stay at 0 with all three ticked. The rows
    // {6, 0, 1, 1} and {5, 1, 1, 0} show that the other bars' boxes do not leak in.
    for (const auto& c : kModes)
        EXPECT_EQ(gridSnapModeOf(c[0], c[1] != 0, c[2] != 0, c[3] != 0), c[4]) << c[0];
}

TEST_F(MainWindowBarsTest, Controls_MirroredCombosLabelsAndLeakBoxes)
{
    MainWindow window;
    OptionBarControls& bars = *window.optionBars;
    // The brush and dot bars show the same setting, so the two combos follow each other in both
    // directions. Both directions are tried because each one needs its own connection.
    bars.brushTypeCombo->setCurrentIndex(2);
    EXPECT_EQ(bars.dotTypeCombo->currentIndex(), 2);
    bars.dotTypeCombo->setCurrentIndex(5);
    EXPECT_EQ(bars.brushTypeCombo->currentIndex(), 5);

    // The start text has no space before the percent sign; the text written on a change has one.
    // 128 reads "50 %", in line with 128 / 255 = 0.502.
    EXPECT_EQ(bars.fillAlphaLabel->text(), QStringLiteral("100%"));
    bars.fillAlphaSlider->setValue(128);
    EXPECT_EQ(bars.fillAlphaLabel->text(), QStringLiteral("50 %"));
    bars.fillAlphaSlider->setValue(0);
    // The slider does not stay at 0: the handler lifts it to 3, so the fill cannot become fully
    // transparent, and the label follows the lifted value, not the one asked for.
    EXPECT_EQ(bars.fillAlphaSlider->value(), 3);
    EXPECT_EQ(bars.fillAlphaLabel->text(), QStringLiteral("1 %"));
    EXPECT_EQ(bars.bucketToleranceLabel->text(), QStringLiteral("1"));
    bars.bucketToleranceSlider->setValue(255);
    // The label does not show the raw slider value: 255 reads as 254. The engine does take the raw
    // value, as the 200 in the test of the tool settings shows.
    EXPECT_EQ(bars.bucketToleranceLabel->text(), QStringLiteral("254"));

    // click() takes the path of a real press and sends clicked(), which setChecked() does not. The
    // combo's enabled state is expected to follow such a press both ways.
    bars.bucketLeakCheck->click();
    EXPECT_TRUE(bars.bucketLeakCombo->isEnabled());
    bars.bucketLeakCheck->click();
    EXPECT_FALSE(bars.bucketLeakCombo->isEnabled());

    // The fill shape box re-selects the fill tool with the new shape.
    window.setFillTool();
    // Index 1 is the ellipse. Changing the shape must set the tool again, since the shape is part
    // of the current tool; the button of tool 6 stays checked because it stands for all the fill
    // shapes.
    bars.fillTypeCombo->setCurrentIndex(1);
    EXPECT_TRUE(vorn::GetCurrentTool()->IsFillEllipse());
    EXPECT_TRUE(window.toolActions.at(6)->isChecked());
}

TEST_F(MainWindowBarsTest, Enabling_DeselectAndSnapToGridFollowTheDocumentAndGrid)
{
    MainWindow window;
    OptionBarControls& bars = *window.optionBars;
    // These boxes and buttons need a document at least, so without one they all start disabled.
    // The loop further down separates the two further conditions: a shown grid for the boxes, a
    // selection for the deselect buttons.
    QWidget* const gridBoxes[] = {bars.fillSnapCheck, bars.gradSnapCheck, bars.selectSnapCheck};
    QWidget* const deselect[] = {bars.selectDeselectButton, bars.wandDeselectButton, bars.selectPenDeselectButton};
    for (QWidget* w : gridBoxes)
        EXPECT_FALSE(w->isEnabled());
    for (QWidget* w : deselect)
        EXPECT_FALSE(w->isEnabled());

    openDocument(window);
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    for (bool grid : {true, false}) {
        // The flag is written straight into the engine settings, which tells the window nothing,
        // so enableToolOptionBars() has to be called for the widgets to follow.
        settings.showGrid = grid;
        window.enableToolOptionBars();
        for (QWidget* w : gridBoxes)
            EXPECT_EQ(w->isEnabled(), grid);
        for (QWidget* w : deselect)
            EXPECT_FALSE(w->isEnabled()); // nothing selected
    }
    // A box checked while the grid was shown keeps snapping on.
    bars.selectSnapCheck->setChecked(true);
    // The loop ended with the grid hidden, so the box is disabled by now, yet its tick still
    // counts. It was ticked under another tool than the lasso; the switch to the lasso is what
    // brings it into gridSnap.
    window.setLassoTool();
    EXPECT_EQ(vorn::GetEngineContext()->snap->gridSnap, 1) << "the tool switch takes the new bar's box";
    window.setBrushTool();
    // The brush listens to none of the three boxes, so leaving the lasso turns the snap off
    // although the box is still ticked.
    EXPECT_EQ(vorn::GetEngineContext()->snap->gridSnap, 0);
    bars.selectSnapCheck->setChecked(false);
    window.setLassoTool();
    EXPECT_EQ(vorn::GetEngineContext()->snap->gridSnap, 0);
    // No tool switch follows this time. The lasso is the current tool, so the tick alone has to
    // reach the engine.
    bars.selectSnapCheck->setChecked(true);
    EXPECT_EQ(vorn::GetEngineContext()->snap->gridSnap, 1) << "the box checked under the lasso";
}

TEST_F(MainWindowBarsTest, Snap_KindChangesOnlyWhileABarWithSnapButtonsIsShown)
{
    MainWindow window;
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    // The index in snapActions is the snapKind it chooses: 0 is no snap, 1 parallel, 2 crisscross
    // and 3 the vanishing point. Entry 8 is not a kind but the snap-setting button that starts
    // placing a guide.
    QAction* para = window.snapActions[1];
    for (QToolBar* bar : {window.optionBars->brushBar, window.optionBars->dotBar, window.optionBars->selectPenBar})
        EXPECT_TRUE(bar->actions().contains(para));

    // The move bar has no snap buttons, so neither the button's action nor the menu entry may
    // change the kind, and the "off" button must stay the checked one.
    window.setMoveTool();
    para->trigger();
    window.ui->action_SnapRadial->trigger();
    EXPECT_EQ(snap.snapKind, 0);
    EXPECT_TRUE(window.snapActions[0]->isChecked());

    for (int tool : {0, 1, 2, 10, 11}) {
        window.setTool(tool);
        // The kind is cleared directly before each trigger; otherwise the value left by the tool
        // before would let the check pass without the trigger doing anything.
        snap.snapKind = 0;
        para->trigger();
        EXPECT_EQ(snap.snapKind, 1) << tool;
    }
    // One action on three bars: one check, and only the current kind's.
    int checked = 0;
    for (int kind = 0; kind < 8; ++kind)
        checked += window.snapActions[static_cast<std::size_t>(kind)]->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(para->isChecked());
    EXPECT_FALSE(window.snapActions[8]->isCheckable());
    // No document: the snap-setting button cannot start placing a guide.
    EXPECT_FALSE(window.snapActions[8]->isEnabled());

    openDocument(window);
    window.ui->action_SnapCrisscross->trigger();
    // Crisscross has nothing to place, so the setting button stays disabled even though a document
    // is now open.
    EXPECT_EQ(snap.snapKind, 2);
    EXPECT_FALSE(window.snapActions[8]->isEnabled());
    // The vanishing point without its points starts placing them at once.
    snap.fourPointCount = 0;
    window.ui->action_SnapFour->trigger();
    // Four points are needed and there are none, so choosing the kind also switches placing on.
    // While placing runs the setting button is disabled.
    EXPECT_EQ(snap.snapKind, 3);
    EXPECT_TRUE(snap.editing);
    EXPECT_FALSE(window.snapActions[8]->isEnabled());
    snap.editing = false;
    // Clearing editing directly in the engine does not notify the window, so the button has to be
    // refreshed by hand before it is checked.
    window.updateSnapButton();
    EXPECT_TRUE(window.snapActions[8]->isEnabled());
    // Parallel from the menu toggles placing; the button only switches kind.
    window.ui->action_SnapParallel->trigger();
    EXPECT_TRUE(snap.editing);
    window.ui->action_SnapParallel->trigger();
    EXPECT_FALSE(snap.editing);
    para->trigger();
    EXPECT_FALSE(snap.editing);
    snap.snapKind = 0;
}

TEST_F(MainWindowBarsTest, Settings_BarValuesSurviveARestart)
{
    {
        // The inner scope destroys the first window without a close event, so what the second
        // window finds must have been written when each control changed.
        MainWindow window;
        OptionBarControls& bars = *window.optionBars;
        bars.bucketLeakCheck->click();
        bars.bucketLeakCombo->setCurrentIndex(3);
        bars.wandExtendCombo->setCurrentIndex(2);
        bars.divideXSpin->setValue(40);
        bars.divideUnitXCombo->setCurrentIndex(0);
        bars.textAACheck->setChecked(false);
        bars.brushCorrectionCombo->setCurrentIndex(9);
        bars.dotPixelCombo->setCurrentIndex(2);
        // No close: each change is on disk already.
    }
    MainWindow window;
    const OptionBarControls& bars = *window.optionBars;
    EXPECT_TRUE(bars.bucketLeakCheck->isChecked());
    // The enabled state of the gap combos is worked out again from the restored boxes: the
    // bucket's box was ticked, the wand's was not, so only the bucket's combo is usable.
    EXPECT_TRUE(bars.bucketLeakCombo->isEnabled());
    EXPECT_EQ(bars.bucketLeakCombo->currentIndex(), 3);
    EXPECT_FALSE(bars.wandLeakCombo->isEnabled());
    EXPECT_EQ(bars.wandExtendCombo->currentIndex(), 2);
    EXPECT_EQ(bars.divideXSpin->value(), 40);
    EXPECT_EQ(bars.divideUnitXCombo->currentIndex(), 0);
    EXPECT_FALSE(bars.textAACheck->isChecked());
    EXPECT_EQ(bars.brushCorrectionCombo->currentIndex(), 9);
    EXPECT_EQ(bars.dotPixelCombo->currentIndex(), 2);
    // The engine took them too.
    EXPECT_EQ(vorn::GetEngineContext()->tools->bucketLeakGap, 12);
    EXPECT_EQ(vorn::GetEngineContext()->tools->brushCorrection, 9);
    EXPECT_EQ(vorn::GetEngineContext()->tools->dotPixel, 3);
    EXPECT_EQ(shownBars(window), QStringList({"ToolBar", "UndoBar", "BrushBar"}));
}

TEST_F(MainWindowBarsTest, Docks_NamesAreasAndTheDocksHiddenAtFirstShow)
{
    MainWindow window;
    // The order matters as well as the content, because the names are later compared as one list
    // with the window's dock children. A dock added to the window therefore needs a row here, at
    // the place where it is created.
    const struct {
        const char* name;
        Qt::DockWidgetArea area;
        bool shown;
    } kDocks[] = {
        {"DockColor", Qt::LeftDockWidgetArea, true},        {"DockPalette", Qt::LeftDockWidgetArea, false},
        {"DockBrushPreview", Qt::LeftDockWidgetArea, true}, {"DockBrushControl", Qt::LeftDockWidgetArea, true},
        {"DockBrush", Qt::LeftDockWidgetArea, true},        {"DockNavi", Qt::RightDockWidgetArea, true},
        {"DockLayer", Qt::RightDockWidgetArea, true},       {"DockReference", Qt::RightDockWidgetArea, false},
        {"DockBrushSize", Qt::RightDockWidgetArea, true},
    };
    // The window has to be shown, because a dock's isVisible() is false as long as its window is
    // not on screen, and that would make every row with shown = true fail.
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QStringList names;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        names << dock->objectName();
    QStringList expected;
    for (const auto& d : kDocks) {
        expected << QLatin1String(d.name);
        auto* dock = window.findChild<QDockWidget*>(QLatin1String(d.name));
        ASSERT_NE(dock, nullptr) << d.name;
        EXPECT_EQ(window.dockWidgetArea(dock), d.area) << d.name;
        EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea) << d.name;
        EXPECT_EQ(dock->isVisible(), d.shown) << d.name;
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(window.findChild<QDockWidget*>(QStringLiteral("DockLayer"))->windowTitle(), QStringLiteral("Layer"));
    // Every panel's Window entry is usable, a hidden one unchecked.
    window.onWindowMenu();
    // onWindowMenu() is what the window runs as the menu opens; it brings the entries up to date.
    // The reference dock is hidden but its entry must stay enabled, or the user could not bring
    // the dock back.
    EXPECT_TRUE(window.ui->action_WindowColor->isEnabled());
    EXPECT_TRUE(window.ui->action_WindowReference->isEnabled());
    EXPECT_FALSE(window.ui->action_WindowReference->isChecked());
    EXPECT_TRUE(window.ui->action_WindowLayer->isEnabled());
    window.hide();
}

TEST_F(MainWindowBarsTest, Docks_WindowMaterialOpensTheFloatingLibraryAndClosesIt)
{
    MainWindow window;
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QStringList entries;
    // Separators and invisible entries are left out, so "directly after Brush Size" means what the
    // user sees in the menu. The test for at least 1 keeps the index before it within the list.
    for (QAction* a : window.ui->menu_Window->actions())
        if (!a->isSeparator() && a->isVisible())
            entries << a->text();
    const int material = entries.indexOf(QStringLiteral("Material"));
    ASSERT_GE(material, 1) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(entries[material - 1], window.ui->action_WindowBrushSize->text());

    // The entry's state is read after onWindowMenu() at each step, as a user would see it on
    // opening the menu.
    window.onWindowMenu();
    EXPECT_TRUE(window.materialDockAction->isEnabled());
    EXPECT_FALSE(window.materialDockAction->isChecked());
    EXPECT_EQ(window.materialDock, nullptr) << "the library is made on first use";

    window.materialDockAction->trigger();
    ASSERT_NE(window.materialDock, nullptr);
    EXPECT_TRUE(window.materialDock->isVisible());
    EXPECT_TRUE(window.materialDock->isFloating());
    EXPECT_EQ(window.materialDock->objectName(), QStringLiteral("DockMaterial"));
    window.onWindowMenu();
    EXPECT_TRUE(window.materialDockAction->isChecked());

    // The same entry closes the library. The dock object is kept and only hidden, so the pointer
    // stays usable for the check that follows.
    window.materialDockAction->trigger();
    EXPECT_FALSE(window.materialDock->isVisible());
    window.onWindowMenu();
    EXPECT_FALSE(window.materialDockAction->isChecked());

    // While Tab hides the panels the entry waits, like the docked panels'.
    window.ui->action_WindowShowHide->trigger();
    window.onWindowMenu();
    EXPECT_FALSE(window.materialDockAction->isEnabled());
    window.ui->action_WindowShowHide->trigger();
    window.hide();
}

TEST_F(MainWindowBarsTest, Docks_ShowHideKeepsUserClosedDocksClosed)
{
    MainWindow window;
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // Lets the events queued by the first show run before the visible docks are counted.
    QCoreApplication::processEvents();
    auto visibleDocks = [&window] {
        QStringList names;
        for (QDockWidget* dock : window.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (dock->isVisible())
                names << dock->objectName();
        return names;
    };
    window.ui->action_WindowNavigator->trigger(); // the user closes the navigator
    const QStringList before = visibleDocks();
    ASSERT_FALSE(before.contains(QStringLiteral("DockNavi")));
    // Of the nine docks, the palette and the reference are hidden at first and the navigator was
    // just closed, which leaves six.
    ASSERT_EQ(before.size(), 6);

    window.ui->action_WindowShowHide->trigger();
    EXPECT_TRUE(visibleDocks().isEmpty());
    window.onWindowMenu();
    // While the panels are hidden as a group, the single entries are disabled, so the set to bring
    // back cannot change in between.
    EXPECT_FALSE(window.ui->action_WindowLayer->isEnabled());
    window.ui->action_WindowShowHide->trigger();
    EXPECT_EQ(visibleDocks(), before);
    // The hidden flags saw none of it: the navigator is still the user's closed one.
    EXPECT_TRUE(window.docks[static_cast<std::size_t>(DockPanel::Navi)].hidden);
    // The flag stands for the user's own choice for that dock. If Show/Hide wrote to it as well,
    // the layer dock would now count as closed by the user and the navigator could not be told
    // apart from the rest.
    EXPECT_FALSE(window.docks[static_cast<std::size_t>(DockPanel::Layer)].hidden);

    // The same by the Tab key.
    QApplication::setActiveWindow(&window);
    // A key press reaches the Show/Hide shortcut only in the active window, so the test stops here
    // if the window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(visibleDocks().isEmpty());
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(visibleDocks(), before);
    window.hide();
}

// The filters that could once be reached by shortcut past the menu's rules:
// by their action (as a shortcut does) each runs exactly where the open menu
// would offer it.
TEST_F(MainWindowBarsTest, Filters_EveryCommandIsGuardedAsItsMenuEntry)
{
    // The two columns cover the 1-bit and 8-bit layers. On a 32-bit layer all twelve are allowed,
    // so that depth has no column. The three line filters are the only ones that run on 1-bit.
    const struct {
        const char* action;
        bool on1bit;
        bool on8bit;
    } kFilters[] = {
        {"action_FilterToneCurve", false, true},          {"action_FilterHue", false, false},
        {"action_FilterChannelOp", false, false},         {"action_FilterChromaticAberration", false, false},
        {"action_FilterUnsharpMask", false, true},        {"action_FilterMotionBlur", false, true},
        {"action_FilterLensBlur", false, false},           {"action_FilterWagara", false, true},
        {"action_FilterLineConcent", true, true},         {"action_FilterLineRyusen", true, true},
        {"action_FilterLineUrchin", true, true},          {"action_FilterGauss", false, true},
    };
    // The last two rows repeat the 32-bit layer, on which every filter would run, so that a
    // refusal can come only from the lock or from the busy engine.
    const struct {
        const char* name;
        int kind;
        bool locked;
        bool busy;
    } kLayers[] = {{"1-bit", 0, false, false}, {"8-bit", 1, false, false}, {"32-bit", 2, false, false},
                   {"locked 32-bit", 2, true, false}, {"busy 32-bit", 2, false, true}};
    for (const auto& layerCase : kLayers) {
        MainWindow window;
        FakeDocumentWindow* document = openDocument(window, layerCase.kind);
        document->engine.Document()->ActiveLayer()->locked = layerCase.locked ? 1 : 0;
        for (const auto& filter : kFilters) {
            QAction* action = window.findChild<QAction*>(QLatin1String(filter.action));
            ASSERT_NE(action, nullptr) << filter.action;
            int runs = 0;
            // A counter is registered as the filter's command, so runs tells whether the guard let
            // the trigger through.
            window.registerFilterCommand(action, [&runs](DocumentWindow&) { ++runs; });
            // QAction::trigger() does nothing on a disabled action. With the action enabled, a run
            // that does not happen is due to the guard and not to the menu's greyed-out state.
            action->setEnabled(true); // as left by an earlier opening of the menu
            // The busy flag is global and is raised just around the trigger, so that opening the
            // document and the next case are not affected by it.
            vorn::SetEngineBusy(layerCase.busy);
            action->trigger();
            vorn::SetEngineBusy(false);
            // Lock and busy come first and beat the depth. Tone Curve, for instance, runs once on
            // the plain 8-bit and 32-bit layers and not at all on the 1-bit, locked or busy ones.
            const bool allowed = !layerCase.locked && !layerCase.busy &&
                                 (layerCase.kind == 2 || (layerCase.kind == 1 ? filter.on8bit : filter.on1bit));
            EXPECT_EQ(runs, allowed ? 1 : 0) << layerCase.name << " " << filter.action;
        }
        EXPECT_FALSE(document->engine.History()->CanUndo()) << layerCase.name;
    }
}

TEST_F(MainWindowBarsTest, View_TransparentBackgroundIsOneUndoStepEachTime)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window);
    vorn::CMangaDocument& doc = *document->engine.Document();
    vorn::CMangaHistory& history = *document->engine.History();
    // The test compares with the value found at the start and does not assume which background a
    // new document has.
    const std::uint8_t start = doc.checkerBG;
    window.ui->action_ViewTrans->trigger();
    EXPECT_NE(doc.checkerBG, start);
    EXPECT_TRUE(history.CanUndo());
    window.ui->action_ViewTrans->trigger();
    EXPECT_EQ(doc.checkerBG, start);
    // Undo walks back through both toggles. After one step the value is that of the first toggle,
    // after two it is the start value, and then nothing may be left to undo.
    window.ui->action_EditUndo->trigger();
    EXPECT_NE(doc.checkerBG, start) << "the second toggle undone";
    window.ui->action_EditUndo->trigger();
    EXPECT_EQ(doc.checkerBG, start);
    EXPECT_FALSE(history.CanUndo()) << "exactly two steps were recorded";

    // The trigger is refused without queueing: once the flag is lowered again, the background is
    // still the start value.
    vorn::SetEngineBusy(true);
    window.ui->action_ViewTrans->trigger();
    vorn::SetEngineBusy(false);
    EXPECT_EQ(doc.checkerBG, start) << "refused while busy";
}

TEST_F(MainWindowBarsTest, View_GlobalFlagsFlipWithoutADocumentAndZoomSteps)
{
    MainWindow window;
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    // These flags live in the engine settings and not in a document, so they flip with no document
    // open. Since they are shared by the whole process, the second pair of triggers also puts them
    // back for the tests that follow.
    const bool grid = settings.showGrid;
    const bool pixelGrid = settings.showPixelGrid;
    window.ui->action_ViewGrid->trigger();
    window.ui->action_ViewPixelGrid->trigger();
    EXPECT_NE(settings.showGrid, grid);
    EXPECT_NE(settings.showPixelGrid, pixelGrid);
    window.ui->action_ViewGrid->trigger();
    window.ui->action_ViewPixelGrid->trigger();
    EXPECT_EQ(settings.showGrid, grid);

    FakeDocumentWindow* document = openDocument(window);
    vorn::CViewTransform& view = *document->engine.View()->transform;
    window.ui->action_ViewZoom200->trigger();
    EXPECT_DOUBLE_EQ(view.zoom, 2.0);
    // Only the direction is checked, as the size of a zoom step is not fixed here. The 100%
    // command then has to set the zoom outright, wherever the step ended.
    window.ui->action_ViewZoomIn->trigger();
    EXPECT_GT(view.zoom, 2.0);
    window.ui->action_ViewZoom100->trigger();
    EXPECT_DOUBLE_EQ(view.zoom, 1.0);
    window.ui->action_ViewFlip->trigger();
    EXPECT_TRUE(view.IsMirrored());
    window.ui->action_ViewFlipInit->trigger();
    EXPECT_FALSE(view.IsMirrored());
}

// Makes an entry whose cx serves as its mark, so the order of a list can be read from the cx
// values. The kind here is a preset kind, whose numbers are not those of snapKind: the four-point
// guide is 4 as a preset and 3 as snapKind.
vorn::TSnapRuler radialAt(int x, const wchar_t* name)
{
    vorn::TSnapRuler preset;
    preset.name = name;
    preset.kind = 1;
    preset.cx = x;
    return preset;
}

TEST(SnapPresets, AtMostTenNewestFirstAndUseMovesToTheFront)
{
    // Eleven entries marked 0 to 10 go in, each at the front. The limit of ten drops the last in
    // the list, so mark 0 is gone, 10 is first and 1 is last.
    std::vector<vorn::TSnapRuler> list;
    for (int i = 0; i < 11; ++i)
        insertSnapPreset(list, radialAt(i, L"r"));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front().cx, 10);
    EXPECT_EQ(list.back().cx, 1) << "the oldest one dropped";

    // The list reads 10, 9, 8 and so on, so index 2 is mark 8. It moves to the front, the two
    // before it shift back by one and the rest stay. The returned pointer is read before the list
    // is changed again.
    const vorn::TSnapRuler* used = useSnapPreset(list, 2);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->cx, 8);
    std::vector<int> order;
    for (const auto& p : list)
        order.push_back(p.cx);
    EXPECT_EQ(order, (std::vector<int>{8, 10, 9, 7, 6, 5, 4, 3, 2, 1}));
    (void)useSnapPreset(list, 0);
    EXPECT_EQ(list.front().cx, 8);
    // With ten entries the last valid index is 9. Index 10 and negative ones give null, which
    // callers have to check for.
    EXPECT_EQ(useSnapPreset(list, 10), nullptr);
    EXPECT_EQ(useSnapPreset(list, -1), nullptr);
}

TEST(SnapPresets, EveryStorableGuideRoundTripsThroughAnEntry)
{
    // These are snapKind values. Kinds 0, 2 and 7 are left out because they have no entry form;
    // the loop after this one covers them.
    const int kStorable[] = {1, 3, 4, 5, 6};
    for (int kind : kStorable) {
        vorn::TSnapSettings snap;
        // The data of all the guides is filled in at once, so each kind finds its own values and
        // the same setup serves the five rounds.
        snap.snapKind = kind;
        snap.parallelAngle = 0.3;
        snap.directionX = 11;
        snap.directionY = 12;
        snap.centreX = 40;
        snap.centreY = 50;
        snap.curvePoints.Push(1, 2);
        snap.curvePoints.Push(3, 4);
        snap.curvePoints.Push(5, 6);
        snap.fourPointCount = 4;
        for (int i = 0; i < 4; ++i)
            snap.fourPoints[i] = vorn::TPointD{double(i), double(10 * i)};
        const vorn::TSnapRuler preset = captureSnapPreset(snap, L"guide");
        ASSERT_GE(preset.kind, 0) << kind;

        vorn::TSnapSettings other;
        // Placing is switched on in the target first, because applying an entry must also end it:
        // the guide that comes back is complete.
        other.editing = true;
        ASSERT_TRUE(applySnapPreset(preset, other)) << kind;
        EXPECT_EQ(other.snapKind, kind);
        EXPECT_FALSE(other.editing);
        // The result is captured a second time and the two entries are compared. That checks just
        // the values the kind in question stores; the other fields of the settings are not part of
        // an entry.
        const vorn::TSnapRuler again = captureSnapPreset(other, L"guide");
        EXPECT_EQ(again.kind, preset.kind);
        EXPECT_EQ(again.cx, preset.cx);
        EXPECT_EQ(again.cy, preset.cy);
        EXPECT_DOUBLE_EQ(again.rad, preset.rad);
        EXPECT_EQ(again.points.size(), preset.points.size()) << kind;
    }
    // The three kinds without an entry form must all map to the one preset kind that untouched
    // settings give. For the storable kinds the value is 0 or above.
    for (int kind : {0, 2, 7})
        EXPECT_EQ(captureSnapPreset(vorn::TSnapSettings{}, L"x").kind, snapPresetKindOf(kind));
    // A stored entry with more points than the guide holds keeps four; an
    // unknown kind changes nothing.
    vorn::TSnapRuler many;
    // Preset kind 4 is the four-point guide. Nine points are offered and fourPoints has room for
    // four, so the count must end at 4.
    many.kind = 4;
    many.points.assign(9, vorn::TPointD{1, 1});
    vorn::TSnapSettings snap;
    ASSERT_TRUE(applySnapPreset(many, snap));
    EXPECT_EQ(snap.fourPointCount, 4);
    many.kind = 9;
    snap.snapKind = 2;
    EXPECT_FALSE(applySnapPreset(many, snap));
    EXPECT_EQ(snap.snapKind, 2);
}

TEST_F(MainWindowBarsTest, SnapPresets_SaveNamesTheCurrentGuideAndTheMenuBringsItBack)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window);
    vorn::CMangaDocument& doc = *document->engine.Document();
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    snap.snapKind = 1;
    snap.parallelAngle = 0.5;
    // The guide was written straight into the engine, so the menu has to be refreshed before its
    // Save entry is looked at.
    window.onSnapMenu();
    ASSERT_TRUE(window.ui->action_SnapSave->isEnabled());
    // The answer must be registered before the trigger, because trigger() does not return until
    // the dialog has been closed.
    test::answerNextModal<DialogSnap>([](DialogSnap* dialog) {
        EXPECT_EQ(dialog->nameEdit->text(), QStringLiteral("Untitled"));
        // The modal is activated by the window system; a loaded machine may run
        // this before that, so wait for the focus rather than sample it.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->nameEdit->hasFocus(); }, 5000));
        dialog->accept();
    });
    window.ui->action_SnapSave->trigger();
    ASSERT_EQ(doc.snapRulers.size(), 1u);
    EXPECT_EQ(doc.snapRulers.front().name, L"Untitled");

    // The current guide is changed to another kind and angle. Without that, the later check that
    // the entry brings back kind 1 and angle 0.5 would pass with nothing applied.
    snap.snapKind = 5;
    snap.parallelAngle = 0.9;
    test::answerNextModal<DialogSnap>([](DialogSnap* dialog) { dialog->reject(); });
    window.ui->action_SnapSave->trigger();
    EXPECT_EQ(doc.snapRulers.size(), 1u) << "a cancelled name stores nothing";

    window.onSnapMenu();
    // The numbered menu entries are filled from the document's list when the menu opens. One guide
    // is stored, so the first is visible and the second is not.
    EXPECT_TRUE(window.ui->action_Snap0->isVisible());
    EXPECT_FALSE(window.ui->action_Snap1->isVisible());
    window.ui->action_Snap0->trigger();
    EXPECT_EQ(snap.snapKind, 1);
    EXPECT_DOUBLE_EQ(snap.parallelAngle, 0.5);
    // Applying an entry from the menu must also move the check mark on the bars, whose index 1 is
    // the parallel snap.
    EXPECT_TRUE(window.snapActions[1]->isChecked());
    snap.snapKind = 0;
}

TEST_F(MainWindowBarsTest, SnapPresets_TheListKeepsTheTenNewestUnderTheNamesAsTyped)
{
    MainWindow window;
    FakeDocumentWindow* document = openDocument(window);
    vorn::CMangaDocument& doc = *document->engine.Document();
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    snap.snapKind = 1; // parallel, whose stored point is its direction
    snap.editing = false;
    // Eleven saves; names as typed, the empty and a repeated one included.
    const QStringList names = {QStringLiteral("a"), QString(), QStringLiteral("a"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
                               QStringLiteral(" i "), QStringLiteral("j"), QStringLiteral("k")};
    for (int i = 0; i < names.size(); ++i) {
        // The direction serves as each save's mark: for a parallel guide it is stored as the
        // entry's cx. Names cannot do this, since "a" occurs twice.
        snap.directionX = i;
        test::answerNextModal<DialogSnap>([name = names[i]](DialogSnap* dialog) {
            dialog->nameEdit->setText(name);
            dialog->accept();
        });
        window.ui->action_SnapSave->trigger();
        // The list grows by one with each save up to ten. The eleventh save leaves it at ten.
        ASSERT_EQ(doc.snapRulers.size(), static_cast<std::size_t>(std::min(i + 1, 10)));
        EXPECT_EQ(QString::fromStdWString(doc.snapRulers.front().name), names[i]) << "the newest is first";
        EXPECT_EQ(doc.snapRulers.front().cx, i);
    }
    // The oldest ("a", direction 0) dropped; the rest newest first.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(doc.snapRulers[static_cast<std::size_t>(i)].cx, 10 - i);
    // Position p holds save 10 - p. Position 9 is save 1 with the empty name, 8 is save 2, the
    // repeated "a", and 2 is save 8, whose spaces around the "i" are kept. Names are neither
    // trimmed nor made unique, nor does an equal name replace an older entry.
    EXPECT_EQ(doc.snapRulers[9].name, L"");
    EXPECT_EQ(doc.snapRulers[8].name, L"a");
    EXPECT_EQ(doc.snapRulers[2].name, L" i ");
    EXPECT_FALSE(document->engine.History()->CanUndo()) << "saving a snap records nothing for undo";
    window.onSnapMenu();
    EXPECT_TRUE(window.ui->action_Snap9->isVisible());
    // The menu text is the guide's kind, a colon and the name, so an empty name leaves just the
    // prefix.
    EXPECT_EQ(window.ui->action_Snap9->text(), QStringLiteral("Parallel: "));
    snap.snapKind = 0;
}

TEST_F(MainWindowBarsTest, Color_SwapResetAndTheTransparentColour)
{
    MainWindow window;
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // The tool settings outlive a single test, so the flag and both colours get known values
    // first.
    tools.transparentColor = false;
    tools.SetForeColor(0xff112233u);
    tools.SetBackColor(0xff445566u);
    window.ui->action_ColorSwap->trigger();
    EXPECT_EQ(tools.ForeColor(), 0xff445566u);
    EXPECT_EQ(tools.BackColor(), 0xff112233u);

    window.ui->action_ColorTrans->trigger();
    EXPECT_TRUE(tools.transparentColor);
    window.ui->action_ColorSwap->trigger();
    EXPECT_EQ(tools.ForeColor(), 0xff445566u) << "no swap while the transparent colour is chosen";
    window.ui->action_ColorTrans->trigger();
    EXPECT_FALSE(tools.transparentColor);

    window.ui->action_ColorInitialize->trigger();
    EXPECT_EQ(tools.ForeColor(), 0xff000000u);
    EXPECT_EQ(tools.BackColor(), 0xffffffffu);

    // A locked document (a save or a filter at work) keeps the colours.
    FakeDocumentWindow* document = openDocument(window);
    tools.SetForeColor(0xff112233u);
    document->engine.Document()->documentLock = true;
    // The foreground was set to a colour that differs from the white background and from the black
    // of a reset. Each of the three commands would therefore show if it got through the lock: the
    // first and last in ForeColor(), the middle one in the flag.
    for (QAction* Ui_MainWindow::*command : {&Ui_MainWindow::action_ColorSwap, &Ui_MainWindow::action_ColorTrans,
                                             &Ui_MainWindow::action_ColorInitialize}) {
        (window.ui->*command)->trigger();
        EXPECT_EQ(tools.ForeColor(), 0xff112233u) << qPrintable((window.ui->*command)->objectName());
        EXPECT_FALSE(tools.transparentColor);
    }
    document->engine.Document()->documentLock = false;
    // The same command works again once the lock is off, which shows that the refusals came from
    // the lock.
    window.ui->action_ColorSwap->trigger();
    EXPECT_EQ(tools.BackColor(), 0xff112233u);
}

TEST_F(MainWindowBarsTest, Help_ALanguageChoiceIsStoredAndClosesTheWindow)
{
    MainWindow window;
    window.show();
    const int current = window.languageSetting;
    // A disabled action ignores trigger(), which would make the "nothing changes" check pass for
    // the wrong reason.
    window.ui->action_HelpAuto->setEnabled(true);
    QAction* const same = current == 0 ? window.ui->action_HelpAuto : window.ui->action_HelpEnglish;
    // Matches the stored setting to the action about to be triggered: 0 goes with the automatic
    // choice and 1 with English. A current language other than 0 is replaced by English for this
    // check.
    window.languageSetting = current == 0 ? 0 : 1;
    same->trigger();
    EXPECT_TRUE(window.isVisible()) << "the language already set changes nothing";

    test::answerNextModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("In order to update the language setting")));
        box->accept();
    });
    // A different language has to store its index, 8 for German, and close the window once the
    // message is accepted.
    window.ui->action_HelpGerman->trigger();
    EXPECT_EQ(window.languageSetting, 8);
    EXPECT_FALSE(window.isVisible());
    // A separate QSettings object reads the file itself, so the check covers what reached the
    // disk. The file name is appended directly to the folder, which therefore has to end with a
    // separator.
    EXPECT_EQ(QSettings(settingsFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("language/index"))
                  .toInt(),
              8);
}

// Where the system has no colour folder (as a bare Linux install), the
// profiles the user put into the settings folder are still offered.
TEST_F(MainWindowBarsTest, ColourProfiles_TheUsersOwnFolderIsScannedWithoutASystemFolder)
{
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    QTemporaryDir noColourFolders;
    // The system's colour folders are looked up through this variable. Pointing it at an empty
    // temporary folder gives the state of a system without any, which the next line confirms
    // before the test goes on.
    qputenv("XDG_DATA_DIRS", noColourFolders.path().toUtf8());
    ASSERT_TRUE(vorn::SystemColorDirectories().empty());

    // A real sRGB profile is generated so that the scan finds a valid RGB file; no sample file has
    // to come with the tests.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size needed. The second fills a buffer
    // of that size.
    ASSERT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    QByteArray bytes(static_cast<int>(size), '\0');
    ASSERT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    const QString folder = settingsFolder() + QStringLiteral("icc_profile");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/mine.icc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes the buffered bytes out, so the file is complete before the window scans the
    // folder.
    file.close();

    MainWindow window;
    // The scan takes place while the window is constructed, so the variable can be put back at
    // once.
    qputenv("XDG_DATA_DIRS", savedDirs);
    bool found = false;
    // Only the end of the path is compared, since the folder before it differs from machine to
    // machine.
    for (const std::wstring& path : window.iccProfiles.rgbPaths)
        found = found || QString::fromStdWString(path).endsWith(QStringLiteral("icc_profile/mine.icc"));
    EXPECT_TRUE(found);
}

TEST_F(MainWindowBarsTest, Shortcuts_InstalledAtStartAndChangedKeysWorkAtOnce)
{
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    // The defaults must be on the actions right after construction, without the shortcut dialog
    // ever having been opened.
    EXPECT_EQ(window.ui->action_ViewGrid->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    EXPECT_EQ(window.ui->action_WindowShowHide->shortcut(), QKeySequence(Qt::Key_Tab));
    const bool grid = settings.showGrid;
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_NE(settings.showGrid, grid);

    // Cancel puts the catalogue back as it was.
    test::answerNextModal<DialogShortcut>([](DialogShortcut* dialog) {
        ShortcutEntry moved(QStringLiteral("ViewGrid"));
        moved.key = QStringLiteral("F9");
        // The key is assigned in the shared catalogue while the dialog is open, so the change is
        // already made when the dialog closes. Rejecting therefore has to undo it, not merely skip
        // saving.
        AppContext::instance()->shortcuts.assignKey(moved);
        dialog->reject();
    });
    window.ui->action_FileShortcut->trigger();
    EXPECT_EQ(AppContext::instance()->shortcuts.keySequenceText(QStringLiteral("ViewGrid")), QStringLiteral("Ctrl+G"));

    // OK: the new key works at once, the old one no more, and the file keeps it.
    test::answerNextModal<DialogShortcut>([](DialogShortcut* dialog) {
        ShortcutEntry moved(QStringLiteral("ViewGrid"));
        moved.key = QStringLiteral("F9");
        AppContext::instance()->shortcuts.assignKey(moved);
        dialog->accept();
    });
    window.ui->action_FileShortcut->trigger();
    // The dialog took the activation while it was open. The main window needs it back before the
    // key presses can reach its shortcuts.
    QApplication::setActiveWindow(&window);
    const bool before = settings.showGrid;
    // The old key is tried first: if both keys worked, the two presses would cancel out and a
    // single check at the end could not tell.
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(settings.showGrid, before) << "the old key does nothing";
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_NE(settings.showGrid, before);
    window.hide();

    // A window built afterwards has to start with the changed key and not with the default Ctrl+G.
    MainWindow again;
    EXPECT_EQ(again.ui->action_ViewGrid->shortcut(), QKeySequence(Qt::Key_F9));
}

} // namespace main_window_bars_test
