/*
 * Turns gradients into pixels, and pointer positions into list rows or stops. Both views paint
 * alike: the tool colours are made opaque, the gradient builds its table from them, and the table
 * is drawn over a checkerboard into a bar that is copied into the view's image. The list uses the
 * scroll position in painting and selection alike. In the editor a press picks the stop that later
 * moves drag, until release clears it. Resize comes first, since it sets the sizes that painting
 * and hit testing measure by.
 */
#include "ui/dialogs/gradient_views.h"

#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_drawing.h"

#include "engine/blend/gradient.h"
#include "engine/blend/gradient_line.h"
#include "engine/brush/tool_settings.h"
#include "engine/support/interface_style.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kCheckerLight = 0xffffffffu;
constexpr TBpp32 kCheckerDark = 0xffd0d0d0u;
constexpr int kCheckerCell = 8;
constexpr TBpp32 kListGround = 0xff808080u;
constexpr TBpp32 kRowOutline = 0xff404040u;

// A linear, clamped line from (0, 0) to (width, 0): column x shows table
// entry trunc(x / width x 65535).
TGradientLine BarLine(int width)
{
    TGradientLine line;
    line.Set(0.0, 0.0, width, 0.0, 0, 0);
    line.keepAlpha = false;
    return line;
}

// The checkerboard, then the gradient over it, on the whole image.
void DrawGradientBar(CImage32& target, TGradientTable& table)
{
    (void)target.FillChecker(kCheckerLight, kCheckerDark, kCheckerCell);
    (void)FillGradientTable32(target, nullptr, TRect(0, 0, target.width, target.height), 0, 0,
                              BarLine(target.width), &table.entries);
}

// The column of a stop's marker on the bar. Stored gradients may carry any
// position: NaN counts as 0, the rest is kept to 0..1.
int MarkerOffset(int barWidth, double position)
{
    const double p = position > 0.0 ? std::min(position, 1.0) : 0.0;
    // On a bar 200 wide, 0.25 gives column 50 and 1.0 gives 200, one past the last column; the
    // view's margin leaves room for that marker.
    return static_cast<int>(barWidth * p);
}

} // namespace

// --- List ------------------------------------------------------------------------------------

void CGradientListView::Attach(const std::vector<TGradient>* list, QAbstractSlider* bar)
{
    // Only the pointer is kept, so the vector must outlive the view or be replaced by another
    // Attach.
    gradients = list;
    scrollBar = bar;
}

void CGradientListView::Resize(int width, int height)
{
    (void)image.Resize(std::max(1, width), std::max(1, height));
    // The range follows the row count at this moment; after gradients are added or removed,
    // another Resize brings it up to date.
    setScrollBarRange(scrollBar, Count(), kRowHeight, height);
}

void CGradientListView::SetCurrent(int i)
{
    if (i >= 0 && i < Count())
        current = i;
}

void CGradientListView::SelectAt(int x, int y)
{
    (void)x;
    const int p = y + scrollBarValue(scrollBar);
    // Integer division rounds toward zero, so without this test -5 would select row 0. With the
    // scroll at 40, a press at y 50 gives 90 / 30, row 3.
    if (p < 0)
        return;
    const int row = p / kRowHeight;
    if (row < Count())
        current = row;
}

void CGradientListView::Paint(QPainter* painter, const CToolSettings& settings, int paintX, int paintY)
{
    image.Fill(kListGround);
    const TBpp32 fore = settings.ForeColor() | 0xff000000u;
    const TBpp32 back = settings.BackColor() | 0xff000000u;
    const int W = image.width;
    const int scroll = scrollBarValue(scrollBar);
    CImage32 row;
    TGradientTable table;
    if (row.Resize(W, kRowHeight)) {
        for (int n = 0; n < Count(); ++n) {
            const int y = kRowHeight * n - scroll;
            // Rows wholly above or below the image are skipped before their table is built; partly
            // visible ones are still drawn.
            if (y + kRowHeight <= 0 || y >= image.height)
                continue;
            // A gradient that yields no table leaves its row as plain ground, without an outline.
            if (!(*gradients)[static_cast<std::size_t>(n)].BuildTable(table, fore, back))
                continue;
            DrawGradientBar(row, table);
            (void)image.Copy(0, y, row);
            (void)DrawRectOutline32(image, 0, y, W, kRowHeight + 1, kRowOutline, 255);
        }
    }
    // The current row's frame is drawn after all rows, because each outline is one pixel taller
    // than its row and the next row would paint over the shared edge. Two accent frames enclose a
    // white one.
    const int y = kRowHeight * current - scroll;
    (void)DrawRectOutline32(image, 0, y, W, kRowHeight + 1, ListAccentColor(), 255);
    (void)DrawRectOutline32(image, 1, y + 1, W - 2, kRowHeight - 1, ListAccentColor(), 255);
    (void)DrawRectOutline32(image, 2, y + 2, W - 4, kRowHeight - 3, 0xffffffffu, 255);
    image.DrawAt(painter, paintX, paintY);
}

