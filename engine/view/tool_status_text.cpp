// The two status-line texts of a canvas window: where the pointer is (or the
// drag rectangle, or the move offset) and a hint for the current tool and
// keys, the hints coming from the engine's localised text table.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/free_transform.h"
#include "engine/support/engine_text.h"
#include "engine/support/number_format.h"
#include "engine/view/canvas_view.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"

#include <cmath>

namespace vorn {

namespace {

// Engine text ids of the hints.
enum EHintText : int {
    // Passed straight to GetEngineText, so the values must follow that table's numbering, the gap
    // from 16 to 23 included.
    kHintSelectionKeys = 5,
    kHintLayerLocked = 6,
    kHintRotate15 = 7,
    kHintMoveStraight = 8,
    kHintBrushKeys = 9,
    kHintZoomInClick = 10,
    kHintZoomOutClick = 11,
    kHintZoomDragVertical = 12,
    kHintZoomDragHorizontal = 13,
    kHintVanishingPoint = 14,
    kHintMoveSnapVertex = 15,
    kHintEllipseSnap = 16,
    kHintDivide = 23,
    kHintBasePoint = 24,
    kHintEdgeNoOverlap = 25,
    kHintEdgeOpaque = 26,
};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
}

std::wstring Pair(int a, int b)
{
    return L"( " + FormatIntW(a) + L", " + FormatIntW(b) + L" )";
}

} // namespace

