// The questions the tools and the cursor choice ask the controller again and
// again: may the current layer be edited, which selection modifier applies,
// what lies under the pointer.
#include "engine/document/compositor.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/free_transform.h"
#include "engine/image/image32.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_guide_edit.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <cmath>
#include <vector>

namespace vorn {

namespace {

// Fill sub-kinds a vector layer refuses in a turned or mirrored view.
bool IsAxisBoundFill(int fillSub)
{
    return fillSub == 0 || fillSub == 1 || fillSub == 6;
}

} // namespace

bool CMangaToolController::IsTransformPending() const
{
    // Without a view nothing can float, so the answer is false. The edit queries below rely on
    // this to refuse work while pixels float.
    return view != nullptr && view->freeTransform->IsFloating();
}

// Looks at the button and the floating pixels but not at the layer: a true result does not mean
// that the current layer is visible or unlocked. With rightSpoit set, button 2 is refused here
// whether or not the pointer is down.
bool CMangaToolController::PressMayEdit() const
{
    // Floating pixels take the pointer whatever the tool.
    if (shapeTools->button == 4 || IsTransformPending())
        return false;
    const CEngineSettings* settings = EngineSettings();
    return !(settings != nullptr && settings->rightSpoit && shapeTools->button == 2);
}

bool CMangaToolController::CanEditCurrentLayer() const
{
    const CMangaDocument* document = Document();
    if (document == nullptr || shapeTools->button == 4 || IsTransformPending())
        return false;
    const CEngineSettings* settings = EngineSettings();
    // Returns before the layer tests, so in selectPenMode a hidden or locked current layer, or
    // none, does not block the edit. The document, button and transform tests above still hold.
    if (settings != nullptr && settings->selectPenMode)
        return true;
    const int i = document->ActiveIndex();
    if (i < 0 || !document->IsVisibleInTree(i) || document->IsLockedInTree(i))
        return false;
    // Unlike in PressMayEdit, button 2 blocks here just while the pointer is down, so a button
    // value left from an earlier press does not make the layer look uneditable.
    return !(settings != nullptr && settings->rightSpoit && shapeTools->button == 2 && shapeTools->pointerDown != 0);
}

// With useCurrent true the index is ignored; otherwise the index names the layer and a negative
// one is refused.
bool CMangaToolController::CanEditLayer(bool useCurrent, int index) const
{
    const CMangaDocument* document = Document();
    if (document == nullptr || shapeTools->button == 4 || IsTransformPending())
        return false;
    const CEngineSettings* settings = EngineSettings();
    if (settings != nullptr && settings->selectPenMode)
        return true;
    bool editable = false;
    if (useCurrent) {
        const int i = document->ActiveIndex();
        const CMangaLayer* layer = document->ActiveLayer();
        if (layer == nullptr)
            return false;
        // A vector layer needs to be visible and unlocked in the tree; other kinds must pass
        // IsEditableInTree instead. CanEditCurrentLayer does not make this distinction, so the two
        // can answer differently for the same layer.
        editable = layer->IsVector() ? document->IsVisibleInTree(i) && !document->IsLockedInTree(i)
                                     : document->IsEditableInTree(i);
    } else {
        editable = index >= 0 && document->IsVisibleInTree(index) && !document->IsLockedInTree(index);
    }
    if (!editable)
        return false;
    return !(settings != nullptr && settings->rightSpoit && shapeTools->button == 2 && shapeTools->pointerDown != 0);
}

// In a transformed view over a vector layer, a fill tool with fillSub 6 is refused and one with
// fillSub 2 is allowed. A raster layer or an untransformed view accepts any fill shape.
bool CMangaToolController::CanUseFillShapeHere() const
{
    const CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr)
        return false;
    if (!layer->IsVector() || view == nullptr || !view->transform->IsTransformed())
        return true;
    // Only fills are bound to the layer's axes; a selection drawn over a
    // vector layer does not depend on the last fill shape chosen.
    return currentTool == nullptr || !currentTool->IsFillFamily() || !IsAxisBoundFill(currentTool->fillSub);
}

bool CMangaToolController::FindKind5LayerAt(int& outLayer) const
{
    return TextLayerAtPoint(shapeTools->docX, shapeTools->docY, outLayer);
}

