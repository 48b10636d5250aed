#pragma once
// Layer > Rotate by degrees: the active layer's pixels turned about the
// centre of its store, as one undo step with an empty name.
namespace vorn {

class CMangaDocument;
struct TEditContext;

// Whether RotateActiveLayer(degrees) can turn the document's active layer:
// false without an active layer, for 0 degrees, and when the turned store
// would be past what a store may be (content far off the canvas makes a
// large store, and a free turn of a long store makes a wide and tall one).
// Asked before the turn, which refuses the same, so a caller can tell the
// painter why nothing turned.
[[nodiscard]] bool LayerTurnable(const CMangaDocument& document, double degrees);

// Turns the active layer by degrees clockwise as the canvas shows it
// (interpolated except for quarter and half turns; a vector layer keeps its
// objects), refreshes its snapshot and the view's vector layers (when the
// context has a view) and marks the document modified. False, recording
// nothing, when the layer is not turnable (LayerTurnable). Needs
// context.document and context.history.
bool RotateActiveLayer(const TEditContext& context, double degrees);

} // namespace vorn
