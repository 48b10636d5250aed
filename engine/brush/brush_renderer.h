#pragma once
// The stroke renderer: draws one stroke of one brush into one target, a
// 32-bit layer store, an 8-bit store (an 8-bit layer or the selection) or a
// 1-bit store. The stroke tool, the shape-stroke command and the brush
// preview each own one; the script host reaches the renderer of the running
// script through one process-wide pointer.
//
// A stroke is drawn segment by segment. DrawSegment walks the stroke path,
// places candidate dabs, hands each to the segment renderer of the renderer
// type, and then rebuilds the area the call touched from the pixels saved at
// stroke start plus the stroke planes of the document's work buffer. Because
// every segment starts again from the saved pixels, paint never builds up
// within a stroke: a 50 % pen stays 50 % however often it crosses itself.
//
// Coordinates: dab positions and the stores are in layer coordinates; the
// work planes and the selection mask are in canvas coordinates (layer
// position plus the layer offset).
//
// Application thread only. Large dabs split their rows over the worker
// threads inside a dab renderer call, which returns when all bands are done.
#include "engine/brush/brush_info.h"
#include "engine/brush/stroke_path.h"
#include "engine/image/tiled_image.h"
#include "engine/support/cell_grid.h"
#include "engine/support/curve_path.h"
#include "engine/support/lua_sandbox.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"
#include "engine/support/stroke_track.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;
struct TBrushTip;
struct TTiledWorkBuffer;

// Renderer types beyond the sixteen brush types.
constexpr int kRendererOffsetCopy = 16;
constexpr int kRendererDotPen = 17;
constexpr int kRendererDotEraser = 18;
constexpr int kRendererNone = 19;

// One draw call's parameters, filled by the caller and read-only here.
struct TStrokeDrawParams {
    // Brush diameter at full pressure, in pixels.
    double size = 10.0;
    // Foreground (paint) colour and background colour (the edge brush's
    // second colour).
    TBpp32 colour = 0xff000000u;
    TBpp32 colour2 = 0xffffffffu;
    // 0..1; used by the roller composite. Dab opacity comes from the brush.
    double opacity = 1.0;
    // Exponent applied to the raw pressure when not exactly 1.0.
    double pressureGamma = 1.0;
    // The dirty area is the full-pressure square around each candidate
    // instead of the renderers' own boxes.
    bool dabBounds = false;
    // Off makes the smallest radius 0.5 instead of 0.1; handed to the dabs.
    bool antiAlias = true;
    // A tool option handed on to the dabs (grain).
    bool option = false;
    // Candidates 1 % of the radius apart at every size.
    bool fineSpacing = false;
};

// The record DrawSegment builds for one call and hands to every renderer.
struct TDabState {
    // What the renderers and the dirty rules marked during the call.
    TRect dirty;
    TStrokePath* path = nullptr;
    const TStrokeDrawParams* params = nullptr;
    // The edge sub-sampling grid of the candidate (units per pixel, steps
    // across and down), chosen from the direction of movement.
    int subSamples = 5;
    int subStepX = 1;
    int subStepY = 1;
    double radius = 1.0;
    // Half the brush size at pressure 1 and at pressure 0.
    double maxRadius = 0.0;
    double minRadius = 0.0;
    // Candidate position in layer coordinates.
    double x = 0.0;
    double y = 0.0;
    // Pixels from the last drawn dab.
    double distance = 1.0;
    // Hard pens and erasers above this radius fill spans instead of dabs.
    double radiusLimit = 10.0;
    // 0..255.
    int alpha = 255;
    int pressureAlpha = 255;
    // Set by the dot-line renderer, with the line's two ends.
    bool lineDrawn = false;
    double lineX1 = 0.0;
    double lineY1 = 0.0;
    double lineX2 = 0.0;
    double lineY2 = 0.0;
    // A renderer that keeps its own dirty area (the script renderer).
    bool ownArea = false;
    TRect ownAreaRect;
    // Multiplies maxRadius in the dab-bounds square.
    double scale = 1.0;
};

