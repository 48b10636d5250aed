/*
 * Brings the data derived from a layer, a selection or a vector object back in step after an edit,
 * then sets the modified marks. The layer functions refresh the reduced levels first, then
 * invalidate composite tiles, retake the backup and mark the canvas dirty. The selection functions
 * update levels and the saved copy but leave composite tiles and the dirty area alone. The two
 * vector functions share one redraw helper and differ only in how many composite tiles they
 * invalidate.
 */
#include "engine/document/change_notify.h"

#include "engine/document/canvas_link.h"
#include "engine/document/manga_document.h"

namespace vorn {

void NotifyLayerRegionChanged(CMangaDocument& document, CMangaLayer& layer, int x, int y, int w, int h)
{
    layer.UpdateLevelsInRect(x, y, w, h);
    // The composite changed where the layer shows on the canvas, so the
    // cache's tiles follow the layer's offset as the dirty area does.
    document.InvalidateCompositeTiles(x + layer.ofsx, y + layer.ofsy, w, h);
    // The backup takes layer coordinates, unlike the calls on either side: with ofsx 10, an x of 5
    // is passed here as 5 but to MarkDirty as 15.
    document.SnapshotActiveLayerRect(x, y, w, h);
    document.MarkDirty(x + layer.ofsx, y + layer.ofsy, w, h);
    document.MarkModified();
    layer.MarkModified();
}

void NotifyLayerRectChanged(CMangaDocument& document, CMangaLayer& layer, const TRect& r)
{
    NotifyLayerRegionChanged(document, layer, r.x, r.y, r.width, r.height);
}

void NotifyLayerChanged(CMangaDocument& document, CMangaLayer& layer, bool refreshBackup)
{
    layer.ResizeThumbnail();
    layer.ClearThumbnail();
    layer.RebuildLevels();
    document.InvalidateAllCompositeTiles();
    // Without refreshBackup the backup stays as it was and nothing is marked dirty here, although
    // the composite tiles are already invalid.
    if (refreshBackup) {
        document.SnapshotActiveLayer();
        document.MarkAllDirty();
    }
    document.MarkModified();
    layer.MarkModified();
}

void NotifyLayerChangedAll(CMangaDocument& document, CMangaLayer& layer)
{
    NotifyLayerChanged(document, layer, true);
}

void NotifyLayerCleared(CMangaDocument& document, CMangaLayer& layer)
{
    layer.ClearLevels();
    if (layer.HasEdgeEffect())
        layer.ResizeEdgeImages();
    document.InvalidateAllCompositeTiles();
    document.SnapshotActiveLayer();
    document.MarkAllDirty();
    document.MarkModified();
    layer.MarkModified();
}

void NotifySelectionRegionChanged(CMangaDocument& document, CMangaSelection& selection, int x, int y, int w, int h)
{
    // Compacts the whole mask, not only the rectangle's tiles.
    selection.mask.CompactAll();
    selection.UpdateLevelsInRect(x, y, w, h);
    document.SaveSelectionCopy(x, y, w, h);
    selection.MarkModified();
}

void NotifySelectionReplaced(CMangaDocument& document, CMangaSelection& selection, int x, int y, int w, int h)
{
    selection.mask.CompactAll();
    selection.ResetLevelsInRect(x, y, w, h);
    // Copied whole because the old selection may have reached outside the new rectangle.
    document.SaveSelectionCopyAll();
    selection.MarkModified();
}

void NotifySelectionCleared(CMangaDocument& document, CMangaSelection& selection)
{
    selection.ClearLevels();
    document.SaveSelectionCopyAll();
    selection.MarkModified();
}

void NotifySelectionFilled(CMangaDocument& document, CMangaSelection& selection)
{
    selection.FillLevels();
    document.SaveSelectionCopyAll();
    selection.MarkModified();
}

namespace {

// Everything of a vector change but the composite tiles.
void RedrawVectorObject(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer, CMangaVectorObject* object)
{
    // The view redraws the document's active layer, whichever layer was passed in; an index of -1
    // redraws every vector layer.
    if (view)
        view->UpdateVectorLayers(document.ActiveIndex());
    if (object) {
        object->UpdateIcon();
        // A failed preview keeps the old one; the object itself is intact.
        (void)object->RenderImage();
    }
    layer.MarkModified();
    layer.RenderVectorPreview();
    document.MarkAllDirty();
    document.MarkModified();
}

} // namespace

void NotifyVectorObjectChanged(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer,
                               CMangaVectorObject* object)
{
    RedrawVectorObject(document, view, layer, object);
    document.InvalidateAllCompositeTiles();
}

void NotifyVectorObjectRectChanged(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer,
                                   CMangaVectorObject* object, int x, int y, int w, int h)
{
    RedrawVectorObject(document, view, layer, object);
    // The rectangle is passed on without the layer's offset, so it has to be in canvas coordinates
    // already.
    document.InvalidateCompositeTiles(x, y, w, h);
}

} // namespace vorn
