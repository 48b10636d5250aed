#pragma once
// The samples of one brush stroke and the settings for taking them. The
// stroke tool offers every pointer sample; the path smooths it over a window
// of recent raw samples, drops samples that come both too soon and too close
// to the last stored one, and stores the rest in order. The renderer reads
// the stored samples between two offers. One path is reused stroke after
// stroke: clearing empties the samples and keeps the settings and the brush.
// Application thread only.
#include "engine/brush/stroke_sample.h"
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
};

} // namespace vorn
