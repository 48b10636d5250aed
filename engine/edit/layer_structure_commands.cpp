#include "engine/edit/layer_structure_commands.h"

#include "engine/document/canvas_link.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/scene3d/scene3d.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

namespace {

struct TAddLayerKind {
    int code;
    const char* undoName;
};

constexpr TAddLayerKind kAddLayerKinds[] = {
    {kAddFolder, "Layer Add (Folder)"}, {kAdd1bpp, "Layer Add (1bpp)"},     {kAdd8bpp, "Layer Add (8bpp)"},
    {kAdd32bpp, "Layer Add (32bpp)"},   {kAddVector, "Layer Add (Vector)"}, {kAddMask, "Layer Add (Mask)"},
    {kAddStencil, "Layer Add (Stencil)"}, {kAdd3D, "Layer Add (3D)"},
};

// The document point under the middle of the canvas window, without the
// view's turn and mirror, in whole pixels inside the document; the middle of
// the document without a view.
void ViewCentreInDocument(const CMangaDocument& document, const ICanvasLink* view, int& outX, int& outY)
{
    double x = document.width / 2.0;
    double y = document.height / 2.0;
    if (view)
        view->ViewToDocFlat(view->GetWidth() / 2, view->GetHeight() / 2, x, y);
    outX = std::clamp(SaturatingTruncToInt(x), 0, document.width);
    outY = std::clamp(SaturatingTruncToInt(y), 0, document.height);
}

// A vector layer holding one 3D object named "3D" with the default scene
// (the stage and a box), its box centred under the canvas window's middle.
CMangaLayer* Add3DLayer(CMangaDocument& document, const ICanvasLink* view, int* index)
{
    CMangaLayer* layer = document.AddVectorLayer(index, true);
    if (!layer)
        return nullptr;
    CMangaVectorObject* object = layer->objects.InsertNew(0);
    if (!object)
        return layer;
    object->SetDocument(&document);
    object->Make3D(L"3D");
    object->scene->BuildDefault();
    int cx = 0;
    int cy = 0;
    ViewCentreInDocument(document, view, cx, cy);
    object->box = TRect(cx - 320, cy - 240, 640, 480);
    return layer;
}

CMangaLayer* AddLayerOfCode(CMangaDocument& document, const ICanvasLink* view, int code, int* index)
{
    switch (code) {
    case kAdd3D:
        return Add3DLayer(document, view, index);
    case kAddFolder:
        return document.AddFolder(index, true);
    case kAdd1bpp:
        return document.AddLayer1(index, true);
    case kAdd8bpp:
        return document.AddLayer8(index, true, 0);
    case kAdd32bpp:
        return document.AddLayer32(index, true);
    case kAddVector:
        return document.AddVectorLayer(index, true);
    case kAddMask:
        return document.AddLayer8(index, true, 1);
    case kAddStencil:
        return document.AddLayer8(index, true, 2);
    default:
        return nullptr;
    }
}

// After the layer table changed shape: the new active layer set (which also
// takes its backup), the whole canvas to be composited and drawn again.
void FinishStructureChange(CMangaDocument& document, int activeIndex)
{
    document.SetActiveLayer(activeIndex);
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
    document.MarkModified();
}

// Adds a layer through add(&index), which gives null when it added none,
// and records its step. Memory running out before the step stands takes
// the step and the layer out again: no layer stays that no undo removes.
template <class TAdd>
bool AddedAndRecorded(const TEditContext& context, const char* undoName, int& index, TAdd&& add)
{
    CMangaDocument& document = *context.document;
    const int previous = document.ActiveIndex();
    const int count = document.LayerCount();
    CTentativeStep step(*context.history);
    try {
        if (!add(&index))
            return false;
        context.history->RecordLayerAdded(index, undoName);
        return true;
    } catch (const std::bad_alloc&) {
        step.Withdraw();
        if (document.LayerCount() > count)
            document.RemoveAddedLayer(index, previous);
        throw;
    }
}

// Whether CMangaDocument's conversion to the target kind would change the
// layer; kept in step with the rules of layer_depth.cpp.
bool ConversionApplies(const CMangaLayer& layer, std::uint32_t target)
{
    switch (target) {
    case kLayer1bpp:
        return layer.kind == kLayer32bpp || (layer.kind == kLayer8bpp && layer.halftoneType == 0);
    case kLayer8bpp:
        return layer.kind == kLayer1bpp || layer.kind == kLayer32bpp;
    default:
        return layer.kind == kLayer1bpp || layer.kind == kLayer8bpp || layer.kind == kLayerText;
    }
}

template <class TConvert>
void ConvertActiveLayer(const TEditContext& context, std::uint32_t target, const char* undoName, TConvert&& convert)
{
    if (EditingRefused(context) || !context.history)
        return;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    const int index = document.ActiveIndex();
    if (!layer || document.IsLockedInTree(index) || !ConversionApplies(*layer, target))
        return;
    CWaitCursorScope wait;
    // A conversion that cannot be had whole goes back with its step.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordLayer(*layer, index, undoName); }))
            return false;
        const CLayerTileWatch watch(*layer);
        return convert(document, layer) && watch.Whole();
    });
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
    document.MarkModified();
}

} // namespace

