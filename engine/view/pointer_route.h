#pragma once
// The pointers that are down on one canvas window, as the editor keeps them:
// one entry per pointer, in the order they were first pressed. With one
// entry the pointer drives the tool; with two or more the first two pan and
// pinch-zoom the view. Plain records and arithmetic on them.
#include <vector>

namespace vorn {

// Pointer kinds as the canvas window passes them.
enum EPointerKind : int {
    kPointerTouch = 0,
    // While one is in the table every press is ignored.
    kPointerExclusive = 1,
    kPointerOther = 2,
    kPointerButton = 3,
    kPointerMiddle = 4,
    kPointerRightButton = 5,
};

// The id of the mouse and tablet path.
inline constexpr int kMousePointerId = -1;

struct TPointerEntry {
    // Latest position (view pixels) and pressure.
    double x = 0.0;
    double y = 0.0;
    double pressure = 0.0;
    // When the entry was made; reset to the current values when a gesture
    // starts.
    double startX = 0.0;
    double startY = 0.0;
    double startPressure = 0.0;
    // ElapsedMs at the last press or move.
    int timeMs = 0;
    int id = 0;
    int kind = kPointerTouch;
};

// Kinds 3, 4 and 5: mouse and tablet buttons.
inline bool IsButtonKind(int kind)
{
    return kind == kPointerButton || kind == kPointerMiddle || kind == kPointerRightButton;
}

// Mean of the start (or current) positions of the first min(count, 2)
// entries; (0, 0) for an empty table.
void PointerCentroid(const std::vector<TPointerEntry>& pointers, bool start, double& outX, double& outY);

// Current over start distance of the first two entries; 1.0 with fewer than
// two entries or when either distance is 0.
double PointerPinchRatio(const std::vector<TPointerEntry>& pointers);

} // namespace vorn
