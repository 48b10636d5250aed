#pragma once
// The hub of one canvas window's tools. The editor links it to the window's
// view, the process-wide current tool, the window's undo history and the
// engine's tool settings; it owns the stroke tool and the shape tools and
// keeps the window's key history, modifier mode, status texts and polygon
// points.
//
// Input arrives by two routes: press, move and release of the single
// pointer go from the editor to the shape tools, which call back here with
// mouse samples for the pen tools; pen samples (tablet events) enter
// directly through OnTabletEvent. Flags in the tablet state and the tool
// settings make sure only one route feeds a stroke.
//
// Every operation that changes what the user sees returns update flags for
// the main window's panel update (UpdateFlags). GUI thread only.
#include "engine/edit/edit_context.h"
#include "engine/support/key_history.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"
#include "engine/support/update_flags.h"
#include "engine/view/shape_tool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

class CBrushInfo;
class CEngineSettings;
class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
class CMangaView;
class COverlayPreview;
class CStrokeTool;
class CToolSettings;
struct TCurrentTool;
struct TSnapSettings;
struct TStrokeSample;

// The update flags of a zoom change: canvas scroll bars, brush, navigator.
inline constexpr int kToolUpdateZoom = UpdateFlags::SCROLL | UpdateFlags::NAVI | UpdateFlags::BRUSH;

// Virtual-key codes the tools test.
enum EToolKey : int {
    kKeyShift = 16,
    kKeyCtrl = 17,
    kKeyAlt = 18,
    kKeyEscape = 27,
    kKeyNonConvert = 29,
    kKeySpace = 32,
    kKeyA = 65,
    kKeyZ = 90,
};

// Modifier modes derived from the keys held.
enum EModifierMode : int {
    kModeNone = 0,
    kModeScroll = 1,
    kModeRotate = 2,
    kModeBrushSize = 3,
    kModeZoomIn = 6,
    kModeZoomOut = 7,
    kModeColourPick = 8,
    kModeStraightLine = 10,
    kModeLayerPick = 11,
};

// The main window's record of the pen's last tablet event.
struct TTabletState {
    double pressure = 0.0;
    // Negative for the pen's eraser end.
    double penSign = 1.0;
    std::uint8_t down = 0;
    std::uint8_t valid = 0;

    bool IsDown() const { return valid != 0 && down != 0; }
};

// What the navigator panel drives: centring and zooming one view.
class CNavigatorControl {
public:
    explicit CNavigatorControl(CMangaView* target) : view(target) {}

    void CenterOn(double x, double y);
    // Zoom times (1 - percent / 100), then centred on (x, y).
    void ZoomByPercent(double x, double y, double percent);

    CMangaView* view = nullptr;
};

class CMangaToolController {
public:
    CMangaToolController();
    ~CMangaToolController();
    CMangaToolController(const CMangaToolController&) = delete;
    CMangaToolController& operator=(const CMangaToolController&) = delete;

    // --- Links (tool_controller.cpp) --------------------------------------------
    void Link(CMangaView* newView, TCurrentTool* tool, CMangaHistory* newHistory, CToolSettings* settings);
    // Not owned; may be null.
    void SetTabletState(const TTabletState* state) { tabletState = state; }
    // The four links and the view's document, for the editing commands.
    TEditContext EditContext() const;
    CMangaDocument* Document() const;
    CMangaLayer* ActiveLayer() const;
    // The document's engine settings, else the engine context's.
    CEngineSettings* EngineSettings() const;
    // The document's snap settings, else the engine context's.
    TSnapSettings* SnapSettings() const;
    void Reset(bool full);
    void ResetModes(bool full);

    // --- Pen samples (tool_controller.cpp) ------------------------------------------
    // x, y in view pixels. ended is set when the sample ended a stroke.
    int OnTabletEvent(double x, double y, double pressure, double fifth, bool& ended);
    // Pen samples of a native pointer filter, which sets the tool settings'
    // native-pen flags before the call; not marked as tablet input.
    int OnNativePointerEvent(double x, double y, double pressure, double fifth, bool& ended);
    int HandlePenSample(double x, double y, double pressure, double fifth, bool& ended);
    void AddMouseSample(int button, double x, double y, double pressure);
    int EndStrokeWith(const TStrokeSample& sample);
    bool UseMouseSamples() const;
    bool IsSmoothedSubPixel() const;
    int FinishPending();

