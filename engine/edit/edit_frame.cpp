#include "engine/edit/edit_frame.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"

namespace vorn {

CEngineBusyScope::CEngineBusyScope()
{
    SetEngineBusy(true);
}

CEngineBusyScope::~CEngineBusyScope()
{
    SetEngineBusy(false);
}

bool IsActiveLayerRaster(const TEditContext& context)
{
    const CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    return layer && layer->IsRaster();
}

bool SelectionInUse(const CMangaSelection* selection)
{
    if (!selection)
        return false;
    const TiledImage8& mask = selection->mask;
    // Cheap answers first: a non-zero fill selects its whole tile, and a
    // mask without tiles selects nothing more.
    bool anyTile = false;
    for (int row = 0; row < mask.tilesDown; ++row)
        for (int col = 0; col < mask.tilesAcross; ++col) {
            if (mask.FindTile(col, row))
                anyTile = true;
            else if (mask.TileFill(col, row) != 0)
                return true;
        }
    if (!anyTile)
        return false;
    const TRect bounds = mask.ContentBounds();
    return bounds.width > 0 && bounds.height > 0;
}

int IndexOfLayer(const TEditContext& context, const CMangaLayer* layer)
{
    const CMangaDocument* document = context.document;
    if (!document || !layer)
        return -1;
    for (int i = 0; i < document->LayerCount(); ++i)
        if (document->GetLayer(i) == layer)
            return i;
    return -1;
}

} // namespace vorn