std::wstring CMangaToolController::PositionText() const
{
    const double x = shapeTools->docX;
    const double y = shapeTools->docY;
    // These tools show the nearest whole coordinate, the others the pixel the pointer is in: at
    // 10.6 the first show 11 and the rest 10.
    if (currentTool != nullptr && (currentTool->IsSelectFamily() || currentTool->IsFillFamily()))
        return Pair(RoundHalfAway(x), RoundHalfAway(y));
    // Floor, not a plain cast, keeps positions left of or above the page negative: -0.3 shows as
    // -1, where a cast would show 0.
    return Pair(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

std::wstring CMangaToolController::DragText() const
{
    // The ends are rounded before the size is taken, so the three pairs agree: from 10.4 to 20.6
    // the text shows 10, 21 and a width of 11, although the raw distance is 10.2.
    const int sx = RoundHalfAway(shapeTools->pressDocX);
    const int sy = RoundHalfAway(shapeTools->pressDocY);
    const int ex = RoundHalfAway(shapeTools->docX);
    const int ey = RoundHalfAway(shapeTools->docY);
    return Pair(sx, sy) + L" - " + Pair(ex, ey) + L" = " + Pair(std::abs(ex - sx), std::abs(ey - sy));
}

// Checks four kinds of move in turn, and a later one that applies replaces the offset of an
// earlier one. With no move under way the result is empty.
std::wstring CMangaToolController::MoveOffsetText() const
{
    const CShapeTools& shapes = *shapeTools;
    bool shown = false;
    int dx = 0;
    int dy = 0;
    if (shapes.selectionDragMove != 0) {
        // Rounds by floor after adding a half, so halves go up: -2.5 gives -2, unlike
        // RoundHalfAway.
        dx = static_cast<int>(std::floor(shapes.docX + 0.5 - shapes.pressDocX));
        dy = static_cast<int>(std::floor(0.5 + shapes.docY - shapes.pressDocY));
        shown = true;
    }
    // Null without a view; the pending selection move below tests this pointer again.
    const CFreeTransform* transform = view != nullptr ? view->freeTransform.get() : nullptr;
    if (transform != nullptr && transform->IsFloating()) {
        dx = static_cast<int>(transform->GetOffsetX());
        dy = static_cast<int>(transform->GetOffsetY());
        shown = true;
    }
    const CMangaLayer* layer = ActiveLayer();
    if (shapes.pendingLayerMove != 0 && layer != nullptr) {
        dx = static_cast<int>(std::floor(layer->GetMoveOffsetX() + 0.5));
        dy = static_cast<int>(std::floor(layer->GetMoveOffsetY() + 0.5));
        shown = true;
    }
    if (shapes.pendingSelectionMove != 0 && transform != nullptr && layer != nullptr && !layer->IsVector()) {
        const CMangaDocument* document = Document();
        // Both axes get the same Shift state, so the pair describes one and the same constrained
        // drag.
        const bool constrained = document != nullptr && document->IsShiftDown();
        dx = static_cast<int>(std::floor(transform->GetDragX(constrained) + 0.5));
        dy = static_cast<int>(std::floor(0.5 + transform->GetDragY(constrained)));
        shown = true;
    }
    return shown ? L"-> " + Pair(dx, dy) : std::wstring();
}

std::wstring CMangaToolController::ColorText() const
{
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and alpha is not shown:
    // 0xff336699 reads as 51, 102, 153.
    const TBpp32 c = CompositeColorAt(static_cast<int>(shapeTools->docX), static_cast<int>(shapeTools->docY));
    return L"RGB ( " + FormatIntW((c >> 16) & 0xff) + L", " + FormatIntW((c >> 8) & 0xff) + L", " +
           FormatIntW(c & 0xff) + L" )";
}

// Leaves the status text alone when nothing is being moved. UpdateStatusText writes the position
// into the same field, so the offset only stays if this runs after it.
void CMangaToolController::ShowMoveOffsetText()
{
    std::wstring text = MoveOffsetText();
    if (!text.empty())
        statusText = std::move(text);
}

// Each later rule replaces the whole text, so the order ranks the hints; only the zoom drag hint
// is appended.
std::wstring CMangaToolController::HintText() const
{
    std::wstring text;
    if (currentTool == nullptr)
        return text;
    const TCurrentTool& tool = *currentTool;
    if (tool.IsSelectFamily() && !tool.IsSelectPen())
        text = GetEngineText(kHintSelectionKeys);
    if (tool.IsDivide())
        text = GetEngineText(kHintDivide);
    const CModifierQuery& keys = *modifierQuery;
    const bool zoomIn = keys.OnlySpaceCtrl();
    const bool zoomOut = keys.OnlySpaceCtrlAlt();
    if (zoomIn || zoomOut) {
        text = GetEngineText(zoomIn ? kHintZoomInClick : kHintZoomOutClick);
        const CEngineSettings* settings = EngineSettings();
        // Without settings the vertical drag hint is used. A value other than 0 or 1 adds no drag
        // hint.
        const int direction = settings != nullptr ? settings->zoomDir : 0;
        if (direction == 0)
            text += GetEngineText(kHintZoomDragVertical);
        else if (direction == 1)
            text += GetEngineText(kHintZoomDragHorizontal);
    }
    if (tool.IsBrush())
        text = GetEngineText(kHintBrushKeys);
    if (const TSnapSettings* snap = SnapSettings()) {
        if (snap->editing) {
            // While a guide is edited, kind 6 explains itself only until the first curve point is
            // placed; after that it clears any hint chosen above.
            if (snap->snapKind == 3)
                text = GetEngineText(kHintVanishingPoint);
            else if (snap->snapKind == 6)
                text = snap->curvePoints.Empty() ? GetEngineText(kHintEllipseSnap) : std::wstring();
            else if (snap->snapKind == 1)
                text = GetEngineText(kHintRotate15);
        } else if (snap->snapKind == 6 && !snap->curveClosed) {
            // Outside guide editing only an open curve gets this hint; a closed one leaves the
            // tool's hint in place.
            text = GetEngineText(kHintMoveSnapVertex);
        }
    }
    if (tool.IsGradient() || tool.IsMove())
        text = GetEngineText(kHintMoveStraight);
    const CBrushInfo* brush = toolSettings != nullptr ? toolSettings->stroke.GetBrush() : nullptr;
    // Comes after the general brush and snap hints so that a special brush type can replace them.
    if (tool.IsBrush() && brush != nullptr) {
        if (brush->type == kBrushEdge)
            text = GetEngineText(brush->IsFullOpacityFixed() ? kHintEdgeNoOverlap : kHintEdgeOpaque);
        if (brush->type == kBrushProgram && brush->useBase)
            text = GetEngineText(kHintBasePoint);
    }
    const CMangaLayer* layer = ActiveLayer();
    // A locked layer outranks the tool's own hints, but only for tools that edit the layer.
    if (layer != nullptr && layer->locked != 0 && tool.IsLayerEditingKind())
        text = GetEngineText(kHintLayerLocked);
    // Tool hints do not apply while a transform floats, so this last rule empties the text.
    if (view != nullptr && view->freeTransform->IsFloating())
        text.clear();
    return text;
}

void CMangaToolController::UpdateStatusText()
{
    // While a stroke is pending both texts keep their last content.
    if (strokeTool->strokePending)
        return;
    statusText = PositionText();
    infoText = HintText();
}

} // namespace vorn
