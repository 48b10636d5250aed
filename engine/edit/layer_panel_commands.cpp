#include "engine/edit/layer_panel_commands.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/change_notify.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/rect.h"

#include <string>

namespace vorn {

namespace {

// The layer at the index with its properties recorded under the empty name,
// or null (nothing recorded) when there is none or when changes, asked of
// it, says the edit would leave it as it is: a step that changes nothing
// costs an undo press.
template <class TChanges>
CMangaLayer* RecordedLayer(const TEditContext& context, int layerIndex, TChanges changes)
{
    CMangaLayer* layer = context.document->GetLayer(layerIndex);
    if (!layer || !changes(*layer))
        return nullptr;
    RecordWholeOrThrow(*context.history, [&] {
        return context.history->RecordLayerProperties(layerIndex, PropsOfLayer(*layer), layer->name, std::string());
    });
    return layer;
}

void VisibilityChanged(CMangaDocument& document)
{
    document.MarkModified();
    document.InvalidateAllCompositeTiles();
}

} // namespace

bool SetLayerColorOp(const TEditContext& context, int layerIndex, TBpp32 color)
{
    FinishStoppedStep(context);
    const TBpp32 opaque = color | 0xff000000u;
    CMangaLayer* layer = RecordedLayer(context, layerIndex, [opaque](const CMangaLayer& l) { return l.color != opaque; });
    if (!layer)
        return false;
    layer->color = opaque;
    context.document->MarkModified();
    return true;
}

bool SetLayerBlendModeOp(const TEditContext& context, int layerIndex, std::int32_t mode)
{
    FinishStoppedStep(context);
    CMangaLayer* layer = RecordedLayer(context, layerIndex, [mode](const CMangaLayer& l) { return l.mode != mode; });
    if (!layer)
        return false;
    layer->mode = mode;
    context.document->MarkModified();
    context.document->InvalidateAllCompositeTiles();
    return true;
}

bool SetLayerDialogValues(const TEditContext& context, int layerIndex, const TLayerDialogValues& values)
{
    FinishStoppedStep(context);
    // OK records its step also when nothing was edited: the dialog's OK is
    // one undo step, as the user confirmed it.
    // The name is had before the step is recorded: nothing after the
    // record may run out and leave a step that changed nothing.
    std::wstring name = values.name;
    CMangaLayer* layer = RecordedLayer(context, layerIndex, [](const CMangaLayer&) { return true; });
    if (!layer)
        return false;
    layer->name.swap(name);
    layer->draft = values.draft ? 1 : 0;
    layer->color = values.color;
    if (layer->kind == kLayer32bpp) {
        layer->effect = values.effect;
        layer->wcEdgePx = values.edgeWidth;
        layer->wcEdgeAlpha = values.edgeAlpha;
    }
    context.document->MarkModified();
    return true;
}

void SetPanelOpacity(const TEditContext& context, std::uint8_t value)
{
    {
        const CWaitCursorScope wait;
        SetLayerOpacityOp(context, value);
    }
    context.document->MarkModified();
}

bool EntrenchLayerEffect(const TEditContext& context, int layerIndex)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.GetLayer(layerIndex);
    // Only a grey layer shown through a halftone screen has dots to bake in;
    // any other layer would be recorded whole for a step that changes nothing.
    if (!layer || layer->kind != kLayer8bpp || layer->halftoneType == 0)
        return false;
    {
        const CWaitCursorScope wait;
        // Dots that cannot be had whole go back with the step.
        WriteWholeOrTakeBack(context, [&] {
            if (!RecordedOrWithdrawn(*context.history, [&] {
                    return context.history->RecordLayer(*layer, layerIndex, "Layer Rasterize");
                }))
                return false;
            const CLayerTileWatch watch(*layer);
            layer->EntrenchHalftone(&document);
            return watch.Whole();
        });
        const bool wide = layer->kind == kLayer32bpp;
        const int w = wide ? layer->store32.width : layer->store8.width;
        const int h = wide ? layer->store32.height : layer->store8.height;
        NotifyLayerRectChanged(document, *layer, TRect(0, 0, w, h));
    }
    document.MarkModified();
    return true;
}

void FlipLayerVisibility(CMangaDocument& document, int layerIndex, bool others)
{
    for (int i = 0; i < document.LayerCount(); ++i)
        if ((i != layerIndex) == others)
            document.GetLayer(i)->visible ^= 1;
    VisibilityChanged(document);
}

void SetLayerVisibility(CMangaDocument& document, int layerIndex, bool visible)
{
    document.GetLayer(layerIndex)->visible = visible ? 1 : 0;
    VisibilityChanged(document);
}

} // namespace vorn
