/*
 * Holds the zoom table's arithmetic: building it, refining it and finding the entry for a zoom.
 * FindZoomStep does the search, and ZoomStepIn and ZoomStepOut turn its index into the
 * neighbouring one, which ZoomStepAt holds inside the table. No state is kept here, so the table
 * is passed to each lookup and must be ascending for the answers to hold.
 */
#include "engine/support/zoom_steps.h"

#include <algorithm>
#include <cstddef>

namespace vorn {

std::vector<double> BuiltZoomSteps()
{
    std::vector<double> steps;
    steps.reserve(kZoomStepCount);
    // Powers of two 1/64 .. 32, each with its intermediate step; the factors
    // are kept as given (1.33, not 4/3) since stored zooms are compared
    // exactly against the entries.
    for (int exponent = -6; exponent <= 5; ++exponent) {
        const double power = exponent < 0 ? 1.0 / static_cast<double>(1 << -exponent)
                                           : static_cast<double>(1 << exponent);
        steps.push_back(power);
        steps.push_back(power * (power < 1.0 ? 1.33 : 1.5));
    }
    steps.push_back(64.0);
    return steps;
}

std::vector<double> RefinedZoomSteps(const std::vector<double>& steps)
{
    if (steps.size() < 2)
        return steps;
    std::vector<double> refined;
    // n entries have n - 1 gaps of three values each, plus the last entry: 25 gives 73. The size
    // check above also keeps this unsigned subtraction from wrapping.
    refined.reserve(steps.size() * 3 - 2);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const double a = steps[i];
        const double b = steps[i + 1];
        refined.push_back(a);
        refined.push_back(a + (b - a) * 0.2);
        refined.push_back(a + (b - a) * 0.5);
    }
    refined.push_back(steps.back());
    return refined;
}

TZoomStepMatch FindZoomStep(const std::vector<double>& steps, double zoom)
{
    TZoomStepMatch match;
    if (steps.empty()) {
        match.entry = zoom;
        return match;
    }
    match.entry = steps[0];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == zoom) {
            match.entry = steps[i];
            match.index = static_cast<int>(i);
            match.exact = true;
            return match;
        }
        // The loop runs on after a hit, so in an ascending table the last entry below zoom wins.
        if (zoom > steps[i]) {
            match.entry = steps[i];
            match.index = static_cast<int>(i);
        }
    }
    return match;
}

double ZoomStepAt(const std::vector<double>& steps, int i)
{
    if (steps.empty())
        return 1.0;
    if (i < 0)
        return steps.front();
    if (static_cast<std::size_t>(i) >= steps.size())
        return steps.back();
    return steps[static_cast<std::size_t>(i)];
}

double ClampZoom(const std::vector<double>& steps, double zoom)
{
    if (steps.empty())
        return zoom;
    return std::min(steps.back(), std::max(steps.front(), zoom));
}

double ZoomStepIn(const std::vector<double>& steps, double zoom)
{
    if (steps.empty())
        return zoom;
    return ZoomStepAt(steps, FindZoomStep(steps, zoom).index + 1);
}

double ZoomStepOut(const std::vector<double>& steps, double zoom)
{
    if (steps.empty())
        return zoom;
    const TZoomStepMatch match = FindZoomStep(steps, zoom);
    // From 1.2 the lower entry 1 is already the step out; from exactly 1 it is the entry before,
    // 0.665.
    return ZoomStepAt(steps, match.exact ? match.index - 1 : match.index);
}

} // namespace vorn
