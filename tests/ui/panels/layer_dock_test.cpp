// The layer dock as the user works it: drags and clicks through the real
// list widget (one undo step per gesture, undone exactly), the bottom bar's
// states up to the layer limit, the property bar's blend list and its
// edits, the property dialog's undo step on the layer it edited, the
// context menu, and image files dropped on the list.
#include "panel_window_fixture.h"
#include "support/document_state.h"
#include "ui/dialogs/modal_driver.h"
#include "tests/support/refused_in_child.h"

#include "engine/scene3d/scene3d.h"
#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/widget_3d_panel.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/kit/widget_trackbar_simple.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace layer_dock_test {

using paneltest::LayerNames;

// Fixture for the layer dock. The base class supplies the window, its services and the document,
// but neither a document nor a dock exists until the test calls openDocument() and makeDock().
// Tests can therefore choose the order: building the dock first shows its state without a
// document.
class LayerDockTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        WidgetLayerList::propertiesDialog = nullptr;
    }
    void TearDown() override
    {
        // The hook is static and outlives the test, while the handlers installed below may capture
        // locals such as a counter by reference. Clearing it here and in SetUp() keeps one test's
        // handler from being called in another.
        WidgetLayerList::propertiesDialog = nullptr;
        // The dock was built from the fixture's services, so it is destroyed before the base class
        // tears the window down.
        dock.reset();
        PanelWindowTest::TearDown();
    }

    // The dock, attached to the main window, shown at a size where the list
    // shows every row without scrolling.
    WidgetLayer& makeDock()
    {
        // The factory returns a less specific pointer; the cast relies on the layer dock being a
        // WidgetLayer. The fixture owns the result, and a second call would destroy the earlier
        // dock, leaving references to it dangling.
        dock.reset(static_cast<WidgetLayer*>(createLayerDockPanel(*services)));
        dock->resize(340, 700);
        dock->show();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
        // Rebuilt directly, so that the rows are in place before a test sends mouse events to
        // fixed coordinates.
        dock->list->rebuild();
        return *dock;
    }

    // Counts the steps held in the history, undone ones included, since an undone step stays in
    // the ring. Compare it before an undo, not after one.
    int steps() { return document->engine.History()->count; }

    // What the window system sends for a double click.
    static void doubleClick(QWidget* w, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(w, Qt::LeftButton, p, modifiers);
        release(w, Qt::LeftButton, p);
        // The double click event takes the place of the second press, so the widget sees press,
        // release, double click, release. A widget that ignored this event would react to the
        // first click alone.
        QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(w, &e);
        release(w, Qt::LeftButton, p);
    }

    // Null until makeDock() has run.
    std::unique_ptr<WidgetLayer> dock;
};

// --- The list -----------------------------------------------------------------------------

