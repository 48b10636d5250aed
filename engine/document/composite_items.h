#pragma once
// The work split of the compositor's renders on every core: chunks of one
// tile row (128 rows) by four tile columns (512 pixels), each composited
// into a scratch of its worker's own. A chunk stays in the core's cache
// while every layer is blended into it, where a band of the whole width
// goes back to memory once per layer. Plain images share the chunks
// themselves out from one counter, so many small items keep every worker
// busy to the end; tiled stores allow one writer per tile row, so there a
// worker takes a whole band and composites it chunk by chunk.
#include "engine/compose/colour_manager.h"
#include "engine/document/compose_buffer.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/support/parallel_indices.h"

#include <vector>

namespace vorn {

constexpr int kCompositeItemRows = 128;
constexpr int kCompositeItemColumns = 512;

// Calls put(slot, x, band, chunk) once per chunk of the given bands (tile
// rows) over `width` document columns, the chunk holding document columns
// x .. x + 511 of band `band` (past the document: the background); with
// wholeBands the chunks of one band reach put on one worker, left to right.
// On one worker with a folder render, which switches the folder's flags
// while it runs; else on every core, the colour transforms prepared first.
// put runs on the chunk's worker and must write only what belongs to it;
// the calling thread reports the items taken so far.
template <class TPut>
void ForCompositeItems(CMangaCompositor& compositor, const TCompositeOptions& options, int width,
                       const std::vector<int>& bands, bool wholeBands, TProgressCallback progress, TPut&& put)
{
    const int maxWorkers = options.folderId == -1 ? TParallelFuncParam::kSlotCount : 1;
    if (maxWorkers > 1 && options.applyColorTransform && compositor.document && compositor.document->colorManager)
        compositor.document->colorManager->PrepareTransforms();
    const int across = (width + kCompositeItemColumns - 1) / kCompositeItemColumns;
    const int chunksPerItem = wholeBands ? across : 1;
    const int itemsPerBand = across / chunksPerItem;
    const int count = itemsPerBand * static_cast<int>(bands.size());
    std::vector<CComposeBuffer> scratch(TParallelFuncParam::kSlotCount);
    ParallelForIndices(count, maxWorkers, [&](int worker, int k) {
        CImage32& chunk = scratch[static_cast<std::size_t>(worker)];
        if (!chunk.Resize(kCompositeItemColumns, kCompositeItemRows)) {
            compositor.NoteShortComposite();
            return;
        }
        const int slot = maxWorkers > 1 ? worker : -1;
        const int band = bands[static_cast<std::size_t>(k / itemsPerBand)];
        const int first = (k % itemsPerBand) * chunksPerItem;
        for (int c = first; c < first + chunksPerItem; ++c) {
            const int x = kCompositeItemColumns * c;
            compositor.Composite(chunk, options, band, -x, slot);
            put(slot, x, band, chunk);
        }
    }, progress);
}

} // namespace vorn
