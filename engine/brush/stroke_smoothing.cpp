/*
 * Decides which offered samples a stroke path stores and evens out the stored ones. AddSample
 * works in a fixed order: remember the raw sample, average it over the window, drop an exact
 * repeat, then test time and distance. The tests see the averaged position, while the window also
 * keeps samples that are then dropped. The smoothing and thinning methods work on what has been
 * stored.
 */
#include "engine/brush/stroke_path.h"

#include "engine/support/clock.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

namespace {

// Below this many stored samples only the repeat test applies, so a slow,
// short start of a stroke is kept sample by sample.
constexpr std::size_t kSpacingTestFrom = 8;
constexpr int kSeedCopies = 7;

} // namespace

void TStrokePath::Reset()
{
    window.clear();
    windowLength = 0;
    dirty.Clear();
    samples.clear();
    lastRaw.Clear();
    minIntervalMs = 50;
    minDistance = 5.0;
    allowRepeats = false;
    spline = true;
    smoothNewest = true;
}

void TStrokePath::ResetAll()
{
    Reset();
    brush = nullptr;
}

void TStrokePath::Assign(const TStrokePath& other)
{
    if (this == &other)
        return;
    samples = other.samples;
    minDistance = other.minDistance;
    spline = other.spline;
    smoothNewest = other.smoothNewest;
    minIntervalMs = other.minIntervalMs;
    allowRepeats = other.allowRepeats;
    windowLength = other.windowLength;
}

void TStrokePath::Clear()
{
    dirty.Clear();
    samples.clear();
    window.clear();
}

bool TStrokePath::AddSample(TStrokeSample& sample, double scale, bool force, bool seed)
{
    lastRaw = sample;

    if (windowLength > 0) {
        window.push_back(sample);
        // The first sample fills the window. With windowLength 4, x = 0 followed by x = 10
        // averages 0, 0, 0, 0, 10 to 2.
        while (window.size() < windowLength)
            window.push_back(sample);
        // One removal per call: the window settles at windowLength + 1.
        if (window.size() > windowLength + 1)
            window.erase(window.begin());
        double sx = 0.0, sy = 0.0, sp = 0.0;
        for (const TStrokeSample& s : window) {
            sx += s.x;
            sy += s.y;
            sp += s.pressure;
        }
        const double n = static_cast<double>(window.size());
        sample.x = sx / n;
        sample.y = sy / n;
        sample.pressure = sp / n;
    }

    const std::size_t n = samples.size();
    if (n > 0) {
        const TStrokeSample& last = samples.back();
        if (!allowRepeats && sample.x == last.x && sample.y == last.y)
            return false;
        if (n >= kSpacingTestFrom && !force) {
            const std::uint32_t now = static_cast<std::uint32_t>(ElapsedMs());
            // Unsigned subtraction survives the wrap of the clock: 10 after 4294967290 is 16 ms.
            const std::uint32_t elapsed = now - last.timeMs;
            // At scale 2 a distance of 4 counts as 8 and passes the default 5; at scale 1 the
            // sample is dropped unless 50 ms have gone by.
            const double d = vorn::Length(sample.x - last.x, sample.y - last.y) * scale;
            const bool late = elapsed >= static_cast<std::uint32_t>(minIntervalMs);
            if (!late && d < minDistance)
                return false;
        }
    }

    samples.push_back(sample);
    if (n == 0 && seed)
        samples.insert(samples.end(), kSeedCopies - 1, sample);
    return true;
}

// At either end the clamped index counts the end sample twice, so it moves inward: x of 0 and 3
// gives 1. The aux values and the time stay those of sample i.
TStrokeSample TStrokePath::SmoothedSample(int i) const
{
    TStrokeSample s = GetSample(i);
    const TStrokeSample before = GetSample(i - 1);
    const TStrokeSample after = GetSample(i + 1);
    s.x = (before.x + s.x + after.x) / 3.0;
    s.y = (before.y + s.y + after.y) / 3.0;
    s.pressure = (before.pressure + s.pressure + after.pressure) / 3.0;
    return s;
}

void TStrokePath::SmoothSample(int i)
{
    if (samples.empty())
        return;
    const TStrokeSample s = SmoothedSample(i);
    *SampleAddress(i) = s;
}

void TStrokePath::SmoothAll()
{
    // The copy keeps smoothed values out of their neighbours' means: x of 0, 3, 9 becomes 1, 4, 7.
    TStrokePath copy;
    copy.Assign(*this);
    for (int i = 0; i < Count(); ++i)
        samples[static_cast<std::size_t>(i)] = copy.SmoothedSample(i);
}

void TStrokePath::Thin(double gap)
{
    if (samples.size() <= 2)
        return;
    std::vector<TStrokeSample> kept;
    kept.reserve(samples.size());
    kept.push_back(samples.front());
    // Measured from the last kept sample: gap 5 over x = 0, 3, 6, 8, 9 keeps 0, 6 and 9, the last
    // one whatever its distance.
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const TStrokeSample& s = samples[i];
        if (vorn::Length(s.x - kept.back().x, s.y - kept.back().y) > gap)
            kept.push_back(s);
    }
    kept.push_back(samples.back());
    samples.swap(kept);
}

} // namespace vorn
