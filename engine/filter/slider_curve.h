#pragma once
// A non-linear slider scale: a piecewise-linear correspondence between
// slider positions (0 at the left end, 1 at the right) and values, so one
// slider can offer fractions of a pixel and hundreds of pixels. Points are
// added in ascending order of both position and value. Callers round the
// results themselves.
#include <vector>

namespace vorn {

struct TSliderCurve {
    std::vector<double> positions;
    std::vector<double> values;

    void AddPoint(double position, double value);
    void Clear();
    // The slider position of value, times factor (the slider's maximum).
    // Values beyond the ends give the end positions; an empty curve gives the
    // value back unchanged. Equal neighbouring values give the segment's
    // first position rather than a division by zero.
    double Map(double value, int factor) const;
    // The value at position / divisor. An empty curve gives the position back;
    // a divisor of 0 counts as 1.
    double Unmap(double position, int divisor) const;
};

} // namespace vorn
