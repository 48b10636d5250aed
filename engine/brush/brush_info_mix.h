#pragma once
// The paint a mixing brush carries during a stroke (watercolour, watercolour
// bitmap and watercolour scatter). It lives inside the brush so that the dab
// renderers of all mixing types share it; it is set at the first dab of a
// stroke and changed on every dab after.
//
// Channel levels are 0..255 with fractions. For 8-bit targets only r is used,
// holding a grey level, and the red byte of base holds the refill grey.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

struct TMixColor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    // The brush colour the paint is refilled towards.
    TBpp32 base = 0;

    // Starts from the brush colour, moved towards the canvas colour by keep
    // times the canvas alpha.
    void InitFromCanvas32(TBpp32 canvas, TBpp32 colour, double keep);
    // Picks up the alpha-weighted mean of four canvas samples, weighted by
    // their mean alpha and amount, then moves refill of the way back to base.
    void Mix32(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double amount, double refill);
    // Opaque, each channel the integer part of its level.
    TBpp32 ToColor32() const;

    // The refill grey is the ink of colour (255 minus its luminance); the
    // paint starts there, moved towards the canvas value by keep.
    void InitFromCanvas8(std::uint8_t canvas, TBpp32 colour, double keep);
    void Mix8(std::uint8_t s1, std::uint8_t s2, std::uint8_t s3, std::uint8_t s4, double amount,
              double refill);
    // The integer part of r.
    std::uint8_t ToValue8() const;
};

} // namespace vorn
