#pragma once
// Short labels (names, sizes) drawn for the panels' lists into a 32-bit
// image, independent of the text engines: its own face, cell height,
// flags and colours, measured and drawn character by character like the
// native text renderer. Application thread only.
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <string>

class QPainter;

namespace vorn {

class CImageViewWin32;

class CGdiLabel {
public:
    CGdiLabel() { Reset(); }

    void Reset();
    void SetBold(bool on) { bold = on; }
    void SetItalic(bool on) { italic = on; }
    void SetUnderline(bool on) { underline = on; }
    void SetStrikeOut(bool on) { strikeOut = on; }
    void SetSmoothing(bool on) { smoothing = on; }
    void SetTextColor(TBpp32 c) { textColour = c; }
    void SetBackColor(TBpp32 c) { backColour = c; }
    void SetKind(int k) { kind = k; }
    void SetFace(const std::wstring& name, int charsetCode)
    {
        face = name;
        charset = charsetCode;
    }
    void SetFaceName(const std::wstring& name) { face = name; }
    void SetHeight(int h) { height = h; }
    void SetCharSpacing(int s) { charSpacing = s; }
    void SetReserved(int v) { reserved = v; }

    // Font and colours onto the painter (its state saved); Release restores.
    void SelectInto(QPainter* painter);
    void Release(QPainter* painter);
    int DrawChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y, bool select,
                 TRect& outRect, bool draw);
    void DrawString(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds, bool draw);
    // align: column = align mod 3 (left, centre, right), row = align div 3
    // (top, middle, bottom); other columns or rows place at 0.
    void DrawAligned(QPainter* painter, const std::wstring& text, const TRect& box, int align, TRect& bounds);
    void DrawText(CImageViewWin32& image, const std::wstring& text, int x, int y, TRect& bounds, bool draw);

    const TRect* clip = nullptr;
    int kind = 2;
    std::wstring face;
    int charset = 128;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool smoothing = false;
    TBpp32 textColour = 0xff000000u;
    TBpp32 backColour = 0xffffffffu;
    int height = 10;
    int charSpacing = 0;
    int reserved = 0;

private:
    bool selected_ = false;
    int cell_ = 1;
};

} // namespace vorn
