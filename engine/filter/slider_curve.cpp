/*
 * Converts both ways between values and slider positions by linear interpolation over two parallel
 * arrays, which AddPoint and Clear keep at equal length. Map and Unmap mirror each other with the
 * arrays' roles swapped; both rely on ascending points, since nothing here sorts them.
 */
#include "engine/filter/slider_curve.h"

namespace vorn {

void TSliderCurve::AddPoint(double position, double value)
{
    positions.push_back(position);
    values.push_back(value);
}

void TSliderCurve::Clear()
{
    positions.clear();
    values.clear();
}

double TSliderCurve::Map(double value, int factor) const
{
    const std::size_t n = values.size();
    if (n == 0)
        return value;
    if (value >= values.back())
        return factor * positions.back();
    if (value < values.front())
        return factor * positions.front();
    // One point leaves no segment, and n - 2 would wrap around; ordered values have already
    // returned above, so only a NaN arrives here.
    if (n == 1)
        return value;
    // Searches down from the last segment. With points (0, 0), (0.5, 10), (1, 100), value 55 and
    // factor 1000, k is 1, t is 0.5 and the result 750.
    std::size_t k = n - 2;
    while (k > 0 && value < values[k])
        --k;
    const double span = values[k + 1] - values[k];
    const double t = span != 0.0 ? (value - values[k]) / span : 0.0;
    return factor * (positions[k] + t * (positions[k + 1] - positions[k]));
}

double TSliderCurve::Unmap(double position, int divisor) const
{
    const std::size_t n = positions.size();
    if (n == 0)
        return position;
    const double p = position / (divisor != 0 ? divisor : 1);
    if (p >= positions.back())
        return values.back();
    if (p < positions.front())
        return values.front();
    if (n == 1)
        return position;
    // The same search over positions: 750 with divisor 1000 gives p 0.75, k 1, t 0.5 and value 55
    // again.
    std::size_t k = n - 2;
    while (k > 0 && p < positions[k])
        --k;
    const double span = positions[k + 1] - positions[k];
    const double t = span != 0.0 ? (p - positions[k]) / span : 0.0;
    return values[k] + t * (values[k + 1] - values[k]);
}

} // namespace vorn
