#pragma once
// 16.16 fixed-point positions and steps of the rotated copies, held in 64
// bits. At small scales a row runs far past the source; a wrapped 32-bit
// position could land back inside it and copy wrong pixels. Conversions
// truncate toward zero and are clamped, so any scale (also an absurdly small
// one) stays defined: a step is held to +-16384 source pixels and a start
// position to +-2^24 pixels, far beyond any 16.16 source, so a row of 2^31
// steps cannot overflow either.
#include <cmath>
#include <cstdint>

namespace vorn {

using TFixed64 = std::int64_t;

namespace rotated_copy_detail {

inline TFixed64 ClampedFixed(double v, double limit)
{
    if (!(v > -limit))  // also NaN
        return static_cast<TFixed64>(-limit);
    if (v > limit)
        return static_cast<TFixed64>(limit);
    return static_cast<TFixed64>(v);
}

} // namespace rotated_copy_detail

// v already multiplied by 65536.
inline TFixed64 FixedPosition(double v)
{
    return rotated_copy_detail::ClampedFixed(v, 1099511627776.0);  // 2^40 = 2^24 pixels
}
inline TFixed64 FixedStep(double v)
{
    return rotated_copy_detail::ClampedFixed(v, 1073741824.0);  // 2^30 = 16384 pixels
}

} // namespace vorn
