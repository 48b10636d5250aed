#pragma once
// Length units and resolutions: dpi is pixels per inch, one inch 2.54 cm.
// Integer results truncate toward zero unless said otherwise.
#include <cmath>

namespace vorn {

constexpr double kCmPerInch = 2.54;

inline int InchToPixel(double inches, int dpi)
{
    return static_cast<int>(inches * dpi);
}

inline double InchToPixelF(double inches, int dpi)
{
    return inches * dpi;
}

inline int CmToPixel(double cm, int dpi)
{
    return static_cast<int>(cm * dpi / kCmPerInch);
}

inline double CmToPixelF(double cm, int dpi)
{
    return cm * dpi / kCmPerInch;
}

inline double PixelToInch(double px, int dpi)
{
    return dpi == 0 ? 0.0 : px / dpi;
}

inline double PixelToCm(double px, int dpi)
{
    return dpi == 0 ? 0.0 : px * kCmPerInch / dpi;
}

inline double InchToCm(double inches)
{
    return inches * kCmPerInch;
}

inline double CmToInch(double cm)
{
    return cm / kCmPerInch;
}

// Dots per metre to dots per inch, rounded half away from zero.
inline int DpmToDpi(int dotsPerMetre)
{
    return static_cast<int>(std::lround(dotsPerMetre * kCmPerInch / 100.0));
}

// Dots per inch to dots per metre, rounded half away from zero.
inline int DpiToDpm(int dpi)
{
    return static_cast<int>(std::lround(dpi * 100.0 / kCmPerInch));
}

} // namespace vorn