void AddLayerByKind(const TEditContext& context, int code)
{
    if (EditingRefused(context))
        return;
    const char* undoName = nullptr;
    for (const TAddLayerKind& kind : kAddLayerKinds)
        if (kind.code == code)
            undoName = kind.undoName;
    if (!undoName)
        return;
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    int index = -1;
    if (!AddedAndRecorded(context, undoName, index,
                          [&](int* at) { return AddLayerOfCode(document, context.view, code, at); }))
        return;
    FinishStructureChange(document, index);
}

void AddHalftoneLayer(const TEditContext& context, int screenType, int lines, int densityType, int densityValue)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    int index = -1;
    if (!AddedAndRecorded(context, "Layer Add (8bpp)", index, [&](int* at) {
            CMangaLayer* layer = document.AddLayer8(at, true, 0);
            if (layer)
                layer->SetHalftone(screenType, lines, densityType, densityValue);
            return layer;
        }))
        return;
    FinishStructureChange(document, index);
}

void DuplicateLayers(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (!document.CanDuplicate())
        return;
    CWaitCursorScope wait;
    if (document.layers.SelectedCount() == 1)
        DuplicateSingleLayer(context);
    else
        DuplicateLayerSelection(context);
    document.MarkModified();
}

void DuplicateSingleLayer(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (!document.ActiveLayer())
        return;
    int index = -1;
    if (!document.ActiveIsLeafOrEmptyFolder()) {
        // A folder copied in part is taken back with its step.
        WriteWholeOrTakeBack(context, [&] {
            if (!RecordedOrWithdrawn(*context.history,
                                     [&] { return context.history->RecordDocument(document, "Folder (Duplicate)"); }))
                return false;
            return document.DuplicateActive(&index) != nullptr;
        });
        FinishStructureChange(document, index);
        return;
    }
    if (!AddedAndRecorded(context, "Layer (Duplicate)", index, [&](int* at) { return document.DuplicateActive(at); }))
        return;
    FinishStructureChange(document, index);
}

void DuplicateLayerSelection(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (document.GetSelectedLayerIndices().empty())
        return;
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordDocument(document, "Layers (Duplicate)"); }))
            return false;
        document.DuplicateSelectedLayers();
        return true;
    });
    FinishStructureChange(document, document.ActiveIndex());
}

void DeleteLayers(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (!document.CanDeleteLayer())
        return;
    CWaitCursorScope wait;
    if (document.layers.SelectedCount() == 1)
        DeleteSingleLayer(context);
    else
        DeleteLayerSelection(context);
}

void DeleteSingleLayer(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    if (!layer)
        return;
    const int index = document.ActiveIndex();
    if (layer->IsFolder()) {
        RecordWholeOrThrow(*context.history,
                           [&] { return context.history->RecordDocument(document, "Layer (Deletes)"); });
        document.DeleteLayer(index);
        FinishStructureChange(document, document.ActiveIndex());
        return;
    }
    RecordWholeOrThrow(*context.history,
                       [&] { return context.history->RecordLayerDeleted(*layer, index, "Layer (Delete)"); });
    document.DeleteLayer(index);
    // The layer below takes its place, as after a redo of the step.
    FinishStructureChange(document, index > 0 ? index - 1 : 0);
}