    // --- Forwarding to the shape tools (tool_controller.cpp) -------------------------
    int ReleaseShapeTool(int button, double x, double y, double pressure);
    int ForwardMove(int button, double x, double y, double pressure);
    int OnDoubleClickPress(int button, double x, double y, double pressure);
    int OnDoubleClickRelease();
    void MarkDoubleClick() { doubleClick = 1; }
    void ClearDoubleClick() { doubleClick = 0; }

    // --- View operations (tool_controller.cpp) ----------------------------------------
    void RedrawQuickBusy();
    void RedrawQuickOnce();
    void FinishViewChange();
    void EndViewChange() { FinishViewChange(); }
    // Turns the view to the next multiple of the step: kRotateViewRight one
    // step clockwise on the screen, kRotateViewLeft counter-clockwise (the
    // angle falls for clockwise unless the view is mirrored).
    static constexpr int kRotateViewLeft = 0;
    static constexpr int kRotateViewRight = 1;
    int RotateViewStep(int direction, int stepDegrees);
    int WheelZoomIn();
    int WheelZoomOut();
    void ZoomByDrag(double x, double y, int a, int b, double amount);
    int ZoomInStep();
    int ZoomOutStep();
    int SetZoomValue(double zoom);
    int MultiplyZoom(double factor);
    // True (and the view redrawn) when (x, y) differs from the last hover.
    bool SetHover(int x, int y);

    // --- Keys and modifier modes (keyboard_modes.cpp) ----------------------------------
    int OnKeyDown(int key);
    int OnKeyUp(int key);
    void UpdateModifierMode();
    void ResetKeys();
    // The rubber band of a two-point drag redrawn after a key went down or up.
    void PreviewDragAfterKeyChange();
    void BeginEdgeStrokePlanes(CMangaDocument& document, const CBrushInfo& brush);
    void EndEdgeStrokePlanes(CMangaDocument& document);
    void DrawCrosshair();

    // --- Queries (tool_controller_queries.cpp) -----------------------------------------
    // Pixels float in the view's free transform: the layer, the selection
    // and the text tool's picks wait until it is applied or cancelled.
    bool IsTransformPending() const;
    bool CanEditCurrentLayer() const;
    bool CanEditLayer(bool useCurrent, int index) const;
    bool PressMayEdit() const;
    bool CanUseFillShapeHere() const;
    // 2 subtract (exactly Ctrl), 1 add (exactly Shift), 0 replace.
    int SelectionModifier() const;
    bool NoKeyHeld() const { return keyHistory.NoKeyHeld(); }
    bool NoModifierOrShiftCtrl() const { return modifierQuery->NoneOrShiftCtrl(); }
    bool OnlyCtrlHeld() const { return modifierQuery->OnlyCtrl(); }
    bool IsKeyDown(int key) const;
    // With the text tool, no view key held: the text layer whose frame holds
    // the pointer (the current layer first, then from the bottom up).
    bool FindKind5LayerAt(int& outLayer) const;
    // The same at a document point.
    bool TextLayerAtPoint(double x, double y, int& outLayer) const;
    // Where a click of the text tool opens a new text: the text tool with
    // no key held, an editable current layer, and no text layer or text
    // object of the current vector layer at the document point (x, y).
    bool CanPlaceNewText(double x, double y) const;
    int SelectionValueAtPointer() const;
    bool IsPointerInSelection() const;
    bool IsPointerInDocument() const;
    double GetDragDeltaX() const;
    double GetDragDeltaY() const;
    int FindCurvePointNearPointer() const;
    bool MakeEllipsePoints(bool checkSize);
    // The topmost layer with a visible pixel at the document point becomes
    // current (draft layers only when no other has one): 0x100202, or 0
    // when no layer has a pixel there.
    int PickLayerAt(double x, double y);
    // The colour under the pointer becomes the fore colour: the composite
    // over white (the eyedropper's flags for 1-/8-bit layers and drafts),
    // or the active 32-bit layer's own pixel. 0x1000, or 0 when nothing
    // was picked (outside the document; no 32-bit active layer).
    int PickColorAtPointer(bool fromComposite);
    // The document's composite over white at (x, y), with the eyedropper's
    // flags.
    TBpp32 CompositeColorAt(int x, int y) const;
    int PickLayerAtDragStart();

