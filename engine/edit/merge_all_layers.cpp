#include "engine/edit/merge_all_layers.h"

#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <cstdint>
#include <new>
#include <set>

namespace vorn {
namespace {

bool IsNotInComposite(const CMangaDocument& doc, int i, const TCompositeOptions& options)
{
    const CMangaLayer& layer = *doc.GetLayer(i);
    if (layer.IsFolder())
        return true;
    if (!doc.IsVisibleInTree(i))
        return true;
    // A layer inside a draft folder is left out of the composite as much as a
    // draft itself; deleting it would lose it.
    if (!options.includeDrafts && doc.IsDraftInTree(i))
        return true;
    return layer.kind == kLayerText && options.excludeText;
}

void DeleteEmptyFolders(CMangaDocument& doc)
{
    std::set<int> parents;
    int i = 0;
    while (i < doc.LayerCount()) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        if (layer.IsFolder() && parents.count(layer.id) == 0) {
            doc.DeleteLayer(i);
            continue;
        }
        if (layer.parentId != -1)
            parents.insert(layer.parentId);
        ++i;
    }
}

// The layers merged give way to the one layer merged of them.
bool ReplaceByMerged(CMangaDocument& document, const TiledImage32& merged, const TFlattenOptions& options)
{
    if (!options.preserveUnmerged)
        return document.NewFromTiled32(merged);

    if (document.LayerCount() > 0)
        document.SetActiveLayer(0);
    int index = 0;
    CMangaLayer* layer = document.AddLayer32(&index, false, true);
    if (!layer)
        return false;
    if (!layer->store32.Assign(merged)) {
        document.DeleteLayer(index);
        return false;
    }
    layer->ResizeThumbnail();
    layer->UpdateThumbnail();
    layer->RebuildLevels();
    layer->ComputeHistogram();
    document.SetActiveLayer(index);

    for (int n = document.LayerCount() - 1; n >= 1; --n)
        if (!IsNotInComposite(document, n, options.composite))
            document.DeleteLayer(n);
    DeleteEmptyFolders(document);
    document.SetActiveLayer(document.FindLayerIndexById(layer->id));
    return true;
}

} // namespace

bool MergeAllLayers(CMangaDocument& document, CMangaHistory* history, const TFlattenOptions& options,
                    const std::string& undoName, const std::function<bool()>& alsoInStep)
{
    if (options.preserveUnmerged && document.LayerCount() >= kMaxLayerCount)
        return false;
    TiledImage32 merged;
    if (!merged.Resize(document.width, document.height))
        return false;
    // What memory left stale is made again first: a composite that reads it
    // stale counts as short.
    document.compositor->MendEdgeResults();
    const std::uint32_t shortBefore = document.compositor->ShortComposites();
    (void)document.compositor->CompositeToTiledWithProgress(merged, options.composite, 0, document.height, nullptr);
    // A tile the composite could not make, or a band it composited without
    // a buffer it needed, would be a hole in the one layer left.
    if (merged.MissedTiles() != 0 || document.compositor->ShortComposites() != shortBefore)
        return false;

    if (!history)
        return ReplaceByMerged(document, merged, options) && (!alsoInStep || alsoInStep());
    // A merge that did not happen, or ran out of memory partway, leaves no
    // step and the document as it was.
    CTentativeStep step(*history);
    try {
        if (!RecordedOrWithdrawn(*history, [&] { return history->RecordDocument(document, undoName); }))
            return false;
        if (ReplaceByMerged(document, merged, options) && (!alsoInStep || alsoInStep()))
            return true;
    } catch (const std::bad_alloc&) {
        (void)step.TakeBack(document, nullptr);
        throw;
    }
    (void)step.TakeBack(document, nullptr);
    return false;
}

bool MergeAllLayersCommand(const TEditContext& context, const TMergeAllChoice& choice)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    TFlattenOptions options;
    options.composite.background = 0;
    options.cropType = kCropCanvas;
    options.preserveUnmerged = choice.preserveUnmerged;
    options.composite.excludeText = choice.excludeText;
    const bool onBackground = choice.onBackground && !document.checkerBG;
    if (onBackground)
        options.composite.background = document.bgColor;
    if (!MergeAllLayers(document, context.history, options))
        return false;
    if (onBackground) {
        document.checkerBG = 1;
        document.bgColor = 0xffffffffu;
    }
    document.MarkModified();
    return true;
}

} // namespace vorn