TEST_F(LayerDockTest, DraggingARowThroughTheListIsOneUndoStep)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    // Seven rows for eight layers: "InClosed" sits in a closed folder and has no row. The y
    // coordinates below count on all rows being in view at once.
    ASSERT_GE(list->height(), 7 * 40);
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
    const int count = steps();

    // "Top" into the closed folder: the middle third of its row.
    move(list, QPoint(150, 20), Qt::NoButton);
    // The press is at y 20, inside the first row. The row of "Closed" covers 40 to 79, so the
    // release at 60 is 20 pixels into it, between its thirds at about 13 and 27.
    press(list, Qt::LeftButton, QPoint(150, 20));
    move(list, QPoint(150, 40));
    move(list, QPoint(150, 60));
    EXPECT_TRUE(list->view.dropTargetShown);
    EXPECT_EQ(list->cursor().shape(), Qt::DragMoveCursor);
    release(list, Qt::LeftButton, QPoint(150, 60));
    // Names run from the bottom layer to the top one. A folder lies above its members, so "Top"
    // goes from index 7 to 6 and "Closed" moves up to 7.
    EXPECT_EQ(LayerNames(doc()),
              (std::vector<std::wstring>{L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Top", L"Closed"}));
    EXPECT_EQ(doc().GetLayer(6)->parentId, doc().GetLayer(7)->id);
    EXPECT_EQ(steps(), count + 1);
    EXPECT_TRUE(document->calls.contains(QStringLiteral("invalidateView")));

    document->undo();
    EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before);
}

// Rows from the top at 40 pixels each: Top, Closed, Open, InOpen, Mask,
// Clip, Base. A row's upper third drops above it, its lower third below
// it, its middle third below a plain layer and into a folder.
TEST_F(LayerDockTest, DragsThroughTheListDropByTheThirdsOfTheRowUnderThePointer)
{
    // Each case gives the press and release heights, the resulting order from the bottom up, the
    // index where the dragged layer ends, and the index of its folder in that order, or -1 for
    // none. In the first, 260 is in "Base" and 165 is 5 pixels into "Mask" (160 to 199), its upper
    // third, so "Base" ends at index 2, just above "Mask".
    const paneltest::TLayerDrop kCases[] = {
        {"Base onto Mask's upper third: above Mask", 260, 165,
         {L"Clip", L"Mask", L"Base", L"InOpen", L"Open", L"InClosed", L"Closed", L"Top"}, 2, -1},
        {"Top onto Clip's lower third: between Base and its clipping layer", 20, 235,
         {L"Base", L"Top", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Closed"}, 1, -1},
        {"Top onto the middle of Clip: below it, as a plain row", 20, 220,
         {L"Base", L"Top", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Closed"}, 1, -1},
        {"Top onto the middle of the open folder: into it", 20, 100,
         {L"Base", L"Clip", L"Mask", L"InOpen", L"Top", L"Open", L"InClosed", L"Closed"}, 4, 5},
        {"Top onto the closed folder's lower third: below its members", 20, 75,
         {L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"Top", L"InClosed", L"Closed"}, 5, -1},
        {"the mask layer onto Top's upper third: to the top", 180, 5,
         {L"Base", L"Clip", L"InOpen", L"Open", L"InClosed", L"Closed", L"Top", L"Mask"}, 7, -1},
    };
    openDocument();
    WidgetLayerList* list = makeDock().list;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh tree, because the heights in the table hold only for the
        // initial row order. The tree is built in the engine directly, so the list is rebuilt by
        // hand.
        paneltest::BuildLayerTree(document->engine);
        list->rebuild();
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
        // Taken anew for each case, as the undo that ends the previous one leaves its step in the
        // count.
        const int count = steps();
        move(list, QPoint(150, c.fromY), Qt::NoButton);
        press(list, Qt::LeftButton, QPoint(150, c.fromY));
        // A stop halfway gives the drag a movement before it reaches its target, for instance 212
        // on the way from 260 to 165.
        move(list, QPoint(150, (c.fromY + c.toY) / 2));
        move(list, QPoint(150, c.toY));
        EXPECT_TRUE(list->view.dropTargetShown);
        release(list, Qt::LeftButton, QPoint(150, c.toY));
        EXPECT_EQ(LayerNames(doc()), c.order);
        // The order alone does not tell whether a layer is inside a folder or merely next to its
        // members, so the parent is compared as well.
        EXPECT_EQ(doc().GetLayer(c.moved)->parentId, paneltest::ParentIdOf(doc(), c.parentIndex));
        EXPECT_EQ(steps(), count + 1);
        EXPECT_FALSE(list->view.dropTargetShown) << "the indicator goes at the release";
        document->undo();
        EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before);
    }
}

// One gesture flips a row at most once, however often the pointer comes back to it, and visibility
// changes add no undo step.
TEST_F(LayerDockTest, AVisibilityDragThroughTheListFlipsEachRowOnce)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    const int count = steps();
    press(list, Qt::LeftButton, QPoint(30, 140)); // the box of "InOpen", 20 pixels in
    // 150 is still in the pressed row, 180 and 185 are both in "Mask", and 220 is in "Clip". The
    // way back through 180 and 140 crosses rows already flipped, before 100 reaches "Open".
    for (int y : {150, 180, 185, 220, 180, 140, 100})
        move(list, QPoint(30, y));
    release(list, Qt::LeftButton, QPoint(30, 100));
    // Pressed: InOpen; crossed downwards: Mask, Clip; upwards: Open. None twice.
    const bool expected[paneltest::kTreeLayers] = {true, false, false, false, false, true, true, true};
    for (int i = 0; i < paneltest::kTreeLayers; ++i)
        EXPECT_EQ(doc().GetLayer(i)->visible != 0, expected[i]) << "layer " << i;
    EXPECT_EQ(steps(), count);
}

// Clicks on names with Shift select the range from the active layer, adding
// to the selection; with Ctrl they toggle one layer, never the active one.
TEST_F(LayerDockTest, ShiftAndCtrlClicksBuildTheSelection)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    // Collects the selected indices in ascending order, so the expected lists must be sorted too.
    const auto selected = [this] {
        std::vector<int> on;
        for (int i = 0; i < doc().LayerCount(); ++i)
            if (doc().layers.IsSelected(i))
                on.push_back(i);
        return on;
    };
    // The key is given twice: as held in the engine's key state, where 16 is Shift and 17 is Ctrl,
    // and as the modifier on Qt's press event. It is cleared at the end so that it does not leak
    // into the next click.
    const auto click = [list](int y, int key) {
        vorn::SetKeyHeld(key);
        const Qt::KeyboardModifiers modifier = key == 16 ? Qt::ShiftModifier : Qt::ControlModifier;
        move(list, QPoint(150, y), Qt::NoButton);
        press(list, Qt::LeftButton, QPoint(150, y), modifier);
        release(list, Qt::LeftButton, QPoint(150, y));
        vorn::ClearHeldKeys();
    };
    const int count = steps();
    ASSERT_EQ(selected(), std::vector<int>({7}));
    click(220, 17); // Ctrl on "Clip"
    EXPECT_EQ(selected(), std::vector<int>({1, 7}));
    click(140, 16); // Shift on "InOpen": Top down to InOpen, added
    // The range runs from the active layer 7 to the clicked layer 3. It takes in layer 5,
    // "InClosed", although its closed folder hides its row, and it keeps layer 1 from the click
    // before.
    EXPECT_EQ(selected(), std::vector<int>({1, 3, 4, 5, 6, 7}));
    click(220, 17); // Ctrl on "Clip" again: off
    EXPECT_EQ(selected(), std::vector<int>({3, 4, 5, 6, 7}));
    click(20, 17); // Ctrl on the active "Top": stays
    EXPECT_EQ(selected(), std::vector<int>({3, 4, 5, 6, 7}));
    EXPECT_EQ(doc().ActiveIndex(), 7);
    EXPECT_EQ(steps(), count) << "selecting records nothing";
    EXPECT_FALSE(dock->panel->blendCombo->isEnabled()) << "the property bar follows: several layers";
}

// Both halves of a double click count as a toggle, so the box ends where it began. At y 60 the row
// is "Closed", layer 6; if the double click event were dropped, that layer would stay hidden.
// Layer 7 is the neighbour that must not change.
TEST_F(LayerDockTest, ADoubleClickOnAVisibilityBoxTogglesTwice)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    doubleClick(list, QPoint(10, 60));
    EXPECT_TRUE(doc().GetLayer(6)->visible);
    EXPECT_TRUE(doc().GetLayer(7)->visible);
}