// --- Editor ----------------------------------------------------------------------------------

void CGradientEditView::Resize(int width, int height)
{
    (void)bar.Resize(std::max(1, width - 2 * kMargin), std::max(1, height));
    (void)image.Resize(std::max(1, width), std::max(1, height));
}

int CGradientEditView::HitTest(const TGradient& gradient, int x, int y) const
{
    for (int i = 0; i < gradient.StopCount(); ++i) {
        // The margin turns the bar column into a view column, the centre of the 9-pixel square
        // that Paint draws from h + 6 to h + 14. Its corners lie about 5.7 pixels out, within the
        // hit radius.
        const double mx = MarkerOffset(bar.width, gradient.Stop(i)->position) + kMargin;
        const double my = bar.height / 2;
        const double dx = x - mx;
        const double dy = y - my;
        if (std::sqrt(dx * dx + dy * dy) <= kHitRadius)
            return i;
    }
    return -1;
}

int CGradientEditView::OnPointerPress(const TGradient& gradient, int x, int y)
{
    const int index = HitTest(gradient, x, y);
    // A press that misses every marker keeps the earlier selection.
    if (index >= 0) {
        selected = index;
        dragged = index;
    }
    return index;
}

void CGradientEditView::OnPointerMove(TGradient& gradient, int x, int y)
{
    (void)y;
    const int count = gradient.StopCount();
    // The gradient is passed in anew on each move, so the index is checked against its present
    // stop count.
    if (dragged < 0 || dragged >= count)
        return;
    // With a bar 200 wide, x = 60 gives (60 - 10) / 200 = 0.25; positions beyond the bar are held
    // at its ends.
    const double p = std::clamp((x - kMargin) / static_cast<double>(bar.width), 0.0, 1.0);
    TGradientStop* stop = gradient.Stop(dragged);
    const TGradientStop* previous = gradient.Stop(dragged - 1);
    const TGradientStop* next = gradient.Stop(dragged + 1);
    // A position at or past a neighbour is ignored, not clamped: between stops at 0.2 and 0.6, a
    // jump to 0.7 leaves the stop where it last was. This keeps the stops in order.
    if ((!previous || p > previous->position) && (!next || p < next->position))
        stop->position = p;
    // An end stop may just have moved, so both ends are put back. With a single stop the second
    // assignment wins and leaves it at 1.
    if (dragged == 0 || dragged == count - 1) {
        gradient.Stop(0)->position = 0.0;
        gradient.Stop(count - 1)->position = 1.0;
    }
}

void CGradientEditView::Paint(QPainter* painter, const CToolSettings& settings, const TGradient& gradient,
                              TBpp32 background, int paintX, int paintY)
{
    const TBpp32 fore = settings.ForeColor() | 0xff000000u;
    const TBpp32 back = settings.BackColor() | 0xff000000u;
    TGradientTable table;
    image.Fill(background);
    // When no table can be built, the markers are still drawn, on the plain background.
    if (gradient.BuildTable(table, fore, back)) {
        DrawGradientBar(bar, table);
        (void)image.Copy(kMargin, 0, bar);
    }
    const int middle = image.height / 2;
    for (int i = 0; i < gradient.StopCount(); ++i) {
        const int h = MarkerOffset(bar.width, gradient.Stop(i)->position);
        (void)image.FillRect(h + 6, middle - 4, 9, 9, 0xff000000u);
        (void)image.FillRect(h + 8, middle - 2, 5, 5, i == selected ? ListAccentColor() : 0xffffffffu);
    }
    image.DrawAt(painter, paintX, paintY);
}

} // namespace vorn
