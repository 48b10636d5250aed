#include "engine/image/line_draw_aa.h"

#include "engine/image/image32.h"
#include "engine/support/clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {

bool DrawLineAA32(CImage32& image, double x0, double y0, std::uint8_t opacity0, double x1, double y1,
                  std::uint8_t opacity1, TBpp32 colour)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false;
    bool xMajor = false;
    if (!ClipLine(x0, y0, x1, y1, TRect(0, 0, image.width, image.height), swapped, xMajor))
        return false;
    int oS = opacity0;
    int oE = opacity1;
    if (swapped)
        std::swap(oS, oE);
    // The clipper shortens the major axis only: a minor coordinate may still
    // lie anywhere, too far for the fixed-point walk. Both ends' minor
    // coordinates differ by less than the clipped major span, so a line
    // whose minor range misses the image by more than a pixel cannot touch
    // it.
    const double minor0d = xMajor ? y0 : x0;
    const double minor1d = xMajor ? y1 : x1;
    const double minorSize = xMajor ? image.height : image.width;
    if (std::max(minor0d, minor1d) < -2.0 || std::min(minor0d, minor1d) > minorSize + 1.0)
        return true;
    const long long X0 = static_cast<long long>(x0);
    const long long Y0 = static_cast<long long>(y0);
    const long long X1 = static_cast<long long>(x1);
    const long long Y1 = static_cast<long long>(y1);
    const long long major0 = xMajor ? X0 : Y0;
    const long long major1 = xMajor ? X1 : Y1;
    const long long minor0 = xMajor ? Y0 : X0;
    const long long minor1 = xMajor ? Y1 : X1;
    const long long span = major1 - major0;
    // 16.16 fixed point; multiplied rather than shifted because the values
    // may be negative (a line that starts off the image).
    constexpr long long kOne = 1 << 16;
    long long m = minor0 * kOne;
    long long o = static_cast<long long>(oS) * kOne;
    const long long dm = span ? ((minor1 - minor0) * kOne) / span : 0;
    const long long dop = span ? (static_cast<long long>(oE - oS) * kOne) / span : 0;
    const long long steps = (span < 0 ? -span : span) + 1;
    for (long long k = 0; k < steps; ++k) {
        const long long major = major0 + k;
        const long long p = o >> 16;
        const long long f = (m >> 8) & 0xff;
        const auto first = static_cast<std::uint8_t>((p * (255 - f) / 255) & 0xff);
        const auto second = static_cast<std::uint8_t>((p * f / 255) & 0xff);
        const int a = static_cast<int>(m >> 16);
        const int b = static_cast<int>(major);
        if (xMajor) {
            image.BlendPixel(b, a, colour, first);
            image.BlendPixel(b, a + 1, colour, second);
        } else {
            image.BlendPixel(a, b, colour, first);
            image.BlendPixel(a + 1, b, colour, second);
        }
        m += dm;
        o += dop;
    }
    return true;
}

bool DrawLineAA32(CImage32& image, int x0, int y0, int x1, int y1, TBpp32 colour, std::uint8_t opacity)
{
    return DrawLineAA32(image, static_cast<double>(x0), static_cast<double>(y0), opacity, static_cast<double>(x1),
                        static_cast<double>(y1), opacity, colour);
}

} // namespace vorn
