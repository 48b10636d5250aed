#pragma once
// The commit of selected pixels the move tool has dragged: the pixels
// lifted into the view's free transform are written at the dragged place
// (whole pixels; with Shift only along the larger axis) as one undo step,
// "Move Selected" (the selection follows the pixels) or "Copy Selected"
// (the original stays, so does the selection). A drag that rounds to
// (0, 0) puts the pixels back without an undo step.
//
// Returns 0 when refused (no active layer, or hidden, locked or a vector
// layer: the pixels keep floating), else 0x123 with the floating ended.
// Application thread.
namespace vorn {

class CFreeTransform;
struct TEditContext;

int CopyMoveSelected(const TEditContext& context, CFreeTransform& transform);

} // namespace vorn
