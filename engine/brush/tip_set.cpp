/*
 * Keeps a brush's tips in fixed slots and hands out plain pointers to them, each with its size
 * relative to the largest tip. The choices by number, at random and in turn reduce their index
 * modulo the filled count and share one lookup, which falls back to slot 0. That slot is filled at
 * construction and no method empties it.
 */
#include "engine/brush/tip_set.h"

#include "platform/random15.h"

#include <algorithm>
#include <new>

namespace vorn {

TBrushTipSet::TBrushTipSet()
{
    tips[0] = std::make_unique<TBrushTip>();
}

void TBrushTipSet::SetTip(const CImage32& image, unsigned i)
{
    if (i >= static_cast<unsigned>(kSlotCount))
        return;
    // Built aside first so slot 0 is never seen empty, and so that a tip
    // memory ran out for leaves the slot as it was.
    auto tip = std::make_unique<TBrushTip>();
    if (!tip->BuildLevels(image))
        throw std::bad_alloc();
    // Frees the slot's old tip, so pointers handed out for it earlier must no longer be used.
    tips[i] = std::move(tip);
}

void TBrushTipSet::ClearExtraTips()
{
    for (int i = 1; i < kSlotCount; ++i)
        tips[i].reset();
}

int TBrushTipSet::TipCount() const
{
    int n = 0;
    for (const auto& slot : tips)
        n += slot ? 1 : 0;
    return n;
}

double TBrushTipSet::RelativeScale(int i) const
{
    if (i < 0 || i >= kSlotCount || !tips[i])
        return 1.0;
    int longest = 1;
    for (const auto& slot : tips)
        if (slot)
            longest = std::max({longest, slot->width, slot->height});
    // With longest sides of 64 and 16 in the set, the smaller tip gets 0.25.
    return static_cast<double>(std::max(tips[i]->width, tips[i]->height)) / longest;
}

double TBrushTipSet::ScaleOf(unsigned i) const
{
    return i >= static_cast<unsigned>(kSlotCount) ? 1.0 : RelativeScale(static_cast<int>(i));
}

TBrushTip* TBrushTipSet::TipAt(int i, double* outScale) const
{
    int slot = (i < 0 || i >= kSlotCount) ? 0 : i;
    if (!tips[slot])
        slot = 0;
    if (outScale)
        *outScale = RelativeScale(slot);
    return tips[slot].get();
}

TBrushTip* TBrushTipSet::TipModulo(int i, double* outScale) const
{
    // The count is at least 1, so the modulo is defined; a negative i ends at slot 0.
    return TipAt(i % TipCount(), outScale);
}

TBrushTip* TBrushTipSet::TipRandom(double* outScale) const
{
    return TipAt(Random15() % TipCount(), outScale);
}

TBrushTip* TBrushTipSet::TipInTurn(double* outScale)
{
    TBrushTip* tip = TipAt(nextIndex % TipCount(), outScale);
    ++nextIndex;
    return tip;
}

} // namespace vorn