TEST_F(LayerDockTest, DragScrollingMovesFifteenPixelsPerTick)
{
    openDocument();
    WidgetLayer& layers = makeDock();
    layers.resize(340, 300); // a list shorter than its rows
    layers.list->rebuild();
    QScrollBar* bar = layers.list->scrollBar;
    // Room for more than two steps, so that the end of the scroll range cannot cut the 15 pixel
    // step short.
    ASSERT_GT(bar->maximum(), 30);
    // The step works only during a drag, which this press begins and the release further down
    // ends.
    press(layers.list, Qt::LeftButton, QPoint(150, 20));
    // The argument is the pointer's height in the list. Five pixels past the bottom edge scrolls
    // down by 15, and 3 pixels above the top edge scrolls back by the same amount to 0.
    layers.list->dragScrollStep(layers.list->height() + 5);
    EXPECT_EQ(bar->value(), 15);
    layers.list->dragScrollStep(-3);
    EXPECT_EQ(bar->value(), 0);
    release(layers.list, Qt::LeftButton, QPoint(150, 20));
    layers.list->dragScrollStep(layers.list->height() + 5);
    EXPECT_EQ(bar->value(), 0) << "no drag, no scroll";
}

TEST_F(LayerDockTest, CtrlPressOnAThumbnailSelectsTheLayersPixels)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    vorn::CMangaLayer& top = *doc().GetLayer(7);
    // Only an 8 by 8 square from (10, 10) is painted. The checks below use (12, 12) inside it and
    // (2, 2) outside it to tell a selection made from pixels from one of the whole layer.
    ASSERT_TRUE(top.store32.FillRect(10, 10, 8, 8, 0xff000000u));
    // The pointer is fetched once and read again after the selection, the undo and the menu
    // command, so all of them must change this same mask object.
    const vorn::CMangaSelection* mask = doc().CurrentSelectionMask();
    ASSERT_NE(mask, nullptr);
    const int count = steps();
    // With Ctrl down over the top row's thumbnail (x 36..75): a selection
    // from the layer's pixels, as one step.
    vorn::SetKeyHeld(17);
    move(list, QPoint(50, 20), Qt::NoButton);
    // Rows in the view are numbered from the bottom, so the top row has the highest number.
    EXPECT_EQ(list->view.thumbnailHoverRow, paneltest::kTreeRows - 1);
    press(list, Qt::LeftButton, QPoint(50, 20), Qt::ControlModifier);
    release(list, Qt::LeftButton, QPoint(50, 20));
    vorn::ClearHeldKeys();
    EXPECT_EQ(mask->mask.GetPixel(12, 12), 255);
    EXPECT_EQ(mask->mask.GetPixel(2, 2), 0);
    EXPECT_EQ(steps(), count + 1);
    EXPECT_EQ(doc().layers.SelectedCount(), 1) << "no selection toggle besides";

    // The context menu offers the same for the active layer.
    list->contextLayer = 7;
    // Sets the actions' states from contextLayer, which therefore has to be assigned first.
    list->prepareContextMenu();
    EXPECT_TRUE(list->actionImportAsSelection->isEnabled());
    // Empties the mask again; otherwise the menu command's check would pass on what the click had
    // left there.
    document->undo();
    EXPECT_EQ(mask->mask.GetPixel(12, 12), 0);
    list->onMenuImportAsSelectionAdd();
    EXPECT_EQ(mask->mask.GetPixel(12, 12), 255);
}

// --- The property dialog's undo step ----------------------------------------------------

