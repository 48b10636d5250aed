/*
 * Lays out, draws and hit-tests a grid of colour swatches and turns pointer events into select,
 * right-click or reorder results. Layout runs inside Paint and stores columns and rows, which
 * HitTest and Resize read later, so a change of size or entries needs a paint before clicks map to
 * the new grid. A press records pressedIndex, moves keep hoverIndex current, and the release
 * compares the two. The pointer methods leave selectedIndex alone; it changes through SetSelected
 * and ClearSelection.
 */
#include "ui/dialogs/palette_list_view.h"

#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_drawing.h"

#include "engine/compose/colour_manager.h"
#include "engine/support/interface_style.h"

#include <algorithm>
#include <iterator>

namespace vorn {

// The small initial image keeps the pointer non-null, as Layout and Paint dereference it even
// before the first Resize.
CPaletteListView::CPaletteListView() : image(std::make_unique<CImageView>(8, 8)) {}

CPaletteListView::~CPaletteListView() = default;

void CPaletteListView::Attach(QAbstractSlider* bar, int offset, std::vector<CMangaPalette>* list)
{
    scrollBar = bar;
    topOffset = offset;
    entries = list;
}

int CPaletteListView::CellSize() const
{
    // At least 1, because Layout and HitTest divide by it.
    return std::max(1, static_cast<int>(UiScale() * 14));
}

int CPaletteListView::ScrollValue() const
{
    return scrollBarValue(scrollBar);
}

template <class TPlace>
void CPaletteListView::Layout(TPlace&& place)
{
    const int c = CellSize();
    const int n = Count();
    int x = 0;
    int y = 0;
    int wrapped = 0;
    columns = -1;
    for (int i = 0; i < n; ++i) {
        place(i, x, y);
        x += c;
        // With c = 14 and width 100, x reaches 98 after the seventh cell and 112 >= 100 ends the
        // row, so columns = 7; at width 98 it ends after six.
        if (x + c >= image->width) {
            if (columns < 0)
                columns = i + 1;
            // No wrap after the last entry, so a list that exactly fills its rows gets no empty
            // row counted.
            if (i != n - 1) {
                y += c;
                wrapped += c;
                x = 0;
            }
        }
    }
    if (columns < 0)
        columns = n;
    rows = wrapped / c + 1;
}

int CPaletteListView::HitTest(int x, int y) const
{
    const int c = CellSize();
    const int col = x / c;
    if (col >= columns)
        return -1;
    const int row = (y + ScrollValue() - topOffset) / c;
    if (row >= rows)
        return -1;
    const int index = col + columns * row;
    // The last row may be partly filled: with 5 columns and 7 entries, column 3 of row 1 gives
    // index 8, which is no entry.
    return index < 0 || index >= Count() ? -1 : index;
}

TPaletteAction CPaletteListView::OnPointerPress(int x, int y, int kind)
{
    TPaletteAction result;
    lastButton = kind;
    const int index = HitTest(x, y);
    if (index == -1)
        return result;
    // Kind 2 reports nothing yet, but still arms the drag so that the release can tell a right
    // click.
    if (kind != 2) {
        result.action = 1;
        result.index = index;
    }
    pressedIndex = index;
    dragging = true;
    return result;
}

TPaletteAction CPaletteListView::OnPointerMove(int x, int y)
{
    hoverIndex = HitTest(x, y);
    return TPaletteAction();
}

TPaletteAction CPaletteListView::OnPointerRelease()
{
    TPaletteAction result;
    const int n = Count();
    const bool pressedValid = pressedIndex >= 0 && pressedIndex < n;
    const bool hoverValid = hoverIndex >= 0 && hoverIndex < n;
    if (dragging && pressedValid && hoverValid) {
        const bool same = hoverIndex == pressedIndex;
        if (same && lastButton == 2) {
            result.action = 2;
            result.rightIndex = hoverIndex;
        } else if (!(locked && !same)) {
            // Each rotate moves one entry and shifts those between by one place. In A B C D E,
            // dragging 1 to 3 gives A C D B E, and 3 to 1 gives A D B C E. The moved entry ends at
            // hoverIndex, which is the index reported.
            auto first = entries->begin();
            if (hoverIndex < pressedIndex)
                std::rotate(first + hoverIndex, first + pressedIndex, first + pressedIndex + 1);
            else if (hoverIndex > pressedIndex)
                std::rotate(first + pressedIndex, first + pressedIndex + 1, first + hoverIndex + 1);
            result.action = 1;
            result.index = hoverIndex;
        }
    }
    // Cleared on every release, so a press that missed or a refused move leaves nothing armed.
    dragging = false;
    pressedIndex = -1;
    return result;
}

void CPaletteListView::SetSelected(int i)
{
    if (i >= 0 && i < Count())
        selectedIndex = i;
}

void CPaletteListView::ClearSelection()
{
    // Dropping the hover too makes a release before the next move do nothing.
    hoverIndex = -1;
    selectedIndex = -1;
}

void CPaletteListView::DrawSwatch(int x, int y, TBpp32 colour)
{
    const int c = CellSize();
    (void)image->FillRect(x, y, c, c, 0xffffffffu);
    (void)image->FillRect(x + 1, y + 1, c - 2, c - 2, colour);
}

void CPaletteListView::Paint(QPainter* painter, CColorManager* manager)
{
    (void)image->FillCheckerOffset(0xffffffffu, 0xffe8e8e8u, 5, 0, 0);
    const int s = ScrollValue();
    const int c = CellSize();
    int hoverX = 0;
    int hoverY = 0;
    bool hoverPlaced = false;
    Layout([&](int i, int x, int y) {
        DrawSwatch(x, y - s, (*entries)[static_cast<std::size_t>(i)].color);
        (void)DrawRectOutline32(*image, x, y - s, c, c, 0xff000000u, 24);
        if (i == hoverIndex) {
            hoverX = x;
            hoverY = y;
            hoverPlaced = true;
        }
    });
    // A second pass, so that the frames lie over all the swatches and their outlines.
    Layout([&](int i, int x, int y) {
        if (i == hoverIndex)
            (void)DrawRectOutline32(*image, x, y - s, c, c, kFrameColour, 128);
        if (i == selectedIndex) {
            (void)DrawRectOutline32(*image, x, y - s, c, c, kFrameColour, 196);
            (void)DrawRectOutline32(*image, x + 1, y + 1 - s, c - 2, c - 2, kFrameColour, 196);
        }
    });
    // Preview of the drag: the pressed entry's colour is shown in the hovered cell, over a
    // whitened grid once that is another cell. The entries themselves change only on release.
    if (dragging && hoverPlaced && !locked && pressedIndex >= 0 && pressedIndex < Count()) {
        if (hoverIndex != pressedIndex)
            (void)image->FillBlend(0xffffffffu, 96);
        DrawSwatch(hoverX, hoverY - s, (*entries)[static_cast<std::size_t>(pressedIndex)].color);
        (void)DrawRectOutline32(*image, hoverX, hoverY - s, c, c, kDragFrameColour, 255);
        (void)DrawRectOutline32(*image, hoverX + 1, hoverY + 1 - s, c - 2, c - 2, kDragFrameColour, 255);
    }
    // Last before display, so frames and checkerboard are converted along with the swatches.
    if (manager)
        manager->ApplyToImage(*image);
    image->DrawAt(painter, 0, topOffset);
}

void CPaletteListView::Resize(int width, int height)
{
    (void)image->Resize(std::max(1, width), std::max(1, height));
    setScrollBarRange(scrollBar, rows, CellSize(), height);
}

} // namespace vorn
