// The dirty rectangle the navigator polls, content tests of the active layer
// for menus and alignment, and the size of the reduced vector previews.
#include "engine/document/manga_document.h"

#include <algorithm>

namespace vorn {

namespace {

// The rectangle is in the store's own coordinates, before the layer offset. Kinds without a raster
// store give a default rectangle, which the folder walk skips.
TRect StoreBounds(const CMangaLayer& layer, bool exact)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return exact ? layer.store32.ContentBounds() : layer.store32.TileBounds();
    case kLayer8bpp:
        return exact ? layer.store8.ContentBounds() : layer.store8.TileBounds();
    case kLayer1bpp:
        return exact ? layer.store1.ContentBounds() : layer.store1.TileBounds();
    default:
        return TRect();
    }
}

} // namespace

// Grows the pending rectangle instead of replacing it, so several marks between two polls end in
// one box around them all.
void CMangaDocument::MarkDirty(int x, int y, int w, int h)
{
    dirtyRect.Unite(TRect(x, y, w, h));
}

void CMangaDocument::MarkAllDirty()
{
    dirtyRect.Unite(TRect(0, 0, width, height));
}

// Unites the stores from the start of the active folder's span up to the folder's own index, in
// canvas coordinates. Hidden or locked entries add nothing.
void CMangaDocument::GetFolderContentBounds(TRect& result, bool exact) const
{
    // Reset before the early return, so a caller finds a default rectangle, not its old one, when
    // the active layer is no folder.
    result = TRect();
    const CMangaLayer* active = ActiveLayer();
    int first = 0;
    int last = 0;
    if (!active || !active->IsFolder() || !GetFolderSpan(ActiveIndex(), &first, &last))
        return;
    for (int i = first; i <= ActiveIndex(); ++i) {
        if (!IsVisibleInTree(i) || IsLockedInTree(i))
            continue;
        const CMangaLayer& layer = *layers.Get(i);
        TRect r = StoreBounds(layer, exact);
        if (r.width <= 0 || r.height <= 0)
            continue;
        // Moves the box from store to canvas coordinates: a box at x 10 in a layer with ofsx -30
        // joins the union at -20.
        r.x += layer.ofsx;
        r.y += layer.ofsy;
        result.Unite(r);
    }
}

bool CMangaDocument::LayerHasContent(const CMangaLayer* layer) const
{
    if (!layer)
        return false;
    if (layer->IsRaster())
        return layer->HasPixelContent();
    if (layer->IsFolder()) {
        TRect bounds;
        GetFolderContentBounds(bounds, false);
        return !bounds.IsNull();
    }
    return false;
}

bool CMangaDocument::ActiveHasContent() const
{
    // A multiple selection answers false whatever the layers hold.
    if (layers.SelectedCount() > 1)
        return false;
    return LayerHasContent(ActiveLayer());
}

bool CMangaDocument::ActiveHasEditableContent() const
{
    const int active = ActiveIndex();
    // The sign test comes first, so the tree queries are not asked about a negative index.
    if (active < 0 || !IsVisibleInTree(active) || IsLockedInTree(active))
        return false;
    if (layers.SelectedCount() > 1)
        return false;
    return LayerHasContent(ActiveLayer());
}

// Picks the smallest power of two from 1/32 to 1 at which the scaled document width reaches the
// view width; height plays no part in the choice. For a 6400 x 9000 document and a view 1000 wide,
// the widths 200, 400 and 800 fall short and 1600 fits, so s is 1/4 and the previews are 1600 x
// 2250. A view wider than the document stops at 1.
void CMangaDocument::SetVectorPreviewSize(int viewWidth, int viewHeight)
{
    (void)previewScratch->Resize(viewWidth, viewHeight);
    double s = 1.0 / 32.0;
    while (viewWidth > width * s && s < 1.0)
        s *= 2.0;
    const int w = static_cast<int>(width * s);
    const int h = static_cast<int>(s * height);
    (void)previewImage->Resize(w, h);
    previewScale = s;
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = layers.Get(i);
        if (layer->IsVector()) {
            (void)layer->vectorPreview.Resize(w, h);
            layer->RenderVectorPreview();
        }
    }
}

void CMangaDocument::ClearAllLayerLevels()
{
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = layers.Get(i);
        ClearLevels32(layer->levels32);
        ClearLevels8(layer->levels8);
        ClearLevels1(layer->levels1);
    }
}

// Appends without clearing out, and strings already in it count as duplicates too. New ones follow
// in layer order, then object order.
void CMangaDocument::CollectTextObjectStrings(std::vector<std::wstring>& out) const
{
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer* layer = layers.Get(i);
        if (!layer->IsVector())
            continue;
        for (int k = 0; k < layer->objects.Count(); ++k) {
            const CMangaVectorObject& object = *layer->objects.Get(k);
            // A text object is named by its text.
            if (object.kind == kVectorText && std::find(out.begin(), out.end(), object.name) == out.end())
                out.push_back(object.name);
        }
    }
}

} // namespace vorn
