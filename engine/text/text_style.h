#pragma once
// The style and text of one text layer or text object, exactly as the user
// set it: lines, font, sizes in points or pixels, flags, colours, outline,
// rotation and the engine that draws it. A plain record copied by value
// wherever another owner needs it (undo snapshots, each drawing).
//
// `family` and `engine` are borrowed: family entries belong to their engine
// (or, for an entry read from JSON, to the style's own keeper, see
// `ownedFamily`), engines live until the process ends. Application thread
// only.
#include "engine/support/pixel_types.h"
#include "engine/text/text_renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

class CFontFamilyBase;
class CTextEngineBase;
class CImage1;
class CImage32;

// Joins the lines with the separator between neighbours (none after the last).
std::wstring JoinLines(const std::vector<std::wstring>& lines, const std::wstring& separator);

struct TTextStyle {
    // Sizes in points never draw larger than this many pixels.
    static constexpr double kMaxPointPixels = 512.0;

    std::wstring font;
    std::int32_t charset = 0;
    // May be null: the family then resolves anew at each drawing.
    CFontFamilyBase* family = nullptr;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t strike = 0;
    std::uint8_t under = 0;
    std::uint8_t column = 0;
    // 0 points, 1 pixels (any other value: pixels for ToPixels, points for
    // ToPoints).
    std::int32_t unit = 0;
    double cs = 10.0;
    double cm = 0.0;
    double lm = 0.0;
    std::int32_t dpi = 350;
    // 0 left, 1 centre, 2 right.
    std::int32_t align = 0;
    std::uint8_t antialias = 1;
    TBpp32 color = 0xff000000u;
    TBpp32 edgeColor = 0xffffffffu;
    std::int32_t edgePixel = 0;
    double rotRad = 0.0;
    std::uint8_t edgeRound = 0;
    std::vector<std::wstring> lines;
    // May be null: the current engine draws.
    CTextEngineBase* engine = nullptr;
    // Keeps alive a family entry that no engine owns (the one FromJson
    // makes); shared between copies, so `family` stays valid in each.
    std::shared_ptr<CFontFamilyBase> ownedFamily;

    void SetFont(const std::wstring& name, int charsetCode);
    // Takes the entry's name and charset; a family that forces columns sets
    // `column`, any other leaves it as it was.
    void SetFamily(CFontFamilyBase* entry);
    double ToPixels(double value, int atDpi) const;
    double ToPoints(double value, int atDpi) const;
    // `family`, else the engine's family named `font`, else its default.
    // Not stored.
    CFontFamilyBase* ResolveFontFamily() const;
    CTextEngineBase* GetEngine() const;
    int GetLineCount() const { return static_cast<int>(lines.size()); }
    // The index must be below the line count.
    std::wstring GetLine(int index) const { return lines[static_cast<std::size_t>(index)]; }
    std::wstring GetFirstLine() const { return lines.empty() ? std::wstring() : lines.front(); }
    void AddLine(const std::wstring& line) { lines.push_back(line); }
    void CopyFrom(const TTextStyle& other) { *this = other; }

    // Draws into the image (resized to the text block) at `atDpi`; the
    // stored dpi is not changed. RenderForVector gives a 1-bit mask. False,
    // the image as it was, when nothing could be drawn (no surface, a
    // surface of more than maxArea pixels, or an engine without 1-bit
    // drawing).
    bool Render(CImage32& image, int atDpi, long long maxArea = kMaxTextSurfaceArea) const;
    bool RenderForVector(CImage1& image, int atDpi, long long maxArea = kMaxTextSurfaceArea) const;

    // The style without its lines as compact JSON with sorted keys. False,
    // out untouched, when the style has no family entry or a size, margin
    // or angle is not finite.
    [[nodiscard]] bool ToJson(std::string& out) const;
    // Every key is checked before any field changes: false, style
    // unchanged, for text that is not JSON, a root that is not an object, a
    // missing key or a value of the wrong type. On success `family` is a new
    // plain entry kept by `ownedFamily`; `font`, `charset` and the lines
    // stay as they were.
    [[nodiscard]] bool FromJson(const std::string& text);
};

} // namespace vorn
