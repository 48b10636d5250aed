// The layer list's engine-side view on a tree of folders, clipping and mask
// layers: rows and hit zones, the thirds rule of the drop slots, what a
// press does in each column, visibility drags, drags that move layers (one
// undo step each, undone exactly), the gear and the thumbnail actions, and
// the row drawing checked by arithmetic.
#include "layer_tree_fixture.h"
#include "support/document_state.h"

#include "ui/panels/layer_list_view.h"

#include "engine/history/manga_history.h"
#include "engine/image/image32.h"
#include "engine/support/held_keys.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>

namespace layer_list_view_test {

using paneltest::BuildLayerTree;
using paneltest::kRowLayer;
using paneltest::kTreeRows;
using paneltest::LayerNames;
using paneltest::ParentIdOf;
using paneltest::TLayerDrop;

constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr int kNameX = 150; // right of every column, left of the gear

class LayerListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::ClearHeldKeys();
        BuildLayerTree(editor);
        view.Resize(editor.View(), kWidth, kHeight);
    }
    void TearDown() override { vorn::ClearHeldKeys(); }

    vorn::CMangaDocument& doc() { return *editor.Document(); }
    vorn::CMangaView* cv() { return editor.View(); }
    int historyCount() const { return editor.History()->count; }

    // Press, a move to the release point, release: the drag of a row.
    int drag(int fromY, int toY, int toX = kNameX)
    {
        vorn::TLayerListAction action;
        (void)view.OnPointerMove(cv(), kNameX, fromY);
        (void)view.OnPointerPress(nullptr, cv(), kNameX, fromY, 1, &action);
        (void)view.OnPointerMove(cv(), toX, toY);
        return view.OnPointerRelease(cv(), editor.History(), toX, &action);
    }

    vorn::CMangaEditor editor;
    vorn::CLayerListView view;
};

std::uint32_t Channel(vorn::TBpp32 c, int shift)
{
    return (c >> shift) & 0xffu;
}

// Colour-only normal blend of c over an opaque ground at the opacity, per
// channel: ground + (c - ground) x opacity / 255.
bool NearBlend(vorn::TBpp32 actual, vorn::TBpp32 ground, vorn::TBpp32 c, int opacity)
{
    for (int shift : {0, 8, 16}) {
        const double g = Channel(ground, shift);
        const double expected = g + (static_cast<double>(Channel(c, shift)) - g) * opacity / 255.0;
        if (std::abs(static_cast<double>(Channel(actual, shift)) - expected) > 1.5)
            return false;
    }
    return true;
}

TEST(LayerListView_NoDocument, ShowsTheBackgroundAndChangesNothing)
{
    vorn::CLayerListView view;
    view.Resize(nullptr, 120, 80);
    view.SetBackgroundColor(0xff445566u);
    vorn::TLayerListAction action;
    EXPECT_EQ(view.OnPointerPress(nullptr, nullptr, 10, 10, 1, &action), 0x181);
    EXPECT_EQ(action.action, -1);
    EXPECT_EQ(view.OnPointerMove(nullptr, 12, 40), 0);
    EXPECT_EQ(view.OnPointerRelease(nullptr, nullptr, 12, &action), 0);
    view.Paint(nullptr, nullptr);
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 120; x += 7)
            ASSERT_EQ(view.Image().GetPixel(x, y), 0xff445566u) << x << "," << y;
}

TEST_F(LayerListViewTest, RowsFromTheTopShowTheTopmostLayersAndFollowTheScroll)
{
    for (int t = 0; t < kTreeRows; ++t) {
        view.pointerY = 40 * t + 5;
        const int row = view.RowAtPointer(cv(), nullptr);
        ASSERT_EQ(row, kTreeRows - 1 - t);
        EXPECT_EQ(view.LayerIndexAtRow(cv(), row), kRowLayer[static_cast<std::size_t>(row)]);
    }
    view.pointerY = 40 * kTreeRows + 5;
    EXPECT_EQ(view.RowAtPointer(cv(), nullptr), -1) << "below the last row";
    view.pointerY = kHeight;
    EXPECT_EQ(view.RowAtPointer(cv(), nullptr), -1) << "outside the image";
    EXPECT_EQ(view.LayerIndexAtRow(cv(), kTreeRows), doc().LayerCount());
    EXPECT_EQ(view.LayerIndexAtRow(cv(), -1), 0);

    // A list only two rows tall scrolls by the rows it cannot show.
    QScrollBar bar(Qt::Vertical);
    view.Attach(&bar, 0);
    view.Resize(cv(), kWidth, 80);
    EXPECT_EQ(bar.maximum(), kTreeRows * 40 - 80);
    EXPECT_EQ(bar.pageStep(), 80);
    EXPECT_EQ(bar.singleStep(), 40);
    bar.setValue(40);
    view.pointerY = 5;
    EXPECT_EQ(view.RowAtPointer(cv(), nullptr), kTreeRows - 2) << "the second row from the top";
}

