/*
 * Lays out, hit-tests and paints a scrolling list of brushes in foldable groups, and turns pointer
 * input into selection, folding and drag moves. No row positions are stored: RowCount, HitTest,
 * RowOf and Paint each walk the groups in order, a header and then its members if expanded, and
 * last the brushes of group -1, so these walks must agree. A press arms a drag, moves add up its
 * distance and set the hover state, and the release reads that state to reorder or regroup.
 */
#include "ui/panels/brush_list_view.h"

#include "ui/kit/list_scroll_bar.h"

#include "engine/brush/brush_info.h"
#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/support/interface_style.h"
#include "engine/support/number_format.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_fill.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {

constexpr TBpp32 kHeaderColour = 0xffdbdbdbu;
constexpr TBpp32 kFrameColour = 0xff808080u;
constexpr TBpp32 kDragFrameColour = 0xff0000ffu;
constexpr TBpp32 kChangedSizeColour = 0xffff4040u;

int Scaled(double n)
{
    // Cuts off the fraction: at a scale of 1.25, 20 becomes 25 and 22 becomes 27.
    return static_cast<int>(n * UiScale());
}

// Space kept between the size's column and the name.
constexpr int kSizeNameGap = 3;

// The size at its baseline point, narrowed to the room of its column where
// its digits are wider (four bold digits are), so it never runs into the
// name that starts after the column.
void DrawSizeText(QPainter& painter, QPoint baseline, int room, const QString& text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // The ink of the last digit can reach past the advance width, so the larger of the two counts.
    const int width = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
    if (room <= 0 || width <= room) {
        painter.drawText(baseline, text);
        return;
    }
    painter.save();
    // With the origin moved to the baseline point, the scaling leaves the start of the text in
    // place. Only x is narrowed: 36 pixels of text in a room of 29 get a factor of about 0.81.
    painter.translate(baseline);
    painter.scale(static_cast<double>(room) / width, 1.0);
    painter.drawText(QPoint(0, 0), text);
    painter.restore();
}

QFont ListFont(int rowH, bool bold)
{
    QFont font;
    // The division comes first and is whole: a row of 20 gives 6 * 2 = 12 pixels. Qt does not
    // accept a pixel size of 0, hence the lower limit.
    font.setPixelSize(std::max(1, (rowH / 3) * 2));
    font.setWeight(bold ? 75 : 50);
    return font;
}

} // namespace

TBpp32 BrushTypeColor(int type)
{
    static constexpr TBpp32 kColours[16] = {
        0xff303030u, 0xffd0d0d0u, 0xff83e6ffu, 0xffffffffu, 0xff1bbb00u, 0xffffffffu, 0xffffb4feu, 0xffffe4cfu,
        0xffc0b5ffu, 0xffff3a3au, 0xffeee323u, 0xffc6ed74u, 0xff3a59f8u, 0xffbe22ffu, 0xffffac00u, 0xffc7aa72u};
    return type >= 0 && type < 16 ? kColours[type] : 0xffffffffu;
}

void FillTriangle32(CImage32& image, double cx, double cy, double r, double angle, TBpp32 colour, int opacity)
{
    TPointList points;
    // The turns are 0, 120 and 240 degrees in radians. As y grows downwards, angle 0 points up, pi
    // / 2 right and pi down: with r = 5 and pi / 2 the first corner is at cx + 5, cy.
    for (const double turn : {0.0, 2.0943951023931953, 4.1887902047863905})
        points.Push(cx + r * std::sin(angle + turn), cy - r * std::cos(angle + turn));
    TPolygonFill options;
    options.antialias = true;
    options.supersample = true;
    (void)FillPolygonPoints32(image, points, colour, opacity, options);
}

// Keeps both pointers without owning them, so bar and list must stay alive while the view is used.
// The scroll range is not touched; Resize or UpdateScrollRange sets it.
void CBrushListView::Attach(QAbstractSlider* bar, int top, std::vector<CBrushInfo>* list)
{
    scrollBar = bar;
    topOffset = top;
    brushes = list;
}

int CBrushListView::RowHeight() const
{
    return Scaled(20);
}

int CBrushListView::BrushCount() const
{
    return brushes ? static_cast<int>(brushes->size()) : 0;
}

int CBrushListView::ScrollOffset() const
{
    return scrollBarValue(scrollBar);
}

void CBrushListView::Resize(int width, int height)
{
    (void)listImage.Resize(width, height);
    UpdateScrollRange();
}

void CBrushListView::UpdateScrollRange()
{
    // The range depends on RowCount, which changes when a group is folded or a brush changes
    // group. The pointer methods do not call this themselves.
    setScrollBarRange(scrollBar, RowCount(), RowHeight(), listImage.height);
}

