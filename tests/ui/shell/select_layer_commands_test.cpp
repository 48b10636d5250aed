// The Select and Layer menus' commands on a real canvas window of the real
// main window: chosen from the opened menu, each changes the document as
// its engine operation does, is one undo step under its English name that
// Edit > Undo takes back byte for byte, and is refused (nothing recorded)
// where the menu shows it disabled, also when its action is triggered with
// a stale enabled state, as a shortcut would.
#include "canvas_window_fixture.h"

#include "app/app_context.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/material_item.h"
#include "engine/document/selection.h"
#include "engine/edit/material_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/panels/panel_registry.h"

#include <QCheckBox>
#include <QMenu>

#include <functional>
#include <string>

namespace select_layer_commands_test {

using canvas_window_fixture::CanvasWindowTest;

// Each test drives menu actions of the main window on one fresh canvas, then compares document,
// history and widgets with values computed in the test. Set-up data such as the pattern and the
// selection rectangle is written straight into the document, so it adds no undo step and the
// counts of changeCounter belong to the commands.
class SelectLayerCommandsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        doc = child->document();
        // The low byte here is 0xc0 while paintPattern gives its pixels 0x11, so a filled pixel
        // can't be mistaken for one the fill missed.
        vorn::GetEngineContext()->tools->SetForeColor(0xff2040c0u);
    }

    vorn::CMangaHistory& history() { return *child->editor().History(); }
    // writeIndex stands one past the newest step, and Slot turns the position into an index of the
    // undo table. The name means something only after a step has been recorded.
    std::string lastUndoName() { return history().undo[vorn::CMangaHistory::Slot(history().writeIndex - 1)].name; }

    // Opens the menu as the user does (its state handler runs), reads the
    // entry's state, and chooses it when it is enabled.
    bool choose(QMenu* menu, QAction* action)
    {
        // popup returns at once, unlike exec, so the test goes on with the menu open. The enabled
        // state is read before the trigger because the command itself may change it.
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const bool enabled = action->isEnabled();
        if (enabled)
            action->trigger();
        menu->hide();
        return enabled;
    }

    // The action fired with its enabled state left stale, as a shortcut
    // would while the menu is closed: the guard must decide.
    static void fireStale(QAction* action)
    {
        // QAction::trigger does nothing on a disabled action. Without this line a refusal test
        // would pass without the command's handler having run.
        action->setEnabled(true);
        action->trigger();
    }

    void undo() { window->ui->action_EditUndo->trigger(); }

    // Refreshes the enabled states and chooses nothing: popup emits aboutToShow before it returns,
    // so the menu can be hidden straight away and its actions read afterwards.
    void openMenuState()
    {
        window->ui->menu_Select->popup(QPoint(0, 0));
        window->ui->menu_Select->hide();
    }

    // Copies the mask row by row, so entry i belongs to x = i % width and y = i / width. The tests
    // use this to find the layer pixel behind a mask value.
    std::vector<std::uint8_t> maskValues()
    {
        const vorn::TiledImage8& mask = doc->CurrentSelectionMask()->mask;
        std::vector<std::uint8_t> values;
        values.reserve(static_cast<std::size_t>(doc->width) * doc->height);
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x)
                values.push_back(mask.GetPixel(x, y));
        return values;
    }

    // Selects x0 to x1 - 1 and y0 to y1 - 1: (20, 10, 70, 50) covers 50 x 40 pixels. It adds to
    // what the mask already holds, so a test that wants just the rectangle clears the mask first.
    void selectRect(int x0, int y0, int x1, int y1)
    {
        vorn::CMangaSelection& selection = *doc->CurrentSelectionMask();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                selection.mask.SetPixel(x, y, 255);
        selection.shape = 1;
        // The outline is derived from the mask, so it is built after the last pixel is written;
        // built earlier it would describe the old selection.
        selection.outline.Build(selection.mask);
        selection.MarkModified();
    }

    // A pattern that tells every position apart and has no symmetry: the
    // flips and fills must move or keep each pixel exactly.
    void paintPattern()
    {
        // Red holds x, green holds y, and alpha runs from 40 to 239, so a painted pixel is neither
        // fully transparent nor opaque. At (3, 5) alpha is 40 + 13 = 53, which gives 0x35030511.
        vorn::CMangaLayer& layer = *doc->ActiveLayer();
        for (int y = 5; y < 60; ++y)
            for (int x = 3; x < 90; ++x)
                layer.store32.SetPixel(x, y,
                                       (static_cast<vorn::TBpp32>(40 + (x + 2 * y) % 200) << 24) |
                                           (static_cast<vorn::TBpp32>(x) << 16) | (static_cast<vorn::TBpp32>(y) << 8) |
                                           0x11u);
        // The loop writes to the layer's store directly, so the composite tiles have to be marked
        // out of date here.
        doc->InvalidateAllCompositeTiles();
    }

    // Expects the row by row order of layerPixels and uses the document's present width, so the
    // copy must come from a document of the same size.
    vorn::TBpp32 pixelOf(const std::vector<vorn::TBpp32>& pixels, int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * doc->width + x];
    }

    WidgetChild* child = nullptr;
    vorn::CMangaDocument* doc = nullptr;
};

