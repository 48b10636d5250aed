#include "engine/edit/edit_frame.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"

namespace vorn {

CEngineBusyScope::CEngineBusyScope() : previous_(GetEngineBusy())
{
    SetEngineBusy(true);
}

CEngineBusyScope::~CEngineBusyScope()
{
    SetEngineBusy(previous_);
}

bool EditingRefused(const TEditContext& context)
{
    if (!context.document || GetEngineBusy() || context.document->documentLock != 0)
        return true;
    FinishStoppedStep(context);
    return false;
}

void FinishStoppedStep(const TEditContext& context)
{
    if (context.document && context.history)
        (void)FinishPendingStep(context.document, context.view, context.history);
}

bool IsActiveLayerRaster(const TEditContext& context)
{
    const CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    return layer && layer->IsRaster();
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
