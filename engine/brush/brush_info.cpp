/*
 * Copies, limits and queries the settings of one brush. Copy construction and assignment both run
 * through Assign, so a new field has to be added there to survive a copy. The size at a dab comes
 * from size, minR and the pressure passed in, while control shapes pressure in a separate call
 * that the size methods don't make. The type queries compare type with the constants of
 * brush_types.h, two of them by range, so they depend on the order of those numbers.
 */
#include "engine/brush/brush_info.h"

#include "engine/brush/brush_types.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double kMinSize = 0.1;
constexpr double kMaxSize = 1000.0;

} // namespace

CBrushInfo::CBrushInfo(const CBrushInfo& other)
{
    // Assign leaves mix alone, so the new brush keeps the default mix: zero levels and a zero
    // base.
    Assign(other);
}

CBrushInfo& CBrushInfo::operator=(const CBrushInfo& other)
{
    Assign(other);
    return *this;
}

// Every field but mix: the paint belongs to the stroke under way.
void CBrushInfo::Assign(const CBrushInfo& other)
{
    if (this == &other)
        return;
    type = other.type;
    tips = other.tips;
    name = other.name;
    group = other.group;
    size = other.size;
    R = other.R;
    alpha = other.alpha;
    minR = other.minR;
    pressWidth = other.pressWidth;
    pressTrans = other.pressTrans;
    control = other.control;
    softEdge = other.softEdge;
    iriNuki = other.iriNuki;
    correction = other.correction;
    sourceOffsetX = other.sourceOffsetX;
    sourceOffsetY = other.sourceOffsetY;
    lineWidth = other.lineWidth;
    options = other.options;
    stampCarry = other.stampCarry;
    script = other.script;
    useBase = other.useBase;
    bitmapFile = other.bitmapFile;
}

void CBrushInfo::SetSizeParams(double newSize, bool newPressWidth, bool newPressTrans, double newMinR)
{
    size = newSize;
    R = newSize;
    pressWidth = newPressWidth;
    pressTrans = newPressTrans;
    minR = newMinR;
}

void CBrushInfo::SetSize(double newSize)
{
    size = std::clamp(newSize, kMinSize, kMaxSize);
}

void CBrushInfo::ClampSizes()
{
    size = std::clamp(size, kMinSize, kMaxSize);
    R = std::clamp(R, kMinSize, kMaxSize);
}

void CBrushInfo::SetMinSizeRatio(double ratio)
{
    minR = std::clamp(ratio, 0.0, 1.0);
}

double CBrushInfo::PressureSize(double p) const
{
    return PressureSizeOf(size, p);
}

double CBrushInfo::PressureSizeOf(double s, double p) const
{
    if (!pressWidth)
        return s;
    // With s = 20, minR = 0.25 and p = 0.5 this is 5 + 7.5 = 12.5. p is not limited here, so a
    // pressure above 1 gives more than s.
    return s * minR + p * s * (1.0 - minR);
}

double CBrushInfo::ApplyPressureCurve(double p) const
{
    // The test keeps a negative base from std::pow, which returns NaN for it when the exponent is
    // fractional.
    return p < 0.0 ? 0.0 : std::pow(p, control);
}

bool CBrushInfo::HasSoftEdgeOption() const
{
    return type == kBrushWatercolor || type == kBrushEraser || type == kBrushPattern;
}

bool CBrushInfo::SupportsIriNuki() const
{
    return (type >= kBrushPen && type <= kBrushEdge2) || type == kBrushBitmap
        || type == kBrushBitmapWc;
}

bool CBrushInfo::IsSoftEdged() const
{
    if (type == kBrushAir || type == kBrushBlur || type == kBrushFinger)
        return true;
    // The flag counts only for types that have the option, so a softEdge left set on another type
    // has no effect.
    return HasSoftEdgeOption() && softEdge;
}

bool CBrushInfo::IsBlur() const
{
    return type == kBrushBlur;
}

bool CBrushInfo::IsFullOpacityFixed() const
{
    return alpha == 1.0 && !pressTrans;
}

bool CBrushInfo::UsesImageFile() const
{
    return type >= kBrushBitmap && type <= kBrushRoller;
}

bool CBrushInfo::IsMixingType() const
{
    return type == kBrushWatercolor || type == kBrushBitmapWc || type == kBrushScatterWc;
}

bool CBrushInfo::IsEdgeType() const
{
    return type == kBrushEdge || type == kBrushEdge2;
}

bool CBrushInfo::IsSoftForStroke() const
{
    // Differs from IsSoftEdged: watercolour is soft here even with softEdge off, while blur,
    // finger and pattern are not.
    if (type == kBrushAir || type == kBrushWatercolor)
        return true;
    return type == kBrushEraser && softEdge;
}

} // namespace vorn