// outLayer is written just when the result is true. False means either that no text layer lies
// there or that the query was refused because of the tool, a held view key or a floating
// transform.
bool CMangaToolController::TextLayerAtPoint(double x, double y, int& outLayer) const
{
    const CMangaDocument* document = Document();
    if (document == nullptr || currentTool == nullptr || !currentTool->IsText() || IsKeyDown(kKeySpace) ||
        IsKeyDown(kKeyNonConvert) || IsTransformPending())
        return false;
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const auto hit = [&](int i) {
        const CMangaLayer* layer = document->GetLayer(i);
        if (layer == nullptr || layer->kind != kLayerText || !document->IsVisibleInTree(i) ||
            document->IsLockedInTree(i))
            return false;
        // The frame is placed by tofsx and tofsy, not by the ofsx and ofsy used for the layer's
        // pixels.
        return TRect(layer->tofsx, layer->tofsy, layer->GetWidth(), layer->GetHeight()).Contains(px, py);
    };
    // Where text frames overlap, the current layer wins, so a click does not jump to another text.
    // After it the lowest index that hits is taken.
    const int current = document->ActiveIndex();
    if (current >= 0 && hit(current)) {
        outLayer = current;
        return true;
    }
    for (int i = 0; i < document->LayerCount(); ++i) {
        if (hit(i)) {
            outLayer = i;
            return true;
        }
    }
    return false;
}

bool CMangaToolController::CanPlaceNewText(double x, double y) const
{
    const CMangaDocument* document = Document();
    if (document == nullptr || currentTool == nullptr || !currentTool->IsText() || !NoKeyHeld() ||
        IsTransformPending())
        return false;
    const int current = document->ActiveIndex();
    if (current < 0 || !document->IsEditableInTree(current))
        return false;
    // A click on a text object of the current vector layer edits it (by a
    // double-click) rather than stacking a new text on it.
    const CMangaLayer* active = document->ActiveLayer();
    // Hidden objects do not count, so a new text may be placed over one.
    if (active != nullptr && active->IsVector()) {
        for (int i = 0; i < active->objects.Count(); ++i) {
            const CMangaVectorObject* object = active->objects.Get(i);
            if (object != nullptr && object->visible && object->kind == kVectorText &&
                object->GetBounds().Contains(static_cast<int>(x), static_cast<int>(y)))
                return false;
        }
    }
    // The index is needed for the call but not used. TextLayerAtPoint also returns false when it
    // refuses the query, so the tool and transform tests at the top must stay: without them a
    // refusal would read as a free spot.
    int layer = -1;
    return !TextLayerAtPoint(x, y, layer);
}

// Ctrl and Shift held together match neither test and give 0, a plain replace.
int CMangaToolController::SelectionModifier() const
{
    if (modifierQuery->OnlyCtrl())
        return 2;
    return modifierQuery->OnlyShift() ? 1 : 0;
}

bool CMangaToolController::IsPointerInDocument() const
{
    const CMangaDocument* document = Document();
    if (document == nullptr)
        return false;
    const double x = shapeTools->docX;
    const double y = shapeTools->docY;
    // The upper bounds are exclusive: in a document 800 wide, 799.9 is inside and 800.0 is not.
    // Callers that cut the position to whole numbers thus get a pixel between 0 and width - 1.
    return x >= 0.0 && y >= 0.0 && x < document->width && y < document->height;
}

int CMangaToolController::SelectionValueAtPointer() const
{
    if (!IsPointerInDocument())
        return 0;
    const CMangaSelection* mask = Document()->CurrentSelectionMask();
    // Without a selection in use the whole document counts as fully selected, hence 255.
    // IsPointerInSelection answers false in the same case, so the two are not interchangeable.
    if (!SelectionInUse(mask))
        return 255;
    return mask->mask.GetPixel(static_cast<int>(shapeTools->docX), static_cast<int>(shapeTools->docY));
}

bool CMangaToolController::IsPointerInSelection() const
{
    if (!IsPointerInDocument())
        return false;
    const CMangaSelection* mask = Document()->CurrentSelectionMask();
    if (!SelectionInUse(mask))
        return false;
    return mask->mask.GetPixel(static_cast<int>(shapeTools->docX), static_cast<int>(shapeTools->docY)) != 0;
}

// Document pixels moved since the press: pressed at 100 and now at 130 gives 30. Outside a
// selection drag the result is 0, whatever the pointer does.
double CMangaToolController::GetDragDeltaX() const
{
    return shapeTools->selectionDragMove != 0 ? shapeTools->docX - shapeTools->pressDocX : 0.0;
}

double CMangaToolController::GetDragDeltaY() const
{
    return shapeTools->selectionDragMove != 0 ? shapeTools->docY - shapeTools->pressDocY : 0.0;
}

int CMangaToolController::FindCurvePointNearPointer() const
{
    const TSnapSettings* snap = SnapSettings();
    // The Ctrl key must be down and the snap curve open and not being edited; otherwise -1 says
    // that no point was found.
    if (snap == nullptr || view == nullptr || snap->editing || snap->snapKind != 6 || snap->curveClosed ||
        !IsKeyDown(kKeyCtrl))
        return -1;
    return CurvePointNearHover(*view, *snap);
}

