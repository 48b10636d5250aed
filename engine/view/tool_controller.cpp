/*
 * Turns pen and mouse input for one canvas window into stroke samples in document coordinates, and
 * carries out the window's zoom, rotation and redraw requests. Pen events go through
 * HandlePenSample, which smooths them, feeds the stroke tool and ends the stroke when the pressure
 * falls to zero; mouse samples come in through AddMouseSample. Both ask UseMouseSamples which
 * route may paint, so changing that test shifts samples from one route to the other. Link supplies
 * the view, tool, history and settings after construction; until then those pointers are null. The
 * quick redraws set quickViewActive, and FinishViewChange clears it after a normal redraw.
 */
#include "engine/view/tool_controller.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/dab_coverage.h"
#include "engine/brush/stroke_sample.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/support/clock.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/free_transform_tool.h"
#include "engine/view/overlay_preview.h"
#include "engine/view/scroll_bars.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Brushes larger than this at full pressure take the mouse samples.
constexpr double kLargeBrushSize = 100.0;

// True for 12.5 and for -0.5, whose floor is -1; false for whole numbers.
bool HasFraction(double v)
{
    return v != std::floor(v);
}

} // namespace

// The helpers receive this while the controller is still being built. strokeTool, shapeTools and
// overlayPreview are declared before keyHistory, so their constructors run before it exists and
// must not touch it. modifierQuery is declared after keyHistory and is therefore destroyed before
// the history it was given.
CMangaToolController::CMangaToolController()
    : strokeTool(std::make_unique<CStrokeTool>(this)),
      shapeTools(std::make_unique<CShapeTools>(this)),
      overlayPreview(std::make_unique<COverlayPreview>(this)),
      modifierQuery(std::make_unique<CModifierQuery>())
{
    modifierQuery->SetHistory(&keyHistory);
    anchorHitRecord.Clear();
    transformHitRecord.Reset();
    // Needs strokeTool and shapeTools in place, because Reset dereferences both without a test.
    // toolSettings is still null at this point, which is why Reset checks it.
    Reset(true);
    InitNoiseTable();
}

// Defaulted here rather than in the header because destroying the unique_ptr members needs
// complete types, and the header merely forward-declares CStrokeTool and COverlayPreview.
CMangaToolController::~CMangaToolController() = default;

// Stores plain pointers that are not deleted here, so the linked objects must outlive their use by
// the controller. Linking leaves a pending stroke and the modes as they are; Reset deals with
// those.
void CMangaToolController::Link(CMangaView* newView, TCurrentTool* tool, CMangaHistory* newHistory,
                                CToolSettings* settings)
{
    view = newView;
    currentTool = tool;
    history = newHistory;
    toolSettings = settings;
}

TEditContext CMangaToolController::EditContext() const
{
    TEditContext context;
    context.view = view;
    context.currentTool = currentTool;
    context.history = history;
    context.toolSettings = toolSettings;
    context.document = Document();
    context.pressInProgress = shapeTools && shapeTools->pressed;
    return context;
}

CMangaDocument* CMangaToolController::Document() const
{
    return view != nullptr ? view->document : nullptr;
}

CMangaLayer* CMangaToolController::ActiveLayer() const
{
    const CMangaDocument* document = Document();
    return document != nullptr ? document->ActiveLayer() : nullptr;
}

CEngineSettings* CMangaToolController::EngineSettings() const
{
    const CMangaDocument* document = Document();
    // A document's own settings win. Without a view, a document or such settings the engine
    // context's are returned, still owned by the context.
    if (document != nullptr && document->engineSettings != nullptr)
        return document->engineSettings;
    return GetEngineContext()->settings.get();
}

TSnapSettings* CMangaToolController::SnapSettings() const
{
    const CMangaDocument* document = Document();
    if (document != nullptr && document->snapSettings != nullptr)
        return document->snapSettings;
    return GetEngineContext()->snap.get();
}

void CMangaToolController::Reset(bool full)
{
    shapeTools->Reset(full);
    // A stroke still pending is dropped with its pixels, so that the layer
    // never keeps paint that no undo step holds.
    if (strokeTool->strokePending)
        strokeTool->CancelStroke();
    strokeTool->strokePending = false;
    if (toolSettings != nullptr)
        toolSettings->stroke.Clear();
    polygonPoints.clear();
    ResetModes(full);
}