void CBrushListView::ScrollToEnd()
{
    scrollToMaximum(scrollBar);
}

void CBrushListView::SetSelected(int index)
{
    // Both are cleared first, so an index out of range ends with no selection instead of the old
    // one.
    hoverBrush = -1;
    selected = -1;
    if (index >= 0 && index < BrushCount()) {
        hoverBrush = index;
        selected = index;
    }
}

// Scans the whole list on each call and answers in list order, so the order of rows within a group
// is the order of the brushes in the list.
std::vector<int> CBrushListView::GroupMembers(int group) const
{
    std::vector<int> members;
    for (int i = 0; i < BrushCount(); ++i)
        if ((*brushes)[static_cast<std::size_t>(i)].group == group)
            members.push_back(i);
    return members;
}

bool CBrushListView::IsShown(int brush) const
{
    if (brush < 0 || brush >= BrushCount())
        return false;
    const int g = (*brushes)[static_cast<std::size_t>(brush)].group;
    // Ungrouped brushes are always shown. A group number without a group counts as hidden, and its
    // range is tested before it is used as an index.
    return g == -1 || (g >= 0 && g < static_cast<int>(groups.size()) && groups[static_cast<std::size_t>(g)].expanded);
}

int CBrushListView::RowCount() const
{
    int rows = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ++rows;
        if (groups[g].expanded)
            rows += static_cast<int>(GroupMembers(static_cast<int>(g)).size());
    }
    // An open group of 3, a closed group of 4 and 2 ungrouped brushes make 1 + 3 + 1 + 2 = 7 rows.
    return rows + static_cast<int>(GroupMembers(-1).size());
}

// The result is a group index if onGroup is set and a brush index if not, so the two must be read
// together; -1 means no row. With topOffset 30, a scroll offset of 45 and rows of 20, the first
// row starts at -15 and y = 30 falls in the third, which covers 25 to 44.
int CBrushListView::HitTest(int y, bool& onGroup) const
{
    onGroup = false;
    const int rowH = RowHeight();
    int top = topOffset - ScrollOffset();
    const auto hits = [&](int rowTop) { return rowTop <= y && y < rowTop + rowH; };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (hits(top)) {
            onGroup = true;
            return static_cast<int>(g);
        }
        top += rowH;
        if (!groups[g].expanded)
            continue;
        for (const int b : GroupMembers(static_cast<int>(g))) {
            if (hits(top))
                return b;
            top += rowH;
        }
    }
    for (const int b : GroupMembers(-1)) {
        if (hits(top))
            return b;
        top += rowH;
    }
    return -1;
}

// Takes index for a group or a brush according to hoverOnGroup, so it fits only an index from the
// current hover state. A brush in a collapsed group has no row and gives -1.
int CBrushListView::RowOf(int index) const
{
    int row = 0;
    if (hoverOnGroup) {
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            if (g == index)
                return row;
            row += 1 + (groups[static_cast<std::size_t>(g)].expanded ? static_cast<int>(GroupMembers(g).size()) : 0);
        }
        return -1;
    }
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        ++row;
        if (!groups[static_cast<std::size_t>(g)].expanded)
            continue;
        for (const int b : GroupMembers(g)) {
            if (b == index)
                return row;
            ++row;
        }
    }
    for (const int b : GroupMembers(-1)) {
        if (b == index)
            return row;
        ++row;
    }
    return -1;
}

bool CBrushListView::IsDragging() const
{
    // The travel must exceed 65 percent of a row, 13 pixels at a height of 20, so a slightly shaky
    // click does not move a brush.
    return dragDistance > static_cast<int>(RowHeight() * 0.65);
}

void CBrushListView::OnPointerMove(int x, int y)
{
    // Travel counts in both directions: 8 down and 8 up make 16, so a drag that returns to its
    // start is still a drag. Moves without a button add to the sum too, which is why a press
    // resets it.
    dragDistance += std::abs(y - pointerY);
    pointerY = y;
    pointerX = x;
    bool onGroup = false;
    const int i = HitTest(y, onGroup);
    // hoverIndex holds either kind of row, hoverBrush only a brush. The release and Paint tell a
    // drop on a group from a drop on a brush by this.
    hoverBrush = onGroup ? -1 : i;
    hoverIndex = i;
    hoverOnGroup = onGroup;
}