TEST_F(LayerListViewTest, DropSlotsFollowTheThirdsOfARow)
{
    view.draggedLayer = 7;
    const struct {
        int y;
        int slot;
        bool into;
    } kCases[] = {
        {5, 7, false},    // upper third of the top row: above it
        {20, 6, false},   // middle of a plain layer counts as below it
        {35, 6, false},   // lower third
        {52, 6, false},   // last pixel of the upper third of "Closed"
        {53, 5, true},    // first pixel of its middle third: into the folder
        {66, 5, true},    // last pixel of the middle third
        {67, 5, false},   // lower third of "Closed"
        {100, 4, true},   // middle of the open folder
        {110, 4, false},  // lower third of "Open"
        {285, 0, false},  // upper third of the row below the last
        {300, -1, false}, // lower down there is no slot
        {330, -1, false},
    };
    for (const auto& c : kCases) {
        view.pointerY = c.y;
        const vorn::TLayerDropSlot drop = view.DropSlot(cv());
        EXPECT_EQ(drop.slot, c.slot) << "y " << c.y;
        EXPECT_EQ(drop.into, c.into) << "y " << c.y;
    }
    view.draggedLayer = -1;
    view.pointerY = 60;
    EXPECT_EQ(view.DropSlot(cv()).slot, -1) << "nothing dragged";
}

TEST_F(LayerListViewTest, PressInTheLockColumnChangesNothing)
{
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
    vorn::TLayerListAction action;
    EXPECT_EQ(view.OnPointerPress(nullptr, cv(), 25, 100, 1, &action), 0x21) << "row of \"Open\"";
    EXPECT_EQ(action.action, 2);
    EXPECT_EQ(action.layer, 4);
    EXPECT_FALSE(view.dragging);
    EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before);
}

TEST_F(LayerListViewTest, VisibilityDragFlipsEachCrossedRowOnceAndRecordsNoStep)
{
    const int steps = historyCount();
    doc().GetLayer(4)->visible = 0; // "Open" starts hidden: it flips to shown
    vorn::TLayerListAction action;
    EXPECT_EQ(view.OnPointerPress(nullptr, cv(), 10, 20, 1, &action), 0x1a1);
    EXPECT_FALSE(doc().GetLayer(7)->visible);
    // Down over "Closed", "Open", "InOpen"; x anywhere in the row.
    EXPECT_EQ(view.OnPointerMove(cv(), 200, 60), 0x120);
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 61), 0) << "the same row again";
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 100), 0x120);
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 140), 0x120);
    // Back up: nothing flips back.
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 100), 0);
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 20), 0);
    (void)view.OnPointerRelease(cv(), editor.History(), 10, &action);
    const bool expected[paneltest::kTreeLayers] = {true, true, true, false, true, true, false, false};
    for (int i = 0; i < paneltest::kTreeLayers; ++i)
        EXPECT_EQ(doc().GetLayer(i)->visible != 0, expected[i]) << "layer " << i;
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(historyCount(), steps);
    EXPECT_FALSE(view.visibilityDrag);
    EXPECT_EQ(view.OnPointerMove(cv(), 10, 180), 0) << "the drag ended at the release";
}

TEST_F(LayerListViewTest, ShiftOnAVisibilityBoxFlipsEveryOtherLayer)
{
    vorn::SetKeyHeld(16);
    vorn::TLayerListAction action;
    (void)view.OnPointerPress(nullptr, cv(), 10, 100, 1, &action); // "Open"
    for (int i = 0; i < doc().LayerCount(); ++i)
        EXPECT_EQ(doc().GetLayer(i)->visible != 0, i == 4) << "layer " << i;
    EXPECT_FALSE(view.visibilityDrag);
}

