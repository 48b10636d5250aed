#pragma once
#include "engine/support/progress.h"

// Commands that change the document's current selection mask as one undo
// step each: clear, select all, reduce to the bounding rectangle, invert,
// take the selection from a layer's pixels or from a colour of the composite,
// and move it. Each refuses while the engine is busy, records the whole mask
// with the shape code it had before the change, changes the mask, sets the
// shape code (0 clear, 1 rectangle, 2 other, 3 everything; Move keeps it),
// rebuilds the outline and brings levels, thumbnail and saved copy in step.
//
// A command that would leave every pixel of the mask as it was records no
// step and leaves the mask alone: clear without a selection, select all
// with everything selected, a move by nothing or of nothing, pixels or a
// colour that give the selection there is. Select to Rect keeps its step,
// which turns an empty mask's shape code into a rectangle.
//
// They need context.document and context.history; SelectRange also
// context.toolSettings. A document without a current mask is left alone.
// Application thread.
namespace vorn {

class CFreeTransform;
struct TEditContext;

// Where SelectFromLayerPixels takes a pixel's selection value.
enum ESelectSource : int {
    kSelectFromOpacity = 0,
    kSelectFromBrightness = 1,
};

// "Select (Clear)".
void SelectClear(const TEditContext& context);
// "Select (All)": every position a fill of 255, no tile memory.
void SelectAll(const TEditContext& context);
// "Select (to Rect)": the bounding rectangle of the selected pixels, fully
// selected.
void SelectToRect(const TEditContext& context);
// "Select (Inverse)": every value v becomes 255 - v.
void SelectInverse(const TEditContext& context);
// "Select (Gauss)": the mask softened by a Gaussian of standard deviation
// `radius` (taps to 3 x radius, cut at the canvas edges). The progress
// callback is only informed.
void SelectGauss(const TEditContext& context, int radius, TProgressCallback progress = nullptr);
// "Select Pixels": the selection from layer `layerIndex` (a folder: from its
// rendering), replacing the mask or, with add, raised to it. 32-bit layers
// and folders give their alpha, with kSelectFromBrightness weighted by the
// darkness (255 - luminance); 8-bit layers their values; 1-bit layers 255
// for set bits (with add, clear bits leave the mask as it was). Other kinds
// select nothing. The layer's exact offset places its pixels. Refused for an
// index that names no layer and for vector layers.
void SelectFromLayerPixels(const TEditContext& context, int layerIndex, int source, bool add);
// "Select (Range)": every canvas pixel whose composite colour is opaque and
// equals the fore colour, fully selected.
void SelectRange(const TEditContext& context);
// "Select (Move)": the mask moved by (dx, dy); what leaves the canvas is
// lost, what is uncovered is not selected.
void SelectMove(const TEditContext& context, int dx, int dy);

// Commits a selection the move tool has dragged: the floating pixels of
// `transform` go to the dragged place (whole pixels; Shift keeps the larger
// axis) as "Move Selected" (the selection moves along) or, when the drag
// began with Ctrl, "Copy Selected" (the originals stay, so does the
// selection). A folder moves the selected pixels of its visible, unlocked
// members, recorded as a whole-document step. A drag that ends where it
// began puts the pixels back with no undo step. Refused (0) without an
// active layer or when it is hidden, locked or a vector layer; otherwise
// kUpdateMoved.
int CopyMoveSelected(const TEditContext& context, CFreeTransform& transform);

} // namespace vorn
