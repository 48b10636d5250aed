#pragma once
// One tip image of a tip-image brush with a pyramid of half-size copies and
// an 8-bit ink mask with its own pyramid, built once per image load so that
// a renderer picks the level nearest the dab size instead of resampling the
// full image on every dab.
//
// Level i (1..7) measures int(w * 0.5^i) x int(h * 0.5^i) of the full tip,
// each side raised to the next even number when odd and to 1 when below 1.
// Level 0 is the tip itself. Tips are not copyable: the level pointers point
// into the tip.
#include "engine/image/image32.h"
#include "engine/image/image8.h"

namespace vorn {

struct TBrushTip : CImage32 {
    static constexpr int kLevelCount = 8;

    // A 1 x 1 transparent tip with its levels and masks built; a bad_alloc
    // when they cannot be.
    TBrushTip();
    TBrushTip(const TBrushTip&) = delete;
    TBrushTip& operator=(const TBrushTip&) = delete;

    // Becomes a copy of source and rebuilds the image levels, the mask, the
    // mask levels and hasTransparency. False when an image of them could
    // not be sized: the tip is then partly built and fit only to be
    // discarded.
    [[nodiscard]] bool BuildLevels(const CImage32& source);

    // The side of level i (1..7) for a full side n.
    static int LevelSide(int n, int level);

    // Entry 0 is the tip itself, entries 1..7 the owned half-size images.
    CImage32* levels[kLevelCount] = {};
    // Scratch for the rotated, scaled and coloured stamp of one dab.
    CImage32 stamp;
    // Ink of each tip pixel (255 full ink): 255 minus the luminance of the
    // pixel laid over opaque white.
    CImage8 mask;
    // Entry 0 is mask, entries 1..7 the owned half-size masks.
    CImage8* maskLevels[kLevelCount] = {};
    // Scratch for the rotated and scaled mask of one dab.
    CImage8 stampMask;
    // Some tip pixel has alpha below 255.
    bool hasTransparency = false;

private:
    CImage32 ownedLevels_[kLevelCount - 1];
    CImage8 ownedMaskLevels_[kLevelCount - 1];
};

} // namespace vorn
