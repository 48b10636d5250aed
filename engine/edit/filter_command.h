#pragma once
// A filter value applied to the active layer as one undo step: the record
// of the area the filter may write comes first, the filter second, the
// layer's compaction and change notice last. Application thread.
#include "engine/filter/filter_value.h"
#include "engine/support/progress.h"

namespace vorn {

struct TEditContext;

// False, recording and changing nothing, when the active layer is not of a
// kind the filter takes (only 32- and 8-bit layers take any), when the area
// it would filter holds no pixel of the layer, when a parameter leaves it
// nothing to do (a mosaic cell below one pixel) or leaves every pixel as it
// was (FilterValueKeepsPixelsIn: a tone curve as drawn at first, a uniform
// opacity the pixels have), when it leaves every pixel of an area where the
// layer holds no tile as it was, or when its working copy cannot be
// allocated. progress goes to the kernels that report it.
// A pattern value is the texture fill's own step instead (filter_pattern.h):
// it takes 1-bit layers too and is refused for hidden or locked ones.
// Effect lines paint their coverage as their own step on any raster layer
// (filter_effect_lines.h).
[[nodiscard]] bool ApplyLayerFilter(const TEditContext& context, const TFilterValue& filter,
                                    TProgressCallback progress = nullptr);

} // namespace vorn