TEST_F(LayerDockTest, PropertiesAreRecordedForTheLayerTheDialogEdited)
{
    openDocument();
    WidgetLayerList* list = makeDock().list;
    int shown = 0;
    // Stands in for the dialog. The values to keep go into the choice, changes to the layer itself
    // are only a preview, and the result is true for OK and false for Cancel. This one does both,
    // so the test can tell them apart.
    WidgetLayerList::propertiesDialog = [&shown](QWidget*, const vorn::CImage32& preview, vorn::CMangaLayer& layer,
                                                 LayerPropertiesChoice& choice) {
        ++shown;
        // The dialog has to be handed a real picture of the layer, not an empty or single-pixel
        // one.
        EXPECT_GT(preview.width, 1);
        layer.alpha = 10; // a live preview on the layer
        choice.name = QStringLiteral("Renamed");
        choice.draft = true;
        choice.color = 0xffff0000u;
        choice.effect = 1;
        choice.edgeWidth = 7;
        choice.edgeAlpha = 99;
        return true;
    };
    // A double click on Base's name with Ctrl held: its first click selects
    // "Base" while "Top" stays active, its second opens Base's properties.
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
    const int count = steps();
    vorn::SetKeyHeld(17);
    // "Base" covers 240 to 279. It is chosen because it is not the active layer: a step recorded
    // for the active "Top" would undo the wrong one.
    doubleClick(list, QPoint(150, 260), Qt::ControlModifier);
    vorn::ClearHeldKeys();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(doc().ActiveIndex(), 7);
    EXPECT_TRUE(doc().layers.IsSelected(0));

    const vorn::CMangaLayer& base = *doc().GetLayer(0);
    EXPECT_EQ(base.name, L"Renamed");
    EXPECT_TRUE(base.draft);
    EXPECT_EQ(base.color, 0xffff0000u);
    EXPECT_EQ(base.effect, 1);
    EXPECT_EQ(base.wcEdgePx, 7);
    // The handler set 10 on the layer directly and put no opacity in the choice, so the value from
    // before the dialog must return even after OK.
    EXPECT_EQ(base.alpha, 255) << "the preview does not stay";
    EXPECT_EQ(steps(), count + 1);
    document->undo();
    EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before)
        << "undo gives back the edited layer, not the active one";
}

TEST_F(LayerDockTest, ACancelledPropertyDialogLeavesTheLayerAsItWas)
{
    openDocument();
    makeDock();
    // Changes three fields on the layer and then cancels. The caller has to put them back, since
    // the handler leaves the layer as previewed.
    WidgetLayerList::propertiesDialog = [](QWidget*, const vorn::CImage32&, vorn::CMangaLayer& layer,
                                           LayerPropertiesChoice&) {
        layer.alpha = 3;
        layer.mode = 9;
        layer.name = L"previewed";
        return false;
    };
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
    const int count = steps();
    // Opens the dialog by layer index without a click. Layer 3 is "InOpen", again not the active
    // layer.
    dock->list->openLayerProperties(3);
    EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before);
    EXPECT_EQ(steps(), count);
    // Without a dialog there is nothing to open.
    WidgetLayerList::propertiesDialog = nullptr;
    dock->list->openLayerProperties(3);
    EXPECT_EQ(steps(), count);
}

// Memory running out anywhere in the property dialog's round, the dialog's
// own preview included: the layer ends as it was with no new step, or with
// the OK's values and one step that undoes them exactly; never with the
// preview left on it.
TEST_F(LayerDockTest, APropertyDialogThatRunsOutOfMemoryLeavesTheLayerOrTheStepWhole)
{
    openDocument();
    makeDock();
    // The steps there are to undo: an undone step stays in the ring.
    const auto undoable = [&] {
        const vorn::CMangaHistory& history = *document->engine.History();
        // An undone step remains in count and is taken off through undoOffset, so the sum returns
        // to its old value after an undo. steps() would stay one higher and could not be compared
        // across the runs below.
        return history.count + history.undoOffset;
    };
    // Both answers go through the same sweep, as OK and Cancel take the preview off the layer at
    // different points of the work.
    for (const bool ok : {true, false}) {
        WidgetLayerList::propertiesDialog = [ok](QWidget*, const vorn::CImage32&, vorn::CMangaLayer& layer,
                                                 LayerPropertiesChoice& choice) {
            layer.alpha = 3;
            layer.name = L"a previewed name, long enough to need memory of its own";
            // Memory the preview asks for as it draws, whatever the layer
            // held before.
            layer.name.reserve(layer.name.capacity() + 1);
            choice.name = QStringLiteral("a name the OK gives, long enough to need memory of its own");
            choice.color = 0xff00ff00u;
            return ok;
        };
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
        const int count = undoable();
        // A run with no refusals comes first. It tells how many allocations one round needs, which
        // bounds the points at which memory is refused later.
        const int used = vorn::test::CountAllocations([&] { dock->list->openLayerProperties(3); });
        // The state a completed round leaves behind, used as the yardstick for the children. After
        // Cancel it equals the state before, which the assertion below checks.
        const vorn::test::TDocState done = vorn::test::DocumentStateOf(doc());
        ASSERT_EQ(undoable(), count + (ok ? 1 : 0));
        // Takes the OK back, so that every child starts from the state in "before" with "count"
        // steps to undo.
        if (ok)
            document->undo();
        ASSERT_EQ(vorn::test::DocumentStateOf(doc()), before);

        // The verdicts a child hands back as its code. The first two are the allowed outcomes, the
        // last two the failures.
        enum : int { kAsBefore, kApplied, kPreviewLeft, kStepWrong };
        for (const auto& sweep : vorn::test::kRefusalSweeps) {
            vorn::test::TChildRunTally tally;
            // Every one of the first points, where the dialog's own few and
            // the OK's record lie, then a spread over the redraws after.
            std::vector<int> points = vorn::test::RefusalPoints(used, 20);
            // Adds points 0 to 11, or fewer if the round allocates less than twelve times.
            for (int at = 0; at < std::min(used, 12); ++at)
                points.push_back(at);
            // std::unique drops only equal neighbours, so the list is sorted first. Points in both
            // sets would otherwise run twice, each in a child of its own.
            std::sort(points.begin(), points.end());
            points.erase(std::unique(points.begin(), points.end()), points.end());
            for (const int at : points) {
                // In a child: a paint that ran out leaves Qt's painting
                // half done for every later run.
                const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                    at, sweep.refusals, [&] { dock->list->openLayerProperties(3); }, [&](bool) {
                        // No new step means the layer must be exactly as it was; any difference is
                        // a leftover of the preview or a half-applied OK without a step to undo
                        // it.
                        if (undoable() == count)
                            return vorn::test::DocumentStateOf(doc()) == before ? kAsBefore : kPreviewLeft;
                        // With a new step, the document must match the completed round in full
                        // before the undo is tried. A partly applied OK is thus reported even if
                        // its step would undo it.
                        if (vorn::test::DocumentStateOf(doc()) != done)
                            return kPreviewLeft;
                        document->undo();
                        return vorn::test::DocumentStateOf(doc()) == before ? kApplied : kStepWrong;
                    });
                tally.Count(run);
                const std::string where =
                    std::string(ok ? "OK, " : "Cancel, ") + vorn::test::RefusalPoint(sweep.what, at, used);
                EXPECT_NE(run.code, kPreviewLeft) << "the layer is neither as it was nor as the OK set it: " << where;
                EXPECT_NE(run.code, kStepWrong) << "the step does not undo the OK: " << where;
            }
            // Both allowed outcomes pass, so the split is printed: it shows how many runs ended
            // each way and how many children stopped before the round was over.
            std::printf("property dialog %s, %s: %d runs, %d as before, %d applied, %d preview left, %d wrong step, %d "
                        "ended the program\n",
                        ok ? "OK" : "Cancel", sweep.what, tally.runs, tally[kAsBefore], tally[kApplied],
                        tally[kPreviewLeft], tally[kStepWrong], tally.ended);
        }
    }
}

