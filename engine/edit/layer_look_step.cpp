#include "engine/edit/layer_look_step.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <new>

namespace vorn {

TLayerLook LookOfLayer(const CMangaLayer& layer)
{
    TLayerLook look;
    look.mode = layer.mode;
    look.alpha = layer.alpha;
    look.color = layer.color;
    return look;
}

bool LookDiffers(const CMangaLayer& layer, const TLayerLook& look)
{
    return layer.mode != look.mode || layer.alpha != look.alpha
           || (layer.color & 0xffffffu) != (look.color & 0xffffffu);
}

void CommitLayerLookWith(const TEditContext& context, const TLayerLook& initial, bool pixelsRecorded,
                         const std::string& groupName, const std::function<void()>& pixelEdit)
{
    CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !LookDiffers(*layer, initial)) {
        pixelEdit();
        return;
    }
    CMangaHistory& history = *context.history;
    const int index = document.ActiveIndex();
    // The look record, the group marks and the pixel edit's own step are
    // one tentative step: a part that cannot be had takes back all of it.
    // The pixel edit takes back the whole span itself when its run fails,
    // which leaves the span closed when it returns, or, when one of its
    // records failed, leaves the span failed for this to take back.
    bool whole = false;
    // Until the look is recorded whole nothing of the document changed: a
    // look record short of its name must not be restored from.
    bool lookHeld = false;
    const auto takeBack = [&] {
        if (lookHeld)
            (void)TakeBackStep(&document, nullptr, &history);
        else
            (void)history.WithdrawStep();
        history.EndTentativeSpan();
        // The dialog changed the look live; nothing of the change stays.
        if (CMangaLayer* changed = document.GetLayer(index)) {
            changed->mode = initial.mode;
            changed->alpha = initial.alpha;
            changed->color = initial.color;
        }
        document.InvalidateAllCompositeTiles();
    };
    history.BeginTentativeSpan();
    try {
        TLayerProps before = PropsOfLayer(*layer);
        before.mode = initial.mode;
        before.alpha = initial.alpha;
        before.color = initial.color;
        if (pixelsRecorded)
            history.BeginGroup(groupName);
        lookHeld = history.RecordLayerProperties(index, before, layer->name, std::string());
        if (lookHeld) {
            pixelEdit();
            whole = history.TentativeSpanOpen() && !history.TentativeSpanFailed();
            if (whole && pixelsRecorded)
                history.EndGroup(groupName);
        }
    } catch (const std::bad_alloc&) {
        whole = false;
    } catch (...) {
        takeBack();
        throw;
    }
    if (!whole) {
        takeBack();
        throw std::bad_alloc();
    }
    history.EndTentativeSpan();
}

} // namespace vorn
