/*
 * Answers the reads of a stroke path: a point between two stored samples, the stroke's length and
 * largest pressure, and samples past either end. The interpolation reads through SampleAddress,
 * which clamps the index, so segments at the ends repeat the end sample instead of reading outside
 * the vector. Interpolate picks the straight or the spline form from the path's setting, and both
 * report the chord between the two samples as the segment length.
 */
#include "engine/brush/stroke_path.h"

#include "engine/support/cubic_segment.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn {

namespace {

// Tension of the cardinal spline through the stroke samples.
constexpr double kSplineTension = 0.2;
// An extrapolated step is this fraction of the last segment's length.
constexpr double kExtrapolationStep = 0.4;

// Direction from `from` to `to`.
double DirectionBetween(const TStrokeSample& to, const TStrokeSample& from)
{
    return Angle(to.y - from.y, to.x - from.x);
}

// Continues the path k steps beyond s0, turning each step by the angle the
// path turned between the segments s2 -> s1 and s1 -> s0.
TStrokeSample Continue(const TStrokeSample& s0, const TStrokeSample& s1, const TStrokeSample& s2, int k)
{
    const double a1 = DirectionBetween(s1, s2);
    const double a2 = DirectionBetween(s0, s1);
    // The difference may be off by a full circle where the angle wraps; j below is whole, so the
    // sine and cosine come out the same.
    const double turn = a2 - a1;
    const double step = kExtrapolationStep * Length(s0.x - s1.x, s0.y - s1.y);
    TStrokeSample out = s0;
    // Headings of 0 and then 0.1 radians with k = 2 give steps at 0.2 and 0.3, so the path goes on
    // bending.
    for (int j = 1; j <= k; ++j) {
        const double angle = a2 + j * turn;
        out.x += step * std::cos(angle);
        out.y += step * std::sin(angle);
    }
    // The values change by the full last difference per step, not by the 0.4 that shortens the
    // distance: 0.6 then 0.5 with k = 2 gives 0.3.
    out.pressure = s0.pressure + k * (s0.pressure - s1.pressure);
    out.aux1 = s0.aux1 + k * (s0.aux1 - s1.aux1);
    out.aux2 = s0.aux2 + k * (s0.aux2 - s1.aux2);
    out.aux3 = s0.aux3 + k * (s0.aux3 - s1.aux3);
    // Signed 64-bit, because at the start of the path s0 is the older sample: times 1000 and 1010
    // with k = 1 give 990.
    const std::int64_t t0 = s0.timeMs, t1 = s1.timeMs;
    out.timeMs = static_cast<std::uint32_t>(t0 + k * (t0 - t1));
    return out.Clamp();
}

} // namespace

TStrokeSample TStrokePath::GetSample(int i) const
{
    return *const_cast<TStrokePath*>(this)->SampleAddress(i);
}

TStrokeSample* TStrokePath::SampleAddress(int i)
{
    const int last = Count() - 1;
    return &samples[static_cast<std::size_t>(std::clamp(i, 0, std::max(last, 0)))];
}

bool TStrokePath::InterpolateLinear(int i, double t, double& outX, double& outY, double& outPressure,
                                    double& outSegmentLength) const
{
    const TStrokeSample a = GetSample(i);
    const TStrokeSample b = GetSample(i + 1);
    outX = a.x + t * (b.x - a.x);
    outY = a.y + t * (b.y - a.y);
    outPressure = a.pressure + t * (b.pressure - a.pressure);
    outSegmentLength = vorn::Length(b.x - a.x, b.y - a.y);
    return true;
}

bool TStrokePath::InterpolateSpline(int i, double t, double& outX, double& outY, double& outPressure,
                                    double& outSegmentLength) const
{
    const TStrokeSample s0 = GetSample(i - 1);
    const TStrokeSample s1 = GetSample(i);
    const TStrokeSample s2 = GetSample(i + 1);
    const TStrokeSample s3 = GetSample(i + 2);
    TCubicSegment xs, ys;
    CardinalToBezier({s0.x, s0.y}, {s1.x, s1.y}, {s2.x, s2.y}, {s3.x, s3.y}, xs, ys, kSplineTension);
    outX = xs.Evaluate(t);
    outY = ys.Evaluate(t);
    outPressure = s1.pressure + t * (s2.pressure - s1.pressure);
    outSegmentLength = vorn::Length(s2.x - s1.x, s2.y - s1.y);
    return true;
}

bool TStrokePath::Interpolate(int i, double t, double& outX, double& outY, double& outPressure,
                              double& outSegmentLength) const
{
    if (spline)
        return InterpolateSpline(i, t, outX, outY, outPressure, outSegmentLength);
    return InterpolateLinear(i, t, outX, outY, outPressure, outSegmentLength);
}

double TStrokePath::Length() const
{
    double total = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        total += vorn::Length(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y);
    return total;
}

double TStrokePath::MaxPressure() const
{
    double m = 0.0;
    for (const TStrokeSample& s : samples)
        m = std::max(m, s.pressure);
    return m;
}

// With 10 samples, i = 11 goes two steps past the last and i = -2 two steps before the first,
// where the first sample is passed as s0 and the third as s2. Turning needs three samples; a
// shorter path repeats its end sample.
TStrokeSample TStrokePath::ExtrapolatedSample(int i) const
{
    const int n = Count();
    if (i >= 0 && i < n)
        return GetSample(i);
    TStrokeSample out;
    if (n < 3)
        out = GetSample(i < 0 ? 0 : 2);
    else if (i < 0)
        out = Continue(samples[0], samples[1], samples[2], -i);
    else
        out = Continue(samples[static_cast<std::size_t>(n - 1)], samples[static_cast<std::size_t>(n - 2)],
                       samples[static_cast<std::size_t>(n - 3)], i - n + 1);
    return out.Clamp();
}

} // namespace vorn
