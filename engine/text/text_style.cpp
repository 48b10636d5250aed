/*
 * Resolves a text style's font and units and hands its drawing to an engine's renderer. A family
 * entry wins over the font name, so the setters keep the two in step. Render and RenderForVector
 * share one helper, which makes a renderer for each call and gives it a copy of the style at the
 * requested resolution.
 */
#include "engine/text/text_style.h"

#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/text/text_engine.h"
#include "engine/text/text_renderer.h"

#include <algorithm>

namespace vorn {

std::wstring JoinLines(const std::vector<std::wstring>& lines, const std::wstring& separator)
{
    std::wstring out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += separator;
        out += lines[i];
    }
    return out;
}

void TTextStyle::SetFont(const std::wstring& name, int charsetCode)
{
    font = name;
    charset = charsetCode;
    // Dropping the entry makes ResolveFontFamily look up the new name; a kept entry would win over
    // it.
    family = nullptr;
}

void TTextStyle::SetFamily(CFontFamilyBase* entry)
{
    family = entry;
    // Null clears only the entry: font and charset stay, and the family is then found by name.
    if (!entry)
        return;
    font = entry->name;
    charset = entry->charset;
    if (entry->GetForceColumn())
        column = 1;
}

double TTextStyle::ToPixels(double value, int atDpi) const
{
    if (unit != 0)
        return value;
    // 10 points at 350 dpi give about 48.6 pixels. The cap bounds only the upper side, so negative
    // spacings pass through.
    return std::min(value / 72.0 * atDpi, kMaxPointPixels);
}

double TTextStyle::ToPoints(double value, int atDpi) const
{
    if (unit != 1)
        return value;
    return atDpi == 0 ? 0.0 : value / atDpi * 72.0;
}

CTextEngineBase* TTextStyle::GetEngine() const
{
    return engine ? engine : GetCurrentTextEngine();
}

CFontFamilyBase* TTextStyle::ResolveFontFamily() const
{
    if (family)
        return family;
    CTextEngineBase* e = GetEngine();
    if (!e)
        return nullptr;
    if (!font.empty())
        if (CFontFamilyBase* f = e->Find(font))
            return f;
    return e->GetDefaultFamily();
}

namespace {

// The style drawn at another resolution through the engine's renderer by
// draw(renderer, copy at that resolution); false without an engine.
template <class TDraw>
bool DrawAtDpi(const TTextStyle& style, int atDpi, long long maxArea, TDraw draw)
{
    CTextEngineBase* e = style.GetEngine();
    if (!e)
        return false;
    const auto renderer = e->CreateRenderer();
    if (!renderer)
        return false;
    renderer->maxSurfaceArea = maxArea;
    TTextStyle copy(style);
    // CTextRendererBase::SetStyle converts sizes with the style's own dpi, so the resolution
    // travels in the copy.
    copy.dpi = atDpi;
    return draw(*renderer, copy);
}

} // namespace

bool TTextStyle::Render(CImage32& image, int atDpi, long long maxArea) const
{
    return DrawAtDpi(*this, atDpi, maxArea, [&](CTextRendererBase& r, const TTextStyle& s) { return r.Draw(image, s); });
}

bool TTextStyle::RenderForVector(CImage1& image, int atDpi, long long maxArea) const
{
    return DrawAtDpi(*this, atDpi, maxArea, [&](CTextRendererBase& r, const TTextStyle& s) { return r.DrawMono(image, s); });
}

} // namespace vorn
