/*
 * Reduces a 2 x 2 block to one pixel in integer arithmetic that rounds down. The weighted versions
 * return zero when alpha is nil or negligible, pass a fully opaque block to the plain version of
 * the same depth, and otherwise weigh each colour by its pixel's alpha. The caller must make sure
 * the second row and column are readable.
 */
#include "engine/blend/average2x2.h"

#include "engine/blend/blend_math.h"

#include <algorithm>

namespace vorn {

TBpp32 Average2x2Weighted32(const TBpp32* p, std::ptrdiff_t stride)
{
    const TBpp32 q[4] = {p[0], p[1], p[stride], p[stride + 1]};
    const std::uint32_t S = ChA(q[0]) + ChA(q[1]) + ChA(q[2]) + ChA(q[3]);
    // Without this the division by S below would be by zero.
    if (S == 0)
        return 0;
    if (S == 1020)
        return Average2x2_32(p, stride);
    // One pixel of alpha 255 and red 200 beside three clear ones gives alpha 63, yet red stays
    // 200.
    TBpp32 out = (S >> 2) << 24;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t sum = 0;
        for (const TBpp32 v : q)
            sum += ChA(v) * Ch(v, i);
        out |= (sum / S) << (8 * i);
    }
    return out;
}

TBpp32 Average2x2_32(const TBpp32* p, std::ptrdiff_t stride)
{
    const TBpp32 q[4] = {p[0], p[1], p[stride], p[stride + 1]};
    TBpp32 out = 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= ((Ch(q[0], i) + Ch(q[1], i) + Ch(q[2], i) + Ch(q[3], i)) >> 2) << (8 * i);
    return out;
}

TBpp64 Average2x2Weighted64(const TBpp64* p, std::ptrdiff_t stride)
{
    const TBpp64 q[4] = {p[0], p[1], p[stride], p[stride + 1]};
    std::uint64_t S = 0;
    for (const TBpp64 v : q)
        S += Ch16(v, 3);
    // Totals up to 3 would make Q zero, the divisor below.
    if (S <= 3)
        return 0;
    // Needed for exactness: the shifted weights below would turn opaque white into 65532, not
    // 65535.
    if (S == 262140)
        return Average2x2_64(p, stride);
    const std::uint64_t Q = S >> 2;
    TBpp64 out = Q << 48;
    for (int i = 0; i < 3; ++i) {
        std::uint64_t sum = 0;
        for (const TBpp64 v : q)
            sum += (Ch16(v, 3) >> 2) * Ch16(v, i);
        out |= std::min<std::uint64_t>(0xffff, sum / Q) << (16 * i);
    }
    return out;
}

TBpp64 Average2x2_64(const TBpp64* p, std::ptrdiff_t stride)
{
    const TBpp64 q[4] = {p[0], p[1], p[stride], p[stride + 1]};
    TBpp64 out = 0xffffull << 48;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t sum = std::uint64_t{Ch16(q[0], i)} + Ch16(q[1], i) + Ch16(q[2], i) + Ch16(q[3], i);
        out |= (sum >> 2) << (16 * i);
    }
    return out;
}

std::uint16_t Average2x2_16(const std::uint16_t* p, std::ptrdiff_t stride)
{
    // The sum can reach 262140, so it is held in 32 bits until the shift.
    return static_cast<std::uint16_t>((std::uint32_t{p[0]} + p[1] + p[stride] + p[stride + 1]) >> 2);
}

std::uint8_t Average2x2_8(const std::uint8_t* p, std::ptrdiff_t stride)
{
    return static_cast<std::uint8_t>((std::uint32_t{p[0]} + p[1] + p[stride] + p[stride + 1]) >> 2);
}

} // namespace vorn
