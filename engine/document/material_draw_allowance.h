#pragma once
// What one drawing of material items may walk. An item of a few bytes can
// scale a picture over the whole layer, and a list holds a thousand, so what
// a list asks for is bounded by nothing else: a drawing of the list (or an
// open, for every list of the document) charges each item the pixels it
// walks before drawing it, and leaves out what no longer fits.
#include <cstdint>

namespace vorn {

// The pixels allowed on an overlay (or a canvas) of that size: some dozens
// of them, never under a floor for small ones nor over a ceiling for the
// largest.
std::int64_t MaterialDrawAllowance(int width, int height);

struct TMaterialDrawAllowance {
    std::int64_t left = 0;

    // Takes pixels that are no more than is left; false, taking nothing,
    // otherwise. Later, smaller drawings may still fit.
    bool Take(std::int64_t pixels)
    {
        if (pixels < 0 || pixels > left)
            return false;
        left -= pixels;
        return true;
    }
};

} // namespace vorn
