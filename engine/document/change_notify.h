#pragma once
// What every command calls after it changed pixels or the selection: the
// document's derived data (reduced levels, composite cache, active-layer
// backup, saved selection, thumbnails) brought in step with the change, the
// area the view must render again marked dirty, and the change stamps the
// panels poll set.
//
// Layer rectangles are in the layer's own coordinates; selection rectangles
// in document coordinates. The region helpers touch only the 128-pixel tiles
// over the rectangle; the whole-layer helpers every tile. Application thread.
namespace vorn {

class CMangaDocument;
class CMangaLayer;
class CMangaSelection;
class CMangaVectorObject;
class ICanvasLink;
struct TRect;

// Levels over the tile-aligned rectangle, composite tiles over (x, y, w, h)
// as given, the backup over it, and the dirty rectangle over it moved by the
// layer's offset; document and layer marked modified.
void NotifyLayerRegionChanged(CMangaDocument& document, CMangaLayer& layer, int x, int y, int w, int h);
void NotifyLayerRectChanged(CMangaDocument& document, CMangaLayer& layer, const TRect& r);
// Thumbnail resized and cleared, every level rebuilt, every composite tile
// invalid; with refreshBackup the backup is taken again and the whole canvas
// marked dirty. Document and layer marked modified.
void NotifyLayerChanged(CMangaDocument& document, CMangaLayer& layer, bool refreshBackup);
void NotifyLayerChangedAll(CMangaDocument& document, CMangaLayer& layer);
// After a layer was emptied: levels emptied, composite invalid, backup taken
// again, whole canvas dirty, document and layer modified.
void NotifyLayerCleared(CMangaDocument& document, CMangaLayer& layer);

// Uniform mask tiles freed into fill values, levels and thumbnail over the
// rectangle, saved selection copied over it, selection marked modified.
void NotifySelectionRegionChanged(CMangaDocument& document, CMangaSelection& selection, int x, int y, int w, int h);
// After a new selection replaced the old one: uniform tiles freed, levels
// emptied and rebuilt over the rectangle, saved selection copied whole.
void NotifySelectionReplaced(CMangaDocument& document, CMangaSelection& selection, int x, int y, int w, int h);
// Levels and thumbnail 0 (cleared) or 255 (filled), saved selection copied
// whole, selection marked modified.
void NotifySelectionCleared(CMangaDocument& document, CMangaSelection& selection);
void NotifySelectionFilled(CMangaDocument& document, CMangaSelection& selection);

// After objects of a vector layer changed: the view (may be null) draws the
// active layer's objects again (every vector layer's without a layer), the
// given object (may be null) its panel icon and its own image, the layer its
// preview; layer and document marked modified, every composite tile invalid
// and the whole canvas dirty.
void NotifyVectorObjectChanged(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer,
                               CMangaVectorObject* object);
// The same, with composite tiles invalid only over (x, y, w, h): the objects
// are known to have changed only there, but the view's rasters are redrawn
// whole, so the whole canvas is still dirty.
void NotifyVectorObjectRectChanged(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer,
                                   CMangaVectorObject* object, int x, int y, int w, int h);

} // namespace vorn