void DeleteLayerSelection(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (document.GetSelectedLayerIndices().empty())
        return;
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordDocument(document, "Layer (Deletes)"); });
    document.DeleteSelectedLayers();
    FinishStructureChange(document, document.ActiveIndex());
}

void MergeDown(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const int index = document.ActiveIndex();
    const CMangaLayer* upper = document.ActiveLayer();
    const CMangaLayer* lower = document.GetLayer(index - 1);
    // Both layers share their folders, so the upper one's tree answers for
    // the pair.
    if (!upper || !lower || !document.CanMergeDown() || document.IsLockedInTree(index))
        return;
    CWaitCursorScope wait;
    // A lower layer that cannot take the whole upper one gets both back.
    WriteWholeOrTakeBack(context, [&] {
        const int recordsBefore = context.history->TentativeRecordCount();
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return context.history->RecordMergeDown(*upper, index, *lower, index - 1, false, "Merge Down");
            }))
            return false;
        const CLayerTileWatch watch(*lower);
        if (!document.MergeDown(index)) {
            // Nothing merged: only the step goes.
            context.history->WithdrawRecordSince(recordsBefore);
            return false;
        }
        return watch.Whole();
    });
    FinishStructureChange(document, document.ActiveIndex());
}

void MergeFolder(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    if (!document.CanMergeFolder() || document.IsLockedInTree(document.ActiveIndex()))
        return;
    CWaitCursorScope wait;
    ChangeDocumentWholeOrTakeBack(context, "Merge Folder", [&] { return document.MergeActiveFolder(); });
    FinishStructureChange(document, document.ActiveIndex());
}

int MergeAllLayers(const TEditContext& context)
{
    if (EditingRefused(context))
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    CWaitCursorScope wait;
    // Text layers do not enter the composite; their copies are made before
    // anything is recorded, so a failure here leaves everything as it was.
    std::vector<std::unique_ptr<CMangaLayer>> texts;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const CMangaLayer* layer = document.GetLayer(i);
        if (layer->kind != kLayerText)
            continue;
        auto copy = std::make_unique<CMangaLayer>();
        if (!copy->Assign(*layer, &document))
            return kUpdateNone;
        texts.push_back(std::move(copy));
    }
    // The copies go back above the flattened layer within the merge's step:
    // one that cannot be added whole takes the merge back with it.
    const auto addTexts = [&] {
        document.MarkModified();
        for (const auto& text : texts) {
            int index = -1;
            CMangaLayer* layer = document.AddTextLayer(&index, true);
            if (!layer)
                return false;
            const int id = layer->id;
            const bool whole = layer->Assign(*text, &document);
            // The folders the text sat in are gone, and the id must stay new.
            layer->id = id;
            layer->parentId = -1;
            layer->RebuildLevels();
            if (!whole)
                return false;
        }
        return true;
    };
    TFlattenOptions options;
    options.composite.background = 0xffffffffu;
    options.composite.excludeText = true;
    const std::int32_t serial = context.history->serial;
    if (!MergeAllLayers(document, context.history, options, "Merge", addTexts)) {
        // Once recorded, memory ran out: the step was taken back, the
        // document is as it was.
        if (context.history->serial != serial)
            throw std::bad_alloc();
        return kUpdateNone;
    }
    FinishStructureChange(document, document.ActiveIndex());
    return kUpdateFlattened;
}

void ConvertLayerTo1bpp(const TEditContext& context)
{
    ConvertActiveLayer(context, kLayer1bpp, "Layer (to 1bpp)", [](CMangaDocument& document, CMangaLayer* layer) {
        return document.ConvertLayerTo1bpp(layer, nullptr);
    });
}

void ConvertLayerTo8bpp(const TEditContext& context, bool useLayerColorGrey)
{
    ConvertActiveLayer(context, kLayer8bpp, "Layer (to 8bpp)",
                       [useLayerColorGrey](CMangaDocument& document, CMangaLayer* layer) {
                           return document.ConvertLayerTo8bpp(layer, useLayerColorGrey, nullptr);
                       });
}

void ConvertLayerTo32bpp(const TEditContext& context)
{
    ConvertActiveLayer(context, kLayer32bpp, "Layer (to 32bpp)", [](CMangaDocument& document, CMangaLayer* layer) {
        return document.ConvertLayerTo32bpp(layer, nullptr);
    });
}

} // namespace vorn
