#include "engine/edit/edit_frame.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"

#include <algorithm>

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
    // A non-zero fill selects its whole tile; an allocated tile selects when
    // one of its pixels inside the mask is not 0. Stops at the first found.
    for (int row = 0; row < mask.tilesDown; ++row) {
        const int rows = std::min(kTileSize, mask.height - row * kTileSize);
        for (int col = 0; col < mask.tilesAcross; ++col) {
            const CImage8* tile = mask.FindTile(col, row);
            if (!tile) {
                if (mask.TileFill(col, row) != 0)
                    return true;
                continue;
            }
            const int columns = std::min(kTileSize, mask.width - col * kTileSize);
            for (int y = 0; y < rows; ++y) {
                const TBpp8* p = tile->ConstPixelPtr(0, y);
                if (p && std::any_of(p, p + columns, [](TBpp8 v) { return v != 0; }))
                    return true;
            }
        }
    }
    return false;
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
