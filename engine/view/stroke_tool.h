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

#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaLayer;
class CMangaToolController;
class CMangaVectorObject;
struct TStrokeSample;

// Normalises (dx, dy) when it has a length; turns angle by pi when the
// direction points the same way as it (positive dot product), so that a
// point at anchor - d seen along angle lies on the far side of the anchor.
void OrientAngleAway(double& dx, double& dy, double& angle);

// The margin a stroke's dirty area is widened by before its pixels are
// recorded, committed or redrawn.
inline constexpr int kStrokeDirtyMargin = 8;

class CStrokeTool {
public:
    explicit CStrokeTool(CMangaToolController* owner);
    ~CStrokeTool();
    CStrokeTool(const CStrokeTool&) = delete;
    CStrokeTool& operator=(const CStrokeTool&) = delete;

    // sample: document pixels in, layer coordinates out (pressure rules
    // applied). forced is set only by the stroke end's tail.
    void AddSample(TStrokeSample& sample, bool forced);
    // stroke_commit.cpp. The release position is in document pixels.
    int EndStroke(const TStrokeSample& releaseSample);
    // Drops a pending stroke: the saved pixels go back, nothing is recorded.
    // With the move tool, drops the layer's uncommitted move instead.
    int CancelStroke();
    bool CanPaint() const;
    bool MayPaint() const;
    void ConfigurePath(bool subpixelInput);
    bool ChooseRenderer(const TStrokeSample& sample);

    // --- Bending strokes onto the drawing guide (stroke_snap.cpp) -----------
    // A freehand stroke with a drawing guide chosen.
    bool IsSnapActive() const;
    // Chooses the guide of the parallel, crisscross and 3D kinds from the
    // direction drawn so far, bends every sample onto it and redraws the
    // stroke from its saved pixels.
    int SnapStroke();
    // Point snaps: a document position onto the chosen guide through the
    // press point.
    void SnapParallelPoint(double& x, double& y) const;
    void SnapCrisscrossPoint(double& x, double& y) const;
    void Snap3DPoint(double& x, double& y) const;
    // The same over every sample of the path (layer coordinates).
    void SnapParallelStroke();
    void SnapCrisscrossStroke();
    void Snap3DStroke();
    // The curve point nearest the pointer within 100 view pixels (its view
    // distance in distance), or -1; only with the curve guide not being
    // edited.
    int HitCurvePoint(double& distance) const;

    CMangaToolController* controller = nullptr;
    CBrushRenderer renderer;
    bool snapped = false;
    double snapDirX = 0.0;
    double snapDirY = 0.0;
    bool strokePending = false;
    // The selection mask that clips the pending stroke, chosen at its first
    // sample (the selection cannot change during a stroke); null for none.
    TiledImage8* strokeClip = nullptr;
    // The tiles the stroke's target had missed when the pending stroke
    // began (TargetMissedTiles): a count that moved since means the stroke
    // left a hole.
    std::uint64_t missedAtStart = 0;

private:
    // True while the selection mask is the target.
    bool PaintsSelection() const;
    // The path's brush, or the eraser brush for the eraser tool.
    CBrushInfo* StrokeBrush() const;
    TStrokeDrawParams DrawParams(const CBrushInfo& brush, bool forEnd) const;
    void RedrawDocRect(const TRect& r) const;
    // stroke_commit.cpp. Tiles the stores of the stroke's target (the
    // selection mask or the active layer) and the scratch planes it is drawn
    // through could not make so far.
    std::uint64_t TargetMissedTiles(const CMangaDocument& document) const;
    // EndStroke but for a stroke stopped by memory running out partway,
    // which EndStroke takes back.
    int CommitStroke(const TStrokeSample& releaseSample);
    // The renderer's target: the selection mask, or the layer's store of
    // its depth with clip as the clip mask.
    void SetStrokeTarget(CMangaDocument& document, CMangaLayer* layer, TiledImage8* clip);
    // The per-sample bend of the current snap kind; (x, y) in document
    // pixels.
    void BendPoint(double& x, double& y);
    // The press point of the stroke (document).
    void Anchor(double& x, double& y) const;
    // Offset between the samples and the document: the layer's, or none
    // while the selection is painted.
    void SampleOffset(double& ox, double& oy) const;
    // Applies a point snap to every sample of the path.
    template <class Bend>
    void BendPath(Bend bend);
    // The 3D object the guide choice names, or null.
    const CMangaVectorObject* Chosen3DObject() const;
    void Choose3DGuide();
};

// Copies the rectangle back from the store's copy saved at the stroke's start.
template <class TStore>
void RestoreFromSaved(TStore& store, const TStore& saved, const TRect& r)
{
    typename TStore::PaintOp copy;
    (void)store.BlitRect(copy, r.x, r.y, saved, r.x, r.y, r.width, r.height);
}

} // namespace vorn
