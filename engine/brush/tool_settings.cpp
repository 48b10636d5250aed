/*
 * Gives the settings record its colour operations and the two helpers its field initialisers call
 * to set up the stroke path and the engine's own brushes. Setters store a colour with alpha forced
 * to 0xff and getters force it again, because the fields are public and can be written directly.
 * The ink values come from the stored colour's RGB average.
 */
#include "engine/brush/tool_settings.h"

#include "engine/brush/brush_renderer.h"
#include "engine/support/pixel_values.h"

#include <cstdint>
#include <utility>

namespace vorn {

namespace {

constexpr TBpp32 kOpaque = 0xff000000u;

int AverageRgb32(TBpp32 colour)
{
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour & 0xffu),
                                 static_cast<std::uint8_t>((colour >> 8) & 0xffu),
                                 static_cast<std::uint8_t>((colour >> 16) & 0xffu)};
    return AverageRgb(bgr);
}

} // namespace

TStrokePath CToolSettings::PathOf(CBrushInfo* brush)
{
    // The stroke field's initialiser runs before brushDefault is constructed, so the pointer may
    // be stored here but not followed.
    TStrokePath path;
    path.brush = brush;
    return path;
}

CBrushInfo CToolSettings::BrushOfType(int type, double size)
{
    CBrushInfo brush;
    brush.SetType(type);
    brush.size = size;
    return brush;
}

TBpp32 CToolSettings::ForeColor() const
{
    return foreColor | kOpaque;
}

TBpp32 CToolSettings::BackColor() const
{
    return backColor | kOpaque;
}

void CToolSettings::SetForeColor(TBpp32 colour)
{
    foreColor = colour | kOpaque;
}

void CToolSettings::SetBackColor(TBpp32 colour)
{
    backColor = colour | kOpaque;
}

void CToolSettings::SwapColors()
{
    std::swap(foreColor, backColor);
}

void CToolSettings::ResetColors()
{
    foreColor = 0xff000000u;
    backColor = 0xffffffffu;
}

int CToolSettings::ForeInverseGrey() const
{
    // White averages 255 and gives -256, low byte 0; black averages 0 and gives -1, low byte 255.
    return ~AverageRgb32(foreColor);
}

int CToolSettings::BackInverseGrey() const
{
    return ~AverageRgb32(backColor);
}

TBpp1 CToolSettings::ForeAsBit() const
{
    return InkBit(foreColor);
}

TBpp1 BackAsBit(const CToolSettings* settings)
{
    return settings ? InkBit(settings->backColor) : 0;
}

} // namespace vorn