// The script mode of bs_setmode: 0 draws into the target, 1 draws coverage
// rendered at the stroke's end, any other value draws nothing (the dirty
// area is still marked). Application thread only.
extern int g_brushScriptMode;
// Set by the brush preview around its segment drawing; the pattern
// composite then takes its pattern from the brush's tip.
extern bool g_brushPreviewDrawing;
// True while the brush preview draws its sample stroke (bs_preview).
extern bool g_brushScriptPreview;

class CBrushRenderer {
public:
    CBrushRenderer();
    ~CBrushRenderer();
    CBrushRenderer(const CBrushRenderer&) = delete;
    CBrushRenderer& operator=(const CBrushRenderer&) = delete;

    // --- Set-up before a stroke --------------------------------------------
    // The store, its copy at stroke start, the document's work buffer and the
    // selection (canvas coordinates, may be null). Attaching one depth
    // detaches the other two.
    void SetTarget32(TiledImage32* store, TiledImage32* saved, TTiledWorkBuffer* work, TiledImage8* selection);
    void SetTarget8(TiledImage8* store, TiledImage8* saved, TTiledWorkBuffer* work, TiledImage8* selection);
    void SetTarget1(TiledImage1* store, TiledImage1* saved, TTiledWorkBuffer* work, TiledImage8* selection);
    void ClearTarget();
    void SetLayerOffset(int x, int y)
    {
        layerOffsetX = x;
        layerOffsetY = y;
    }
    void SetProtectAlpha(bool on) { protectAlpha = on; }
    void SetEraseMode(bool on) { eraseMode = on; }
    void SetRendererType(int t) { type = t; }
    int RendererType() const { return type; }
    // The pattern images of the pattern tool setting; any may be null.
    void SetPatternImages(const CImage32* p32, const CImage8* p8, const CImage1* p1)
    {
        pattern32 = p32;
        pattern8 = p8;
        pattern1 = p1;
    }
    void MarkStrokeStart();
    void SetCanvasInfo(int width, int height, int dpi, double angle);

    // --- Pixel access of the script functions (target coordinates) --------
    TBpp32 PixelGet(int x, int y) const;
    int PixelGetAlpha(int x, int y) const;

    // --- Stroke lifecycle ----------------------------------------------------
    // At the first dab: the mixing types pick up the canvas colour under the
    // first sample; the last dab position becomes the first sample.
    void BeginStroke(const TStrokePath& path, const TStrokeDrawParams& params);
    // Seeds the engine generator from the clock and draws the stroke's 1024
    // random values, so a stroke's random sequence is fixed at its start.
    void ResetStrokeRandom();
    // Copies the saved pixels back over the whole store.
    void Release();
    // Frees the script primitives' scratch images and stops being the
    // current script renderer.
    void CloseScript();

