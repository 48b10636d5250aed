/*
 * Turns a text style into whole-pixel settings and lays text out in two passes. MeasureTextBlock
 * stacks the lines and records each one's rectangle; DrawTextBlock then walks the same lines and
 * aligns them by those widths, so both passes need the same lines and spacing. Within a line,
 * LayOutString places the characters through a callback. A runaway layout stops early with a side
 * of 65537 pixels, which TextSurfaceFits refuses.
 */
#include "engine/text/text_renderer.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_turn.h"
#include "engine/text/text_style.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void LayOutString(const std::u16string& text, int x, int y, int charSpacing, TRect& bounds, bool draw,
                  const TCharDrawer& drawChar)
{
    bounds.Clear();
    long long cx = x;
    for (std::size_t i = 0; i < text.size();) {
        // A line this long is refused as a surface anyway; stopping here
        // keeps the positions inside int.
        if (cx - x > 2LL * kMaxTextSurfaceSide || x - cx > 2LL * kMaxTextSurfaceSide) {
            bounds.width = 2 * kMaxTextSurfaceSide + 1;
            return;
        }
        TRect r;
        const int used = drawChar(text, i, static_cast<int>(cx), y, r, draw);
        // A drawer that reports 0 units still moves the index on, so the loop ends.
        i += static_cast<std::size_t>(used > 0 ? used : 1);
        // Widening comes before the union, so positive spacing also follows the last character:
        // two 10-pixel characters at spacing 2 give a width of 24, at spacing -2 a width of 18.
        if (charSpacing >= 0)
            r.width += charSpacing;
        bounds.Unite(r);
        cx += static_cast<long long>(r.width) + (charSpacing >= 0 ? 0 : charSpacing);
    }
}

TTextBlock MeasureTextBlock(const std::vector<std::wstring>& lines, int lineSpacing, bool italic, int size,
                            int extraHeight, const std::function<TRect(const std::wstring&)>& measure)
{
    TTextBlock block;
    TRect all;
    int y = 0;
    for (const std::wstring& line : lines) {
        if (y > 2 * kMaxTextSurfaceSide || y < -2 * kMaxTextSurfaceSide || all.height > 2 * kMaxTextSurfaceSide) {
            // Too tall to draw: the block is refused, and y stays inside int.
            block.height = 2 * kMaxTextSurfaceSide + 1;
            block.width = all.width;
            return block;
        }
        TRect r = measure(line);
        // Stored before the offset and spacing go in, because DrawTextBlock aligns by the line's
        // own width.
        block.lineRects.push_back(r);
        r.y += y;
        r.height += lineSpacing;
        all.Unite(r);
        y += r.height;
    }
    block.width = all.width;
    block.height = all.height;
    if (italic)
        block.width += size / 2;
    // Gives back the spacing taken from each line: three 20-pixel lines at -5 stack to 45, and 15
    // is added for 60.
    if (lineSpacing < 0)
        block.height -= static_cast<int>(lines.size()) * lineSpacing;
    block.height += extraHeight;
    return block;
}

void DrawTextBlock(const TTextBlock& block, const std::vector<std::wstring>& lines, int edge, int align,
                   int lineSpacing, const std::function<TRect(const std::wstring&, int, int)>& draw)
{
    int y = edge;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineWidth = i < block.lineRects.size() ? block.lineRects[i].width : 0;
        int offset = 0;
        // The halves are truncated separately: a block of 100 and a line of 31 give 50 - 15 = 35.
        // Italic widening is already in block.width, so it shifts the offset too.
        if (align == 1)
            offset = block.width / 2 - lineWidth / 2;
        else if (align == 2)
            offset = block.width - lineWidth;
        const TRect r = draw(lines[i], edge + offset, y);
        // The same step as in the measuring pass, provided draw returns the height that was
        // measured.
        y += lineSpacing + r.height;
    }
}

bool TextSurfaceFits(int width, int height, long long maxArea)
{
    // maxArea can only lower the built-in limit, and an empty surface passes.
    return width >= 0 && height >= 0 && width <= kMaxTextSurfaceSide && height <= kMaxTextSurfaceSide &&
           static_cast<long long>(width) * height <= std::min(kMaxTextSurfaceArea, maxArea);
}

CTextRendererBase::CTextRendererBase(CTextEngineBase* engine_) : engine(engine_) {}

bool CTextRendererBase::DrawMono(CImage1&, const TTextStyle&)
{
    return false;
}

void CTextRendererBase::SetStyle(const TTextStyle& style)
{
    antialias = style.antialias;
    backColour = 0;
    bold = style.bold;
    italic = style.italic;
    strike = style.strike;
    underline = style.under;
    column = style.column;
    // Truncated toward zero; a size that is not a number draws nothing.
    // Truncated toward zero; a value that is not a number counts as 0, and
    // spacings stay within what a drawable block can hold.
    const auto whole = [&](double v, int limit) {
        const double px = style.ToPixels(v, style.dpi);
        if (!std::isfinite(px))
            return 0;
        return static_cast<int>(std::clamp(px, -static_cast<double>(limit), static_cast<double>(limit)));
    };
    charSpacing = whole(style.cm, kMaxTextSurfaceSide);
    // Clamped one above the limit so that an oversized request stays recognisable: 5000 pixels
    // becomes 4097, not an acceptable 4096.
    size = whole(style.cs, kMaxTextPixelSize + 1);
    lineSpacing = whole(style.lm, kMaxTextSurfaceSide);
    textColour = 0xff000000u;
    family = style.ResolveFontFamily();
}

void CTextRendererBase::RotateQuarterTurn(CImage32& image) const
{
    if (column)
        (void)RotateImage32Right(image, nullptr);
}

} // namespace vorn
