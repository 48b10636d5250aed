/*
 * Checks integer and geometry helpers against results found another way: floor and ceil on doubles
 * for the division helpers, fixed tables for most of the rest. Division rounds towards minus
 * infinity, so with a positive divisor b the remainder lies from 0 to b - 1 even for negative a,
 * unlike the built-in / and %, which truncate towards zero. The row, image size and drag helpers
 * hand their results back through the caller's variables.
 */
#include "engine/support/numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace vorn {
namespace numeric_test {

TEST(Numeric_Integer, FloorDivisionAndModuloAgreeWithMathematicalFloor)
{
    for (int b = 1; b <= 130; ++b) {
        for (int a = -400; a <= 400; ++a) {
            const int q = static_cast<int>(std::floor(static_cast<double>(a) / b));
            // ASSERT stops at the first mismatch; the loops cover 104130 pairs, and one wrong rule
            // could otherwise flood the log.
            ASSERT_EQ(FloorDiv(a, b), q) << a << " / " << b;
            ASSERT_EQ(PositiveMod(a, b), a - q * b) << a << " mod " << b;
            ASSERT_EQ(FloorToMultiple(a, b), q * b) << a << " with " << b;
            if (a >= 0) {
                ASSERT_EQ(CeilToMultiple(a, b), static_cast<int>(std::ceil(static_cast<double>(a) / b)) * b);
            }
        }
    }
    struct Case {
        int a, b, floorDiv, mod;
    };
    // For -9 and 4 the quotient -2.25 goes down to -3, and the remainder is -9 + 12 = 3. INT_MIN
    // is a multiple of 128, so truncating division gives its floor as well.
    for (const Case& c : {Case{-8, 4, -2, 0}, Case{-9, 4, -3, 3}, Case{9, 4, 2, 1}, Case{-1, 4, -1, 3},
                          Case{-128, 128, -1, 0}, Case{-129, 128, -2, 127}, Case{127, 128, 0, 127},
                          Case{INT_MIN, 128, INT_MIN / 128, 0}, Case{INT_MAX, 128, INT_MAX / 128, 127}}) {
        EXPECT_EQ(FloorDiv(c.a, c.b), c.floorDiv) << c.a << " / " << c.b;
        EXPECT_EQ(PositiveMod(c.a, c.b), c.mod) << c.a << " mod " << c.b;
    }
    EXPECT_EQ(FloorToMultiple(-5, 4), -8);
}

TEST(Numeric_Integer, PowerOfTwoLooksAtBitsZeroToThirty)
{
    struct Case {
        int a;
        bool power;
    };
    // The sign bit is ignored: INT_MIN | 4 is judged as 4 and passes, INT_MIN | 5 still has two
    // bits set and fails. Zero passes as well.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{6, false}, Case{128, true},
                          Case{129, false}, Case{1 << 30, true}, Case{INT_MIN, true}, Case{INT_MIN | 4, true},
                          Case{INT_MIN | 5, false}, Case{-1, false}})
        EXPECT_EQ(IsPowerOfTwo(c.a), c.power) << c.a;
}

TEST(Numeric_Integer, BitmapRowsArePaddedTo32Or16Bits)
{
    struct Case {
        int bits;
        int bytes32, pad32, bytes16, pad16;
    };
    // Padding is counted in bits. A row of 33 bits takes 8 bytes when rounded to 32 bits, leaving
    // 64 - 33 = 31 unused, and 6 bytes when rounded to 16, leaving 15.
    for (const Case& c : {Case{1, 4, 31, 2, 15}, Case{8, 4, 24, 2, 8}, Case{16, 4, 16, 2, 0}, Case{17, 4, 15, 4, 15},
                          Case{32, 4, 0, 4, 0}, Case{33, 8, 31, 6, 15}, Case{100, 16, 28, 14, 12}}) {
        int bytes = -1, pad = -1;
        RowBytes32(c.bits, bytes, pad);
        EXPECT_EQ(bytes, c.bytes32) << c.bits;
        EXPECT_EQ(pad, c.pad32) << c.bits;
        RowBytes16(c.bits, bytes, pad);
        EXPECT_EQ(bytes, c.bytes16) << c.bits;
        EXPECT_EQ(pad, c.pad16) << c.bits;
    }
}

TEST(Numeric_Integer, ImageSizesClampToOneAnd32760)
{
    struct Case {
        int w, h, clampedW, clampedH;
    };
    // Each side is clamped alone, so the proportions are not kept.
    for (const Case& c : {Case{0, 40000, 1, 32760}, Case{-5, 1, 1, 1}, Case{32760, 32761, 32760, 32760},
                          Case{640, 480, 640, 480}}) {
        int w = c.w, h = c.h;
        ClampImageSize(w, h);
        EXPECT_EQ(w, c.clampedW);
        EXPECT_EQ(h, c.clampedH);
    }
}

TEST(Numeric_Geometry, AnglesAndLengths)
{
    struct Case {
        double y, x, angle;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, kPi / 2}, Case{-3, 0, -kPi / 2}, Case{0, -1, kPi},
                          Case{1, 1, kPi / 4}, Case{-1, -1, -3 * kPi / 4}})
        EXPECT_DOUBLE_EQ(Angle(c.y, c.x), c.angle) << c.y << ", " << c.x;
    // Compared exactly, where EXPECT_DOUBLE_EQ would let a small rounding error pass.
    EXPECT_EQ(Angle(5, 0), kPi / 2);

    // A negative input gives 0 instead of the NaN that std::sqrt returns.
    EXPECT_EQ(SafeSqrt(-4.0), 0.0);
    EXPECT_EQ(SafeSqrt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(SafeSqrt(2.25), 1.5);
    EXPECT_DOUBLE_EQ(Length(3, -4), 5.0);
    EXPECT_EQ(Length(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(DegToRad(180), kPi);
    EXPECT_DOUBLE_EQ(RadToDeg(-kPi / 2), -90.0);
}

TEST(Numeric_Geometry, SignedMaxAbsSquaresADrag)
{
    struct Case {
        double a, b, squaredA, squaredB;
    };
    // The value with the larger magnitude stays and the other takes that magnitude with its own
    // sign: 3, -5 becomes 5, -5. A zero has no sign and takes the opposite one, so 0, 2 becomes
    // -2, 2.
    for (const Case& c : {Case{3, -5, 5, -5}, Case{0, 2, -2, 2}, Case{-7, 2, -7, 7}, Case{6, 0, 6, -6},
                          Case{4, 4, 4, 4}, Case{-4, 4, -4, 4}, Case{0, 0, 0, 0}}) {
        double a = c.a, b = c.b;
        SignedMaxAbs(a, b);
        EXPECT_EQ(a, c.squaredA) << c.a << ", " << c.b;
        EXPECT_EQ(b, c.squaredB) << c.a << ", " << c.b;
    }
}

}  // namespace numeric_test
} // namespace vorn
