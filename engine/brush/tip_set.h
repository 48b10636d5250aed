#pragma once
// The tip images of one tip-image brush: 32 slots, each empty or owning a
// TBrushTip. Slot 0 always holds a tip (a 1 x 1 one from the start), so a
// choice by index, at random or in turn always yields a tip. The brush list
// owns the set; brush records only point to it.
#include "engine/brush/brush_tip.h"

#include <memory>

namespace vorn {

struct TBrushTipSet {
    static constexpr int kSlotCount = 32;

    TBrushTipSet();
    TBrushTipSet(const TBrushTipSet&) = delete;
    TBrushTipSet& operator=(const TBrushTipSet&) = delete;

    // Slot i gets a new tip built from image; i above 31 is ignored. A
    // bad_alloc, the slot as it was, when memory runs out.
    void SetTip(const CImage32& image, unsigned i);
    // Empties slots 1..31; slot 0 stays.
    void ClearExtraTips();

    // Number of filled slots, 1..32.
    int TipCount() const;
    TBrushTip* FirstTip() const { return tips[0].get(); }
    // The longer side of tip i over the longest side among all tips (that
    // longest side taken as at least 1); 1 for i outside 0..31 or an empty
    // slot.
    double RelativeScale(int i) const;
    double ScaleOf(unsigned i) const;

    // The tip of slot i (slot 0 for i outside 0..31 or an empty slot i) and,
    // in outScale, its relative scale.
    TBrushTip* TipAt(int i, double* outScale) const;
    // TipAt(i modulo TipCount()).
    TBrushTip* TipModulo(int i, double* outScale) const;
    // A tip chosen by the engine's 15-bit generator.
    TBrushTip* TipRandom(double* outScale) const;
    // The tips in turn: TipAt(nextIndex modulo TipCount()), then nextIndex + 1.
    TBrushTip* TipInTurn(double* outScale);

    std::unique_ptr<TBrushTip> tips[kSlotCount];
    int nextIndex = 0;
};

} // namespace vorn
