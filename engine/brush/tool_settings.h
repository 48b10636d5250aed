#pragma once
// Everything the painting tools need besides the document: the brush in
// use and the three brushes the engine keeps for itself, the path of the
// stroke being drawn, the fore and back colours, the stroke shape, the pen
// input and pressure settings, and the option-bar values of the fill,
// bucket, selection, magic-wand, gradient and frame-divide tools.
//
// Plain data besides the colour operations: the user interface writes the
// fields directly and the tools read them when they act, without change
// notification. The engine context owns the instance the application uses.
// GUI thread only. Not copyable: currentBrush and the stroke's brush point
// into the record itself.
#include "engine/blend/gradient.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/stroke_path.h"
#include "engine/brush/stroke_taper.h"
#include "engine/support/pixel_types.h"

namespace vorn {

// Shapes of pen strokes (strokeShape), in the order of the option bar.
constexpr int kStrokeFreehand = 0;
constexpr int kStrokeLine = 1;
constexpr int kStrokePolyline = 2;
constexpr int kStrokePolygon = 3;
constexpr int kStrokeRectangle = 4;
constexpr int kStrokeEllipse = 5;
constexpr int kStrokeCurve = 6;

class CToolSettings {
public:
    CToolSettings() = default;
    CToolSettings(const CToolSettings&) = delete;
    CToolSettings& operator=(const CToolSettings&) = delete;

    // The brush is not owned; a brush of the brush list must stay alive
    // while it is current.
    void SetCurrentBrush(CBrushInfo* brush) { currentBrush = brush; }
    CBrushInfo* CurrentBrush() const { return currentBrush; }
    bool IsTaperActive() const { return taperActive == 1; }

    // The colours are always opaque: the getters force alpha 0xff whatever
    // is stored, the setters store 0xff whatever they are given.
    TBpp32 ForeColor() const;
    TBpp32 BackColor() const;
    void SetForeColor(TBpp32 colour);
    void SetBackColor(TBpp32 colour);
    void SwapColors();
    // Black on white.
    void ResetColors();
    // The bitwise complement of the colour's RGB average; its low byte,
    // 255 - average, is the ink value on 8-bit layers.
    int ForeInverseGrey() const;
    int BackInverseGrey() const;
    // 1 when the colour's RGB average is below 128: ink on 1-bit layers.
    TBpp1 ForeAsBit() const;

    // The pen tools' brush; not owned.
    CBrushInfo* currentBrush = &brushDefault;
    TStrokePath stroke = PathOf(&brushDefault);
    // Used when no brush of the brush list is selected.
    CBrushInfo brushDefault;
    CBrushInfo brushEraser = BrushOfType(kBrushEraser, 10.0);
    CBrushInfo brushPattern = BrushOfType(kBrushPattern, 30.0);
    TBpp32 foreColor = 0xff000000u;
    TBpp32 backColor = 0xffffffffu;
    // The transparent colour is selected: pen strokes erase.
    bool transparentColor = false;

    // Pen input.
    bool brushAA = true;
    // When false every sample has pressure 1.
    bool usePressure = true;
    bool brushDrawOption = false;
    bool eraserDrawOption = false;
    // The pen's eraser end or button: strokes erase, samples carry -1.
    bool penEraserActive = false;
    // Tablet samples bypass the stroke tool's small-movement filter.
    bool huionTablet = false;
    int strokeShape = kStrokeFreehand;
    // Exponent of the pen-pressure curve.
    double pressureGamma = 1.0;
    bool nativePenActive = false;
    // While set, pointer samples synthesised from the mouse are ignored.
    bool nativePenIgnoreMouse = false;
    double nativePressure = 1.0;
    // 1 smooth stroke paths with splines, 0 do not; other values leave the
    // stroke's own setting.
    int strokeSpline = 1;
    // 1 while the current stroke applies the brush's in/out taper.
    int taperActive = 0;
    TStrokeTaper taper;
    // Smoothing window used when the brush's own correction is negative.
    int brushCorrection = 0;
    bool tabletCoordMode = false;
    // Line width in pixels of the dot pen.
    int dotPixel = 1;
    // Pen sub-kind 2: 0 plain renderer, 1 pattern renderer; option 2 turns
    // the draw option on; the three parameters go to the pattern renderer.
    int penSub2Mode = 0;
    int penSub2Option = 0;
    int patternParam1 = 0;
    int patternParam2 = 0;
    int patternParam3 = 0;

    // Eyedropper: 1-bit and 8-bit layers count as opaque black; draft layers
    // are left out.
    bool spoitOpaqueBlack = true;
    bool spoitExcludeDrafts = false;

    // Fill shapes.
    bool fillAA = false;
    bool fillFromCentre = false;
    // Line width of the frame and rectangle-frame fills.
    double fillFrameWidth = 10.0;
    // Its low byte is the opacity of the shape fills.
    int fillAlpha = 255;
    // Even-odd rule for polygons; false: non-zero winding.
    bool fillEvenOdd = false;
    bool fillSquare = false;
    bool fillRound = false;
    double fillRoundRatio = 1.0;

    // Bucket fill.
    bool bucketAA = false;
    // 0 and 1 choose the two flood-fill variants.
    int bucketTarget = 0;
    // Pixels grown (positive) or shrunk (negative).
    int bucketExtend = 0;
    // Gap closing: 0 off, else 2, 4, 8, 12 or 15 pixels.
    int bucketLeakGap = 0;
    // A click without Ctrl does nothing where the composite colour at the
    // click point passes the bucket's point test.
    bool bucketPointCheck = true;
    int bucketTolerance = 64;

    // Gradient bar and the table of the current gradient.
    bool gradientOption = true;
    int gradientType = 1;
    // 0 "Clamp", 1 "Repeat", 2 "Mirror".
    int gradientEdge = 0;
    int gradientThird = 0;
    TGradientTable gradientTable;
    int gradientTableType = 0;
    int gradientTableParam = 0;
    int gradientBarType = 0;
    int gradientBarParam = 0;

    // Selection shapes and magic wand.
    bool selectAA = true;
    bool selectFromCentre = false;
    int wandTarget = 0;
    int wandExtend = 0;
    // Gap closing as bucketLeakGap.
    int wandLeakGap = 0;
    bool wandOption = true;
    int wandTolerance = 64;
    bool wandAA = false;
    bool selectEvenOdd = false;
    bool selectSquare = false;
    bool selectRound = false;
    double selectRoundRatio = 1.0;
    bool selectPenAA = true;
    bool selectPenOption = false;

    // Frame divide: the engine settings' frame gaps, or these; a unit of 0
    // is pixels, any other millimetres.
    bool divideUseDefaultGaps = true;
    int divideGapX = 4;
    int divideGapY = 8;
    int divideUnitX = 0;
    int divideUnitY = 0;

private:
    static TStrokePath PathOf(CBrushInfo* brush);
    static CBrushInfo BrushOfType(int type, double size);
};

// 1 when the back colour's RGB average is below 128; 0 for no settings.
TBpp1 BackAsBit(const CToolSettings* settings);

} // namespace vorn
