// The palette's swatch grid: how many swatches a width holds, hit tests,
// the drag that moves a swatch (not while locked), right clicks, and the
// frames drawn round the hovered and selected swatches.
#include "ui/dialogs/palette_list_view.h"

#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palette_list_view_test {

// Builds n opaque swatches whose colour and name both come from the index: entry 24 is 0xff183048
// and is called "24". After a drag the name therefore still tells where an entry stood at first.
std::vector<vorn::CMangaPalette> Swatches(int n)
{
    std::vector<vorn::CMangaPalette> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({0xff000000u | static_cast<vorn::TBpp32>(i * 0x010203), std::to_wstring(i)});
    return entries;
}

// Reduces the entries to their names in order, so that a whole ordering can be compared in one
// EXPECT_EQ.
std::vector<std::wstring> Names(const std::vector<vorn::CMangaPalette>& entries)
{
    std::vector<std::wstring> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

TEST(PaletteListView_Layout, AWidthHoldsTheSwatchesThatEndBeforeItsLastPixel)
{
    // The expected columns are (width - 1) / 14: 140 / 14 = 10 for a width of 141, 139 / 14 = 9
    // for 140, 19 / 14 = 1 for 20. Rows are the count divided by the columns, rounded up, so 25
    // swatches in nine or ten columns take three.
    const struct {
        int width;
        int count;
        int columns;
        int rows;
    } kCases[] = {
        {141, 25, 10, 3}, // ten cells of 14 end at 140, inside 141
        {140, 25, 9, 3},  // the tenth would end on the last pixel
        {141, 10, 10, 1}, // a full last row adds no row
        {141, 0, 0, 1},   // empty: no columns, one row
        {20, 3, 1, 3},
    };
    for (const auto& c : kCases) {
        std::vector<vorn::CMangaPalette> entries = Swatches(c.count);
        vorn::CPaletteListView view;
        // The view works on the caller's vector, and a drag reorders that same vector. The vector
        // is declared before the view so that it outlives it.
        view.Attach(nullptr, 0, &entries);
        view.Resize(c.width, 100);
        view.Paint(nullptr, nullptr);
        EXPECT_EQ(view.columns, c.columns) << c.width << " / " << c.count;
        EXPECT_EQ(view.rows, c.rows) << c.width << " / " << c.count;
    }
}

TEST(PaletteListView_HitTest, CellsByRowAndColumn)
{
    std::vector<vorn::CMangaPalette> entries = Swatches(25);
    vorn::CPaletteListView view;
    view.Attach(nullptr, 0, &entries);
    view.Resize(141, 100);
    view.Paint(nullptr, nullptr);
    EXPECT_EQ(view.HitTest(0, 0), 0);
    EXPECT_EQ(view.HitTest(13, 13), 0);
    EXPECT_EQ(view.HitTest(14, 0), 1);
    // Column 139 / 14 = 9 and row 15 / 14 = 1 give 1 * 10 + 9 = 19.
    EXPECT_EQ(view.HitTest(139, 15), 19);
    EXPECT_EQ(view.HitTest(140, 0), -1) << "right of the last column";
    // Row 2, column 5 would be index 25, one past the last of the 25 entries, though the cell lies
    // inside the grid.
    EXPECT_EQ(view.HitTest(5 * 14, 2 * 14), -1) << "past the last entry of the last row";
    EXPECT_EQ(view.HitTest(0, 3 * 14), -1) << "below the rows";
}

// The same gesture runs unlocked and locked. A lock leaves the press as it is, still reporting
// swatch 5; what changes is that the release reports nothing and the order stays.
TEST(PaletteListView_Drag, MovesASwatchUnlessLocked)
{
    for (bool locked : {false, true}) {
        std::vector<vorn::CMangaPalette> entries = Swatches(8);
        vorn::CPaletteListView view;
        view.Attach(nullptr, 0, &entries);
        view.locked = locked;
        view.Resize(141, 100);
        view.Paint(nullptr, nullptr);
        // x is 73, and 73 / 14 = 5.
        const vorn::TPaletteAction press = view.OnPointerPress(5 * 14 + 3, 3, 1);
        EXPECT_EQ(press.action, 1);
        EXPECT_EQ(press.index, 5);
        (void)view.OnPointerMove(2 * 14 + 3, 3);
        // Paints in the middle of the gesture, while the swatch is held. The reorder itself
        // doesn't depend on this: the drag further down has no paint here and still moves its
        // swatch.
        view.Paint(nullptr, nullptr);
        const vorn::TPaletteAction release = view.OnPointerRelease();
        if (locked) {
            EXPECT_EQ(release.action, 0);
            EXPECT_EQ(Names(entries), Names(Swatches(8)));
        } else {
            // A release that moved a swatch reports action 1 with the swatch's new index, not the
            // one it was taken from.
            EXPECT_EQ(release.action, 1);
            EXPECT_EQ(release.index, 2);
            EXPECT_EQ(Names(entries),
                      (std::vector<std::wstring>{L"0", L"1", L"5", L"2", L"3", L"4", L"6", L"7"}));
        }
        EXPECT_FALSE(view.dragging);
    }
    // Dragging down a row: the entries between move up.
    std::vector<vorn::CMangaPalette> entries = Swatches(12);
    vorn::CPaletteListView view;
    view.Attach(nullptr, 0, &entries);
    view.Resize(141, 100);
    view.Paint(nullptr, nullptr);
    (void)view.OnPointerPress(1, 1, 1);
    (void)view.OnPointerMove(14 + 1, 14 + 1);
    // The pointer at (15, 15) is over row 1, column 1, which is index 11, the last of the twelve
    // entries.
    EXPECT_EQ(view.OnPointerRelease().index, 11);
    EXPECT_EQ(entries[11].name, L"0");
    EXPECT_EQ(entries[0].name, L"1");
}

TEST(PaletteListView_Drag, ARightClickSelectsNothingARightDragReorders)
{
    std::vector<vorn::CMangaPalette> entries = Swatches(6);
    vorn::CPaletteListView view;
    view.Attach(nullptr, 0, &entries);
    view.Resize(141, 100);
    view.Paint(nullptr, nullptr);
    // A right press reports nothing yet; whether it was a click or a drag is known only at the
    // release.
    EXPECT_EQ(view.OnPointerPress(3 * 14, 2, 2).action, 0);
    (void)view.OnPointerMove(3 * 14, 2);
    // The pointer is still over swatch 3, so the release counts as a right click: action 2, with
    // the swatch in rightIndex.
    const vorn::TPaletteAction click = view.OnPointerRelease();
    EXPECT_EQ(click.action, 2);
    EXPECT_EQ(click.rightIndex, 3);
    (void)view.OnPointerPress(3 * 14, 2, 2);
    (void)view.OnPointerMove(0, 2);
    const vorn::TPaletteAction drag = view.OnPointerRelease();
    EXPECT_EQ(drag.action, 1);
    EXPECT_EQ(entries[0].name, L"3");
    // A release away from every swatch only ends the gesture.
    (void)view.OnPointerPress(0, 2, 1);
    (void)view.OnPointerMove(400, 2);
    EXPECT_EQ(view.OnPointerRelease().action, 0);
}

TEST(PaletteListView_Paint, SwatchesAndFrames)
{
    std::vector<vorn::CMangaPalette> entries = {{0xff112233u, L"a"}, {0xff445566u, L"b"}};
    vorn::CPaletteListView view;
    view.Attach(nullptr, 0, &entries);
    view.Resize(141, 30);
    view.SetSelected(1);
    view.SetSelected(9);
    EXPECT_EQ(view.selectedIndex, 1) << "an index outside is ignored";
    view.Paint(nullptr, nullptr);
    const vorn::CImage32& image = view.Image();
    EXPECT_EQ(image.GetPixel(7, 7), 0xff112233u);
    EXPECT_EQ(image.GetPixel(14 + 7, 7), 0xff445566u);
    // The selected swatch's inner frame replaces its colour's edge in red.
    const vorn::TBpp32 frame = image.GetPixel(14 + 1, 7);
    EXPECT_GT((frame >> 16) & 0xffu, (frame & 0xffu) + 100);
    // Beyond the swatches the checkerboard shows.
    EXPECT_EQ(image.GetPixel(100, 20), 0xffffffffu);
    EXPECT_EQ(image.GetPixel(100, 2), 0xffe8e8e8u);
    view.ClearSelection();
    EXPECT_EQ(view.selectedIndex, -1);
}

}  // namespace palette_list_view_test
