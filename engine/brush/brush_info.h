#pragma once
// The parameter record of one brush: its type (brush_types.h), size and
// opacity with their pressure settings, the in/out taper and soft-edge
// switches, the tip images of the bitmap types, a script or tip-image file
// name and the type's option block. Every brush of the brush list, the tool
// brushes of the tool settings, the brush preview and every stroke use it;
// the stroke renderer reads it on every dab.
//
// Copying copies every field except the mixing paint, which belongs to the
// stroke under way. The tip set is shared, not copied: the brush list owns
// it and must keep it alive while any copy points to it.
#include "engine/brush/brush_info_mix.h"
#include "engine/brush/brush_info_options.h"

#include <string>

namespace vorn {

struct TBrushTip;
struct TBrushTipSet;

class CBrushInfo {
public:
    CBrushInfo() = default;
    CBrushInfo(const CBrushInfo& other);
    CBrushInfo& operator=(const CBrushInfo& other);
    void Assign(const CBrushInfo& other);

    // Installs type t with its preset options; any t outside 0..15 is
    // ignored. Setting the current type again keeps the option values.
    void SetType(int t);
    void SetTypePen();
    void SetTypeAir();
    void SetTypeWatercolor();
    void SetTypeEraser();
    void SetTypeEdge();
    void SetTypeEdge2();
    void SetTypeBlur();
    void SetTypeFinger();
    void SetTypeMix();
    void SetTypeProgram();
    void SetTypeBitmap();
    void SetTypeBitmapWc();
    void SetTypeScatter();
    void SetTypeScatterWc();
    void SetTypePattern();
    void SetTypeRoller();

    // The option layouts of the tip-image types, installed whatever the
    // current type (the brush readers call the type setters, which call
    // these).
    void InitBitmapOptions();
    void InitBitmapWcOptions();
    void InitScatterOptions();
    void InitScatterWcOptions();
    void InitRollerOptions();

    // Option groups shared by the presets; each sets value = default.
    // Along-the-stroke check box, angle (shown as -50..50), random rotation.
    void AddRotationOptions(int i, int j, int k, bool randomOn);
    void AddColorJitterOptions(int i, int j, bool jitterOn);
    void AddScatterOptions(int i, int j, int k, bool dense);
    void AddMixOptions(int i, int j);

    // Sets size and R, the two pressure flags and minR, unclamped.
    void SetSizeParams(double newSize, bool newPressWidth, bool newPressTrans, double newMinR);
    // size limited to 0.1..1000; R stays.
    void SetSize(double newSize);
    // size and R limited to 0.1..1000.
    void ClampSizes();
    // minR limited to 0..1.
    void SetMinSizeRatio(double ratio);
    // The size at pressure p: size when the size does not follow pressure,
    // else from size x minR at 0 to size at 1.
    double PressureSize(double p) const;
    // PressureSize for the size s (a stroke's own size) instead of size.
    double PressureSizeOf(double s, double p) const;
    // 0 for p < 0, else p to the power control.
    double ApplyPressureCurve(double p) const;

    // The brush file stores "softEdge" only for these types.
    bool HasSoftEdgeOption() const;
    bool SupportsIriNuki() const;
    bool IsSoftEdged() const;
    bool IsBlur() const;
    // Opacity exactly 1 and not following pressure.
    bool IsFullOpacityFixed() const;
    // The tip-image types; bitmapFile names their image.
    bool UsesImageFile() const;
    bool IsMixingType() const;
    bool IsEdgeType() const;
    bool IsSoftForStroke() const;

    // Tip access, forwarded to the tip set; with no set the count is 0, the
    // tips are null and the scales 1.
    int TipImageCount() const;
    TBrushTip* FirstTipImage() const;
    // The tip chosen by i modulo the number of tips, with its relative scale.
    TBrushTip* TipImageAt(int i, double* outScale) const;
    // Reseeds the engine generator with a + b and picks by its next value:
    // repeatable for one position.
    TBrushTip* RandomTipImage(int a, int b, double* outScale) const;
    // A tip chosen by the engine generator.
    TBrushTip* RandomTip(double* outScale) const;
    // The tips in turn through the set's counter.
    TBrushTip* NextTip(double* outScale) const;

    int type = 0;
    // Tip images of the bitmap types; not owned, shared by copies; may be null.
    TBrushTipSet* tips = nullptr;
    std::wstring name = L"NONAME";
    // Brush-list group, -1 none.
    int group = -1;
    // Working diameter in pixels used by strokes, 0.1..1000.
    double size = 10.0;
    // The stored size, kept by the brush file under "R".
    double R = 10.0;
    // Opacity 0..1.
    double alpha = 1.0;
    // Size ratio at zero pressure, 0..1.
    double minR = 0.0;
    bool pressWidth = true;
    bool pressTrans = false;
    // Pressure-curve exponent.
    double control = 1.0;
    bool softEdge = false;
    // In/out taper of strokes.
    bool iriNuki = false;
    // Smoothing of strokes with this brush; negative: the tool's own setting.
    int correction = -1;
    // Offset from a painted pixel to the pixel the offset-copy pen copies.
    int sourceOffsetX = 0;
    int sourceOffsetY = 0;
    // Line width in pixels of the dot pen and dot eraser.
    int lineWidth = 1;
    TMixColor mix;
    TBrushOptions options;
    // Fractional stamp count the scatter renderers carry between segments.
    double stampCarry = 0.0;
    // Script file of a program brush.
    std::wstring script;
    // The script asks for a base point.
    bool useBase = false;
    // Tip-image file of the tip-image types.
    std::wstring bitmapFile;
};

} // namespace vorn