// A partial reset keeps modifierMode and the key history, so keys still held go on counting; a
// full one forgets them.
void CMangaToolController::ResetModes(bool full)
{
    shapeTools->Clear();
    if (full) {
        modifierMode = kModeNone;
        keyHistory.Clear();
    }
}

// --- Pen samples --------------------------------------------------------------------

int CMangaToolController::OnTabletEvent(double x, double y, double pressure, double fifth,
                                        bool& ended)
{
    // Set before the sample is handled, so that code reached from HandlePenSample already sees a
    // tablet gesture.
    tabletInput = 1;
    const int flags = HandlePenSample(x, y, pressure, fifth, ended);
    // The marker lasts while the pen touches: once it has lifted, the next
    // gesture is the pen's only when it brings samples of its own.
    if (pressure == 0.0)
        tabletInput = 0;
    return flags;
}

int CMangaToolController::OnNativePointerEvent(double x, double y, double pressure, double fifth,
                                               bool& ended)
{
    return HandlePenSample(x, y, pressure, fifth, ended);
}

bool CMangaToolController::UseMouseSamples() const
{
    if (toolSettings == nullptr)
        return true;
    if (toolSettings->tabletCoordMode)
        return true;
    const CBrushInfo* brush = toolSettings->stroke.GetBrush();
    if (brush == nullptr)
        return true;
    // The size is taken at full pressure and compared strictly: a brush of exactly 100 stays with
    // the pen route, one of 100.5 goes to the mouse route. A blur brush goes there whatever its
    // size.
    if (brush->PressureSize(1.0) > kLargeBrushSize || brush->type == kBrushBlur)
        return true;
    return brush->type == kBrushProgram && !strokeTool->renderer.scriptError.empty();
}

bool CMangaToolController::IsSmoothedSubPixel() const
{
    return toolSettings != nullptr && toolSettings->huionTablet && subPixelInput != 0;
}

// Returns 0 while the stroke runs. The flags of EndStroke come back with the sample that lifts the
// pen, and ended becomes true then.
int CMangaToolController::HandlePenSample(double x, double y, double pressure, double fifth,
                                          bool& ended)
{
    ApplyViewScale(x, y);
    ended = false;
    if (UseMouseSamples())
        return 0;
    // Sticky: one fractional coordinate marks the input as sub-pixel until a lift or
    // ReleaseShapeTool clears the mark. With huionTablet set, it turns off the averaging below.
    if (HasFraction(x) || HasFraction(y))
        subPixelInput = 1;
    if (toolSettings == nullptr || view == nullptr)
        return 0;
    if (currentTool != nullptr && currentTool->IsPenFamily() && toolSettings->strokeShape != kStrokeFreehand)
        return 0;
    // Floating pixels are not part of the layer yet: nothing is painted.
    if (IsTransformFloating(*this))
        return 0;
    // n counts the samples before this one. With usePressure on, the first sample is stored at
    // pressure 0: a pen landing at 0.4 gives p = 0.0, while tapPressure below keeps the 0.4.
    const int n = toolSettings->stroke.Count();
    double p = n == 0 ? 0.0 : pressure;
    if (!toolSettings->usePressure)
        p = 1.0;
    CShapeTools& shapes = *shapeTools;
    // Averages small movements with the two remembered points. For x values 10 and 11 followed by
    // 13 on the same y, the distance is 2 and x becomes 34 / 3 = 11.33. A jump of more than 3
    // passes unchanged, so fast strokes do not lag. Waiting for n >= 2 keeps points of an earlier
    // stroke out of the average.
    if ((!toolSettings->huionTablet || subPixelInput == 0) && n >= 2 && view->transform->zoom < 2.0 &&
        std::hypot(x - shapes.smoothX, y - shapes.smoothY) <= 3.0) {
        x = (x + shapes.smoothX + shapes.smoothPrevX) / 3.0;
        y = (y + shapes.smoothY + shapes.smoothPrevY) / 3.0;
    }
    // The averaged point is remembered, not the raw one, so the next average builds on it. The
    // older point must be saved before smoothX and smoothY are overwritten.
    shapes.smoothPrevX = shapes.smoothX;
    shapes.smoothPrevY = shapes.smoothY;
    shapes.smoothX = x;
    shapes.smoothY = y;

    TStrokeSample sample;
    double docX = 0.0;
    double docY = 0.0;
    view->ViewToDoc(x, y, docX, docY);
    sample.Set(docX, docY, p, fifth, static_cast<std::uint32_t>(ElapsedMs()));
    if (n == 0 && pressure > 0.0) {
        tapX = docX;
        tapY = docY;
        tapPressure = pressure;
    } else if (n == 1) {
        tapPressure = std::max(tapPressure, pressure);
    }
    if (pressure == 0.0 && n > 0) {
        ended = true;
        // A tap: the pen lifted where it touched down before the stroke
        // took a second sample, so its one dab was drawn at the press's zero
        // pressure and hardly shows. It is drawn again with the pressure the
        // pen tapped with: a tap leaves a dot as a click does.
        if (n == 1 && toolSettings->usePressure && tapPressure > 0.0 &&
            std::hypot(docX - tapX, docY - tapY) < 1.0) {
            (void)strokeTool->CancelStroke();
            // Touching down at (50, 50) with pressure 0.4 and lifting at (50.3, 50) gives a
            // distance of 0.3, so the dab goes to (50, 50) at 0.4. The changed sample also serves
            // EndStrokeWith below; AddSample gets its own copy and cannot alter it.
            sample.Set(tapX, tapY, tapPressure, fifth, sample.timeMs);
            TStrokeSample dab = sample;
            strokeTool->AddSample(dab, true);
        }
        const int flags = EndStrokeWith(sample);
        subPixelInput = 0;
        return flags;
    }
    // A hovering pen reaches this with zero pressure and no stroke begun, and adds nothing.
    if (pressure > 0.0)
        strokeTool->AddSample(sample, false);
    return 0;
}