TEST_F(LayerListViewTest, EachDropIsOneUndoStepThatUndoRestoresExactly)
{
    const TLayerDrop kCases[] = {
        {"into the closed folder (middle third)", 20, 60,
         {L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Top", L"Closed"}, 6, 7},
        {"between the open and the closed folder: below the closed folder's members", 20, 70,
         {L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"Top", L"InClosed", L"Closed"}, 5, -1},
        {"into the open folder", 20, 100,
         {L"Base", L"Clip", L"Mask", L"InOpen", L"Top", L"Open", L"InClosed", L"Closed"}, 4, 5},
        {"below the last row", 20, 285,
         {L"Top", L"Base", L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Closed"}, 0, -1},
        {"the bottom layer above the top row", 260, 5,
         {L"Clip", L"Mask", L"InOpen", L"Open", L"InClosed", L"Closed", L"Top", L"Base"}, 7, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        BuildLayerTree(editor);
        view.Resize(cv(), kWidth, kHeight);
        // The press makes the dragged layer active; that is no part of the
        // step.
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
        const int steps = historyCount();
        EXPECT_EQ(drag(c.fromY, c.toY), 0x920);
        EXPECT_EQ(LayerNames(doc()), c.order);
        EXPECT_EQ(doc().GetLayer(c.moved)->parentId, ParentIdOf(doc(), c.parentIndex));
        EXPECT_EQ(historyCount(), steps + 1);
        (void)editor.Undo();
        EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before);
    }
}

TEST_F(LayerListViewTest, ShortOrRefusedDragsMoveNothing)
{
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
    const int steps = historyCount();
    // 19 pixels down from the top row's lower third reach the middle of the
    // closed folder, but a drag under half a row never drops.
    EXPECT_EQ(drag(35, 54), 0);
    // Onto its own place.
    EXPECT_EQ(drag(20, 30), 0);
    EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before);
    EXPECT_EQ(historyCount(), steps);
}

TEST_F(LayerListViewTest, ReleasingTheDeferredLayerOfASelectionSelectsOnlyIt)
{
    doc().SetActiveLayer(1);
    doc().layers.SetSelected(0, true);
    vorn::TLayerListAction action;
    (void)view.OnPointerPress(nullptr, cv(), kNameX, 260, 1, &action); // "Base", one of two selected
    EXPECT_EQ(view.deferredLayer, 0);
    EXPECT_EQ(doc().layers.SelectedCount(), 2) << "the selection stays for a drag";
    (void)view.OnPointerRelease(cv(), editor.History(), kNameX, &action);
    EXPECT_EQ(doc().ActiveIndex(), 0);
    EXPECT_EQ(doc().layers.SelectedCount(), 1);
}

TEST_F(LayerListViewTest, PressOnAFolderIconOpensItAndMakesItActive)
{
    vorn::TLayerListAction action;
    EXPECT_EQ(view.OnPointerPress(nullptr, cv(), 50, 60, 1, &action), 0x981);
    EXPECT_TRUE(doc().GetLayer(6)->IsFolderOpen());
    EXPECT_EQ(doc().ActiveIndex(), 6);
    view.pointerY = 5;
    EXPECT_EQ(view.RowAtPointer(cv(), nullptr), kTreeRows) << "one row more";
}

TEST_F(LayerListViewTest, ModifierPressesAskThePanel)
{
    vorn::TLayerListAction action;
    vorn::SetKeyHeld(16);
    EXPECT_EQ(view.OnPointerPress(nullptr, cv(), kNameX, 140, 1, &action), 0x1a1);
    EXPECT_EQ(action.action, 4);
    EXPECT_EQ(action.layer, 3);
    (void)view.OnPointerRelease(cv(), editor.History(), kNameX, &action);
    vorn::ClearHeldKeys();

    vorn::SetKeyHeld(17);
    (void)view.OnPointerPress(nullptr, cv(), kNameX, 140, 1, &action);
    EXPECT_EQ(action.action, 5);
    EXPECT_EQ(action.layer, 3);
    (void)view.OnPointerRelease(cv(), editor.History(), kNameX, &action);

    // Over a thumbnail (x from 56 to 95 for this row of depth 1 at scale 1)
    // Ctrl asks for a selection from the layer's pixels; with Shift as
    // well, an added one.
    (void)view.OnPointerMove(cv(), 50, 140);
    EXPECT_EQ(view.thumbnailHoverRow, -1) << "left of the thumbnail";
    (void)view.OnPointerMove(cv(), 70, 140);
    EXPECT_EQ(view.thumbnailHoverRow, 3);
    (void)view.OnPointerPress(nullptr, cv(), 70, 140, 1, &action);
    EXPECT_EQ(action.action, 6);
    EXPECT_EQ(action.thumbnailLayer, 3);
    (void)view.OnPointerRelease(cv(), editor.History(), 70, &action);
    vorn::SetKeyHeld(16);
    (void)view.OnPointerMove(cv(), 70, 140);
    (void)view.OnPointerPress(nullptr, cv(), 70, 140, 1, &action);
    EXPECT_EQ(action.action, 7);
    vorn::ClearHeldKeys();
    view.RefreshThumbnailHover(cv());
    EXPECT_EQ(view.thumbnailHoverRow, -1) << "Ctrl released";
}

TEST_F(LayerListViewTest, ReleaseInTheGearColumnAsksForTheRowsProperties)
{
    vorn::CImage32 gear(18, 18);
    gear.Fill(0xff000000u);
    view.SetGearIcon(&gear);
    EXPECT_EQ(view.GearZoneLeft(), kWidth - 18 - 4);
    vorn::TLayerListAction action;
    (void)view.OnPointerMove(cv(), 290, 140);
    (void)view.OnPointerPress(nullptr, cv(), 290, 140, 1, &action);
    (void)view.OnPointerRelease(cv(), editor.History(), 290, &action);
    EXPECT_EQ(action.action, 3);
    EXPECT_EQ(action.layer, 3);
    (void)view.OnPointerPress(nullptr, cv(), 200, 140, 1, &action);
    (void)view.OnPointerRelease(cv(), editor.History(), 200, &action);
    EXPECT_EQ(action.action, -1) << "left of the gear";
}

TEST_F(LayerListViewTest, RowsAreDrawnWhereTheGeometrySaysInTheirColours)
{
    const vorn::TBpp32 ground = 0xff808080u;
    view.Paint(nullptr, cv());
    const vorn::CImageView& image = view.Image();
    // The active top row: white under the highlight at 128 right of the box.
    EXPECT_TRUE(NearBlend(image.GetPixel(kNameX, 5), 0xffffffffu, vorn::ListHighlightColor(), 128));
    // A row that is neither active nor hovered stays white.
    EXPECT_EQ(image.GetPixel(kNameX, 45), 0xffffffffu);
    // Frame lines: every row's top line, the box's right edge.
    for (int y : {0, 40, 80, 120})
        EXPECT_EQ(image.GetPixel(kNameX, y), vorn::CLayerListView::kFrameColour) << y;
    EXPECT_EQ(image.GetPixel(19, 50), vorn::CLayerListView::kFrameColour);
    // The visibility dot of a shown layer darkens the box's centre ring.
    EXPECT_LT(Channel(image.GetPixel(10, 20 + 4), 0), 255u);
    // Indentation: the member of a folder starts 20 pixels in, a clipping
    // layer 10; left of it the list's ground shows.
    EXPECT_EQ(image.GetPixel(10, 125), ground) << "\"InOpen\"";
    EXPECT_EQ(image.GetPixel(5, 205), ground) << "\"Clip\"";
    EXPECT_NE(image.GetPixel(25, 125), ground);
    // Nothing below the last row.
    EXPECT_EQ(image.GetPixel(kNameX, 300), ground);
}

TEST_F(LayerListViewTest, ADragShowsWhereTheRowWouldLand)
{
    vorn::TLayerListAction action;
    (void)view.OnPointerMove(cv(), kNameX, 20);
    (void)view.OnPointerPress(nullptr, cv(), kNameX, 20, 1, &action);

    // Between "Open" and "Closed": an insertion line on the boundary at
    // y = (rows - slot) x 40 = 80.
    (void)view.OnPointerMove(cv(), kNameX, 70);
    view.Paint(nullptr, cv());
    EXPECT_TRUE(view.dropTargetShown);
    EXPECT_TRUE(NearBlend(view.Image().GetPixel(kNameX, 81), 0xffffffffu, vorn::ListAccentColor(), 192));

    // Into the closed folder: five frames round its row (40..79), the third
    // at opacity 128 over the white of the visibility box.
    (void)view.OnPointerMove(cv(), kNameX, 60);
    view.Paint(nullptr, cv());
    EXPECT_TRUE(view.dropTargetShown);
    EXPECT_TRUE(NearBlend(view.Image().GetPixel(2, 60), 0xffffffffu, vorn::ListAccentColor(), 128));

    // Back over itself: no target.
    (void)view.OnPointerMove(cv(), kNameX, 22);
    view.Paint(nullptr, cv());
    EXPECT_FALSE(view.dropTargetShown);
    (void)view.OnPointerRelease(cv(), editor.History(), kNameX, &action);
}

}  // namespace layer_list_view_test
