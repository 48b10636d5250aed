/*
 * Derives the guide's outer frame from the page's pixel size and the inner frame from the outer
 * one.
 */
#include "engine/support/comic_guide.h"

#include "engine/support/units.h"

namespace vorn {

namespace {

constexpr double kInnerMargin = 3.0;
constexpr double kMinInnerSize = 0.1;

double InnerSize(double outer)
{
    const double inner = outer - kInnerMargin;
    // An outer side of 2 cm would give -1, so 0.1 is returned.
    return inner < kMinInnerSize ? kMinInnerSize : inner;
}

} // namespace

void TComicGuide::FitToDocumentSize(int width, int height, int dpi)
{
    outerWidth = PixelToCm(width, dpi);
    outerHeight = PixelToCm(height, dpi);
    innerWidth = InnerSize(outerWidth);
    innerHeight = InnerSize(outerHeight);
}

} // namespace vorn
