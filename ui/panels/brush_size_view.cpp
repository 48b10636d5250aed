/*
 * Lays out, hit-tests and paints a grid of preset sizes, numbered row by row from the top left.
 * The column count is stored when the grid is laid out and then shared by hover and painting, so
 * both map a cell to the same index. Hover adds the bar's scroll value to y where painting
 * subtracts it. The sizes are not kept here, so layout and painting must be given the same list.
 */
#include "ui/panels/brush_size_view.h"

#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_drawing.h"

#include "engine/support/interface_style.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kBackground = 0xfff0f0f0u;
constexpr TBpp32 kDotColour = 0xff202020u;
constexpr int kMaxFitRows = 20;

} // namespace

CBrushSizeView::CBrushSizeView() : image(8, 8) {}

int CBrushSizeView::CellWidth() const
{
    return std::max(1, static_cast<int>(40 * UiScale()));
}

int CBrushSizeView::CellHeight() const
{
    return std::max(1, static_cast<int>(50 * UiScale()));
}

int CBrushSizeView::ScrollValue() const
{
    return scrollBarValue(scrollBar);
}

void CBrushSizeView::Layout(const std::vector<double>& sizes, int width, int height)
{
    (void)image.Resize(width, height);
    // At scale 1 a cell is 40 wide: a width of 215 gives 5 columns, and 12 sizes then need (12 + 5
    // - 1) / 5 = 3 rows. An empty list gives 0 rows.
    columns = std::max(1, width / CellWidth());
    rows = static_cast<int>((sizes.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
}

void CBrushSizeView::FitRows(const std::vector<double>& sizes)
{
    // The column count is kept from before; here the image is sized to the grid, not the grid to
    // the image.
    columns = std::max(1, columns);
    const int needed =
        static_cast<int>((sizes.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
    rows = std::min(kMaxFitRows, needed);
    (void)image.Resize(columns * CellWidth(), rows * CellHeight());
}

bool CBrushSizeView::UpdateHover(int x, int y)
{
    const int old = hoverIndex;
    hoverIndex = -1;
    if (x >= 0) {
        const int c = x / CellWidth();
        // With 5 columns at scale 1, x = 95, y = 60 and scroll 50 give column 2, row 110 / 50 = 2
        // and index 12. A point right of the last column or with a negative coordinate leaves -1.
        if (c < columns && y >= 0)
            hoverIndex = c + columns * ((y + ScrollValue()) / CellHeight());
    }
    return hoverIndex != old;
}

QString CBrushSizeView::SizeLabel(double size)
{
    // 12.5 shows as 12.5, 12.0 as 12 and 100.5 as 100, the cast below dropping the fraction.
    if (size != std::trunc(size) && size < 100.0)
        return QString::number(size, 'f', 1);
    return QString::number(static_cast<long long>(size));
}

double CBrushSizeView::DotRadius(double size) const
{
    // At scale 1 the limit is 50 * 0.28 = 14: size 20 gives 10, size 60 gives 14.
    return std::min(size / 2.0, static_cast<double>(static_cast<int>(CellHeight() * 0.28)));
}

void CBrushSizeView::Paint(QPainter* painter, const std::vector<double>& sizes)
{
    image.Fill(kBackground);
    const int cw = CellWidth();
    const int ch = CellHeight();
    const int scroll = ScrollValue();
    QImage* surface = image.Image();
    QPainter text;
    if (surface && text.begin(surface)) {
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(10 * UiScale())));
        text.setFont(font);
        text.setPen(QColor(0x40, 0x40, 0x40));
    }
    const QFontMetrics metrics(text.isActive() ? text.font() : QFont());
    std::size_t i = 0;
    for (int r = 0; i < sizes.size(); ++r) {
        for (int c = 0; c < columns && i < sizes.size(); ++c, ++i) {
            const int x0 = c * cw;
            const int y0 = r * ch - scroll;
            // Skipped cells still advance i in the loop header, so index and position stay in
            // step.
            if (y0 + ch <= 0 || y0 >= image.height)
                continue;
            (void)image.FillRectBlend(x0 + 1, y0 + 1, cw - 2, ch - 2, 0xffffffffu, 255);
            if (static_cast<int>(i) == hoverIndex)
                (void)image.FillRectBlend(x0 + 1, y0 + 1, cw - 2, ch - 2, ListHoverColor(), pressed ? 255 : 127);
            const double rd = DotRadius(sizes[i]);
            if (rd > 0.0 && rd <= 1000.0) {
                TDiscStyle style;
                style.colour = kDotColour;
                (void)FillDiscOp32(image, style, x0 + cw / 2, y0 + ch / 2 - 5, rd);
            }
            if (text.isActive()) {
                const QString label = SizeLabel(sizes[i]);
                const int labelWidth = metrics.horizontalAdvance(label);
                const int labelHeight = metrics.height();
                text.drawText(QRect(x0 + cw / 2 - labelWidth / 2, y0 + ch - labelHeight - 2, labelWidth, labelHeight),
                              Qt::AlignLeft | Qt::AlignTop, label);
            }
        }
    }
    if (text.isActive())
        text.end();
    if (painter)
        image.DrawAt(painter, 0, 0);
}

} // namespace vorn
