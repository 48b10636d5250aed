// The display rasters of vector layers: each vector layer's visible objects
// drawn for the area the view shows, at the scale of the view's level. The
// display compositor blends them at (vectorOriginX, vectorOriginY).
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/support/units.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {

namespace {

// Panel gaps in raster pixels; the settings hold them in pixels (unit 1)
// or millimetres.
int FrameGap(int gap, int unit, double f, int dpi)
{
    if (unit == 1)
        return static_cast<int>(f * gap);
    return static_cast<int>(CmToPixelF(gap / 10.0 * f, dpi)) + 1;
}

// Objects follow the layer's pending move when the move applies to them:
// selected in the layer, inside the active folder, or in the active layer's
// group.
bool FollowsMove(const CMangaDocument& doc, const CMangaLayer& layer, int layerIndex, int objectIndex)
{
    if (layer.objects.IsSelected(objectIndex))
        return true;
    const CMangaLayer* active = doc.ActiveLayer();
    if (!active)
        return false;
    if (active->IsFolder() && doc.IsInsideFolder(layerIndex, active->id))
        return true;
    return layer.group != -1 && layer.group == active->group;
}

} // namespace

void CMangaView::RasterizeVectorLayer(int index)
{
    if (!document)
        return;
    CMangaLayer* layer = document->GetLayer(index);
    if (!layer || layer->kind != kLayerVector)
        return;
    for (int i = 0; i < layer->objects.Count(); ++i)
        layer->objects.Get(i)->outline.Clear();
    if (!layer->visible)
        return;
    CImage32& raster = layer->vectorViewImage;
    if (!layer->HasVisibleObject()) {
        (void)raster.Resize(1, 1);
        raster.Fill(0);
        return;
    }

    const CViewTransform& t = *transform;
    const TDisplayLevel level = TDisplayLevel::FromTransform(t);
    SetWorkScale(level.factor, level.residual, t.zoom);
    const double f = level.factor;

    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (GetVisibleArea(x0, y0, x1, y1, t.scrollX / residual, t.scrollY / residual, true)) {
        // Nothing of the document is in view: an empty raster where the
        // area would start.
        vectorOriginX = x0;
        vectorOriginY = y0;
        (void)raster.Resize(1, 1);
        raster.Fill(0);
        return;
    }
    if (t.zoom < 1.0) {
        TRect area(x0, y0, x1 - x0, y1 - y0);
        const int n = static_cast<int>(1.0 / f);
        area.AlignToGrid(n, n);
        x0 = area.x;
        y0 = area.y;
        x1 = area.x + area.width;
        y1 = area.y + area.height;
    }
    vectorOriginX = x0;
    vectorOriginY = y0;
    if (!raster.Resize(static_cast<int>(f * (x1 - x0)), static_cast<int>(f * (y1 - y0))))
        return;
    raster.Fill(0);

    const CEngineSettings& settings = Settings();
    const bool isActive = document->ActiveLayer() == layer;
    const int selectedObject = layer->objects.CurrentIndex();
    for (int i = 0; i < layer->objects.Count(); ++i) {
        CMangaVectorObject& object = *layer->objects.Get(i);
        if (!object.visible)
            continue;
        TVectorDrawParams params;
        params.offsetX = -f * x0;
        params.offsetY = -f * y0;
        params.scaleX = f;
        params.scaleY = f;
        params.aaMode = layer->aa;
        params.collectHandles = showVectorHandles != 0;
        if (FollowsMove(*document, *layer, index, i)) {
            params.dx = std::floor(layer->GetMoveOffsetX() + 0.5);
            params.dy = std::floor(layer->GetMoveOffsetY() + 0.5);
        }
        if (vectorEditActive) {
            const int dpi = document->GetResolution();
            params.gapX = FrameGap(settings.frameGapX, settings.frameGapUnit, f, dpi);
            params.gapY = FrameGap(settings.frameGapY, settings.frameGapUnit, f, dpi);
            if (isActive && i == selectedObject) {
                params.frameGuides = true;
                params.highlightVertex = selectedAnchor;
            }
        }
        // A scene's guides come back in raster pixels; snapping wants them
        // in the document. Only a scene that was drawn has fresh ones.
        if (object.Draw(raster, params) != 0 && object.kind == kVectorScene3D)
            object.SceneGuidesToDocument(f);
    }
}

void CMangaView::UpdateVectorLayers(int index)
{
    if (!document)
        return;
    for (int i = 0; i < document->LayerCount(); ++i) {
        if (index == -1 || i == index)
            RasterizeVectorLayer(i);
    }
}

} // namespace vorn
