// Scaled rows read their source at 16.16 positions; on sources wider than
// 32767 pixels those positions no longer fit in 32 bits.
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace row_blend_scaled_test {

constexpr int kWide = 40000;

struct TWalk {
    int first = 0;  // source pixel of destination pixel 0
    int stride = 1; // source pixels per destination pixel
    int count = 0;
};

// Far-right runs of the wide row, at scale 1 and shrunk, ending on its last pixel.
const TWalk kWalks[] = {
    {39000, 1, 1000},
    {kWide - 7 * 50 + 6, 7, 50},
    {32768, 1, 16},
};

TEST(RowBlend_Scaled, PositionsBeyondTheIntRangeReachTheFarRight)
{
    std::vector<TBpp32> src32(kWide);
    std::vector<std::uint8_t> src8(kWide);
    std::vector<std::uint8_t> src1((kWide + 7) / 8);
    for (int x = 0; x < kWide; ++x) {
        src32[x] = 0xff000000u | static_cast<TBpp32>(x * 2654435761u >> 8);
        src8[x] = static_cast<std::uint8_t>(x * 37 + 11);
        if ((x * 13) % 5 < 2)
            src1[x >> 3] = static_cast<std::uint8_t>(src1[x >> 3] | (1u << (x & 7)));
    }
    TPaintOp32 rec;
    rec.mode = EPaintMode::kCopy;
    rec.coverageColour = 0x00123456u;
    for (const TWalk& w : kWalks) {
        const std::int64_t start = std::int64_t{w.first} << 16;
        const std::int64_t step = std::int64_t{w.stride} << 16;
        std::vector<TBpp32> got32(w.count, 0), got8(w.count, 0), got1(w.count, 0);
        BlendRowScaled32To32(rec, src32.data(), got32.data(), 0, w.count, start, step);
        BlendRowScaled8To32(rec, src8.data(), got8.data(), 0, w.count, start, step);
        BlendRowScaled1To32(rec, src1.data(), got1.data(), 0, w.count, start, step);
        for (int i = 0; i < w.count; ++i) {
            const int x = w.first + i * w.stride;
            ASSERT_EQ(got32[i], src32[x]) << w.first << " " << i;
            ASSERT_EQ(got8[i], (TBpp32{src8[x]} << 24) | 0x123456u) << w.first << " " << i;
            const bool bit = (src1[x >> 3] >> (x & 7)) & 1;
            ASSERT_EQ(got1[i], bit ? 0xff000000u : 0xffffffffu) << w.first << " " << i;
        }
    }
}

}  // namespace row_blend_scaled_test
} // namespace vorn
