#pragma once
// The zoom-step table of the canvas views and the walk along it. A table is
// ascending; zoom commands move from entry to entry and a zoom is kept
// between the first and the last entry. The table lives in the engine
// settings, which the user interface may edit directly, so every function
// here also copes with an empty table.
#include <vector>

namespace vorn {

constexpr int kZoomStepCount = 25;
constexpr int kRefinedZoomStepCount = 73;

// The 25 steps 1/64 .. 64: each power of two followed by 1.33 times itself
// below 1 and by 1.5 times itself from 1 on, then 64.
std::vector<double> BuiltZoomSteps();

// Between every two neighbours a, b the steps a + (b - a) x 0.2 and
// a + (b - a) x 0.5 are added (73 steps from the 25). A table of one entry
// stays as it is; an empty table stays empty.
std::vector<double> RefinedZoomSteps(const std::vector<double>& steps);

struct TZoomStepMatch {
    double entry = 1.0;  // the entry at index; the zoom itself for an empty table
    int index = 0;       // the last entry below the zoom, or the entry equal to it
    bool exact = false;  // the entry equals the zoom
};

// Walks the table from its start: the match is the last entry below zoom, or
// the first entry equal to it. A zoom at or below the first entry gives
// index 0.
TZoomStepMatch FindZoomStep(const std::vector<double>& steps, double zoom);

// Entry i, the first entry for i < 0 and the last for i past the end; 1.0
// for an empty table.
double ZoomStepAt(const std::vector<double>& steps, int i);

// zoom kept between the first and the last entry; unchanged for an empty
// table.
double ClampZoom(const std::vector<double>& steps, double zoom);

// The next entry above zoom, the last entry staying where it is.
double ZoomStepIn(const std::vector<double>& steps, double zoom);
// The next entry below zoom, the first entry staying where it is; a zoom
// between two entries goes to the lower one.
double ZoomStepOut(const std::vector<double>& steps, double zoom);

} // namespace vorn
