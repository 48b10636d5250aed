#include "engine/edit/text_layer_commands.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/history/manga_history.h"
#include "engine/text/text_style.h"

namespace vorn {

namespace {

void TakeStyle(CMangaDocument& document, CMangaLayer& layer, const TTextStyle& style)
{
    layer.textStyle = style;
    layer.color = style.color;
    (void)layer.RenderText(layer.textStyle);
    layer.name = layer.textStyle.GetFirstLine();
    layer.MarkModified();
    document.MarkModified();
}

} // namespace

bool CommitNewTextLayer(CMangaDocument& document, CMangaHistory& history, int layerIndex, const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText)
        return false;
    history.RecordLayerAdded(layerIndex, kUndoAddText);
    TakeStyle(document, *layer, style);
    return true;
}

bool CommitTextLayerEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, const CMangaLayer& before,
                         const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText || !layer->Assign(before, &document))
        return false;
    history.RecordLayer(*layer, layerIndex, kUndoText);
    TakeStyle(document, *layer, style);
    return true;
}

bool CommitTextObjectEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, int objectIndex,
                          const TTextStyle& saved, const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    CMangaVectorObject* object = layer && layer->IsVector() ? layer->objects.Get(objectIndex) : nullptr;
    if (!object || object->kind != kVectorText)
        return false;
    object->textStyle = saved;
    (void)object->RenderText(object->textStyle);
    history.RecordVectorObject(*object, layerIndex, objectIndex, kUndoText);
    object->textStyle = style;
    (void)object->RenderText(object->textStyle);
    layer->MarkModified();
    document.MarkModified();
    return true;
}

} // namespace vorn