TEST_F(SelectLayerCommandsTest, Select_EachCommandChangesTheMaskAndUndoRestoresIt)
{
    const int w = doc->width;
    struct Case {
        const char* label;
        // A pointer to member names the action without a window; window->ui->*action picks the
        // real one when the case runs.
        QAction* Ui_MainWindow::*action;
        const char* undoName;
        // Deselect and Inverse are disabled without a selection, so they need the rectangle. For
        // the opacity case it shows that the old selection is replaced: a selected pixel with
        // alpha 80 must end at 80, not at 255.
        bool startWithRect;
        // The expected mask value at (x, y), from the value before and the
        // layer's pixel there.
        std::function<int(int before, vorn::TBpp32 pixel)> expected;
    };
    const Case cases[] = {
        {"all", &Ui_MainWindow::action_SelectAll, "Select (All)", false, [](int, vorn::TBpp32) { return 255; }},
        {"deselect", &Ui_MainWindow::action_SelectDeselect, "Select (Clear)", true,
         [](int, vorn::TBpp32) { return 0; }},
        {"inverse", &Ui_MainWindow::action_SelectInverse, "Select (Inverse)", true,
         [](int before, vorn::TBpp32) { return 255 - before; }},
        {"from opacity", &Ui_MainWindow::action_SelectFromOpacity, "Select Pixels", true,
         [](int, vorn::TBpp32 pixel) { return static_cast<int>(pixel >> 24); }},
    };
    paintPattern();
    // One copy serves the four cases, because the commands tried here change the mask and not the
    // layer.
    const auto pixels = layerPixels(*child);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vorn::CMangaSelection& selection = *doc->CurrentSelectionMask();
        // The undo that ends a case brings its rectangle back, so the mask is emptied before the
        // next one. "All" in particular has to start from nothing.
        selection.mask.Clear();
        selection.outline.Build(selection.mask);
        if (c.startWithRect)
            selectRect(20, 10, 70, 50);
        const auto before = maskValues();
        const int changes = history().changeCounter;
        ASSERT_TRUE(choose(window->ui->menu_Select, window->ui->*c.action)) << "entry disabled";
        EXPECT_EQ(history().changeCounter, changes + 1) << "not one undo step";
        EXPECT_EQ(lastUndoName(), c.undoName);
        const auto after = maskValues();
        int wrong = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int x = static_cast<int>(i) % w;
            const int y = static_cast<int>(i) / w;
            // The counter goes up for each wrong pixel, but just the first four are reported; a
            // command that fails everywhere would otherwise print a line for every pixel of the
            // canvas.
            if (after[i] != c.expected(before[i], pixelOf(pixels, x, y)) && ++wrong < 5)
                ADD_FAILURE() << "mask at (" << x << ", " << y << ") is " << int(after[i]);
        }
        EXPECT_EQ(wrong, 0);
        undo();
        EXPECT_EQ(maskValues(), before) << "undo did not restore the mask";
    }
}

TEST_F(SelectLayerCommandsTest, Select_FromBrightnessTakesDarkOpaquePixelsOnly)
{
    vorn::CMangaLayer& layer = *doc->ActiveLayer();
    layer.store32.FillRect(0, 0, 10, 10, 0xff000000u); // opaque black
    // FillRect takes a corner and a size, unlike selectRect: this square covers x 10 to 19, next
    // to the black one at 0 to 9. The samples at x = 4 and x = 14 lie well inside them.
    layer.store32.FillRect(10, 0, 10, 10, 0xffffffffu); // opaque white
    ASSERT_TRUE(choose(window->ui->menu_Select, window->ui->action_SelectFromBrightness));
    const vorn::TiledImage8& mask = doc->CurrentSelectionMask()->mask;
    EXPECT_EQ(mask.GetPixel(4, 4), 255);
    EXPECT_EQ(mask.GetPixel(14, 4), 0);
    EXPECT_EQ(mask.GetPixel(40, 40), 0) << "transparent pixels are not selected";
    EXPECT_EQ(lastUndoName(), "Select Pixels");
}

