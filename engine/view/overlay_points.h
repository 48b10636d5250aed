#pragma once
// The process-wide list of single overlay pixels (view pixels) that the
// canvas widget paints over the view and the main window's timer empties:
// the marching ants of small selections go through it. GUI thread only.
#include <cstdint>
#include <vector>

namespace vorn {

struct TOverlayPoint {
    int x = 0;
    int y = 0;
    std::uint32_t value = 0;  // 0x00rrggbb
};

std::vector<TOverlayPoint>& GetOverlayQueue();
void OverlayAddPoint(int x, int y, std::uint32_t value);
void OverlayClearPoints();

} // namespace vorn
