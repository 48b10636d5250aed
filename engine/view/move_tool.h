#pragma once
// The move tool on the canvas. A press on the active layer starts a pending
// layer move (the compositor draws the moving layers displaced by their
// pending offset), or, when pressed inside the selection of a raster layer,
// lifts the selected pixels into the view's free transform: cut, or
// copied while Ctrl is held. The drag adds the pointer's document delta to
// whichever is pending; the release commits it as one undo step through the
// shape tools' CommitPending.
//
// Positions are view pixels after the device scale. GUI thread only.
namespace vorn {

class CMangaToolController;

// The press of a move-family tool with the given button; update flags.
int PressMoveTool(CMangaToolController& controller, int button);
// One drag step from (prevX, prevY) to (x, y); update flags.
int DragMoveTool(CMangaToolController& controller, double x, double y, double prevX, double prevY);

} // namespace vorn