TEST_F(SelectLayerCommandsTest, Select_RefusedWhereTheMenuSaysAndWhileBusy)
{
    // Without a selection Deselect and Inverse are shown disabled, and their
    // shortcuts record nothing.
    openMenuState();
    EXPECT_FALSE(window->ui->action_SelectDeselect->isEnabled());
    EXPECT_FALSE(window->ui->action_SelectInverse->isEnabled());
    EXPECT_TRUE(window->ui->action_SelectAll->isEnabled());
    // This count is kept to the end of the test. The last check compares with it again, so neither
    // the stale shortcuts, nor selectRect, nor the busy commands may record a step.
    const int changes = history().changeCounter;
    fireStale(window->ui->action_SelectDeselect);
    fireStale(window->ui->action_SelectInverse);
    EXPECT_EQ(history().changeCounter, changes);

    // A selection enables them.
    selectRect(0, 0, 8, 8);
    openMenuState();
    EXPECT_TRUE(window->ui->action_SelectDeselect->isEnabled());
    EXPECT_TRUE(window->ui->action_SelectInverse->isEnabled());

    // While the engine is busy every one of them refuses.
    vorn::SetEngineBusy(true);
    // The rectangle is still selected, so a missing selection can't be the reason that Deselect
    // and Inverse refuse here; the busy state has to be.
    for (QAction* action : {window->ui->action_SelectAll, window->ui->action_SelectDeselect,
                            window->ui->action_SelectInverse, window->ui->action_SelectFromOpacity})
        fireStale(action);
    // The flag belongs to the engine and not to this window, so it is lowered before the test ends
    // and later commands can run again.
    vorn::SetEngineBusy(false);
    EXPECT_EQ(history().changeCounter, changes);
}

TEST_F(SelectLayerCommandsTest, Layer_FillClearAndFlipsMatchTheirResultAndUndoRestores)
{
    const int w = doc->width;
    const int h = doc->height;
    // Read back from the tool settings, so the expected fill is the colour the tools really hold.
    const vorn::TBpp32 fore = vorn::GetEngineContext()->tools->ForeColor();
    struct Case {
        const char* label;
        QAction* Ui_MainWindow::*action;
        const char* undoName;
        bool rect; // a rectangle (20, 10)-(70, 50) is selected first
        // Gets the whole picture from before the command, not just one pixel, because a flip takes
        // its value from another place: the pattern's corner (3, 5) moves to (3, h - 6) upside
        // down and to (w - 4, 5) mirrored.
        std::function<vorn::TBpp32(const std::vector<vorn::TBpp32>& before, int x, int y, bool inRect)> expected;
    };
    const Case cases[] = {
        {"fill", &Ui_MainWindow::action_LayerFill, "Fill (Selected)", true,
         [&](const std::vector<vorn::TBpp32>& b, int x, int y, bool in) { return in ? fore : pixelOf(b, x, y); }},
        {"clear", &Ui_MainWindow::action_LayerClear, "Clear (Selected)", true,
         [&](const std::vector<vorn::TBpp32>& b, int x, int y, bool in) {
             // Drops the alpha and keeps the colour bits. The comparison below then looks at alpha
             // alone, so the command is free to leave any colour under a cleared pixel.
             return in ? pixelOf(b, x, y) & 0x00ffffffu : pixelOf(b, x, y);
         }},
        {"upside down", &Ui_MainWindow::action_LayerVertically, "Layer Upside Down", false,
         [&](const std::vector<vorn::TBpp32>& b, int x, int y, bool) { return pixelOf(b, x, h - 1 - y); }},
        {"mirror", &Ui_MainWindow::action_LayerHorizontally, "Layer Mirror", false,
         [&](const std::vector<vorn::TBpp32>& b, int x, int y, bool) { return pixelOf(b, w - 1 - x, y); }},
    };
    paintPattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vorn::CMangaSelection& selection = *doc->CurrentSelectionMask();
        selection.mask.Clear();
        selection.outline.Build(selection.mask);
        // The flips run with an empty mask, so they are expected to move the whole layer.
        if (c.rect)
            selectRect(20, 10, 70, 50);
        const auto before = layerPixels(*child);
        const int changes = history().changeCounter;
        ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->*c.action)) << "entry disabled";
        EXPECT_EQ(history().changeCounter, changes + 1) << "not one undo step";
        EXPECT_EQ(lastUndoName(), c.undoName);
        const auto after = layerPixels(*child);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Must match the rectangle given to selectRect above, with its right and bottom
                // edges left out.
                const bool in = x >= 20 && x < 70 && y >= 10 && y < 50;
                const vorn::TBpp32 want = c.expected(before, x, y, in);
                const vorn::TBpp32 got = pixelOf(after, x, y);
                // A cleared pixel only has to be fully transparent.
                const bool same = (want >> 24) == 0 ? (got >> 24) == 0 : got == want;
                if (!same && ++wrong < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
        undo();
        // Stricter than the check after the command: colour bits under transparent pixels count
        // here too.
        EXPECT_EQ(layerPixels(*child), before) << "undo did not restore the exact bytes";
    }
}

