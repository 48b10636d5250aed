/*
 * Rewrites the pressures of a stroke so that it thins towards its ends. Both taper passes take the
 * largest pressure first, then replace each sample's own by that peak times the factor at its
 * place, so the recorded variation is lost. The random pressures do not use the taper.
 */
#include "engine/brush/stroke_taper.h"

#include "engine/brush/stroke_path.h"
#include "engine/support/numeric.h"
#include "engine/support/random.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Fewer samples than this are too short a stroke to shape.
constexpr std::size_t kTaperMinSamples = 5;

} // namespace

void TStrokeTaper::Set(double in, double out, int newShape)
{
    inLength = std::clamp(in, 0.0, 1.0);
    outLength = std::clamp(out, 0.0, 1.0);
    const double sum = inLength + outLength;
    // Scaled so the two ramps meet instead of overlapping: 0.8 and 0.6 become about 0.57 and 0.43.
    if (sum > 1.0) {
        inLength /= sum;
        outLength /= sum;
    }
    shape = newShape;
}

double TStrokeTaper::Factor(double t, double p, bool isEnd) const
{
    double f = 1.0;
    if (inLength > t && inLength != 0.0) {
        // With inLength 0.2, t = 0.1 gives 0.5, or about 0.71 with shape 1.
        f = t / inLength;
        if (shape == 1)
            f = std::sin(f * kHalfPi);
    }
    if (outLength != 0.0 && t > 1.0 - outLength) {
        f = 1.0 - (t - (1.0 - outLength)) / outLength;
        if (shape == 1)
            f = std::sin(f * kHalfPi);
    }
    if (isEnd)
        return 0.0;
    return std::clamp(p * f, 0.0, 1.0);
}

// Fixed ramps of 0.4 at both ends with full pressure between: t = 0.2 and t = 0.8 both give 0.5.
double PlateauTaperFactor(double t, double p, bool isEnd)
{
    double f = 1.0;
    if (t < 0.4)
        f = t / 0.4;
    else if (t > 0.6)
        f = (1.0 - t) / 0.4;
    if (isEnd)
        return 0.0;
    return std::clamp(p * f, 0.0, 1.0);
}

void TStrokePath::ApplyTaper(const TStrokeTaper& taper)
{
    if (samples.size() < kTaperMinSamples)
        return;
    const double maxP = MaxPressure();
    const double total = Length();
    if (total == 0.0)
        return;
    // Each sample is placed by the length up to the sample before it, so
    // samples 0 and 1 both sit at 0.
    double before = 0.0;
    const std::size_t n = samples.size();
    // Five samples 10 apart get t = 0, 0, 0.25, 0.5 and 0.75; the first and last pressures are 0
    // whatever t is.
    for (std::size_t i = 0; i < n; ++i) {
        const double t = before / total;
        if (i > 0)
            before += vorn::Length(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y);
        samples[i].pressure = taper.Factor(t, maxP, i == 0 || i + 1 == n);
    }
}

void TStrokePath::ApplyTaperByIndex(const TStrokeTaper& taper)
{
    if (samples.size() < kTaperMinSamples)
        return;
    const double maxP = MaxPressure();
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i)
        samples[i].pressure = taper.Factor(static_cast<double>(i) / n, maxP, i == 0 || i + 1 == n);
}

void TStrokePath::RandomisePressure()
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const double r = Random01();
        // With 4 samples or fewer, each counts as an end and stays within 0.2 to 0.5.
        const bool end = i < 2 || i >= n - 2;
        const double p = end ? 0.2 + 0.3 * r : 0.3 + 0.7 * r;
        samples[static_cast<std::size_t>(i)].pressure = std::clamp(p, 0.0, 1.0);
    }
}

} // namespace vorn
