#pragma once
// Integer arithmetic that rounds toward minus infinity, bitmap row sizes,
// angles and lengths. Divisors b are > 0.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn {

constexpr int kMaxImageSide = 32760;

// a mod b in [0, b), also for negative a.
constexpr int PositiveMod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// a / b rounded toward minus infinity.
constexpr int FloorDiv(int a, int b)
{
    return a < 0 ? (a + 1) / b - 1 : a / b;
}

// a rounded down to a multiple of b, toward minus infinity.
constexpr int FloorToMultiple(int a, int b)
{
    return FloorDiv(a, b) * b;
}

// a >= 0 rounded up to a multiple of b.
constexpr int CeilToMultiple(int a, int b)
{
    return (a / b + (a % b != 0 ? 1 : 0)) * b;
}

// True when at most one of bits 0..30 is set; 0 counts, bit 31 is not looked at.
constexpr bool IsPowerOfTwo(int a)
{
    const std::uint32_t v = static_cast<std::uint32_t>(a) & 0x7fffffffu;
    return (v & (v - 1)) == 0;
}

// Bytes of a bitmap row of `bits` bits padded to 32 bits, and the pad bits.
constexpr void RowBytes32(int bits, int& bytesOut, int& padBitsOut)
{
    const std::int64_t bytes = (static_cast<std::int64_t>(bits) + 7) / 8;
    bytesOut = static_cast<int>((bytes + 3) & ~std::int64_t{3});
    padBitsOut = bits % 32 == 0 ? 0 : 32 - bits % 32;
}

// The same padded to 16 bits.
constexpr void RowBytes16(int bits, int& bytesOut, int& padBitsOut)
{
    const std::int64_t bytes = (static_cast<std::int64_t>(bits) + 7) / 8;
    bytesOut = static_cast<int>((bytes + 1) & ~std::int64_t{1});
    padBitsOut = bits % 16 == 0 ? 0 : 16 - bits % 16;
}

// Limits both sides of an image to 1..32760.
constexpr void ClampImageSize(int& w, int& h)
{
    w = w < 1 ? 1 : (w > kMaxImageSide ? kMaxImageSide : w);
    h = h < 1 ? 1 : (h > kMaxImageSide ? kMaxImageSide : h);
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kHalfPi = kPi / 2;

// atan2(y, x) in radians; 0 when both are 0, exactly +-pi/2 on the y axis.
inline double Angle(double y, double x)
{
    if (x == 0.0) {
        if (y > 0.0)
            return kPi / 2;
        if (y < 0.0)
            return -kPi / 2;
        return 0.0;
    }
    return std::atan2(y, x);
}

// A sample count from a length that may be anything a caller passes (a
// brush script can make it as large as it likes): 0 for NaN or <= 0, at most
// 2^20, bounded before the conversion to int and before it sizes a list.
inline int BoundedSampleCount(double v)
{
    if (!(v > 0.0))
        return 0;
    return static_cast<int>(std::min(v, double{1 << 20}));
}

// Double to int truncating toward zero, held to +-1e9 (NaN gives 0): far
// outside any canvas, yet a few such values still add up inside an int.
inline int TruncToCanvasRange(double v)
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

// Double to int truncating toward zero, held to the int range (NaN gives
// 0): for coordinates that may come from anywhere.
constexpr int SaturatingTruncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

inline double SafeSqrt(double v)
{
    return v <= 0.0 ? 0.0 : std::sqrt(v);
}

inline double Length(double dx, double dy)
{
    return SafeSqrt(dx * dx + dy * dy);
}

constexpr double DegToRad(double degrees)
{
    return degrees / 360.0 * 2.0 * kPi;
}

constexpr double RadToDeg(double radians)
{
    return radians / (2.0 * kPi) * 360.0;
}

// Makes a drag square or circular: the value of smaller magnitude takes the
// larger magnitude with its own sign (positive only when it is > 0, so a zero
// becomes negative).
inline void SignedMaxAbs(double& a, double& b)
{
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB)
        b = b > 0.0 ? absA : -absA;
    else
        a = a > 0.0 ? absB : -absB;
}

inline void MemSet(void* buffer, int value, std::size_t length)
{
    std::memset(buffer, value, length);
}

inline void MemCopy(void* destination, const void* source, std::size_t length)
{
    std::memcpy(destination, source, length);
}

} // namespace vorn
