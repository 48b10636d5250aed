/*
 * Builds families from Qt's font list and draws styled text with them through a QPainter. Draw
 * uses one surface twice: the lines are first measured on it at a small size, then it is resized,
 * filled white and drawn on. Strings are laid out character by character by DrawQtChar, after
 * SelectQtFont has put the renderer's settings on the painter. The dark-on-white result becomes
 * coverage, is coloured, turned and at last swapped into the caller's image.
 */
#include "engine/text/text_engine_qt.h"

#include "engine/image/image_view.h"
#include "engine/text/text_finish.h"
#include "engine/text/text_style.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vorn {

namespace {

// Goes through QString because wchar_t may be 32 bits wide: a character beyond U+FFFF then becomes
// the surrogate pair that DrawQtChar looks for.
std::u16string Utf16(const std::wstring& s)
{
    const QString q = QString::fromStdWString(s);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

} // namespace

void CTextEngineQt::BuildFamilyList()
{
    const std::wstring d = QFont().defaultFamily().toStdWString();
    Clear();
    CFontFamilyBase* match = nullptr;
    const QStringList names = QFontDatabase().families();
    for (const QString& name : names) {
        CFontFamilyBase* entry = KeepFamily(std::make_unique<CFontFamilyQt>(name.toStdWString()));
        Add(entry);
        if (!match && entry->name == d)
            match = entry;
    }
    // Qt's default can be missing from its own list. It then gets an entry that is kept alive but
    // not added, so Find and GetFamilies do not show it, yet the default is never null after a
    // build.
    if (!match)
        match = KeepFamily(std::make_unique<CFontFamilyQt>(d));
    SetDefaultFamily(match);
    SetSecondFamily(match);
    SetThirdFamily(match);
}

std::unique_ptr<CTextRendererBase> CTextEngineQt::CreateRenderer()
{
    return std::make_unique<CTextRendererQt>(this);
}

CTextEngineQt* GetQtTextEngine()
{
    static CTextEngineQt* engine = [] {
        auto* e = new CTextEngineQt;
        e->BuildFamilyList();
        return e;
    }();
    return engine;
}

void CTextRendererQt::SelectQtFont(QPainter* painter) const
{
    // A family made by another engine fails the cast and is replaced by this engine's default, so
    // a style can be drawn after a change of engine.
    const CFontFamilyBase* f = dynamic_cast<const CFontFamilyQt*>(family);
    if (!f && engine)
        f = engine->GetDefaultFamily();
    QFont font(f ? QString::fromStdWString(f->name) : QString());
    // QFont accepts only pixel sizes above zero, so zero and negative sizes become 1.
    font.setPixelSize(size > 0 ? size : 1);
    if (bold)
        font.setWeight(QFont::Bold);
    font.setItalic(italic != 0);
    font.setStrikeOut(strike != 0);
    font.setUnderline(underline != 0);
    painter->setFont(font);
    painter->setRenderHint(QPainter::TextAntialiasing, antialias != 0);
    painter->setRenderHint(QPainter::Antialiasing, antialias != 0);
}

int DrawQtChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y, TRect& outRect,
               bool draw)
{
    int used = 1;
    // A high surrogate without its partner, also at the end of the text, is taken as a single
    // unit, which keeps the read inside the string.
    if (QChar::isHighSurrogate(text[index]) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1]))
        used = 2;
    const QString s = QString::fromUtf16(text.data() + index, used);
    const QFontMetrics fm = painter->fontMetrics();
    // The character's own ink box: a line is as high as its tallest glyph.
    const QRect r = fm.tightBoundingRect(s);
    outRect = TRect(x, y, fm.horizontalAdvance(s), r.height());
    // drawText wants the baseline while y is the top of the ink. With a top of -9 the baseline
    // goes to y + 9, and the ink starts at y.
    if (draw)
        painter->drawText(x, y - r.top(), s);
    return used;
}

void CTextRendererQt::DrawStringQt(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds,
                                   bool draw) const
{
    bounds.Clear();
    SelectQtFont(painter);
    if (text.empty()) {
        // With no character to measure, the height of "A" stands in, so an empty line still takes
        // up space.
        const QRect r = painter->fontMetrics().boundingRect(QStringLiteral("A"));
        bounds = TRect(x, y - r.top(), 1, r.height());
        return;
    }
    LayOutString(Utf16(text), x, y, charSpacing, bounds, draw,
                 [painter](const std::u16string& t, std::size_t i, int cx, int cy, TRect& r, bool d) {
                     return DrawQtChar(painter, t, i, cx, cy, r, d);
                 });
}

void CTextRendererQt::DrawString(IFontDevice* device, const std::wstring& text, int x, int y, TRect& bounds,
                                 bool draw)
{
    // Another backend's device is ignored and bounds stay untouched. A device of this kind must
    // hold a painter, as it is used without a test.
    if (auto* qt = dynamic_cast<CFontDeviceQt*>(device))
        DrawStringQt(qt->painter, text, x, y, bounds, draw);
}

bool CTextRendererQt::Draw(CImage32& image, const TTextStyle& style)
{
    SetStyle(style);
    textColour = 0xff000000u;
    if (size > kMaxTextPixelSize)
        return false;
    const int e = style.edgePixel > 0 ? style.edgePixel : 0;
    // This size serves the measuring pass alone; the real one is known once the block is measured.
    CImageView surface(8, 8);
    const auto lineOnSurface = [&](const std::wstring& line, int x, int y, bool draw) {
        TRect r;
        QImage* target = surface.Image();
        if (!target)
            return r;
        QPainter painter(target);
        CFontDeviceQt device(&painter);
        DrawString(&device, line, x, y, r, draw);
        return r;
    };
    const TTextBlock block = MeasureTextBlock(
        style.lines, lineSpacing, italic != 0, size, 3,
        [&](const std::wstring& line) { return lineOnSurface(line, 0, 0, false); });
    const int w = block.width + 2 * e;
    const int h = block.height + 2 * e;
    // The image is tested again after the resize because lineOnSurface returns an empty box when
    // there is none, which would let a blank drawing pass as success.
    if (!TextSurfaceFits(w, h, maxSurfaceArea) || !surface.Resize(w > 0 ? w : 1, h > 0 ? h : 1) || !surface.Image())
        return false;
    // Removes what the resize left behind; any dark pixel would be read as text below.
    surface.Fill(0xffffffffu);
    DrawTextBlock(block, style.lines, e, style.align, lineSpacing,
                  [&](const std::wstring& line, int x, int y) { return lineOnSurface(line, x, y, true); });
    CImage32 result;
    if (!ColorizeTextCoverage(result, surface, style))
        return false;
    // From here on failures still leave the caller's image alone, as the turns work on the local
    // result.
    RotateQuarterTurn(result);
    if (!TurnDrawnText(result, style, maxSurfaceArea))
        return false;
    // Taken over, not copied: a copy that found no memory would leave the
    // image one pixel instead of as it was.
    image.SwapPixels(result);
    return true;
}

} // namespace vorn