    // Draws the candidates of [first, last) and rebuilds the touched area.
    // dirtyOut receives that area (layer coordinates). True when a renderer
    // drew; false with nothing composited when the area is empty.
    bool DrawSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, int first, int last);
    // The newest segment while the pen moves (the one before the newest
    // sample with the spline, so the curve has its following neighbour).
    // The first calls of a stroke lie before sample 0 and draw its first
    // dab; the call at sample 0 then goes on with that stroke, whereas a
    // DrawSegment from 0 starts it again (the caller empties the planes).
    bool DrawNewestSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, bool smooth);
    // The sample the newest segment ends on: the stroke drawn while the pen
    // moves reaches this sample and no further (negative before sample 0).
    static int NewestSegmentEnd(const TStrokePath& path);
    // DrawSegment in shape mode: a candidate entering a new sample interval
    // is drawn at its carried fraction and the walk restarts from the sample.
    bool DrawShapeSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, int first,
                          int last);

    // --- Segment renderers (one candidate dab each) ---------------------------
    void RenderPenDabs(TDabState& state, bool& dabDrawn);
    void RenderAir(TDabState& state, bool& dabDrawn);
    void RenderWatercolor(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderEraser(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderEdge(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderFixedWidthEdge(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderBlur(TDabState& state, bool& dabDrawn);
    void RenderPattern(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderDotLine(TDabState& state, int i, bool& dabDrawn);
    // Type 16: paints with the layer's own pixels from the brush's source
    // offset (coverage on 32-bit layers, copied by the composite).
    void RenderType16(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderFinger(TDabState& state, double dabDistance, bool& dabDrawn);
    void RenderMix(TDabState& state, bool& dabDrawn);
    // The tip-image types (tip_render.cpp): i is the candidate's sample
    // interval, d its dab distance, t its position (i plus the fraction).
    // Bitmap and scatter stamp straight into the target; their watercolour
    // variants paint the mixing colour through the tip's mask into the
    // watercolour plane (8-bit targets: straight into the store).
    void RenderBitmap(TDabState& state, int i, double d, double t, bool& dabDrawn);
    void RenderScatter(TDabState& state, int i, double d, double t, bool& dabDrawn);
    void RenderBitmapWc(TDabState& state, int i, double d, double t, bool& dabDrawn);
    void RenderScatterWc(TDabState& state, int i, double d, double t, bool& dabDrawn);
    // The roller (roller_render.cpp): the tips laid side by side into a strip
    // mapped onto the band of the stroke, one quad per drawn dab.
    void RenderRoller(TDabState& state, double d, double t, bool& dabDrawn);

    // --- Brush-script host (script_host.cpp) ---------------------------------
    // Every entry into the script is a protected call under the limits; an
    // error or an overrun anywhere (the chunk, the lookup of a function, the
    // function itself) stops the script: it runs no more until the next load,
    // and the message stays in scriptError (load, settings, test) or
    // scriptRunError (stroke).
    //
    // A fresh sandboxed state with the path's brush script loaded and run;
    // scriptLoaded and scriptError tell the outcome.
    void LoadScript(TStrokePath& path);
    // Load, call "main"(0, 0, 1), close: true when both worked.
    bool TestScriptMain(TStrokePath& path);
    // The readings of a brush's settings ("param1".."param10", "use_base",
    // "default_size") on the script already loaded, so one load serves all
    // of them. A missing function reads as false
    // and leaves the outputs; a failing one stops the script.
    bool ReadParam(int index, std::wstring& outName, int& outMin, int& outMax, int& outDefault);
    bool ReadUseBase(bool& outUseBase);
    void ReadDefaultSize(double& size, double& minRatio);
    // "main"(x, y, pressure) for one dab candidate of a script stroke.
    void RunScriptMain(TDabState& state, int i, double d, double t, bool& dabDrawn);
    void RunScriptMainIfScript(TDabState& state, int i, double d, double t, bool& dabDrawn);
    // "last"(x, y, pressure) at the end of a script stroke, then the mode 1
    // coverage composited once more.
    void RunScriptLast(TStrokePath& path, const TStrokeDrawParams& params, double x, double y, double pressure);
    // The message that stopped the script of the last script stroke (its
    // load or a call), handed out once: empty afterwards and when the
    // stroke's script ran cleanly.
    std::string TakeScriptFailure();
    // A line for the script log (kept short: the newest lines win).
    void ScriptLog(const std::string& line);

    // --- Support operations of the tip and roller renderers -----------------
    // The stamp buffer of a w x h tip turned by angle and scaled.
    static void StampBufferSize(int w, int h, double scale, double angle, int& outW, int& outH);
    // The path position at frac(t) of segment i and the one 0.01 further.
    static void PathPointAndAhead(const TStrokePath& path, int i, double t, double& x0, double& y0, double& x1,
                                  double& y1);
    // angle in: the stroke direction; out: the dab's rotation.
    static void RotationAngle(const CBrushInfo& brush, int slotAlong, int slotAngle, int slotRandom, double& angle);
    const TBrushTip* RollerTipFor(int i, int n, const CBrushInfo& brush) const;
    void RollerColorize(int i, CImage32& stamp, const TStrokeDrawParams& params, const CBrushInfo& brush) const;
    void BlurSpread(const CBrushInfo& brush, double r, double& spread, int& taps, bool& renderScriptResult,
                    bool& scriptErase) const;
    // The blur's Gaussian spread and the taps it reaches, for a dab of radius r.
    static void BlurReach(const CBrushInfo& brush, double r, double& spread, int& taps);
    // The script brush's result as coverage or as an erase: the part of
    // BlurSpread that the stroke composites need.
    void ScriptResultModes(bool& renderScriptResult, bool& scriptErase) const;
    // False for the types that cannot paint a 1-bit layer.
    static bool TypeWorksOnDepth(int rendererType, int targetDepth);

    // --- Compositing after a segment (area in layer coordinates) ------------
    void CompositeStroke32(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    void CompositeStroke8(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    void CompositeStroke1(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    // Loads the finger/mix working plane from the target, one 128-pixel cell
    // at most once per stroke (rect in canvas coordinates).
    void LoadCells32(const TRect& rect);
    void LoadCells8(const TRect& rect);
    void PatternComposite32(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    void PatternComposite8(const CBrushInfo& brush, const TRect& area);
    void PatternComposite1(const CBrushInfo& brush, const TRect& area);
    // The pattern offset of the stroke for a pattern of size w x h.
    void PatternShift(int w, int h, int& dx, int& dy) const;
    // Inside and outside images merged by the selection at each pixel.
    void MergeBySelection32(const TRect& area, TiledImage32& dst, const TiledImage32& inside,
                            const TiledImage32& outside, const TiledImage8* selection) const;
    void MergeBySelection8(const TRect& area, TiledImage8& dst, const TiledImage8& inside, const TiledImage8& outside,
                           const TiledImage8* selection) const;

    // --- Script drawing primitives (target coordinates) ---------------------
    // Any int or double a script passes is safe: rectangles are cut to
    // kScriptCoordLimit before their ends are computed, and a dab that is not
    // a number or lies past that limit draws and marks nothing.
    void DrawRect(int x, int y, int w, int h, TBpp32 colour, int alpha);
    void DrawEllipseDab(double x, double y, double r, TBpp32 colour, int alpha, bool ellipse, double softness);
    void PixelSet(int x, int y, int r, int g, int b, int alpha);
    // The script's polygon and path fills into the current target: one
    // closed list, or several lists filled together by the even-odd rule so
    // inner lists cut holes. Routed by target depth and script mode like the
    // other primitives; no limit on the crossings of a scanline. False, with
    // nothing drawn, when the shape is past the fill bounds below.
    [[nodiscard]] bool FillPath(const TPointList& points, TBpp32 colour, int alpha);
    [[nodiscard]] bool FillPolygon(const std::vector<TPointList>& lists, TBpp32 colour, int alpha);
    // The size of the current target; 0 x 0 without one.
    TSize TargetSize() const;
    // Marks what a script primitive touched, cut to the target: nothing
    // outside it can change, and a far rectangle would make every later
    // step over the dirty area as large.
    void AddDirtyPoint(int x, int y);
    void AddDirtyRect(const TRect& r);
    // The cells marked by script drawing span more than 1000 pixels.
    bool ScriptAreaLarge() const;

    // --- State ------------------------------------------------------------------
    int type = kRendererNone;
    int depth = 0;
    // The watercolour renderer samples the canvas at radius / this.
    double mixSampleDivisor = 1.4;
    // The mix brush averages the working plane over radius / this.
    double mixRadiusDivisor = 1.4;

    TiledImage32* store32 = nullptr;
    TiledImage32* saved32 = nullptr;
    TiledImage8* selection32 = nullptr;
    TTiledWorkBuffer* work32 = nullptr;
    TiledImage16* air32 = nullptr;
    TiledImage32* plane32a = nullptr;
    TiledImage64* wet32 = nullptr;
    TiledImage8* edgeOuter32 = nullptr;
    TiledImage8* edgeInner32 = nullptr;
    TiledImage32* plane32b = nullptr;

    TiledImage8* store8 = nullptr;
    TiledImage8* saved8 = nullptr;
    TiledImage8* selection8 = nullptr;
    TTiledWorkBuffer* work8 = nullptr;
    TiledImage16* air8 = nullptr;
    TiledImage8* edgeOuter8 = nullptr;
    TiledImage8* edgeInner8 = nullptr;
    TiledImage8* plane8c = nullptr;

    TiledImage1* store1 = nullptr;
    TiledImage1* saved1 = nullptr;
    TiledImage8* selection1 = nullptr;
    TTiledWorkBuffer* work1 = nullptr;
    TiledImage16* air1 = nullptr;
    TiledImage8* edgeOuter1 = nullptr;
    TiledImage8* edgeInner1 = nullptr;

    TStrokeTrack strokeTrack;
    bool protectAlpha = false;
    int layerOffsetX = 0;
    int layerOffsetY = 0;
    int strokeStartMs = 0;
    bool eraseMode = false;
    const CImage32* pattern32 = nullptr;
    const CImage8* pattern8 = nullptr;
    const CImage1* pattern1 = nullptr;
    double patternShiftX = 0.0;
    double patternShiftY = 0.0;
    double lastDabX = 0.0;
    double lastDabY = 0.0;
    // The area the previous DrawSegment call rebuilt.
    TRect previousDirty;
    // Emptied at stroke start; kept by the tip renderers.
    std::vector<TPointD> strokePoints;
    double rollerDistance = 0.0;
    std::vector<int> randomTable;
    // A stroke restart seeds the engine generator from the clock, or with
    // strokeSeed when this is off (the brush preview's repeatable strokes).
    bool seedFromClock = true;
    std::uint32_t strokeSeed = 1;
    // Finger and mix: working-plane cells already loaded from the target.
    TCellGrid loadedCells;
    int lastIndex = 0;
    // The previous call drew the live lead-in of a stroke (before sample 0).
    bool leadIn = false;
    bool firstDab = true;
    bool shapeMode = false;
    // A call whose own-area dirty rectangle was wider or taller than 255.
    bool largeArea = false;

    // Script drawing: the dirty area and cells of script drawing, the
    // anti-alias switch copied from the stroke, and the scratch images of the
    // primitives (made when a primitive first needs them).
    TRect scriptDirty;
    TCellGrid scriptCells;
    bool scriptAntiAlias = true;
    std::unique_ptr<TiledImage32> scratch32;
    std::unique_ptr<TiledImage8> scratch8;
    std::unique_ptr<TiledImage1> scratch1;

    int canvasWidth = 1;
    int canvasHeight = 1;
    int canvasDpi = 600;
    double viewAngle = 0.0;
    double baseX = -1.0;
    double baseY = -1.0;
    // The error of the last load, settings reading or test call.
    std::string scriptError;
    // The error that stopped "main" or "last" in the current stroke; the
    // stroke goes on without its script.
    std::string scriptRunError;

    // Script host state. The sandbox exists while a script is open.
    std::unique_ptr<CLuaSandbox> scriptState;
    // A state that already holds this brush's script, loaded for the
    // reading of its settings: the next load takes it instead of reading
    // and running the file again, so choosing a brush runs its script once.
    std::unique_ptr<CLuaSandbox> scriptAdopted;
    bool scriptLoaded = false;
    // The script was loaded once in this stroke: a failed load is not
    // retried at every candidate of a stroke that never starts drawing.
    bool scriptLoadTried = false;
    // A stroke's script failed and TakeScriptFailure has not handed it out.
    bool scriptFailurePending = false;
    // Limits of this renderer's scripts; g_brushScriptLimits when not set.
    std::optional<TLuaLimits> scriptLimits;
    // The script's text when it is not its brush's file yet (a brush file
    // being imported): loaded instead of the file. Not owned; may be null.
    const std::string* scriptText = nullptr;
    // Diagnostics of the bs_ functions (calls refused for missing
    // arguments); at most kScriptLogLines, oldest dropped.
    static constexpr std::size_t kScriptLogLines = 64;
    std::vector<std::string> scriptLog;
    double dirX = 0.0;
    double dirY = 0.0;
    double normalX = 0.0;
    double normalY = 0.0;
    TPointList scriptPolygon;
    CCurvePath scriptPath;
    TBpp32 foreColour = 0;
    TBpp32 backColour = 0;
    double scriptWidth = 1.0;
    double scriptWidthMax = 1.0;
    double scriptWidthMin = 0.5;
    double scriptOpacity = 1.0;
    int scriptParams[TBrushOptions::kCapacity] = {};

private:
    void BeginStrokePickUp32(const TStrokePath& path, const TStrokeDrawParams& params, CBrushInfo& brush,
                             double keep);
    void BeginStrokePickUp8(const TStrokePath& path, const TStrokeDrawParams& params, CBrushInfo& brush,
                            double keep);
    // ByIndex: a first of 0 or one before the previous call's last starts
    // the stroke again.
    enum class TStrokeRestart { ByIndex, Always, Never };
    bool WalkSegment(TStrokePath& path, TRect& dirtyOut, const TStrokeDrawParams& params, int first, int last,
                     TStrokeRestart restart);
    void CallRenderers(TDabState& state, int i, double d, double t, bool& dabDrawn);
    bool FillShape(const TPointList* const* lists, int count, TBpp32 colour, int alpha);
    // One stamp of a tip level rotated and scaled into the tip's scratch
    // (mask or image); outW/outH its size, outAngle the final rotation.
    struct TStampShape {
        int width = 0;
        int height = 0;
        double angle = 0.0;
    };
    bool MakeStamp(const TDabState& state, const CBrushInfo& brush, TBrushTip& tip, double relative, double length,
                   bool useMask, double baseAngle, int followSlot, TStampShape& out);
    // The scatter types' particles owed at this dab (their carry taken in),
    // with the particles' size and the base angle of their stamps.
    int ScatterCount(TDabState& state, CBrushInfo& brush, int i, double t, double& particle, double& base);
    // Stamps one particle of the tip at a random place within the dab and
    // widens the dirty area by it; false when the stamp could not be made.
    bool PlaceParticle(TDabState& state, const CBrushInfo& brush, TBrushTip& tip, double relative, double particle,
                       bool useMask, double base, TStampShape& shape, int& left, int& top);
    TBpp32 StampColour(const TDabState& state, const CBrushInfo& brush, int jitterSlot, int hueSlot) const;
    void PaintStamp(const TDabState& state, TBrushTip& tip, bool useMask, TBpp32 colour, int left, int top);
    void PaintWatercolourStamp(const TDabState& state, TBrushTip& tip, bool viaImage, int left, int top,
                               const TStampShape& shape);
    void PickUpStampColour(const TDabState& state, CBrushInfo& brush, int mixSlot, int refillSlot);
    // Calls the script's global function under the sandbox; the status, or
    // CLuaSandbox::kMissing for an optional function the script lacks. A
    // failure stops the script with its message (see StopScript).
    int CallScript(const char* name, std::initializer_list<double> args, int nresults, bool optional,
                   bool inStroke);
    // Closes the state after an error: the message goes to scriptRunError
    // (the first of a stroke) or scriptError.
    void StopScript(const std::string& message, bool inStroke);
    void UniteDabBox(TDabState& state) const;
    bool DrawEdgeDabs(TDabState& state, double innerRadius);
    TiledImage8* CoveragePlane() const;
    TiledImage8* Selection() const;
    bool EnsureScratch();
    void CompositeBlur32(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    void CompositeBlur8(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area);
    void CompositeOffsetCopy32(const CBrushInfo& brush, const TRect& area);
    void Restore32(const TRect& area);
    void Restore8(const TRect& area);
    void Restore1(const TRect& area);
    void FingerCommonStart(TDabState& state);
};

// Bounds of what a brush script can make the host hold or do in one call,
// far beyond what drawing a brush needs; a script that reaches one is
// stopped with an error.
// Points of the script's polygon, and segments of its path.
constexpr std::size_t kMaxScriptPoints = 100000;
// Points of one fill, after a path is flattened.
constexpr std::size_t kMaxScriptFillPoints = std::size_t{1} << 20;
// One fill's work: the pixels of its box inside the target plus the rows its
// edges cross there (four per row with anti-aliasing). Each costs some tens
// of nanoseconds, so one fill stays within a fraction of a call's budget.
constexpr double kMaxScriptFillWork = static_cast<double>(1 << 23);
// Script coordinates beyond this lie far outside any store.
constexpr int kScriptCoordLimit = 1 << 28;

// 255 minus the plain mean of the colour's blue, green and red.
std::uint8_t InkLevel8(TBpp32 c);
// 1 for a dark colour (mean below 128).
int InkBit(TBpp32 c);

// The process-wide renderer of the running script (null when none).
CBrushRenderer* CurrentScriptRenderer();
void SetCurrentScriptRenderer(CBrushRenderer* renderer);
// The stroke counter scripts read; raised by BeginStroke for type 9.
int ScriptStrokeCount();
// Script files read and run by LoadScript since the start.
int ScriptLoadCount();

} // namespace vorn
