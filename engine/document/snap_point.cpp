#include "engine/document/snap_point.h"

#include "engine/document/engine_settings.h"
#include "engine/document/snap_settings.h"
#include "engine/support/numeric.h"
#include "engine/support/units.h"

namespace vorn {

namespace {

constexpr int kGridPixels = 0;
constexpr int kGridCentimetres = 1;
// One centimetre must span this many screen pixels before a 1 cm grid
// snaps to millimetres.
constexpr double kMillimetreSnapSpan = 100.0;

// Thousandths of a pixel, held to a range where the sums below cannot
// overflow.
std::int64_t Thousandths(double v)
{
    return static_cast<std::int64_t>(SaturatingTruncToInt(v * 1000.0));
}

} // namespace

int SnapAxis(double value, double step)
{
    const std::int64_t s = Thousandths(step);
    if (s <= 0)
        return SaturatingTruncToInt(value + 0.5);
    const std::int64_t t = Thousandths(value);
    const std::int64_t q = t / s;
    const std::int64_t r = t % s;
    const std::int64_t k = r > s / 2 ? (q + 1) * s : q * s;
    // Rounded half up on both sides of zero: a grid line at -25 stays at
    // -25 instead of landing a pixel beside it.
    return SaturatingTruncToInt(std::floor(static_cast<double>(k) / 1000.0 + 0.5));
}

int RoundToStep(double value, double step)
{
    const std::int64_t d = Thousandths(step);
    if (d <= 0)
        return static_cast<int>(std::lround(value));
    const std::int64_t c = Thousandths(value);
    const std::int64_t k = c % d > d / 2 ? d * (c / d + 1) : d * (c / d);
    return static_cast<int>(std::lround(static_cast<double>(k) / 1000.0));
}

void SnapPoint(const TSnapSettings* settings, const CEngineSettings* grid, double zoom, int dpi, double x, double y,
               double& sx, double& sy)
{
    if (settings == nullptr || grid == nullptr)
        return;
    sx = SaturatingTruncToInt(x + 0.5);
    sy = SaturatingTruncToInt(y + 0.5);
    if (settings->gridSnap != 1 || !grid->showGrid)
        return;
    double stepX = 0.0;
    double stepY = 0.0;
    if (grid->gridUnit == kGridPixels) {
        // No subdivisions: no grid lines to snap to.
        if (grid->gridSub <= 0)
            return;
        stepX = static_cast<double>(grid->gridPixelX) / grid->gridSub;
        stepY = static_cast<double>(grid->gridPixelY) / grid->gridSub;
    } else if (grid->gridUnit == kGridCentimetres) {
        const bool millimetres = grid->gridCmX == 1.0 && grid->gridCmY == 1.0 &&
                                 zoom * (dpi / kCmPerInch) >= kMillimetreSnapSpan;
        const double scale = millimetres ? 0.1 : 1.0;
        stepX = CmToPixelF(scale * grid->gridCmX, dpi);
        stepY = CmToPixelF(scale * grid->gridCmY, dpi);
    } else {
        return;
    }
    sx = SnapAxis(x, stepX);
    sy = SnapAxis(y, stepY);
}

} // namespace vorn
