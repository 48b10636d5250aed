#pragma once
// Lengths of the new-canvas dialog and its paper presets. A length is typed in
// pixels, centimetres or inches and becomes pixels at the resolution shown;
// the presets carry no resolution of their own. No widgets here, so the
// numbers are tested without a dialog.
#include <QColor>
#include <QJsonObject>
#include <QString>

#include <vector>

// Unit indexes of the unit combo boxes ("pixel", "cm", "inch").
enum CanvasLengthUnit : int {
    kUnitPixel = 0,
    kUnitCm = 1,
    kUnitInch = 2,
};

// The largest side the dialogs accept; the document itself allows 1..32760.
inline constexpr int kNewCanvasMaxSide = 20000;
inline constexpr int kMinResolution = 1;
inline constexpr int kMaxResolution = 2400;

// A resolution text as a decimal integer (0 when it is no number), limited to
// 1..2400.
int resolutionFromText(const QString& text);

// The integer part of a value, saturated to +-2^30 so that any typed number
// (however large) converts without overflow; 0 for NaN.
int integerPart(double value);

// A length in the unit to pixels at dpi: centimetres and inches truncated
// toward zero, any other unit the integer part of the value. Saturates like
// integerPart.
int lengthToPixels(double value, int unit, int dpi);

// A decimal number typed by the user: false for text that is no number and
// for infinities and NaN, which no length can be.
bool parseLength(const QString& text, double& outValue);

struct PaperPreset {
    QString name;
    double width = 0.0;
    double height = 0.0;
    // Decimals written into the fields.
    int digits = 0;
    int widthUnit = kUnitPixel;
    int heightUnit = kUnitPixel;
    // Invalid for "no background of its own" (every built-in preset).
    QColor background;
    int mode = 0;
};

// The fourteen built-in presets in the order the paper-size list shows them
// after its blank first item: A2..A6, the JIS B2..B6, the Japanese postcard
// and the sticker sizes. Names come from the interface language in force.
std::vector<PaperPreset> builtInPaperPresets();

// The record a preset's list item carries: "w", "h", "digit", "wUnit",
// "hUnit", and "bgName"/"bgAlpha" only for a valid colour.
QJsonObject paperPresetRecord(const PaperPreset& preset);

// The fields and pixel size a preset record gives at dpi.
struct PaperPresetApplication {
    bool valid = false; // false for the blank item (an empty record)
    QString widthText;
    QString heightText;
    int widthUnit = kUnitPixel;
    int heightUnit = kUnitPixel;
    int widthPixels = 0;
    int heightPixels = 0;
    bool hasBackground = false;
    bool backgroundIsColor = false;
    QColor background;
};
PaperPresetApplication applyPaperPresetRecord(const QJsonObject& record, int dpi);