TBrushListPress CBrushListView::OnPointerPress(int x, int y, int button)
{
    dragDistance = 0;
    pointerX = x;
    pointerY = y;
    bool onGroup = false;
    const int i = HitTest(y, onGroup);
    TBrushListPress result;
    if (i == -1)
        return result;
    if (onGroup) {
        TBrushGroup& group = groups[static_cast<std::size_t>(i)];
        // An empty group does not fold. Leaving before pressed is set keeps headers from being
        // dragged.
        if (button == 1 && !GroupMembers(i).empty())
            group.expanded = !group.expanded;
        return result;
    }
    if (button == 1 && i != selected) {
        SetSelected(i);
        result.selectionChanged = true;
        result.index = i;
    }
    // Set for every button and also for the brush already selected; the distance travelled decides
    // later whether it was a drag.
    pressed = true;
    pressedIndex = i;
    return result;
}

bool CBrushListView::OverGearColumn(int x) const
{
    // The same width places the icon in DrawBrushRow, so the two must change together.
    return gearIcon && x >= listImage.width - (gearIcon->width + 4);
}

void CBrushListView::MoveBrush(int from, int to)
{
    std::vector<CBrushInfo>& list = *brushes;
    CBrushInfo moved(list[static_cast<std::size_t>(from)]);
    // The brush joins the group of the one it is dropped on, which must be read before the shift
    // overwrites that place. In A B C D, moving 1 to 3 gives A C D B and moving 3 to 1 gives A D B
    // C. The caller checks both indices.
    moved.group = list[static_cast<std::size_t>(to)].group;
    if (from < to)
        for (int k = from; k < to; ++k)
            list[static_cast<std::size_t>(k)] = list[static_cast<std::size_t>(k + 1)];
    else
        for (int k = from; k > to; --k)
            list[static_cast<std::size_t>(k)] = list[static_cast<std::size_t>(k - 1)];
    list[static_cast<std::size_t>(to)] = moved;
    // The indices have shifted, so the selection is set again to follow the moved brush.
    SetSelected(to);
}

TBrushListRelease CBrushListView::OnPointerRelease(int x, int y, int /*button*/)
{
    TBrushListRelease result;
    if (pressed && IsDragging() && pressedIndex >= 0 && pressedIndex < BrushCount()) {
        const int from = pressedIndex;
        // The target comes from the last pointer move, not from the x and y of the release.
        const int to = hoverBrush;
        if (hoverOnGroup && hoverIndex >= 0 && hoverIndex < static_cast<int>(groups.size())) {
            (*brushes)[static_cast<std::size_t>(from)].group = hoverIndex;
            // The brush keeps its place in the list and only its group changes; the group is
            // opened so that the brush does not vanish into it.
            groups[static_cast<std::size_t>(hoverIndex)].expanded = true;
            result.changed = true;
        } else if (to != -1 && to != from && to < BrushCount()) {
            MoveBrush(from, to);
            result.code = 1;
            result.index = to;
            result.changed = true;
        }
    }
    bool onGroup = false;
    // A drop may have rearranged the rows, so this test runs on the new layout.
    const int row = HitTest(y, onGroup);
    if (row != -1 && !onGroup && OverGearColumn(x))
        result.code = 2;
    pressed = false;
    pressedIndex = -1;
    return result;
}

