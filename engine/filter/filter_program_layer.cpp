// The two places a filter program runs: the active layer (the Filter menu's
// script command) and the live filter preview.
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/filter_bracket.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/filter_program.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace vorn {
namespace {

std::string UnsupportedKind(int kind)
{
    return "Unsupported Layer Type: " + std::to_string(kind);
}

// The squares of the tile positions where the two stores (of one size)
// read differently, united.
template <class T>
TRect ChangedTiles(const TiledImage<T>& before, const TiledImage<T>& after)
{
    TRect changed;
    for (int row = 0; row < after.tilesDown; ++row)
        for (int col = 0; col < after.tilesAcross; ++col) {
            const T* a = before.FindTile(col, row);
            const T* b = after.FindTile(col, row);
            bool differs = false;
            if (!a && !b) {
                differs = before.TileFill(col, row) != after.TileFill(col, row);
            } else {
                const int x0 = col * kTileSize;
                const int y0 = row * kTileSize;
                const int x1 = std::min(x0 + kTileSize, after.width);
                const int y1 = std::min(y0 + kTileSize, after.height);
                for (int y = y0; y < y1 && !differs; ++y)
                    for (int x = x0; x < x1 && !differs; ++x)
                        differs = before.GetPixel(x, y) != after.GetPixel(x, y);
            }
            if (differs)
                changed.Unite(TRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize));
        }
    return changed;
}

// A program's reach is known only once it ran (a mosaic writes whole cells
// past the selection's area, any fs_ function may be called any number of
// times): the store is kept as it was, the program runs, and the one undo
// step records the kept pixels wherever the run changed something. False,
// with nothing run, when the copy cannot be made.
template <class T, class TRun>
bool RunRecorded(const TEditContext& tools, TiledImage<T>& store, TRun run, bool& ran)
{
    TiledImage<T> before;
    if (!before.Assign(store))
        return false;
    ran = run();
    // A run that changed nothing is still its one undo step.
    TRect changed = ChangedTiles(before, store);
    if (changed.IsNull())
        changed = FilterArea(*tools.document, *tools.document->ActiveLayer());
    const int index = tools.document->ActiveIndex();
    if constexpr (std::is_same_v<T, CImage32>)
        tools.history->RecordPixels32(before, changed, index, "");
    else
        tools.history->RecordPixels8(before, changed, index, "");
    CompactCurrentLayer(tools, changed);
    return true;
}

} // namespace

bool CMangaFilterProgram::RunOnCurrentLayer(CMangaDocument* document, const TEditContext* tools,
                                            const TBpp32* fore, const TBpp32* back)
{
    if (!IsLoaded()) {
        errorText = "no filter program is loaded";
        return false;
    }
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer) {
        errorText = "no active layer";
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        errorText = UnsupportedKind(layer->kind);
        return false;
    }
    TFilterContext filter;
    filter.work = FilterArea(*document, *layer);
    CMangaSelection* selection = document->CurrentSelectionMask();
    if (SelectionInUse(selection)) {
        filter.mask = &selection->mask;
        filter.offsetX = layer->ofsx;
        filter.offsetY = layer->ofsy;
    }
    const auto run = [&] {
        return layer->kind == kLayer32bpp
                   ? Run32(&filter, &layer->store32, document->GetResolution(), fore, back)
                   : Run8(&filter, &layer->store8, document->GetResolution(), fore, back);
    };
    if (!tools)
        return run();
    bool ran = false;
    const bool copied = layer->kind == kLayer32bpp ? RunRecorded(*tools, layer->store32, run, ran)
                                                    : RunRecorded(*tools, layer->store8, run, ran);
    if (!copied)
        errorText = "not enough memory to keep the layer for undo";
    return copied && ran;
}

bool CMangaFilterProgram::RunOnPreview(CMangaView* view, const TBpp32* fore, const TBpp32* back)
{
    CMangaDocument* document = view ? view->document : nullptr;
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer || !view->filterPreview) {
        errorText = "no filter preview to run on";
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        errorText = UnsupportedKind(layer->kind);
        return false;
    }
    CFilterPreview& preview = *view->filterPreview;
    preview.Refresh(32);
    TFilterContext filter;
    filter.work = preview.ComputeSelectionRect();
    filter.step = static_cast<int>(std::lround(1.0 / preview.scale));
    filter.mask = preview.maskLevel;
    if (filter.mask)
        preview.GetLayerOffset(filter.offsetX, filter.offsetY);
    return layer->kind == kLayer32bpp
               ? Run32(&filter, &preview.preview32, document->GetResolution(), fore, back)
               : Run8(&filter, &preview.preview8, document->GetResolution(), fore, back);
}

} // namespace vorn
