#pragma once
// The samples of one brush stroke and the settings for taking them. The
// stroke tool offers every pointer sample; the path smooths it over a window
// of recent raw samples, drops samples that come both too soon and too close
// to the last stored one, and stores the rest in order. The renderer reads
// the stored samples between two offers. One path is reused stroke after
// stroke: clearing empties the samples and keeps the settings and the brush.
// Application thread only.
#include "engine/brush/stroke_sample.h"
#include "engine/brush/stroke_taper.h"
#include "engine/support/rect.h"

#include <vector>

namespace vorn {

class CBrushInfo;

struct TStrokePath {
    // The most recent raw samples, oldest first, rejected ones included.
    std::vector<TStrokeSample> window;
    // Number of raw samples averaged; 0 switches smoothing off.
    unsigned int windowLength = 0;
    // Area touched by the stroke: the renderer grows it, the path empties it.
    TRect dirty;
    // The accepted samples, in the order taken.
    std::vector<TStrokeSample> samples;
    // The last sample offered, as offered, whether taken or not.
    TStrokeSample lastRaw;
    // A sample this many milliseconds after the last stored one is never
    // dropped as too close.
    int minIntervalMs = 50;
    // A sample nearer than this (in the caller's scale) to the last stored
    // one may be dropped.
    double minDistance = 5.0;
    // When false, a sample exactly at the last stored position is dropped.
    bool allowRepeats = false;
    // Interpolation follows a cardinal spline; false: straight lines.
    bool spline = true;
    // Tells the renderer to smooth the end sample of the newest segment
    // before drawing it.
    bool smoothNewest = true;
    // The stroke's brush; not owned, may be null.
    CBrushInfo* brush = nullptr;

    // --- Settings and lifetime ---------------------------------------------
    // The defaults above; storage and brush stay.
    void Reset();
    // Reset and forget the brush.
    void ResetAll();
    void SetBrush(CBrushInfo* newBrush) { brush = newBrush; }
    CBrushInfo* GetBrush() const { return brush; }
    // Copies the samples and the settings of other; window, dirty, lastRaw
    // and brush stay.
    void Assign(const TStrokePath& other);
    // Empties dirty, samples and window; settings, lastRaw and brush stay.
    void Clear();

    // --- Taking samples (stroke_smoothing.cpp) -----------------------------
    // Offers one raw sample; true when it was stored. With smoothing on, the
    // sample's x, y and pressure become the window means in place. scale
    // turns document distance into the units of minDistance; force keeps a
    // sample that comes too soon and too close (not a repeat); seed stores
    // the first sample of an empty path seven times.
    bool AddSample(TStrokeSample& sample, double scale, bool force, bool seed);
    // Sample i averaged with its neighbours (indices clamped).
    TStrokeSample SmoothedSample(int i) const;
    // Writes SmoothedSample(i) over sample i; nothing on an empty path.
    void SmoothSample(int i);
    // Every sample averaged from the unsmoothed values.
    void SmoothAll();
    // Drops inner samples closer than gap to the previous kept one.
    void Thin(double gap);

    // --- Reading (stroke_interpolation.cpp) --------------------------------
    // Reads by index clamp the index, so the path must hold a sample.
    int Count() const { return static_cast<int>(samples.size()); }
    TStrokeSample GetSample(int i) const;
    TStrokeSample* SampleAddress(int i);
    // The point at the fraction t of the segment from sample i to i + 1, its
    // pressure (linear) and the straight length of the segment. Interpolate
    // follows the spline when spline is set.
    bool InterpolateLinear(int i, double t, double& outX, double& outY, double& outPressure,
                           double& outSegmentLength) const;
    bool InterpolateSpline(int i, double t, double& outX, double& outY, double& outPressure,
                           double& outSegmentLength) const;
    bool Interpolate(int i, double t, double& outX, double& outY, double& outPressure,
                     double& outSegmentLength) const;
    // Polyline length through the samples.
    double Length() const;
    // The largest pressure, at least 0.
    double MaxPressure() const;
    // Sample i, continued along the path's turning beyond either end.
    TStrokeSample ExtrapolatedSample(int i) const;

    // --- Pressure rewrites (stroke_taper.cpp) ------------------------------
    // Every pressure becomes the largest one shaped by the taper at the
    // sample's fraction of the length; needs 5 samples and a length.
    void ApplyTaper(const TStrokeTaper& taper);
    // The same with the fraction i / count.
    void ApplyTaperByIndex(const TStrokeTaper& taper);
    // Random pressures from the engine generator, lower at the ends.
    void RandomisePressure();
};

} // namespace vorn