// A vector layer holding one 3D object opens the 3D tool window; leaving it
// with "Ok" is one undo step "Vector(3D)" that stores the edited scene.
TEST_F(LayerDockTest, A3DLayerOpensTheToolWindow)
{
    openDocument();
    makeDock();
    int index = -1;
    // The new layer's position is written to index, which is needed below to activate the layer
    // and open it.
    vorn::CMangaLayer* layer = doc().AddVectorLayer(&index, true);
    ASSERT_NE(layer, nullptr);
    vorn::CMangaVectorObject* object = layer->objects.InsertNew(0);
    object->SetDocument(&doc());
    object->Make3D(L"3D");
    object->scene->BuildDefault();
    doc().SetActiveLayer(index);
    // Counted after the set-up, so that only steps from the tool window show up in the checks.
    const int count = steps();
    // The answer is set up before the window opens, because openLayerProperties() does not return
    // until the modal dialog is closed.
    test::answerNextModal<Dialog3D>([](Dialog3D* d) {
        d->panel()->addBoxAction()->trigger();
        d->onButtonOk(false);
    });
    dock->list->openLayerProperties(index);
    EXPECT_EQ(steps(), count + 1);
    EXPECT_EQ(object->scene->Count(), 3);
    EXPECT_EQ(object->scene->GetCurrent()->name, L"Box2");

    // The same edit, this time rejected. The scene must still hold 3 objects afterwards, so what
    // is done in the window may reach the layer's object only through "Ok".
    test::answerNextModal<Dialog3D>([](Dialog3D* d) {
        d->panel()->addBoxAction()->trigger();
        d->reject();
    });
    dock->list->openLayerProperties(index);
    EXPECT_EQ(steps(), count + 1);
    EXPECT_EQ(object->scene->Count(), 3);
}

// --- Bottom bar -----------------------------------------------------------------------------

TEST_F(LayerDockTest, BottomBarFollowsTheDocumentUpToTheLayerLimit)
{
    // The dock is made before any document is open, which gives the state with everything
    // disabled.
    WidgetLayerBottom* bottom = makeDock().bottom;
    // Separators are actions too and may read as enabled, so they are left out of the check.
    for (QAction* a : bottom->toolBar->actions())
        EXPECT_FALSE(a->isEnabled() && !a->isSeparator()) << a->statusTip().toStdString() << ": no document";

    openDocument();
    // Shown, so that their enabled state counts (a hidden action reads as
    // disabled).
    bottom->setExtraActionsVisible(true);
    bottom->updatePanel();
    for (QAction* a : {bottom->actionAdd, bottom->actionAdd8, bottom->actionAdd1, bottom->actionAddMask,
                       bottom->actionAddStencil, bottom->actionAddFolder, bottom->actionDuplicate,
                       bottom->actionRemove})
        EXPECT_TRUE(a->isEnabled()) << a->statusTip().toStdString();

    // The bar's buttons trigger the window's actions, which run the commands.
    QAction addCommand;
    int added = 0;
    QObject::connect(&addCommand, &QAction::triggered, [&added] { ++added; });
    // The pointer to member names the button to bind. Triggering that button must then trigger the
    // given command exactly once.
    bottom->setCommandAction(&WidgetLayerBottom::actionAdd, &addCommand);
    bottom->actionAdd->trigger();
    EXPECT_EQ(added, 1);
    bottom->onAddHalftone();
    // The halftone button has no action bound here. It goes through the services, where the
    // fixture records the name of the requested command.
    EXPECT_EQ(services->windowCommands, (std::vector<std::string>{"addHalftoneLayer"}));
    EXPECT_EQ(doc().LayerCount(), paneltest::kTreeLayers) << "the window, not the bar, changes the document";

    int index = 0;
    // Fills the document up to the limit directly in the engine. Nothing tells the bar about it,
    // hence the explicit updatePanel() that follows.
    while (doc().LayerCount() < vorn::kMaxLayerCount)
        ASSERT_NE(doc().AddLayer32(&index, false), nullptr);
    bottom->updatePanel();
    for (QAction* a : {bottom->actionAdd, bottom->actionAdd8, bottom->actionAdd1, bottom->actionAddMask,
                       bottom->actionAddStencil, bottom->actionAddFolder, bottom->actionDuplicate})
        EXPECT_FALSE(a->isEnabled()) << a->statusTip().toStdString();
    // Removing stays possible at the limit, being the way to get below it again.
    EXPECT_TRUE(bottom->actionRemove->isEnabled());
}