bool CMangaToolController::MakeEllipsePoints(bool checkSize)
{
    TSnapSettings* snap = SnapSettings();
    if (snap == nullptr)
        return false;
    // Emptied before the size test, so a refused ellipse also loses the points that were there.
    snap->curvePoints.Resize(0);
    // The ellipse fills the box between press and pointer. A drag from (10, 20) to (30, 60) gives
    // centre (20, 40), rx 10 and ry 20. Dragging up or left makes a radius negative, which is why
    // the size test uses absolute values.
    const double cx = (shapeTools->docX + shapeTools->pressDocX) / 2.0;
    const double cy = (shapeTools->docY + shapeTools->pressDocY) / 2.0;
    const double rx = shapeTools->docX - cx;
    const double ry = shapeTools->docY - cy;
    // Tests the product of the radii, not each one: 3 by 3 is refused, while a thin 0.5 by 50
    // gives 25 and passes.
    if (checkSize && std::fabs(rx) * std::fabs(ry) <= 9.0)
        return false;
    constexpr int kSteps = 32;
    // Pushes 33 points: the last repeats the first, apart from rounding, and so closes the
    // outline. For the box above, i = 0 gives (20, 60) and i = 8, a quarter turn, gives (30, 40).
    for (int i = 0; i <= kSteps; ++i) {
        const double a = i * kTwoPi / kSteps;
        snap->curvePoints.Push(cx + std::sin(a) * rx, cy + std::cos(a) * ry);
    }
    return true;
}

int CMangaToolController::PickLayerAt(double x, double y)
{
    CMangaDocument* document = Document();
    if (document == nullptr)
        return 0;
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    // Drafts only where nothing else shows.
    std::vector<int> hits;
    if (!document->FindLayersAtPoint(px, py, true, hits) && !document->FindLayersAtPoint(px, py, false, hits))
        return 0;
    const int hit = hits.front();
    const CWaitCursorScope wait;
    // Pending work is committed before the active layer changes, so that it lands on the layer it
    // was made on. Picking the layer that is already active leaves it pending.
    if (hit != document->ActiveIndex())
        shapeTools->CommitPending();
    document->SetActiveLayer(hit);
    CMangaLayer& layer = *document->GetLayer(hit);
    // What was hit on the layer becomes its current and only selected item
    // or object.
    if (layer.materials.HasItems()) {
        // The index decides, not the return value of PixelAt: when it stays negative the layer's
        // item selection is left as it was.
        int item = -1;
        (void)layer.materials.PixelAt(px, py, item);
        if (item >= 0)
            layer.materials.items.SelectOnly(item);
    }
    if (layer.IsVector()) {
        const int object = layer.ObjectAt(px - layer.ofsx, py);
        if (object >= 0)
            layer.objects.SelectOnly(object);
    }
    return UpdateFlags::CHILD_R | UpdateFlags::MU_LAYERACTIVE;
}

// Does not check x and y against the document; PickColorAtPointer does so before it calls. Without
// a document the answer is opaque white, and without tool settings the default composite options
// apply.
TBpp32 CMangaToolController::CompositeColorAt(int x, int y) const
{
    const CMangaDocument* document = Document();
    if (document == nullptr)
        return 0xffffffffu;
    // One pixel: a 1 x 1 band at row y, shifted so that column x lands on it.
    CImage32 pixel(1, 1);
    TCompositeOptions options;
    if (toolSettings != nullptr) {
        options.forceBlack = toolSettings->spoitOpaqueBlack;
        options.includeDrafts = !toolSettings->spoitExcludeDrafts;
    }
    document->compositor->Composite(pixel, options, y, -x, -1);
    return pixel.GetPixel(0, 0);
}

int CMangaToolController::PickColorAtPointer(bool fromComposite)
{
    CMangaDocument* document = Document();
    if (document == nullptr || toolSettings == nullptr || !IsPointerInDocument() || IsTransformPending())
        return 0;
    const int x = static_cast<int>(shapeTools->docX);
    const int y = static_cast<int>(shapeTools->docY);
    TBpp32 colour = 0;
    if (fromComposite) {
        colour = CompositeColorAt(x, y);
    } else {
        const CMangaLayer* layer = document->ActiveLayer();
        if (layer == nullptr || layer->kind != kLayer32bpp)
            return 0;
        // The pointer is moved into the layer's own pixels: x = 120 with ofsx = 100 reads column
        // 20. The layer need not cover the document, so a pointer inside the document can still
        // miss it; then 0 is returned and the fore colour stays.
        const int lx = x - layer->ofsx;
        const int ly = y - layer->ofsy;
        if (lx < 0 || ly < 0 || lx >= layer->store32.width || ly >= layer->store32.height)
            return 0;
        colour = layer->store32.GetPixel(lx, ly);
    }
    toolSettings->SetForeColor(colour);
    return UpdateFlags::COLOR_R;
}

// Uses the press position, not the present one, so a drag that has moved on still picks the layer
// it started over.
int CMangaToolController::PickLayerAtDragStart()
{
    return PickLayerAt(shapeTools->pressDocX, shapeTools->pressDocY);
}

} // namespace vorn