void CBrushListView::DrawGroupHeader(int y, int g)
{
    const int W = listImage.width;
    const int rowH = RowHeight();
    const TBrushGroup& group = groups[static_cast<std::size_t>(g)];
    (void)listImage.FillRectBlend(0, y, W, rowH, kHeaderColour, 255);
    if (hoverOnGroup && hoverIndex == g)
        (void)listImage.FillRectBlend(0, y, W, rowH, 0xffff0000u, 12);
    const int members = static_cast<int>(GroupMembers(g).size());
    // The triangle points down for an open group and right for a closed one; it is faint for an
    // empty group, which a press cannot fold.
    FillTriangle32(listImage, rowH / 2, y + rowH / 2, rowH / 4, group.expanded ? M_PI : M_PI / 2, 0xff000000u,
                   members > 0 ? 255 : 32);
    (void)DrawRectOutline32(listImage, 0, y, W, rowH + 1, kFrameColour, 255);
    QString label = QString::fromStdWString(group.name);
    if (members > 0)
        label += QStringLiteral(" [") + QString::number(members) + QStringLiteral("]");
    if (QImage* surface = listImage.Image()) {
        QPainter painter(surface);
        painter.setFont(ListFont(rowH, false));
        painter.setPen(Qt::black);
        painter.drawText(QRect(static_cast<int>(rowH * 1.5), y, W, rowH), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

void CBrushListView::DrawBrushRow(int x, int y, int b, bool asSelected, bool asHovered)
{
    const int W = listImage.width;
    const int rowH = RowHeight();
    // A row wholly outside the image draws nothing.
    if (!listImage.FillRectBlend(x, y, W, rowH, 0xffffffffu, 255))
        return;
    const CBrushInfo& brush = (*brushes)[static_cast<std::size_t>(b)];
    // A grouped row is indented by x, so highlight and frame take only the width that is left up
    // to the image's right edge.
    const int w = W - x;
    if (asSelected)
        (void)listImage.FillRectBlend(x, y, w, rowH, ListHighlightColor(), 128);
    else if (asHovered)
        (void)listImage.FillRectBlend(x, y, w, rowH, ListHighlightColor(), 24);
    (void)DrawRectOutline32(listImage, x, y, w, rowH + 1, kFrameColour, 255);

    // The colour square takes 70 percent of the row height and sits centred in a square of one
    // row: with rows of 20 it is 14 wide and starts 3 pixels in.
    const int s = static_cast<int>(rowH * 0.7);
    const int sx = x + rowH / 2 - s / 2;
    const int sy = y + rowH / 2 - s / 2;
    (void)listImage.FillRectBlend(sx, sy, s, s, BrushTypeColor(brush.type), 255);
    (void)DrawRectOutline32(listImage, sx, sy, s, s, 0xff000000u, 128);

    // The whole part decides: 14.9 still goes to FormatNumberW, while 15.6 is shown as 15.
    const int whole = static_cast<int>(brush.size);
    const std::wstring sizeText = whole > 14 ? FormatIntW(whole) : FormatNumberW(brush.size, 1);
    if (QImage* surface = listImage.Image()) {
        QPainter painter(surface);
        painter.setFont(ListFont(rowH, asSelected));
        if (brush.size != brush.R)
            painter.setPen(QColor(255, 64, 64));
        DrawSizeText(painter, QPoint(x + Scaled(22), y + Scaled(15)), Scaled(54) - Scaled(22) - Scaled(kSizeNameGap),
                     QString::fromStdWString(sizeText));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x + Scaled(54), y + Scaled(15)), QString::fromStdWString(brush.name));
    }

    if (gearIcon && (asSelected || asHovered)) {
        const int gx = W - (gearIcon->width + 4);
        const int gy = y + rowH / 2 - gearIcon->height / 2 + 1;
        const bool overGear = pointerX >= gx;
        TPaintOp32 op;
        op.mode = EPaintMode::kColourNormal;
        if (asHovered && overGear) {
            op.opacity = 96;
            (void)listImage.Blit(op, gx, gy, *gearIcon);
        }
        if (asSelected) {
            op.opacity = overGear ? 255 : 210;
            (void)listImage.Blit(op, gx, gy, *gearIcon);
        }
    }
}

void CBrushListView::Paint(QPainter* painter)
{
    (void)listImage.Fill(background);
    const int W = listImage.width;
    const int rowH = RowHeight();
    const int scroll = ScrollOffset();
    // Rows are placed in image coordinates; topOffset is added only when the image is drawn below.
    // HitTest adds it itself, because its y is measured from where the painter's origin lies.
    int y = -scroll;
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        DrawGroupHeader(y, g);
        y += rowH;
        if (!groups[static_cast<std::size_t>(g)].expanded)
            continue;
        for (const int b : GroupMembers(g)) {
            DrawBrushRow(rowH, y, b, b == selected, b == hoverBrush);
            y += rowH;
        }
    }
    for (const int b : GroupMembers(-1)) {
        DrawBrushRow(0, y, b, b == selected, b == hoverBrush);
        y += rowH;
    }

    if (pressed) {
        int target = -1;
        if (hoverOnGroup && hoverIndex != -1) {
            (void)listImage.FillBlend(0xffffffffu, 128);
            target = RowOf(hoverIndex);
        } else if (hoverBrush != -1) {
            if (hoverBrush != pressedIndex)
                (void)listImage.FillBlend(0xffffffffu, 128);
            target = RowOf(hoverBrush);
        } else {
            // Marks a pointer over no row at all, for which the dragged row is not drawn.
            target = -2;
        }
        // The dragged brush is drawn over the target row and snaps to it: target 3 with rows of 20
        // and a scroll of 25 puts it at 35. Its indent follows its present group, not the
        // target's.
        if (target != -2 && IsDragging() && pressedIndex >= 0 && pressedIndex < BrushCount()) {
            const int x = (*brushes)[static_cast<std::size_t>(pressedIndex)].group != -1 ? rowH : 0;
            const int ry = rowH * target - scroll;
            DrawBrushRow(x, ry, pressedIndex, true, false);
            (void)DrawRectOutline32(listImage, x, ry, W, rowH, kDragFrameColour, 255);
            (void)DrawRectOutline32(listImage, x + 1, ry + 1, W - 2, rowH - 2, kDragFrameColour, 255);
        }
    }
    // With a null painter only listImage is brought up to date.
    if (painter)
        listImage.DrawAt(painter, 0, topOffset);
}

} // namespace vorn
