#pragma once
// Runs a filter that does not read the selection so that the selection
// limits it all the same: the filter runs on a copy of the image, and the
// copy is taken back through the context's mask inside the work rectangle.
// Each channel (alpha included) moves from the old value toward the filtered
// one by the pixel's mask value, (old x (255 - m) + new x m) / 255 rounded
// down, so 0 keeps the pixel and 255 takes the result. Nothing outside the
// work rectangle or the selection changes, so an undo record of the work
// rectangle covers the run. Without a mask the filter runs on the image
// itself. Instantiated for 32-bit and 8-bit stores; application thread.
#include "engine/filter/filter_context.h"

#include <functional>

namespace vorn {

template <class T>
using TUnmaskedFilter = std::function<void(const TFilterContext&, TiledImage<T>&)>;

// False when the copy, or a tile the filter wrote in it, could not be made:
// the image is then unchanged.
template <class T>
bool RunThroughMask(const TFilterContext& context, TiledImage<T>& image, const TUnmaskedFilter<T>& filter);

} // namespace vorn