void CMangaToolController::AddMouseSample(int button, double x, double y, double pressure)
{
    if (button != 1 && button != 2)
        return;
    if (toolSettings == nullptr || view == nullptr || IsTransformFloating(*this))
        return;
    const bool tabletDown = tabletState != nullptr && tabletState->IsDown();
    // When pen samples paint, a mouse sample that accompanies the pen must be dropped, or the
    // stroke would get its points twice. When UseMouseSamples is true, HandlePenSample has already
    // declined the pen's samples and these are the ones that paint.
    if (!UseMouseSamples()) {
        if (tabletDown || (toolSettings->nativePenActive && toolSettings->nativePenIgnoreMouse))
            return;
    }
    double e = pressure;
    double f = 0.0;
    // Later sources override earlier ones: the caller's pressure, then the native pen's, then that
    // of a tablet pen that is down.
    if (toolSettings->nativePenActive)
        e = toolSettings->nativePressure;
    if (tabletDown) {
        f = tabletState->penSign;
        e = toolSettings->usePressure ? tabletState->pressure : 1.0;
    }
    // The second button gets the same negative sign as the pen's eraser end, and overrides the
    // sign from the tablet.
    if (button == 2 || toolSettings->penEraserActive)
        f = -1.0;
    double docX = 0.0;
    double docY = 0.0;
    view->ViewToDoc(x, y, docX, docY);
    TStrokeSample sample;
    sample.Set(docX, docY, e, f, static_cast<std::uint32_t>(ElapsedMs()));
    strokeTool->AddSample(sample, false);
}

int CMangaToolController::EndStrokeWith(const TStrokeSample& sample)
{
    TStrokeSample copy = sample;
    return strokeTool->EndStroke(copy);
}

// Despite its name this cancels the pending stroke instead of committing it.
int CMangaToolController::FinishPending()
{
    shapeTools->pointerDown = 0;
    return strokeTool->CancelStroke();
}

// --- Forwarding -------------------------------------------------------------------------

int CMangaToolController::ReleaseShapeTool(int button, double x, double y, double pressure)
{
    subPixelInput = 0;
    return shapeTools->OnRelease(button, x, y, pressure);
}

int CMangaToolController::ForwardMove(int button, double x, double y, double pressure)
{
    return shapeTools->OnMove(button, x, y, pressure);
}

int CMangaToolController::OnDoubleClickPress(int button, double x, double y, double pressure)
{
    return shapeTools->OnPress(button, x, y, pressure);
}

int CMangaToolController::OnDoubleClickRelease()
{
    return shapeTools->OnDoubleClickRelease();
}

// --- View operations ----------------------------------------------------------------------

void CMangaToolController::RedrawQuickBusy()
{
    if (view == nullptr)
        return;
    const CWaitCursorScope wait;
    TRedrawOptions options = MakeRedrawOptions(true, false, true, true, true, true);
    view->RedrawWithOptions(options);
    quickViewActive = 1;
}