TEST_F(SelectLayerCommandsTest, Layer_LockedOrHiddenLayerRefusesPixelCommands)
{
    paintPattern();
    selectRect(20, 10, 70, 50);
    const auto before = layerPixels(*child);

    ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerLock));
    ASSERT_TRUE(doc->ActiveLayer()->locked);
    // Counted after the lock, which is an undo step of its own. From here on no refused command
    // may add to it.
    const int changes = history().changeCounter;
    // Fill and Clear are shown disabled; the flips stay enabled in the menu
    // and the engine refuses them.
    for (QAction* action : {window->ui->action_LayerFill, window->ui->action_LayerClear}) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(choose(window->ui->menu_Layer, action)) << "shown enabled on a locked layer";
        // The menu has just disabled the action, so this second try goes past the menu and tests
        // the command's own guard.
        fireStale(action);
    }
    for (QAction* action : {window->ui->action_LayerVertically, window->ui->action_LayerHorizontally}) {
        SCOPED_TRACE(action->objectName().toStdString());
        (void)choose(window->ui->menu_Layer, action);
    }
    EXPECT_EQ(history().changeCounter, changes);
    EXPECT_EQ(layerPixels(*child), before);

    // Lock off again (one more step), then hide the layer: the engine refuses.
    ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerLock));
    ASSERT_FALSE(doc->ActiveLayer()->locked);
    // Written directly, which records no step and leaves the menu's enabled states as they were.
    // The rectangle is still selected, so being hidden is what is left to stop Fill and Clear.
    doc->ActiveLayer()->visible = 0;
    const int unlocked = history().changeCounter;
    for (QAction* action : {window->ui->action_LayerFill, window->ui->action_LayerClear})
        fireStale(action);
    EXPECT_EQ(history().changeCounter, unlocked);
    EXPECT_EQ(layerPixels(*child), before);
}

TEST_F(SelectLayerCommandsTest, Layer_PropertyTogglesFlipTheFlagAndTheBarFollows)
{
    // Clipping needs a layer below the active one.
    ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerAdd32));
    WidgetLayer* dock = panelRegistry().layerPanel;
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(dock->panel, nullptr);
    struct Case {
        const char* label;
        QAction* Ui_MainWindow::*action;
        // The flag is a member of TLayerProps, a base of CMangaLayer, so the pointer can be
        // applied to the layer itself.
        std::uint8_t vorn::TLayerProps::*flag;
        QCheckBox* WidgetLayerPanel::*box;
    };
    const Case cases[] = {
        {"protect alpha", &Ui_MainWindow::action_LayerProtectAlpha, &vorn::TLayerProps::protectAlpha,
         &WidgetLayerPanel::protectBox},
        {"clipping", &Ui_MainWindow::action_LayerClipping, &vorn::TLayerProps::clipping, &WidgetLayerPanel::clipBox},
        {"lock", &Ui_MainWindow::action_LayerLock, &vorn::TLayerProps::locked, &WidgetLayerPanel::lockBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vorn::CMangaLayer& layer = *doc->ActiveLayer();
        const std::uint8_t start = layer.*c.flag;
        // The second round puts the flag back to its start value, so one property does not
        // influence the next case.
        for (int round = 1; round <= 2; ++round) {
            const int changes = history().changeCounter;
            ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->*c.action));
            // The first round expects the opposite of the start value and the second the start
            // value again. From 0 that is true, then false; from 1 it is false, then true.
            const bool expected = (round == 1) != (start != 0);
            EXPECT_EQ(layer.*c.flag != 0, expected) << "round " << round;
            EXPECT_EQ((dock->panel->*c.box)->isChecked(), expected) << "the bar does not show it";
            EXPECT_EQ(history().changeCounter, changes + 1);
            // The menu entry's check mark follows too.
            window->onLayerMenu();
            EXPECT_EQ((window->ui->*c.action)->isChecked(), expected);
        }
    }
}