TEST_F(LayerDockTest, ProModeShowsTheDepthButtonsBetweenAddAndFolder)
{
    WidgetLayerBottom* bottom = makeDock().bottom;
    // Lists what is visible from left to right, with a bar for each separator, so that one
    // comparison covers order, grouping and visibility.
    auto visibleTips = [bottom]() {
        QStringList tips;
        for (QAction* a : bottom->toolBar->actions())
            if (a->isVisible())
                tips << (a->isSeparator() ? QStringLiteral("|") : a->statusTip());
        return tips;
    };
    EXPECT_EQ(visibleTips(), QStringList({"Add Layer", "Add Layer Folder", "|", "Duplicate Layer", "Merge Layer",
                                          "Delete Layer"}));
    bottom->setExtraActionsVisible(true);
    EXPECT_EQ(visibleTips(), QStringList({"Add Layer", "Add Layer (8bpp)", "Add Layer (1bpp)", "Add Layer Folder",
                                          "|", "Duplicate Layer", "Merge Layer", "Delete Layer"}));
    bottom->setExtraActionsVisible(false);
    // Back to five buttons and one separator; the two depth buttons had made it eight.
    EXPECT_EQ(visibleTips().size(), 6);
}

// While ignoreVisibilityEvents is set, as it is in a new dock, hiding the dock does not count as
// the user's doing. Once it is cleared, a hide sets hiddenByUser and a show clears it.
TEST_F(LayerDockTest, VisibilityTrackingOnlyWhenNotFrozen)
{
    WidgetLayer& layers = makeDock();
    EXPECT_TRUE(layers.ignoreVisibilityEvents);
    layers.hide();
    EXPECT_FALSE(layers.hiddenByUser);
    layers.show();
    // Cleared only after the dock is shown again, so the next hide is the first event that counts.
    layers.ignoreVisibilityEvents = false;
    layers.hide();
    EXPECT_TRUE(layers.hiddenByUser);
    layers.show();
    EXPECT_FALSE(layers.hiddenByUser);
}

// --- Property bar ---------------------------------------------------------------------------

TEST_F(LayerDockTest, BlendListNamesAndPositions)
{
    // In list order. The ids skip 4, so position and id drift apart: "Add" is at position 2 with
    // id 3, while "Divide" is at 3 with id 5.
    const struct {
        const char* text;
        int blendId;
    } kOrdinary[] = {
        {"Normal", 1},      {"Multiply", 2},   {"Add", 3},         {"Divide", 5},     {"Overlay", 6},
        {"Screen", 7},      {"Lighten", 8},    {"Darken", 9},      {"Difference", 10}, {"Dodge", 11},
        {"Burn", 12},       {"Soft Light", 13}, {"Hard Light", 14}, {"Hue", 15},       {"Saturation", 16},
        {"Color", 17},      {"Brightness", 18},
    };
    openDocument();
    WidgetLayerPanel* panel = makeDock().panel;
    doc().SetActiveLayer(0);
    panel->syncFromCurrentLayer();
    ASSERT_EQ(panel->blendCombo->count(), 17);
    // Checks the mapping in both directions. A folder's list has one extra entry in front, so each
    // ordinary mode sits one position later there: id 5 is at 3 for a layer and at 4 for a folder.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(panel->blendCombo->itemText(i).toStdString(), kOrdinary[i].text) << i;
        EXPECT_EQ(WidgetLayerPanel::blendIdForIndex(i, false), kOrdinary[i].blendId) << i;
        EXPECT_EQ(WidgetLayerPanel::indexForBlendId(kOrdinary[i].blendId, false), i);
        EXPECT_EQ(WidgetLayerPanel::blendIdForIndex(i + 1, true), kOrdinary[i].blendId) << i;
    }
    EXPECT_EQ(WidgetLayerPanel::blendIdForIndex(17, false), 1) << "outside: normal";
    EXPECT_EQ(WidgetLayerPanel::blendIdForIndex(-1, true), 0) << "outside: pass-through for a folder";

    // A folder: "Pass Through" first.
    doc().SetActiveLayer(4);
    // Blend id 0 is pass-through, written straight into the layer, so the panel has to be synced
    // by hand.
    doc().GetLayer(4)->mode = 0;
    panel->syncFromCurrentLayer();
    ASSERT_EQ(panel->blendCombo->count(), 18);
    EXPECT_EQ(panel->blendCombo->itemText(0), QStringLiteral("Pass Through"));
    EXPECT_EQ(panel->blendCombo->itemText(1), QStringLiteral("Normal"));
    EXPECT_EQ(panel->blendCombo->currentIndex(), 0);

    // Blend id 4 has no entry: the list shows Normal and the layer keeps 4.
    doc().SetActiveLayer(0);
    doc().GetLayer(0)->mode = 4;
    panel->syncFromCurrentLayer();
    EXPECT_EQ(panel->blendCombo->currentText(), QStringLiteral("Normal"));
    // Syncing only reads the layer. If the shown fallback were written back, merely selecting such
    // a layer would change the document.
    EXPECT_EQ(doc().GetLayer(0)->mode, 4);
}

