/*
 * Turns font requests given by cell height into Qt fonts, and measures or draws text one character
 * cell at a time. MakeGdiFont scales the em by a ratio that CellPerEm measures and caches for each
 * face. DrawGdiCell then works with whatever font the painter holds, so the caller sets the font
 * first and passes the matching cell height.
 */
#include "engine/text/gdi/gdi_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QString>

#include <cmath>

namespace vorn {

namespace {

// Cell height of a face at an em of 100 pixels, looked up once per face.
double CellPerEm(const QFont& base)
{
    // Keyed by family, bold and italic, not by size, as the probe is measured at 100 pixels
    // whatever the size of base. The cache has no lock, which is one reason to stay on the
    // application thread.
    static QHash<QString, double> cache;
    const QString key = base.family() + (base.bold() ? QStringLiteral("/b") : QString()) +
                        (base.italic() ? QStringLiteral("/i") : QString());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont probe(base);
    probe.setPixelSize(100);
    const QFontMetricsF fm(probe);
    double ratio = (fm.ascent() + fm.descent()) / 100.0;
    // Written as a negated range so that a NaN is caught too. The ratio is a divisor later and
    // must not be near zero.
    if (!(ratio > 0.1 && ratio < 10.0))
        ratio = 1.0;
    cache.insert(key, ratio);
    return ratio;
}

} // namespace

bool IsVerticalFace(const std::wstring& face)
{
    return !face.empty() && face[0] == L'@';
}

bool IsWideCodeUnit(char16_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6);
}

std::u16string ToUtf16(const std::wstring& s)
{
    // wchar_t is 16 or 32 bits wide depending on the platform. Going through QString gives UTF-16
    // on both, with characters above 0xffff as surrogate pairs.
    const QString q = QString::fromStdWString(s);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

int GdiRequestCell(const TGdiFontRequest& request)
{
    if (request.kind == kStockGuiFont)
        return kStockGuiCellHeight;
    if (request.kind == kStockSystemFont)
        return kStockSystemCellHeight;
    return request.cellHeight > 0 ? request.cellHeight : 1;
}

QFont MakeGdiFont(const TGdiFontRequest& request)
{
    QFont font;
    const int cell = GdiRequestCell(request);
    if (request.kind == kStockGuiFont) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (request.kind == kStockSystemFont) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setBold(true);
    } else {
        std::wstring face = request.face;
        // The "@" is only a marker, so it is removed before Qt looks up the family. The turning
        // itself depends on the verticalFace argument of DrawGdiCell.
        if (IsVerticalFace(face))
            face.erase(0, 1);
        font = QFont(QString::fromStdWString(face));
        // The request's style flags count only for a named face; antialias below applies to the
        // stock fonts too.
        font.setBold(request.bold);
        font.setItalic(request.italic);
        font.setUnderline(request.underline);
        font.setStrikeOut(request.strikeOut);
    }
    font.setStyleStrategy(request.antialias ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias)
                                            : QFont::NoAntialias);
    // Comes after family, bold and italic are set, because the ratio depends on them. With a ratio
    // of 1.2, a 24-pixel cell gives an em of 20.
    const int em = static_cast<int>(std::lround(cell / CellPerEm(font)));
    font.setPixelSize(em > 0 ? em : 1);
    return font;
}

int GdiCellHeight(QPainter* painter)
{
    const QFontMetrics fm = painter->fontMetrics();
    return fm.ascent() + fm.descent();
}

int DrawGdiCell(QPainter* painter, int cell, bool verticalFace, const TRect* clip, const std::u16string& text,
                std::size_t index, int x, int y, TRect& outRect, bool draw)
{
    // index must lie inside text. An unpaired surrogate counts as one unit, so a caller stepping
    // by the result always moves forward.
    int used = 1;
    if (QChar::isHighSurrogate(text[index]) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1]))
        used = 2;
    const QString s = QString::fromUtf16(text.data() + index, used);
    const QFontMetrics fm = painter->fontMetrics();
    const bool turned = verticalFace && IsWideCodeUnit(text[index]);
    const int width = turned ? cell : fm.horizontalAdvance(s);
    // Filled in before the early return, so measuring and clipped-out characters still report
    // their cell.
    outRect = TRect(x, y, width, cell);
    if (!draw || (clip && !clip->ContainsRect(outRect)))
        return used;
    if (!turned) {
        // drawText takes the baseline, while y is the top of the cell.
        painter->drawText(x, y + fm.ascent(), s);
        return used;
    }
    // The glyph turns about the middle of its square cell.
    const int advance = fm.horizontalAdvance(s);
    painter->save();
    painter->translate(x + cell / 2.0, y + cell / 2.0);
    painter->rotate(-90.0);
    // The origin is now the cell's centre, so the text is shifted back by half its advance and
    // half the cell. With a cell of 20, an advance of 18 and an ascent of 16 it starts at (-9, 6).
    painter->drawText(QPointF(-advance / 2.0, -cell / 2.0 + fm.ascent()), s);
    painter->restore();
    return used;
}

} // namespace vorn