TEST_F(SelectLayerCommandsTest, Layer_MergeAllMergesWithTheDialogsChoice)
{
    ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerAdd32));
    // The two squares overlap at 5 to 9. The samples taken later, (2, 2) and (12, 12), each lie in
    // just one of them, so they don't depend on how the layers blend.
    doc->GetLayer(0)->store32.FillRect(0, 0, 10, 10, 0xff00ff00u);
    doc->ActiveLayer()->store32.FillRect(5, 5, 10, 10, 0xff0000ffu);
    struct Case {
        const char* label;
        bool accept;
        bool flatten;
        bool checkerboard;
        // Zero stands for a transparent pixel, where alpha alone is compared; another value must
        // match in full.
        vorn::TBpp32 emptyPixel; // (100, 100) after the merge
    };
    const Case cases[] = {
        {"cancelled", false, true, false, 0},
        {"on the background colour", true, true, false, 0xffff0000u},
        {"without the background", true, false, false, 0},
        {"checkerboard shown", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set again for each case, since a merge onto the background changes both the checkerboard
        // flag and the colour.
        doc->checkerBG = c.checkerboard ? 1 : 0;
        doc->bgColor = 0xffff0000u;
        bool asked = false;
        // The answer has to be prepared before the command is chosen: the dialog is modal, and
        // choose does not return until it is closed.
        test::answerNextModal<DialogLayerMerge>([&](DialogLayerMerge* dialog) {
            asked = true;
            // A disabled box is left as it is, as a user would have to leave it.
            if (dialog->flattenCheck->isEnabled())
                dialog->flattenCheck->setChecked(c.flatten);
            c.accept ? dialog->accept() : dialog->reject();
        });
        const int changes = history().changeCounter;
        ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerMergeAll));
        EXPECT_TRUE(asked);
        if (!c.accept) {
            EXPECT_EQ(doc->LayerCount(), 2);
            EXPECT_EQ(history().changeCounter, changes);
            continue;
        }
        ASSERT_EQ(doc->LayerCount(), 1);
        EXPECT_EQ(history().changeCounter, changes + 1);
        const vorn::CMangaLayer& merged = *doc->GetLayer(0);
        EXPECT_EQ(merged.store32.GetPixel(2, 2), 0xff00ff00u);
        EXPECT_EQ(merged.store32.GetPixel(12, 12), 0xff0000ffu);
        EXPECT_EQ(merged.store32.GetPixel(100, 100) >> 24, c.emptyPixel >> 24);
        if (c.emptyPixel) {
            EXPECT_EQ(merged.store32.GetPixel(100, 100), c.emptyPixel);
        }
        // The background goes into the layer only when flattening is chosen and no checkerboard is
        // shown. Then the document turns to a checkerboard over white; otherwise both settings
        // stay, so the case without the background keeps flag 0 and 0xffff0000.
        const bool solidMerged = c.flatten && !c.checkerboard;
        EXPECT_EQ(doc->checkerBG, solidMerged || c.checkerboard ? 1 : 0);
        EXPECT_EQ(doc->bgColor, solidMerged ? 0xffffffffu : 0xffff0000u);
        // Besides testing undo, this gives the next case its two layers back.
        undo();
        EXPECT_EQ(doc->LayerCount(), 2) << "undo did not bring the layers back";
    }
}