TEST_F(LayerDockTest, PropertyEditsChangeTheActiveLayerOneStepEach)
{
    openDocument();
    WidgetLayerPanel* panel = makeDock().panel;
    doc().SetActiveLayer(3);
    // The active layer was changed directly in the document, so the panel would otherwise still
    // show the previous one.
    panel->syncFromCurrentLayer();
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
    int count = steps();

    // Blend mode by the combo as the user picks it.
    emit panel->blendCombo->activated(3);
    // Position 3 stands for id 5, since the list has no entry for 4.
    EXPECT_EQ(doc().GetLayer(3)->mode, 5) << "Divide";
    EXPECT_EQ(steps(), ++count);

    // Opacity: the thumb moves the value only; the release applies it.
    WidgetTrackbarSimple* bar = panel->opacityBar;
    // Half the width is used as the target, which needs a bar wide enough to give a value clearly
    // between the ends.
    ASSERT_GT(bar->width(), 10);
    const int x = bar->width() / 2;
    press(bar, Qt::LeftButton, QPoint(x, 4));
    // Still the old value between press and release; applying it during the drag could record a
    // step per movement.
    EXPECT_EQ(doc().GetLayer(3)->alpha, 255);
    release(bar, Qt::LeftButton, QPoint(x, 4));
    const int alpha = doc().GetLayer(3)->alpha;
    EXPECT_LT(alpha, 255);
    EXPECT_GE(alpha, 3);
    EXPECT_EQ(steps(), ++count);
    // Adding 127 rounds to the nearest percent: an alpha of 127 gives 12827 / 255 = 50, where
    // plain division would give 49.
    EXPECT_EQ(panel->percentLabel->text(), QString::number((alpha * 100 + 127) / 255) + QStringLiteral(" %"));

    // Lock and protect alpha by their boxes.
    panel->lockBox->click();
    EXPECT_TRUE(doc().GetLayer(3)->locked);
    EXPECT_EQ(steps(), ++count);
    panel->protectBox->click();
    EXPECT_TRUE(doc().GetLayer(3)->protectAlpha);
    EXPECT_EQ(steps(), ++count);
    // The edit to the other box must not have reset this one when the panel was brought up to
    // date.
    EXPECT_TRUE(panel->lockBox->isChecked());

    // Four edits, four steps: blend mode, opacity, lock and protect alpha.
    for (int i = 0; i < 4; ++i)
        document->undo();
    EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before);
}

TEST_F(LayerDockTest, ControlsFollowTheLayerKindAndTheSelection)
{
    WidgetLayerPanel* panel = makeDock().panel;
    panel->syncFromCurrentLayer();
    EXPECT_EQ(panel->percentLabel->text(), QStringLiteral("---"));
    EXPECT_FALSE(panel->blendCombo->isEnabled());
    EXPECT_FALSE(panel->lockBox->isEnabled());

    openDocument();
    // Alpha protection is offered for the plain layer 0, but not for the 8-bit layer 2 or the
    // folder 4. Lock and blend mode are available for all three.
    const struct {
        int layer;
        bool protect;
    } kCases[] = {{0, true}, {2, false}, {4, false}};
    for (const auto& c : kCases) {
        doc().SetActiveLayer(c.layer);
        panel->syncFromCurrentLayer();
        EXPECT_EQ(panel->protectBox->isEnabled(), c.protect) << c.layer;
        EXPECT_TRUE(panel->lockBox->isEnabled());
        EXPECT_TRUE(panel->blendCombo->isEnabled());
    }
    doc().GetLayer(0)->alpha = 1;
    doc().SetActiveLayer(0);
    // Layer 0 is active and layer 7 joins it, which makes two selected layers.
    doc().layers.SetSelected(7, true);
    panel->syncFromCurrentLayer();
    EXPECT_FALSE(panel->blendCombo->isEnabled()) << "two layers selected";
    EXPECT_EQ(panel->opacityBar->model.GetValue(0), 3.0) << "an opacity below 3 shows as 3";
}

TEST_F(LayerDockTest, ClippingAPassThroughFolderWarnsAndStillClips)
{
    openDocument();
    WidgetLayerPanel* panel = makeDock().panel;
    doc().SetActiveLayer(4);
    doc().GetLayer(4)->mode = 0;
    panel->syncFromCurrentLayer();
    ASSERT_TRUE(panel->clipBox->isEnabled());
    QString warning;
    // Registered before the click, because the message box blocks inside it. If no box appeared,
    // the text would stay empty and the check on it would fail.
    test::answerNextModal<QMessageBox>([&warning](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    panel->clipBox->click();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("If the Blending Filter is set to Pass Through")));
    // The box only informs: the clipping is applied once it has been closed.
    EXPECT_TRUE(doc().GetLayer(4)->clipping);
}