// Lets a continuing view change ask for the quick redraw repeatedly: it is drawn once, until
// FinishViewChange clears quickViewActive.
void CMangaToolController::RedrawQuickOnce()
{
    if (quickViewActive == 0)
        RedrawQuickBusy();
}

void CMangaToolController::FinishViewChange()
{
    if (view == nullptr)
        return;
    const CWaitCursorScope wait;
    // The scroll is rounded before the redraw, so the picture is drawn at the position the view
    // keeps.
    view->transform->RoundScroll();
    view->Redraw();
    view->ResetScrollMemory();
    quickViewActive = 0;
}

int CMangaToolController::RotateViewStep(int direction, int stepDegrees)
{
    if (view == nullptr || stepDegrees <= 0)
        return UpdateFlags::NAVI;
    const CWaitCursorScope wait;
    // Rounding instead of truncating keeps 44.9999 degrees at 45, so a turn from a multiple of the
    // step moves one full step.
    const int a = static_cast<int>(std::lround(view->transform->angle * 180.0 / kPi));
    const int rest = a % stepDegrees;
    int target = 0;
    // With a step of 15 in an unmirrored view at 20 degrees, rest is 5: direction 1 gives 15 and
    // direction 0 gives 30. From 15, direction 1 gives 0. Mirroring swaps the two branches, so
    // that the turn looks the same on the screen.
    if ((direction != 0) != view->transform->IsMirrored())
        target = rest != 0 ? a - rest : a - stepDegrees;
    else
        target = a + stepDegrees - rest;
    view->commands->SetAngle(target * kPi / 180.0, true);
    view->SyncScrollBarsIfPresent();
    return UpdateFlags::NAVI;
}

int CMangaToolController::WheelZoomIn()
{
    if (view == nullptr)
        return 0;
    // Zooms at the last pointer position the shape tools recorded, cut to whole view pixels.
    view->commands->ZoomInAt(static_cast<int>(shapeTools->lastViewX), static_cast<int>(shapeTools->lastViewY));
    return kToolUpdateZoom;
}

int CMangaToolController::WheelZoomOut()
{
    if (view == nullptr)
        return 0;
    view->commands->ZoomOutAt(static_cast<int>(shapeTools->lastViewX), static_cast<int>(shapeTools->lastViewY));
    return kToolUpdateZoom;
}

void CMangaToolController::ZoomByDrag(double x, double y, int a, int b, double amount)
{
    if (view == nullptr)
        return;
    // An amount of 25 scales the zoom by 0.8, and -25 by 1.2. The new zoom is set before ZoomAbout
    // is called.
    view->transform->SetZoom(view->transform->zoom * (1.0 - amount / 125.0));
    view->commands->ZoomAbout(x, y, a, b);
}

int CMangaToolController::ZoomInStep()
{
    if (view != nullptr)
        view->commands->ZoomIn();
    return kToolUpdateZoom;
}

int CMangaToolController::ZoomOutStep()
{
    if (view != nullptr)
        view->commands->ZoomOut();
    return kToolUpdateZoom;
}

int CMangaToolController::SetZoomValue(double zoom)
{
    if (view != nullptr)
        view->commands->SetZoom(zoom);
    return kToolUpdateZoom;
}

int CMangaToolController::MultiplyZoom(double factor)
{
    return view != nullptr ? SetZoomValue(view->transform->zoom * factor) : kToolUpdateZoom;
}

bool CMangaToolController::SetHover(int x, int y)
{
    if (view == nullptr || (x == hoverX && y == hoverY))
        return false;
    // The view's copy is updated before Redraw, so drawing that reads it finds the new position.
    // An unchanged position returned above, which spares a redraw.
    hoverX = view->hoverX = x;
    hoverY = view->hoverY = y;
    view->Redraw();
    return true;
}

void CNavigatorControl::CenterOn(double x, double y)
{
    if (view != nullptr)
        view->commands->CenterOn(x, y);
}

void CNavigatorControl::ZoomByPercent(double x, double y, double percent)
{
    if (view == nullptr)
        return;
    // A percent of 25 leaves 0.75 of the zoom; a negative one enlarges. Centring comes last so
    // that it works with the new zoom.
    view->transform->SetZoom(view->transform->zoom * (1.0 - percent / 100.0));
    CenterOn(x, y);
}

} // namespace vorn
