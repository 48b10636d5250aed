#pragma once
// The magic wand: the region around a clicked canvas point, found on the
// composite of all layers or on the active layer (tool settings' wandTarget
// 0 or 1), optionally kept from leaking through gaps (wandLeakGap), grown by
// `expand` pixels and smoothed (wandAA), then combined into the current
// selection: combine 0 replaces it ("Select (Auto)"), 1 adds ("Select
// (+Auto)"), 2 subtracts ("Select (-Auto)"); any other value adds under the
// first name. One undo step, recorded before the mask changes, restores the
// mask and its shape code; the selection becomes a general shape.
//
// With the composite target the current selection is marked into the rows
// the fill reads (wandOption), so a click inside a selection stays inside
// it; with the gap closing, a click outside a selection treats the selected
// pixels as boundary. With the layer target the seed is taken at the layer's
// offset and the region placed back at it; a vector layer is searched on its
// rendered objects; hidden and locked layers are read all the same.
//
// Nothing happens (no undo step) while the engine is busy, when no region
// is found or when combining it leaves every pixel of the selection as it
// was (a click where the region is already selected). Application thread; busy flag and wait cursor held meanwhile.
#include "engine/support/progress.h"

namespace vorn {

struct TEditContext;

// True when a region was found, whether or not it changed the selection.
// When memory runs out before the region or the selection is whole it ends
// with bad_alloc, the selection and the undo list as they were.
bool SelectAuto(const TEditContext& context, int x, int y, int combine, int expand, TProgressCallback progress);
// The same search on the 1-bit store of the second layer from the bottom,
// without an undo step: nothing when that layer's bit at the point is set,
// or when the document has fewer than two layers. Combine 0 replaces, 1
// adds, 2 subtracts, any other value copies the region over the mask. When
// memory runs out before the region or the selection is whole it ends with
// bad_alloc, the selection as it was.
bool SelectAutoBitLayer(const TEditContext& context, int x, int y, int combine, int expand,
                        TProgressCallback progress);

} // namespace vorn
