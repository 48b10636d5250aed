#pragma once
// One drawing's settings, in whole pixels, and the layout every drawing path
// shares: the string loop (characters side by side with the character
// spacing) and the two-pass block layout (measure every line, then draw them
// into a surface of the block's size with the outline margin around it).
// The backends supply the character metrics and the surfaces.
//
// A renderer serves one drawing; application thread only.
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn {

class CFontFamilyBase;
class CImage1;
class CImage32;
class CTextEngineBase;
class IFontDevice;
struct TTextStyle;

// Measures, and with `draw` draws, the character starting at text[index]
// with the top-left of its rectangle at (x, y); writes that rectangle and
// returns how many code units it used (at least 1).
using TCharDrawer = std::function<int(const std::u16string& text, std::size_t index, int x, int y, TRect& outRect,
                                      bool draw)>;

// The string loop: bounds is cleared, then receives the union of the
// character rectangles; character k + 1 starts at x_k + w_k + charSpacing,
// and a rectangle enters the union widened by charSpacing unless the
// spacing is negative. The empty string is the backend's case.
void LayOutString(const std::u16string& text, int x, int y, int charSpacing, TRect& bounds, bool draw,
                  const TCharDrawer& drawChar);

// What the measuring pass found: the block and each line's own rectangle.
struct TTextBlock {
    int width = 0;
    int height = 0;
    std::vector<TRect> lineRects;
};

// Measuring pass: `measure` gives a line's bounds drawn at (0, 0) without
// painting. Lines stack with their height plus lineSpacing; italic widens
// the block by size / 2; a negative spacing still keeps every line's full
// height; extraHeight is added last (the Qt path's 3 pixels).
TTextBlock MeasureTextBlock(const std::vector<std::wstring>& lines, int lineSpacing, bool italic, int size,
                            int extraHeight, const std::function<TRect(const std::wstring&)>& measure);
// Drawing pass inside the edge margin e: each line placed by `align` (0
// left, 1 centre, 2 right) in the block; `draw` paints a line at (x, y) and
// gives its bounds, whose height advances the next line.
void DrawTextBlock(const TTextBlock& block, const std::vector<std::wstring>& lines, int edge, int align,
                   int lineSpacing, const std::function<TRect(const std::wstring&, int, int)>& draw);

// Character sizes above this many pixels are not drawn (the dialog stops at
// 1024; stored documents and presets may ask for anything).
constexpr int kMaxTextPixelSize = 4096;
// Blocks larger than this on a side, or in area, are not drawn.
constexpr int kMaxTextSurfaceSide = 32768;
constexpr long long kMaxTextSurfaceArea = 1LL << 28;
// Also no larger in area than maxArea.
bool TextSurfaceFits(int width, int height, long long maxArea = kMaxTextSurfaceArea);

class CTextRendererBase {
public:
    explicit CTextRendererBase(CTextEngineBase* engine_);
    CTextRendererBase(const CTextRendererBase&) = delete;
    CTextRendererBase& operator=(const CTextRendererBase&) = delete;
    virtual ~CTextRendererBase() = default;

    // Resizes the image to the text block and draws the style into it;
    // false, the image as it was, when the block's surface cannot be made
    // (or the size is beyond kMaxTextPixelSize).
    virtual bool Draw(CImage32& image, const TTextStyle& style) = 0;
    virtual void Reserved(void*, void*) {}
    // 1-bit drawing (1 = text); renderers without it leave the image and
    // answer false.
    virtual bool DrawMono(CImage1& image, const TTextStyle& style);
    // Draws only on a device of the renderer's own backend; any other
    // device draws nothing and leaves bounds untouched.
    virtual void DrawString(IFontDevice* device, const std::wstring& text, int x, int y, TRect& bounds,
                            bool draw) = 0;

    void SetStyle(const TTextStyle& style);
    // With the column flag: a quarter turn clockwise, the block's top row
    // becoming its rightmost column.
    void RotateQuarterTurn(CImage32& image) const;

    CTextEngineBase* engine = nullptr;
    unsigned char antialias = 1;
    TBpp32 backColour = 0xffffffffu;
    unsigned char bold = 0;
    int charSpacing = 0;
    int size = 10;
    // When set, a character is drawn only if its rectangle lies inside.
    const TRect* clip = nullptr;
    TBpp32 textColour = 0xff000000u;
    unsigned char column = 0;
    CFontFamilyBase* family = nullptr;
    unsigned char italic = 0;
    int lineSpacing = 0;
    unsigned char strike = 0;
    unsigned char underline = 0;
    // The largest surface, in pixels, this drawing may make for its block
    // and for the block turned; a drawing that needs more fails.
    long long maxSurfaceArea = kMaxTextSurfaceArea;
};

} // namespace vorn
