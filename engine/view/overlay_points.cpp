/*
 * Keeps one static list of overlay pixels, built at first use; additions append in order and
 * clearing empties it.
 */
#include "engine/view/overlay_points.h"

namespace vorn {

std::vector<TOverlayPoint>& GetOverlayQueue()
{
    static std::vector<TOverlayPoint> queue;
    return queue;
}

void OverlayAddPoint(int x, int y, std::uint32_t value)
{
    GetOverlayQueue().push_back(TOverlayPoint{x, y, value});
}

void OverlayClearPoints()
{
    GetOverlayQueue().clear();
}

} // namespace vorn
