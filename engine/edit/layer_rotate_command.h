#pragma once
// Layer > Rotate by degrees: the active layer's pixels turned about the
// centre of its store, as one undo step with an empty name.
namespace vorn {

struct TEditContext;

// Turns the active layer by degrees clockwise as the canvas shows it
// (interpolated except for quarter and half turns; a vector layer keeps its
// objects), refreshes its snapshot and the view's vector layers (when the
// context has a view) and marks the document modified. False, recording
// nothing, for 0 degrees, without an active layer, and when the turned
// store would be past the largest side a store may have (content far off
// the canvas makes a large store). Needs context.document and
// context.history.
bool RotateActiveLayer(const TEditContext& context, double degrees);

} // namespace vorn
