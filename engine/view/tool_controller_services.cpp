// The shared edits the shape tools and the canvas window ask of the tool
// controller: finishing a point list, the objects under the pointer, and the
// selection commands by code.
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/shape_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/support/point_list.h"
#include "engine/view/brush_shape_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"

namespace vorn {

// Turns the controller's collected pointer state into edits and lookups. CommitPolygon hands
// polygonPoints to the shape edit, selection edit or brush stroke the current tool calls for, and
// empties the list whether that succeeds or throws. The two lookups take the pointer's document
// position from shapeTools, cut to whole pixels, and report indices. EditCommand maps a small
// integer to a selection, fill or clipboard command, and like CommitPolygon builds its edit
// context afresh for the call.
int CMangaToolController::CommitPolygon()
{
    if (polygonPoints.empty())
        return 0;
    // A shape memory ran out for changed nothing; its points go all the
    // same, so the next click begins a new shape instead of adding to it.
    try {
        // Lives only inside the try block, so it is destroyed before the redraw on both the normal
        // and the failing path.
        const CWaitCursorScope wait;
        const int mode = SelectionModifier();
        const TEditContext edit = EditContext();
        if (currentTool != nullptr && toolSettings != nullptr) {
            const TBpp32 colour = toolSettings->transparentColor ? 0u : toolSettings->ForeColor();
            // Keeps the low byte, so the coverage is 0 to 255; the mask wraps and does not clamp,
            // so 256 would become 0.
            const int coverage = toolSettings->fillAlpha & 0xff;
            TPointList list;
            for (const TPointD& p : polygonPoints)
                list.Push(p);
            // The first matching branch wins. A tool that matches none makes no edit, yet its
            // points are still dropped below.
            if (currentTool->IsFillPolygon()) {
                ShapePolygon(edit, list, colour, coverage);
            } else if (currentTool->IsFillLine()) {
                ShapeLine(edit, list, colour, coverage);
            } else if (currentTool->IsFillFrame()) {
                ShapeFrame(edit, list, colour, coverage);
            } else if (currentTool->IsLasso() || currentTool->IsSelectPolygon()) {
                // Fewer than three points enclose nothing: as an empty box does,
                // they only take a selection away, and make no undo step that
                // changes nothing.
                if (shapeTools->selectionDragMove == 0) {
                    const CMangaDocument* document = Document();
                    if (list.Size() >= 3)
                        SelectPolygon(edit, list, mode);
                    else if (mode == kSelectReplace && document != nullptr &&
                             SelectionInUse(document->CurrentSelectionMask()))
                        SelectClear(edit);
                }
            } else if (currentTool->IsPenFamily()) {
                const int shape = toolSettings->strokeShape;
                if (shape == kStrokePolyline) {
                    DrawBrushShape(*this, polygonPoints, false, false);
                } else if (shape == kStrokePolygon) {
                    // Works on a copy with the first point repeated at the end, so A, B, C is
                    // drawn as A, B, C, A. The empty check at the top is what makes front() valid
                    // here.
                    std::vector<TPointD> closed = polygonPoints;
                    closed.push_back(polygonPoints.front());
                    DrawBrushShape(*this, closed, false, false);
                } else if (shape == kStrokeCurve) {
                    DrawBrushShape(*this, polygonPoints, false, true);
                }
            }
        }
    } catch (...) {
        polygonPoints.clear();
        if (view != nullptr)
            view->Redraw();
        // Passes the same exception on to the caller, so a failed commit returns no update flags.
        throw;
    }
    polygonPoints.clear();
    if (view != nullptr)
        view->Redraw();
    // Returned even when no branch made an edit, so the flags mean that a shape was ended, not
    // that pixels changed.
    return UpdateFlags::LAYER | UpdateFlags::NAVI;
}

// Searches layers from the highest index down and each layer's objects from index 0 up; the first
// visible text object whose bounds contain the pointer wins. On false both out parameters keep
// their old values.
bool CMangaToolController::FindKind12ObjectAt(int& outLayer, int& outObject, bool makeCurrent)
{
    CMangaDocument* document = Document();
    if (document == nullptr || currentTool == nullptr || !currentTool->IsText() || IsKeyDown(kKeySpace) ||
        IsKeyDown(kKeyNonConvert) || IsTransformPending())
        return false;
    const int px = static_cast<int>(shapeTools->docX);
    const int py = static_cast<int>(shapeTools->docY);
    for (int i = document->LayerCount() - 1; i >= 0; --i) {
        const CMangaLayer* layer = document->GetLayer(i);
        if (layer == nullptr || !layer->IsVector() || !document->IsVisibleInTree(i) || document->IsLockedInTree(i))
            continue;
        for (int j = 0; j < layer->objects.Count(); ++j) {
            const CMangaVectorObject* object = layer->objects.Get(j);
            if (object == nullptr || !object->visible || object->kind != kVectorText)
                continue;
            // Tests the object's bounds, not its drawn glyphs, so a blank corner inside them
            // counts as a hit.
            if (!object->GetBounds().Contains(px, py))
                continue;
            outLayer = i;
            outObject = j;
            // Without makeCurrent the search leaves the active layer alone, which suits a mere
            // hover test.
            if (makeCurrent)
                document->SetActiveLayer(i);
            return true;
        }
    }
    return false;
}

// Gives -1 when there is no active layer, no material, or none under the pointer; MaterialCursor
// relies on valid indices being 0 or more.
int CMangaToolController::MaterialItemAtPointer() const
{
    const CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr || !layer->materials.HasItems())
        return -1;
    int index = -1;
    if (!layer->materials.FindItemAt(static_cast<int>(shapeTools->docX), static_cast<int>(shapeTools->docY), index))
        return -1;
    return index;
}

// Only codes 3 to 5 pass on their command's result. The others return 0, and an unknown code does
// nothing.
int CMangaToolController::EditCommand(int code)
{
    const TEditContext edit = EditContext();
    switch (code) {
    case 0:
        SelectAll(edit);
        return 0;
    case 1:
        SelectInverse(edit);
        return 0;
    case 2:
        SelectClear(edit);
        return 0;
    case 3:
        return ClearLayers(edit);
    case 4:
        return FillSelectionForeColor(edit);
    case 5:
        return CutSelection(edit);
    case 6:
        CopySelection(edit);
        return 0;
    default:
        return 0;
    }
}

} // namespace vorn
