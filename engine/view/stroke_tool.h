#pragma once
// The freehand painting tool of one canvas window: brush, eraser, dot pen
// and the select pen that paints into the selection mask. The controller
// feeds it every sample of a stroke; each accepted sample goes into the
// tool settings' stroke path in layer coordinates, and the renderer draws
// the newest segment straight into the layer (or the mask), which the view
// redraws at once. No undo data is written while the pen moves: the
// document's saved copy still holds the pixels from before the stroke, and
// EndStroke (stroke_commit.cpp) takes the one undo record from it when the
// pen lifts. CancelStroke drops an unfinished stroke by copying the saved
// pixels back. GUI thread only.
#include "engine/brush/brush_renderer.h"

namespace vorn {

class CMangaToolController;
struct TStrokeSample;

class CStrokeTool {
public:
    explicit CStrokeTool(CMangaToolController* owner);
    ~CStrokeTool();
    CStrokeTool(const CStrokeTool&) = delete;
    CStrokeTool& operator=(const CStrokeTool&) = delete;

    // sample: document pixels in, layer coordinates out (pressure rules
    // applied). forced is set only by the stroke end's tail.
    void AddSample(void* context, TStrokeSample& sample, bool forced);
    // stroke_commit.cpp. The release position is in document pixels.
    int EndStroke(void* context, const TStrokeSample& releaseSample);
    // Drops a pending stroke: the saved pixels go back, nothing is recorded.
    // With the move tool, drops the layer's uncommitted move instead.
    int CancelStroke(void* context);
    bool CanPaint() const;
    bool MayPaint() const;
    void ConfigurePath(bool subpixelInput);
    bool ChooseRenderer(const TStrokeSample& sample);
    // Snapping of strokes to the drawing guides is not part of this tool
    // yet: no guide bends a stroke.
    bool IsSnapActive() const { return false; }

    CMangaToolController* controller = nullptr;
    CBrushRenderer renderer;
    bool snapped = false;
    double snapDirX = 0.0;
    double snapDirY = 0.0;
    bool strokePending = false;
    // The selection mask that clips the pending stroke, chosen at its first
    // sample (the selection cannot change during a stroke); null for none.
    TiledImage8* strokeClip = nullptr;

private:
    // True while the selection mask is the target.
    bool PaintsSelection() const;
    // The path's brush, or the eraser brush for the eraser tool.
    CBrushInfo* StrokeBrush() const;
    TStrokeDrawParams DrawParams(const CBrushInfo& brush, bool forEnd) const;
    void RedrawDocRect(const TRect& r) const;
};

} // namespace vorn