    // --- Shared edits (tool_controller_services.cpp) ------------------------------------
    // The point list finished by the current tool (polygon, line or frame
    // fill, polygon selection, pen polyline, polygon or curve) as one undo
    // step, then emptied: 0x8013, or 0 with no points.
    int CommitPolygon();
    // With the text tool: the first visible text object under the pointer
    // on a visible, unlocked vector layer, searched from the top layer down.
    bool FindKind12ObjectAt(int& outLayer, int& outObject, bool makeCurrent);
    // The active layer's material item under the pointer (topmost), or -1.
    int MaterialItemAtPointer() const;
    // 0 select all, 1 invert, 2 clear the selection; 3 clear, 4 fill with
    // the fore colour, 5 cut, 6 copy the selected area.
    int EditCommand(int code);

    // --- Cursor and status texts (tool_cursor.cpp, tool_status_text.cpp) ------------
    int ChooseCursor() const;
    // The path tool over a raster layer's material items: move over an
    // item, a resize shape over a handle of the current one.
    int MaterialCursor() const;
    // Which way the resize cursor of a handle (kCursorResizeByAnchor)
    // points: the hit anchor's index without its bit of value 4, so that
    // opposite handles of a box agree: 0 falling diagonal, 1 vertical,
    // 2 rising diagonal, 3 horizontal; any other value shows the arrow.
    int HandleDirection() const { return anchorHitRecord.anchorIndex & ~4; }
    void UpdateStatusText();
    std::wstring PositionText() const;
    std::wstring DragText() const;
    std::wstring MoveOffsetText() const;
    std::wstring HintText() const;
    std::wstring ColorText() const;
    void ShowDragText() { statusText = DragText(); }
    void ClearStatusText() { statusText.clear(); }
    void ShowMoveOffsetText();
    void ShowColorText() { statusText = ColorText(); }
    void StatusTextChanged() {}

    CMangaView* view = nullptr;
    TCurrentTool* currentTool = nullptr;
    CMangaHistory* history = nullptr;
    CToolSettings* toolSettings = nullptr;
    const TTabletState* tabletState = nullptr;
    std::uint8_t subPixelInput = 0;
    // Set by every tablet sample; cleared when the pen lifts and when a
    // stroke ends.
    std::uint8_t tabletInput = 0;
    // Where the pen's stroke began in document pixels, and the most pressure
    // the pen had while the stroke held only that sample, which is drawn at
    // no pressure.
    double tapX = 0.0;
    double tapY = 0.0;
    double tapPressure = 0.0;
    std::unique_ptr<CStrokeTool> strokeTool;
    std::unique_ptr<CShapeTools> shapeTools;
    // The rubber bands of the shape tools.
    std::unique_ptr<COverlayPreview> overlayPreview;
    std::wstring statusText;
    std::wstring auxText;
    std::wstring infoText;
    CKeyHistory keyHistory;
    std::unique_ptr<CModifierQuery> modifierQuery;
    int modifierMode = kModeNone;
    std::uint8_t keyDuringStroke = 0;
    std::uint8_t crosshairShown = 0;
    std::uint8_t quickViewActive = 0;
    int modeAnchorX = 0;
    int modeAnchorY = 0;
    std::uint8_t doubleClick = 0;
    TAnchorHit anchorHitRecord;
    TTransformHit transformHitRecord;
    double handleTolerance = 7.0;
    std::vector<TPointD> polygonPoints;
    // The points of a stroke or line as they were when its transform began.
    TPointList transformReference;
    // What the fifth button of the material strip (the snap overlay's
    // button bar) does; installed by the canvas window, returns update
    // flags.
    std::function<int()> materialButtonAction;
    int hoverX = -1;
    int hoverY = -1;
};

} // namespace vorn
