/*
 * Hands out a brush's tip images by forwarding each request to its tip set. A brush without a set
 * yields a count of 0, a null tip and, where the caller asks for a scale, 1.0.
 */
#include "engine/brush/brush_info.h"

#include "engine/brush/tip_set.h"
#include "platform/random15.h"

namespace vorn {

namespace {

TBrushTip* NoTip(double* outScale)
{
    if (outScale)
        *outScale = 1.0;
    return nullptr;
}

} // namespace

int CBrushInfo::TipImageCount() const
{
    return tips ? tips->TipCount() : 0;
}

TBrushTip* CBrushInfo::FirstTipImage() const
{
    return tips ? tips->FirstTip() : nullptr;
}

TBrushTip* CBrushInfo::TipImageAt(int i, double* outScale) const
{
    return tips ? tips->TipModulo(i, outScale) : NoTip(outScale);
}

TBrushTip* CBrushInfo::RandomTipImage(int a, int b, double* outScale) const
{
    if (!tips)
        return NoTip(outScale);
    // Reseeds the engine generator from a + b, so (3, 4) and (4, 3) seed it alike.
    EngineRandom().Seed(static_cast<unsigned>(a) + static_cast<unsigned>(b));
    return tips->TipModulo(Random15(), outScale);
}

TBrushTip* CBrushInfo::RandomTip(double* outScale) const
{
    return tips ? tips->TipRandom(outScale) : NoTip(outScale);
}

TBrushTip* CBrushInfo::NextTip(double* outScale) const
{
    return tips ? tips->TipInTurn(outScale) : NoTip(outScale);
}

} // namespace vorn
