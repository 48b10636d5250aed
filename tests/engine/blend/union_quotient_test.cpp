// The vector union quotient floor((sc * P + dc * f) / r), r = P + f, of
// every build against integer division, at the quotients where a rounded
// reciprocal goes wrong first: for every r up to 65025 and every q up to
// 255, x = q r - 1 (the largest x below an integer quotient, a fraction
// 1 / r short of it), x = q r (exact) and x = (q - 1) r + 1 (just past an
// integer). Weights P = r - 1, f = 1 and the mirror P = 1, f = r - 1 reach
// all three with channels q and q - 1.
#include "engine/blend/normal_over_rows.h"
#include "engine/blend/over_row_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace union_quotient_test {

struct TWrong {
    std::int64_t count = 0;
    std::uint32_t r = 0, q = 0, got = 0, want = 0;
};

template <int kLanes>
VORN_PIXEL_INLINE TWrong WrongQuotients()
{
    using U = typename lanes::TLanes<kLanes>::U;
    TWrong wrong;
    U s{}, d{}, P{}, f{}, r{}, want{};
    int lane = 0;
    const auto check = [&](int lanesUsed) {
        const U got = over_rows::UnionQuotient<kLanes>(s, d, P, f, r);
        for (int j = 0; j < lanesUsed; ++j) {
            if (got[j] == want[j])
                continue;
            if (wrong.count++ == 0)
                wrong = {1, r[j], s[j] & 0xffu, got[j], want[j]};
        }
    };
    for (std::uint32_t rv = 2; rv <= 65025; ++rv) {
        for (const bool mirrored : {false, true}) {
            const std::uint32_t Pv = mirrored ? 1 : rv - 1;
            const std::uint32_t fv = rv - Pv;
            for (std::uint32_t q = 1; q <= 255; ++q) {
                // Channels B, G, R: x = q r - 1, q r, (q - 1) r + 1.
                const std::uint32_t sc[3] = {mirrored ? q - 1 : q, q, mirrored ? q : q - 1};
                const std::uint32_t dc[3] = {mirrored ? q : q - 1, q, mirrored ? q - 1 : q};
                std::uint32_t sp = 0, dp = 0, wp = 0;
                for (int c = 0; c < 3; ++c) {
                    sp |= sc[c] << (8 * c);
                    dp |= dc[c] << (8 * c);
                    wp |= ((sc[c] * Pv + dc[c] * fv) / rv) << (8 * c);
                }
                s[lane] = sp;
                d[lane] = dp;
                P[lane] = Pv;
                f[lane] = fv;
                r[lane] = rv;
                want[lane] = wp;
                if (++lane == kLanes) {
                    check(kLanes);
                    lane = 0;
                }
            }
        }
    }
    if (lane != 0)
        check(lane);
    return wrong;
}

__attribute__((flatten)) TWrong WrongQuotients4() { return WrongQuotients<4>(); }
__attribute__((target("avx2,fma"), flatten)) TWrong WrongQuotients8() { return WrongQuotients<8>(); }
#if VORN_AVX512_ROWS
__attribute__((target(VORN_AVX512_TARGET), flatten)) TWrong WrongQuotients16() { return WrongQuotients<16>(); }
#endif

TEST(UnionQuotient, EveryBuildIsExactAtTheHardestQuotients)
{
    struct TBuild {
        const char* name;
        bool runs;
        TWrong (*fn)();
    };
    const TBuild builds[] = {{"sse2", true, WrongQuotients4},
                             {"avx2", CpuHasAvx2(), WrongQuotients8},
#if VORN_AVX512_ROWS
                             {"avx512", CpuHasAvx512(), WrongQuotients16},
#endif
    };
    for (const TBuild& build : builds) {
        if (!build.runs)
            continue;
        const TWrong wrong = build.fn();
        EXPECT_EQ(wrong.count, 0) << build.name << ": first at r " << wrong.r << ", source channel " << wrong.q
                                  << ", got " << std::hex << wrong.got << ", want " << wrong.want;
    }
}

} // namespace union_quotient_test
} // namespace vorn
