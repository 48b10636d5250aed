// The brush list's rows, hits, drags and drawing, on a fixture of groups
// (open, closed, empty) with a brush whose group does not exist.
#include "ui/panels/brush_list_view.h"

#include "engine/brush/brush_info.h"
#include "engine/image/image32.h"

#include <QScrollBar>

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace brush_list_view_test {

// Rows at 20 pixels:
//   0 "A" (open: 1, 3, 5)   1 brush 1   2 brush 3   3 brush 5
//   4 "B" (closed: 4)       5 "Empty"   6 brush 0   7 brush 2   8 brush 7
// brush 6 names group 7, which does not exist.
class BrushListViewTest : public ::testing::Test {
protected:
    // Groups and brushes are filled before Attach and Resize, so both calls already see the
    // complete set of nine rows.
    void SetUp() override
    {
        // The position is the brush's index and the value is an index into view.groups; -1 leaves
        // the brush ungrouped.
        const int groupOf[8] = {-1, 0, -1, 0, 1, 0, 7, -1};
        for (int i = 0; i < 8; ++i) {
            vorn::CBrushInfo brush;
            brush.name = L"b" + std::to_wstring(i);
            brush.group = groupOf[i];
            // Equal size and R keep the size text in its normal colour; a difference between the
            // two turns it red.
            brush.size = brush.R = 10.0 + i;
            brushes.push_back(brush);
        }
        view.groups = {{true, L"A"}, {false, L"B"}, {true, L"Empty"}};
        bar.setRange(0, 0);
        view.Attach(&bar, 0, &brushes);
        view.Resize(200, 400);
    }

    // Five pixels below the row's top edge, for an unscrolled list: row 6 gives 125.
    static int rowY(int row) { return row * 20 + 5; }

    // The number in a name is the brush's starting index, so after a move the result shows where
    // each brush went.
    std::vector<int> names() const
    {
        std::vector<int> out;
        for (const vorn::CBrushInfo& b : brushes)
            out.push_back(std::stoi(b.name.substr(1)));
        return out;
    }

    // Presses and moves but does not release, so the caller can check what OnPointerRelease
    // returns. Neighbouring rows are 20 pixels apart, more than the 14 that start a drag, so a
    // single move is enough.
    void drag(int fromRow, int toRow, int x = 50)
    {
        (void)view.OnPointerPress(x, rowY(fromRow), 1);
        view.OnPointerMove(x, rowY(toRow));
    }

    std::vector<vorn::CBrushInfo> brushes;
    vorn::CBrushListView view;
    QScrollBar bar{Qt::Vertical};
};

TEST_F(BrushListViewTest, RowsFollowGroupsAndHideClosedAndOrphanedBrushes)
{
    // Three headers, three members of A and three ungrouped brushes make nine; brushes 4 and 6 get
    // no row.
    EXPECT_EQ(view.RowCount(), 9);
    EXPECT_EQ(bar.maximum(), 0) << "all rows fit";
    // Nine rows take 180 pixels, so a height of 100 leaves 80 to scroll.
    view.Resize(200, 100);
    EXPECT_EQ(bar.maximum(), 80);
    EXPECT_EQ(bar.singleStep(), 20);

    // The index counts groups when onGroup is true and brushes otherwise. Y 180 is the first pixel
    // below the last row. The view is 100 high here, yet y 165 still hits brush 7: HitTest does
    // not clip to the view's height.
    const struct {
        int y;
        int index;
        bool onGroup;
    } kHits[] = {{0, 0, true}, {19, 0, true}, {20, 1, false}, {45, 3, false}, {65, 5, false}, {85, 1, true},
                 {105, 2, true}, {125, 0, false}, {145, 2, false}, {165, 7, false}, {180, -1, false},
                 {-1, -1, false}};
    for (const auto& h : kHits) {
        // Starts as true, so a brush row or a miss passes only if HitTest itself writes false.
        bool onGroup = true;
        EXPECT_EQ(view.HitTest(h.y, onGroup), h.index) << h.y;
        EXPECT_EQ(onGroup, h.onGroup) << h.y;
    }
    for (const auto& [brush, row] : {std::pair{1, 1}, {5, 3}, {0, 6}, {7, 8}, {4, -1}, {6, -1}})
        EXPECT_EQ(view.RowOf(brush), row) << brush;
    // With hoverOnGroup set, RowOf reads its argument as a group index instead of a brush index,
    // so the same 0 now means header A and not brush 0. Group 3 is past the end and gives -1.
    view.hoverOnGroup = true;
    for (const auto& [group, row] : {std::pair{0, 0}, {1, 4}, {2, 5}, {3, -1}})
        EXPECT_EQ(view.RowOf(group), row) << group;

    // QScrollBar clamps setValue to its range, so the maximum has to allow 40 first. Y 5 then
    // stands for 45 in the list, which is row 2, brush 3.
    bar.setMaximum(80);
    bar.setValue(40);
    bool onGroup = false;
    EXPECT_EQ(view.HitTest(5, onGroup), 3) << "scrolled by two rows";
}

TEST_F(BrushListViewTest, HeaderPressTogglesOnlyGroupsWithMembers)
{
    const vorn::TBrushListPress open = view.OnPointerPress(10, rowY(0), 1);
    EXPECT_FALSE(open.selectionChanged);
    EXPECT_FALSE(view.groups[0].expanded);
    EXPECT_FALSE(view.pressed) << "a header arms no drag";
    // Closing A takes its three members out of the nine rows.
    EXPECT_EQ(view.RowCount(), 6);
    // With A closed, B is row 1 and Empty row 2.
    (void)view.OnPointerPress(10, rowY(1), 2);
    EXPECT_FALSE(view.groups[1].expanded) << "right button does not toggle";
    (void)view.OnPointerPress(10, rowY(1), 1);
    // B's single member now occupies row 2, which is why Empty is pressed at row 3 next.
    EXPECT_TRUE(view.groups[1].expanded);
    (void)view.OnPointerPress(10, rowY(3), 1);
    EXPECT_TRUE(view.groups[2].expanded) << "an empty group stays as it was";
}

TEST_F(BrushListViewTest, PressSelectsWithTheLeftButtonOnlyAndArmsADrag)
{
    // Button 2 is the right one: its press records the brush for a drag but leaves the selection
    // at -1.
    const vorn::TBrushListPress right = view.OnPointerPress(50, rowY(6), 2);
    EXPECT_FALSE(right.selectionChanged);
    EXPECT_EQ(view.selected, -1);
    EXPECT_TRUE(view.pressed);
    EXPECT_EQ(view.pressedIndex, 0);
    (void)view.OnPointerRelease(50, rowY(6), 2);

    const vorn::TBrushListPress left = view.OnPointerPress(50, rowY(6), 1);
    EXPECT_TRUE(left.selectionChanged);
    EXPECT_EQ(left.index, 0);
    EXPECT_EQ(view.selected, 0);
    // selectionChanged reports a difference from the previous selection, not merely that a brush
    // was hit.
    EXPECT_FALSE(view.OnPointerPress(50, rowY(6), 1).selectionChanged) << "the same brush again";
    EXPECT_FALSE(view.OnPointerPress(50, 300, 1).selectionChanged) << "empty space";
}

TEST_F(BrushListViewTest, DragThresholdCountsVerticalMovementOnly)
{
    (void)view.OnPointerPress(50, 125, 1);
    // The view adds up the vertical distance of each move: 0, then 6, 6 and 1 make 13, although
    // the pointer ends one pixel from the press. The 100 pixels sideways count for nothing. One
    // more pixel makes 14 and starts the drag.
    view.OnPointerMove(150, 125);
    view.OnPointerMove(10, 131);
    view.OnPointerMove(10, 125);
    view.OnPointerMove(10, 126);
    EXPECT_FALSE(view.IsDragging()) << "13 pixels up and down: a click";
    view.OnPointerMove(10, 127);
    EXPECT_TRUE(view.IsDragging());
}

TEST_F(BrushListViewTest, DragOntoABrushOfAnotherGroupMovesItThereAndSelectsIt)
{
    drag(7, 3); // brush 2 onto brush 5 in group A
    const vorn::TBrushListRelease r = view.OnPointerRelease(50, rowY(3), 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.index, 5);
    EXPECT_TRUE(r.changed);
    // Taking b2 out of index 2 shifts b3, b4 and b5 down by one, so b2 lands at index 5, just
    // behind the brush it was dropped on.
    EXPECT_EQ(names(), (std::vector<int>{0, 1, 3, 4, 5, 2, 6, 7}));
    EXPECT_EQ(brushes[5].group, 0);
    EXPECT_EQ(view.selected, 5);
    EXPECT_FALSE(view.pressed);

    // And back up: the brushes between move one place down.
    drag(1, 8); // brush at index 1 (b1) onto b7
    // A has four members by now, so B is row 5, Empty row 6, b0 row 7 and b7 row 8; the total is
    // still nine.
    EXPECT_EQ(view.OnPointerRelease(50, rowY(8), 1).code, 1);
    EXPECT_EQ(names(), (std::vector<int>{0, 3, 4, 5, 2, 6, 7, 1}));
    EXPECT_EQ(brushes[7].group, -1);
}

TEST_F(BrushListViewTest, DropOnAHeaderRegroupsAndOpensTheGroupWithoutMoving)
{
    drag(6, 4); // brush 0 onto the closed group B
    const vorn::TBrushListRelease r = view.OnPointerRelease(50, rowY(4), 1);
    // Code 0 does not mean that nothing happened: a regrouping without a new position shows in the
    // changed flag alone.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(brushes[0].group, 1);
    EXPECT_TRUE(view.groups[1].expanded);
    EXPECT_EQ(names(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // With B open, its members b0 and b4 are rows 5 and 6, so this drags b4. The list has ten
    // rows, and row 12 lies below them.
    drag(6, 12); // onto empty space
    const vorn::TBrushListRelease none = view.OnPointerRelease(50, rowY(12), 1);
    EXPECT_EQ(none.code, 0);
    EXPECT_FALSE(none.changed);
}

TEST_F(BrushListViewTest, GearColumnReleaseReportsTwoAlsoAfterAMove)
{
    vorn::CImage32 gear(12, 12);
    view.SetGearIcon(&gear);
    (void)view.OnPointerPress(190, rowY(6), 1);
    const vorn::TBrushListRelease click = view.OnPointerRelease(190, rowY(6), 1);
    EXPECT_EQ(click.code, 2);
    EXPECT_FALSE(click.changed);
    (void)view.OnPointerPress(183, rowY(6), 1);
    // In this 200 pixel wide view the gear column begins somewhere after x 183 and no later than
    // 190.
    EXPECT_EQ(view.OnPointerRelease(183, rowY(6), 1).code, 0) << "left of the gear column";

    drag(7, 8, 190);
    const vorn::TBrushListRelease moved = view.OnPointerRelease(190, rowY(8), 1);
    // The gear's code 2 takes precedence over the 1 of a completed move, so a caller has to read
    // changed as well to notice the new order.
    EXPECT_EQ(moved.code, 2);
    EXPECT_TRUE(moved.changed) << "the move was made all the same";
    EXPECT_EQ(names(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 2}));
}

TEST_F(BrushListViewTest, EmptyListShowsOnlyTheBackground)
{
    brushes.clear();
    view.groups.clear();
    // The vectors were emptied directly, so the scroll range has to be refreshed by hand.
    view.UpdateScrollRange();
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    bool onGroup = false;
    EXPECT_EQ(view.HitTest(5, onGroup), -1);
    EXPECT_FALSE(view.OnPointerPress(5, 5, 1).selectionChanged);
    view.SetBackground(0xff123456u);
    // Paint renders into listImage even when given null, which lets the tests read the pixels
    // without a widget.
    view.Paint(nullptr);
    for (int y = 0; y < 400; y += 37)
        EXPECT_EQ(view.listImage.GetPixel(100, y) & 0xffffffu, 0x123456u) << y;
}

TEST_F(BrushListViewTest, SizeTurnsRedOnceItDiffersFromTheRegisteredSize)
{
    // Repaints, then counts strongly red pixels in the row's size column. The rows are taken from
    // y 0, so the list must not be scrolled.
    const auto redPixels = [&](int row) {
        view.Paint(nullptr);
        int n = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = 20; x < 52; ++x) {
                const vorn::TBpp32 c = view.listImage.GetPixel(x, y);
                n += ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 140 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(redPixels(6), 0);
    brushes[0].size = 8.5;
    EXPECT_GT(redPixels(6), 0);
    // Raising no flag is needed: once R equals 8.5 too, the next paint compares the two values
    // anew and the red is gone.
    brushes[0].R = 8.5;
    EXPECT_EQ(redPixels(6), 0);
}

// The size has its column from 22 to 54 and the name starts at 54: however
// wide the size's digits, selected (bold) or not, they stay in their column
// with a gap before the name, and the name starts where its column does.
TEST_F(BrushListViewTest, SizeStaysInItsColumnApartFromTheName)
{
    constexpr int kRow = 6; // brush 0, ungrouped, drawn from x = 0
    constexpr int kSizeLeft = 22;
    constexpr int kNameLeft = 54;
    constexpr int kGap = 2;
    // The ink columns of the row between the type swatch and the gear.
    const auto inkColumns = [&]() {
        view.Paint(nullptr);
        std::vector<int> columns;
        for (int x = 20; x < 180; ++x)
            for (int y = kRow * 20 + 2; y < kRow * 20 + 19; ++y) {
                const vorn::TBpp32 c = view.listImage.GetPixel(x, y);
                const int luma = (((c >> 16) & 0xff) * 3 + ((c >> 8) & 0xff) * 6 + (c & 0xff)) / 10;
                // Weighted brightness below 170 counts as ink. Leaving the loop at the first such
                // pixel adds a column once, which keeps the list ascending as std::set_difference
                // requires.
                if (luma < 170) {
                    columns.push_back(x);
                    break;
                }
            }
        return columns;
    };
    for (const bool selected : {false, true}) {
        view.SetSelected(selected ? 0 : -1);
        for (const double size : {0.5, 8.5, 14.0, 100.0, 888.0, 999.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << "size " << size << (selected ? ", selected" : ""));
            // Both values change together, so the number is drawn in its unchanged state. The
            // empty name leaves the size as the only text in the row.
            brushes[0].size = brushes[0].R = size;
            brushes[0].name = L"";
            const std::vector<int> sizeInk = inkColumns();
            ASSERT_FALSE(sizeInk.empty()) << "the size is drawn";
            EXPECT_GE(sizeInk.front(), kSizeLeft);
            // The last permitted ink column is 54 - 1 - 2 = 51, which keeps columns 52 and 53
            // blank.
            EXPECT_LE(sizeInk.back(), kNameLeft - 1 - kGap) << "the size runs into the name's column";

            brushes[0].name = L"AirBrush";
            std::vector<int> withName = inkColumns();
            std::vector<int> nameInk;
            // Removing the columns already inked by the size alone leaves those that the name
            // added.
            std::set_difference(withName.begin(), withName.end(), sizeInk.begin(), sizeInk.end(),
                                std::back_inserter(nameInk));
            ASSERT_FALSE(nameInk.empty()) << "the name is drawn";
            EXPECT_GE(nameInk.front(), kNameLeft);
        }
    }
}

TEST(BrushListView_TypeColours, SwatchPerTypeAndWhiteForTheRest)
{
    // Types 5, 16 and -1 show that a number without a colour of its own, even a negative one,
    // gives opaque white.
    const struct {
        int type;
        vorn::TBpp32 colour;
    } kCases[] = {{0, 0xff303030u}, {2, 0xff83e6ffu}, {5, 0xffffffffu}, {9, 0xffff3a3au},
                  {15, 0xffc7aa72u}, {16, 0xffffffffu}, {-1, 0xffffffffu}};
    for (const auto& c : kCases)
        EXPECT_EQ(vorn::BrushTypeColor(c.type), c.colour) << c.type;
}

}  // namespace brush_list_view_test
