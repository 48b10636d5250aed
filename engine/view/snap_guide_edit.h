#pragma once
// Defining and adjusting the drawing guides with the pointer on the canvas,
// whatever tool is current. While a guide is in its editing state a press
// places its points (or ends the editing) and a move sets its angle or
// centre; the curve guide is moved, turned, scaled, flipped and edited
// point by point through the controls its drawing placed. The shape tools
// call these at fixed steps of their press, move, release and double-click
// release; each returns true when it took the event, with the update flags
// in flags. (x, y) are view pixels after the device scale. GUI thread only.
namespace vorn {

class CMangaToolController;
class CMangaView;
struct TSnapSettings;

// At the press, after its first move. Also stores the circle radius.
bool PressSnapGuide(CMangaToolController& controller, int button, double x, double y, int& flags);
// At the move, once the hover point is stored; (prevX, prevY) is the
// previous pointer position in view pixels.
bool MoveSnapGuide(CMangaToolController& controller, double x, double y, double prevX, double prevY, int& flags);
// At the release, before anything else: ends the curve drags, and makes
// the ellipse of a Ctrl drag while the curve is defined.
bool ReleaseSnapGuide(CMangaToolController& controller, int& flags);
// At a double-click: ends the definition of the curve; 0x40 when it did.
int DoubleClickSnapGuide(CMangaToolController& controller);

// The parallel guide's angle from a direction in the document: folded into
// (-pi/2, pi/2], and with toFifteen rounded to 15 degrees.
double ParallelGuideAngle(double dx, double dy, bool toFifteen);

// The curve guide's point nearest the hover point on screen, within 8 view
// pixels; -1 when none is that near.
int CurvePointNearHover(const CMangaView& view, const TSnapSettings& snap);

} // namespace vorn
