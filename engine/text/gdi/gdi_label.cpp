/*
 * Draws strings in one style, held in the label's fields, through a QPainter. DrawString selects
 * the font and colour, lets LayOutString call DrawChar for the characters, and then releases the
 * painter. DrawAligned runs it twice, first to measure and then to draw, while DrawText supplies a
 * painter for an image. The cell height found while selecting is kept in cell_ for the characters
 * that follow.
 */
#include "engine/text/gdi/gdi_label.h"

#include "engine/image/image_view_win32.h"
#include "engine/text/gdi/gdi_font.h"
#include "engine/text/text_renderer.h"

#include <QPainter>

namespace vorn {

void CGdiLabel::Reset()
{
    face = L"MS UI Gothic";
    charset = 128;
    kind = kNamedFace;
    bold = italic = underline = strikeOut = smoothing = false;
    textColour = 0xff000000u;
    backColour = 0xffffffffu;
    height = 10;
    charSpacing = 0;
    clip = nullptr;
}

void CGdiLabel::SelectInto(QPainter* painter)
{
    painter->save();
    // One flag covers one save, so selections must not nest: a second call before Release would
    // leave a saved state on the painter.
    selected_ = true;
    // This value stays only for a named face without a name, which draws in the painter's present
    // font.
    cell_ = GdiCellHeight(painter);
    if (kind == kStockGuiFont || kind == kStockSystemFont || (kind == kNamedFace && !face.empty())) {
        TGdiFontRequest request;
        request.kind = kind;
        request.face = face;
        request.cellHeight = height;
        request.bold = bold;
        request.italic = italic;
        request.underline = underline;
        request.strikeOut = strikeOut;
        request.antialias = smoothing;
        painter->setFont(MakeGdiFont(request));
        // Takes the requested height, not the measured one, because rounding the em can leave the
        // font slightly off.
        cell_ = GdiRequestCell(request);
    }
    painter->setPen(QColor::fromRgb(textColour | 0xff000000u));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::TextAntialiasing, smoothing);
}

void CGdiLabel::Release(QPainter* painter)
{
    if (selected_)
        painter->restore();
    selected_ = false;
}

int CGdiLabel::DrawChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y, bool select,
                        TRect& outRect, bool draw)
{
    // Without select, SelectInto must already have run, or cell_ and the painter's font are stale.
    if (select)
        SelectInto(painter);
    const int used = DrawGdiCell(painter, cell_, false, clip, text, index, x, y, outRect, draw);
    if (select)
        Release(painter);
    return used;
}

void CGdiLabel::DrawString(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds, bool draw)
{
    SelectInto(painter);
    if (text.empty()) {
        // Empty text has no character cells, so it reports a box one pixel wide and one cell high.
        bounds = TRect(x, y, 1, cell_);
    } else {
        LayOutString(ToUtf16(text), x, y, charSpacing, bounds, draw,
                     [&](const std::u16string& t, std::size_t i, int cx, int cy, TRect& r, bool d) {
                         // Passes false for select because DrawString already holds the selection
                         // for the whole string.
                         return DrawChar(painter, t, i, cx, cy, false, r, d);
                     });
    }
    Release(painter);
}

void CGdiLabel::DrawAligned(QPainter* painter, const std::wstring& text, const TRect& box, int align, TRect& bounds)
{
    DrawString(painter, text, 0, 0, bounds, false);
    const auto place = [](int part, int start, int extent, int used) {
        switch (part) {
        case 0:
            return start;
        case 1:
            // Each half is rounded down separately: start 100, extent 15 and used 10 give 100 + 7
            // - 5 = 102. Text larger than the box starts before it.
            return start + extent / 2 - used / 2;
        case 2:
            return start + extent - used;
        default:
            return 0;
        }
    };
    // align counts 0 to 8 row by row: 5 is column 2 and row 1, right-aligned and vertically
    // centred.
    const int x = place(align % 3, box.x, box.width, bounds.width);
    const int y = place(align / 3, box.y, box.height, bounds.height);
    DrawString(painter, text, x, y, bounds, true);
}

void CGdiLabel::DrawText(CImageViewWin32& image, const std::wstring& text, int x, int y, TRect& bounds, bool draw)
{
    QPainter painter(image.PaintDevice());
    DrawString(&painter, text, x, y, bounds, draw);
}

} // namespace vorn
