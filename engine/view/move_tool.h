#pragma once
// The move tool on the canvas. A press on the active layer starts a pending
// layer move (the compositor draws the moving layers displaced by their
// pending offset), or, when pressed inside the selection of a raster layer
// or a folder, lifts the selected pixels into the view's free transform:
// cut, or copied while Ctrl is held. With the auto-select option the layer
// under the press becomes the active layer first. The drag adds the
// pointer's document delta to whichever is pending; the release commits it
// as one undo step through the shape tools' CommitPending.
//
// A text layer or vector objects picked by the text or path tool at the
// press are dragged the same way through their layer's pending offset and
// committed at the release.
//
// Positions are view pixels after the device scale. GUI thread only.
namespace vorn {

class CMangaToolController;

// The press of a move-family tool with the given button; update flags (the
// layer pick's when auto-select changed the active layer).
int PressMoveTool(CMangaToolController& controller, int button);
// One drag step from (prevX, prevY) to (x, y); update flags.
int DragMoveTool(CMangaToolController& controller, double x, double y, double prevX, double prevY);
// The layers and objects picked at the press committed as one undo step;
// its update flags, 0 when nothing was picked.
int ReleasePickedObjects(CMangaToolController& controller);

} // namespace vorn