// --- Context menu ---------------------------------------------------------------------------

TEST_F(LayerDockTest, ContextMenuStatesByLayerKind)
{
    WidgetLayerList* list = makeDock().list;
    // An index is set although no document is open, and preparing the menu has to cope with that.
    list->contextLayer = 0;
    list->prepareContextMenu();
    EXPECT_FALSE(list->actionFore2Lc->isEnabled()) << "no document";
    EXPECT_FALSE(list->actionCombineInFolder->isEnabled());

    openDocument();
    vorn::CMangaLayer* mask = doc().GetLayer(2); // 8-bit
    // The colour actions need the 8-bit layer, and the halftone action also needs a halftone type
    // on it. Index 99 is past the last layer: the actions for a single layer go off, while
    // combining into a folder stays on.
    const struct {
        int layer;
        int halftone;
        bool colours;
        bool entrench;
    } kCases[] = {{0, 0, false, false}, {2, 0, true, false}, {2, 1, true, true}, {99, 0, false, false}};
    for (const auto& c : kCases) {
        mask->halftoneType = c.halftone;
        list->contextLayer = c.layer;
        list->prepareContextMenu();
        EXPECT_EQ(list->actionFore2Lc->isEnabled(), c.colours) << c.layer;
        EXPECT_EQ(list->actionLc2Fore->isEnabled(), c.colours) << c.layer;
        EXPECT_EQ(list->actionEntrenchEffect->isVisible(), c.entrench) << c.layer;
        EXPECT_TRUE(list->actionCombineInFolder->isEnabled());
    }
    EXPECT_EQ(list->actionEntrenchEffect->text(), QStringLiteral("Establish Halftone"));
    mask->halftoneType = 0;

    // Fore colour to the layer colour: one step that undo takes back.
    vorn::GetEngineContext()->tools->SetForeColor(0xff336699u);
    list->contextLayer = 2;
    // Kept so that the undo can be checked against the layer's own colour and not an assumed
    // default.
    const vorn::TBpp32 old = mask->color;
    list->onMenuFore2Lc();
    EXPECT_EQ(mask->color, 0xff336699u);
    document->undo();
    EXPECT_EQ(mask->color, old);
    // And back: the fore colour becomes the layer's.
    mask->color = 0xff00ff00u;
    list->onMenuLc2Fore();
    // The top byte is masked off, so only the three colour bytes are compared.
    EXPECT_EQ(vorn::GetEngineContext()->tools->ForeColor() & 0xffffffu, 0x00ff00u);
}

// --- Drops ------------------------------------------------------------------------------------

TEST_F(LayerDockTest, DroppedImagesBecomeLayersInUrlOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString red = folder.filePath(QStringLiteral("red.png"));
    // The suffix is in capitals on purpose: it has to be recognised whatever its case.
    const QString green = folder.filePath(QStringLiteral("green.PNG"));
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(0xffff0000u);
    ASSERT_TRUE(image.save(red));
    image.fill(0xff00ff00u);
    ASSERT_TRUE(image.save(green, "PNG"));
    // Opening for writing is enough to create the file, which stays empty.
    QFile(text).open(QIODevice::WriteOnly);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The suffix says picture but the content is none, so the file passes the suffix check and
    // fails only when it is loaded.
    file.write("not a picture");
    file.close();

    WidgetLayerList* list = makeDock().list;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    EXPECT_FALSE(list->acceptsDropData(&data)) << "no document";
    openDocument();
    EXPECT_FALSE(list->acceptsDropData(&data)) << "not an image";
    // One usable image is enough for the drop to be accepted, even with a text file among the
    // rest.
    data.setUrls({QUrl::fromLocalFile(red), QUrl::fromLocalFile(text), QUrl::fromLocalFile(broken),
                  QUrl::fromLocalFile(green)});
    EXPECT_TRUE(list->acceptsDropData(&data));
    EXPECT_EQ(list->dropHintText(), QStringLiteral("To add as a layer\ndrop it here."));

    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &drop);
    // Four files, two layers: the text file is skipped and the broken picture yields nothing,
    // without stopping the green one after it.
    ASSERT_EQ(doc().LayerCount(), paneltest::kTreeLayers + 2);
    // The tree's own layers take indices 0 to 7, so the red image, first in the list, becomes 8
    // and the green one 9. The last one added ends up active.
    EXPECT_EQ(doc().GetLayer(8)->store32.GetPixel(1, 1), 0xffff0000u);
    EXPECT_EQ(doc().GetLayer(9)->store32.GetPixel(1, 1), 0xff00ff00u);
    EXPECT_EQ(doc().ActiveIndex(), 9);

    EXPECT_FALSE(list->openImageAsLayer(text, true));
    EXPECT_TRUE(list->openImageAsLayer(broken, true)) << "an accepted suffix, though nothing loads";
    EXPECT_EQ(doc().LayerCount(), paneltest::kTreeLayers + 2);

    // A drag over the list is refused while a vector layer is active.
    int index = 0;
    ASSERT_NE(doc().AddVectorLayer(&index, false), nullptr);
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared by hand, so that an accepted event afterwards could only be the result of its
    // delivery. The data is the same that was accepted above, which leaves the active layer's kind
    // as the difference.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(list, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace layer_dock_test