TEST_F(SelectLayerCommandsTest, Layer_MaterialResetsAndRasterizeAreOneStepEach)
{
    vorn::CMangaLayer& layer = *doc->ActiveLayer();
    vorn::CImage32 tile(8, 8);
    // The tile is opaque, so after rasterizing an alpha of 255 is expected at the item's position
    // (40, 40).
    tile.Fill(0xff804020u);
    vorn::TMaterialState state;
    state.x = 40;
    state.y = 40;
    state.mulx = 2.0;
    state.muly = 3.0;
    state.rot = 0.5;
    layer.materials.AddBitmap(tile, state, true);
    ASSERT_TRUE(layer.materials.HasItems());

    struct Case {
        const char* label;
        QAction* Ui_MainWindow::*action;
        double mulx, rot; // of the item afterwards
    };
    // Each reset must change its own value and leave the other: the first takes mulx from 2.0 to
    // 1.0 with rot still 0.5, the second takes rot to 0.0 with mulx still 2.0.
    const Case resets[] = {
        {"100 percent", &Ui_MainWindow::action_LayerMaterial100, 1.0, 0.5},
        {"0 degrees", &Ui_MainWindow::action_LayerMaterial0, 2.0, 0.0},
    };
    for (const Case& c : resets) {
        SCOPED_TRACE(c.label);
        const int changes = history().changeCounter;
        ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->*c.action));
        EXPECT_EQ(history().changeCounter, changes + 1);
        const vorn::TMaterialState& now = layer.materials.GetCurrent()->state;
        EXPECT_DOUBLE_EQ(now.mulx, c.mulx);
        EXPECT_DOUBLE_EQ(now.rot, c.rot);
        undo();
        // The current item is fetched again after the undo instead of going through the reference
        // taken before it.
        EXPECT_DOUBLE_EQ(layer.materials.GetCurrent()->state.mulx, 2.0);
        EXPECT_DOUBLE_EQ(layer.materials.GetCurrent()->state.rot, 0.5);
    }

    // Holds the layer's own pixels while the material is still a separate item, so undo has to
    // bring back both these pixels and the item.
    const auto before = layerPixels(*child);
    const int changes = history().changeCounter;
    ASSERT_TRUE(choose(window->ui->menu_Layer, window->ui->action_LayerRasterizeMaterial));
    EXPECT_EQ(history().changeCounter, changes + 1);
    EXPECT_EQ(lastUndoName(), "Merge Material");
    EXPECT_FALSE(doc->ActiveLayer()->materials.HasItems());
    EXPECT_EQ(alphaAt(*child, QPoint(40, 40)), 255) << "the item's pixels are not in the layer";
    undo();
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_TRUE(doc->ActiveLayer()->materials.HasItems());
}

} // namespace select_layer_commands_test

namespace select_layer_commands_test {

TEST_F(SelectLayerCommandsTest, Layer_AddMaskOnAFullTableAddsNothingButStillRefreshes)
{
    while (doc->LayerCount() < vorn::kMaxLayerCount) {
        int index = -1;
        // Also ends the test if an add fails early; the count would then stop growing and the loop
        // would never finish.
        ASSERT_NE(doc->AddLayer32(&index, false), nullptr);
    }
    int rebuilt = 0;
    QObject::connect(&window->changes, &DocumentChanges::changed, window.get(),
                     [&rebuilt](DocumentChanges::Changes c) { rebuilt += (c & DocumentChanges::LayerTree) ? 1 : 0; });
    const int changes = history().changeCounter;
    window->ui->action_LayerAddMask->trigger();
    EXPECT_EQ(doc->LayerCount(), vorn::kMaxLayerCount);
    EXPECT_EQ(history().changeCounter, changes);
    // This shows as well that the handler ran. With a disabled action the two checks above would
    // pass although nothing had been tried. The number of notices is left open, so one is enough.
    EXPECT_GE(rebuilt, 1) << "the layer list was not refreshed after the refused add";
}

TEST_F(SelectLayerCommandsTest, Select_HighlightOnlyChangesTheDisplayModeAlsoWithoutADocument)
{
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    const int changes = history().changeCounter;
    const auto mask = maskValues();
    // The round with a document comes first, because the second closes the window for good. The
    // settings belong to the engine context and can still be read then.
    for (bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument);
        if (!withDocument) {
            doc->modified = 0; // nothing to ask about
            window->ui->action_FileClose->trigger();
            // Lets the close finish before the main window is asked for its current child.
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(window->currentChild() != nullptr, withDocument);
        // setChecked does not emit triggered, so this sets a known start without running the
        // command. Each trigger then flips the mark first: checked gives mode 3, unchecked gives
        // mode 1.
        window->ui->action_SelectHighlight->setChecked(false);
        window->ui->action_SelectHighlight->trigger(); // checks it
        EXPECT_EQ(settings.highlightMode, 3);
        window->ui->action_SelectHighlight->trigger();
        EXPECT_EQ(settings.highlightMode, 1);
        // After the close, child and doc no longer stand for an open document, so history and mask
        // are read in the first round only.
        if (withDocument) {
            EXPECT_EQ(history().changeCounter, changes);
            EXPECT_EQ(maskValues(), mask);
        }
    }
}

} // namespace select_layer_commands_test
