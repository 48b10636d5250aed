#include "engine/edit/filter_program_run.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/filter_program.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace vorn {
namespace {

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

// Puts every tile position of the store back as the copy held it, moving
// the copy's tiles in: no allocation, so a cancelled run always leaves the
// layer exactly as it was. Both stores have one size.
template <class T>
void GiveTilesBack(TiledImage<T>& store, TiledImage<T>& before)
{
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            const int position = row * store.tilesAcross + col;
            store.SetTileFill(col, row, before.TileFill(col, row));
            if (T* tile = before.tiles[position]) {
                before.tiles[position] = nullptr;
                (void)store.AdoptTile(col, row, std::unique_ptr<T>(tile));
            }
        }
}

// A program's reach is known only once it ran (a mosaic writes whole cells
// past the selection's area, any fs_ function may be called any number of
// times): the store is kept as it was, the program runs, and the one undo
// step records the kept pixels wherever the run changed something. A run the
// user cancelled gets the kept pixels back and records nothing. So does a run
// that could not make a tile it wrote or ran out of memory, and one whose
// step could not be had: false then, as when the copy cannot be made.
template <class T, class TRun>
bool RunRecorded(const TEditContext& tools, const CMangaFilterProgram& program, const CMangaLayer& layer,
                 TiledImage<T>& store, TRun run, bool& ran)
{
    TiledImage<T> before;
    if (!before.Assign(store))
        return false;
    const CLayerTileWatch tiles(layer);
    bool whole = true;
    try {
        ran = run();
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    const bool sameSize = before.width == store.width && before.height == store.height;
    if (program.WasCancelled() && sameSize) {
        GiveTilesBack(store, before);
        return true;
    }
    const int index = tools.document->ActiveIndex();
    const auto record = [&] {
        // A run that changed nothing is still its one undo step.
        TRect changed = ChangedTiles(before, store);
        if (changed.IsNull())
            changed = FilterArea(*tools.document, layer);
        bool held = false;
        if constexpr (std::is_same_v<T, CImage32>)
            held = tools.history->RecordPixels32(before, changed, index, "");
        else
            held = tools.history->RecordPixels8(before, changed, index, "");
        if (held)
            CompactCurrentLayer(tools, changed);
        return held;
    };
    if (whole && tiles.Whole() && RecordedOrWithdrawn(*tools.history, record))
        return true;
    if (sameSize)
        GiveTilesBack(store, before);
    return false;
}

} // namespace

bool RunFilterProgramOnCurrentLayer(CMangaFilterProgram& program, CMangaDocument* document, const TEditContext* tools,
                                    const TBpp32* fore, const TBpp32* back, bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    try {
        if (tools)
            FinishStoppedStep(*tools);
    } catch (const std::bad_alloc&) {
        program.SetErrorText("not enough memory: the layer is left as it was");
        if (outOfMemory)
            *outOfMemory = true;
        return false;
    }
    if (!program.IsLoaded()) {
        program.SetErrorText("no filter program is loaded");
        return false;
    }
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer) {
        program.SetErrorText("no active layer");
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        program.SetErrorText(UnsupportedLayerKind(layer->kind));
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
                   ? program.Run32(&filter, &layer->store32, document->GetResolution(), fore, back)
                   : program.Run8(&filter, &layer->store8, document->GetResolution(), fore, back);
    };
    if (!tools)
        return run();
    bool ran = false;
    const bool whole = layer->kind == kLayer32bpp ? RunRecorded(*tools, program, *layer, layer->store32, run, ran)
                                                   : RunRecorded(*tools, program, *layer, layer->store8, run, ran);
    if (!whole) {
        program.SetErrorText("not enough memory: the layer is left as it was");
        if (outOfMemory)
            *outOfMemory = true;
    }
    return whole && ran;
}

} // namespace vorn
