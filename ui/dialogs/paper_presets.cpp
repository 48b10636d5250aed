/*
 * Turns typed lengths and stored presets into pixel sizes. A preset travels as a PaperPreset, then
 * as the JSON record made by paperPresetRecord, and applyPaperPresetRecord reads that record back
 * into field texts, units and pixels. Every pixel value passes through integerPart, so no input
 * can overflow the int.
 */
#include "ui/dialogs/paper_presets.h"

#include "app/app_context.h"
#include "engine/support/units.h"
#include "l10n/uitext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSaturation = 1073741824.0; // 2^30

double saturate(double v)
{
    // Tested first, since clamp would hand a NaN through and converting it to int is undefined.
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -kSaturation, kSaturation);
}

} // namespace

int resolutionFromText(const QString& text)
{
    bool ok = false;
    const int dpi = text.toInt(&ok, 10);
    // Text that is no number therefore ends as 1, and 9999 as 2400.
    return std::clamp(ok ? dpi : 0, kMinResolution, kMaxResolution);
}

int integerPart(double value)
{
    return static_cast<int>(saturate(value));
}

int lengthToPixels(double value, int unit, int dpi)
{
    switch (unit) {
    case kUnitCm:
        // Bounded twice: the input before the conversion, and the result again in integerPart,
        // because scaling by dpi can leave the int range.
        return integerPart(vorn::CmToPixelF(saturate(value), dpi));
    case kUnitInch:
        return integerPart(vorn::InchToPixelF(saturate(value), dpi));
    default:
        return integerPart(value);
    }
}

bool parseLength(const QString& text, double& outValue)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    outValue = v;
    return true;
}

std::vector<PaperPreset> builtInPaperPresets()
{
    AppContext* context = AppContext::instance();
    const QString postcard = UiText::newCanvas(context, 8) + " (100mm * 148mm)";
    const QString sticker = UiText::newCanvas(context, 7);
    auto cm = [](const char* name, double w, double h) {
        return PaperPreset{QString::fromLatin1(name), w, h, 1, kUnitCm, kUnitCm, QColor(), 0};
    };
    auto px = [](const QString& name, double w, double h) {
        return PaperPreset{name, w, h, 0, kUnitPixel, kUnitPixel, QColor(), 0};
    };
    return {
        cm("A2 (420 * 594 mm)", 42.0, 59.4),
        cm("A3 (297 * 420 mm)", 29.7, 42.0),
        cm("A4 (210 * 297 mm)", 21.0, 29.7),
        cm("A5 (148 * 210 mm)", 14.8, 21.0),
        cm("A6 (105 * 148 mm)", 10.5, 14.8),
        cm("B2 (515 * 728 mm)", 51.5, 72.8),
        cm("B3 (364 * 515 mm)", 36.4, 51.5),
        cm("B4 (257 * 364 mm)", 25.7, 36.4),
        cm("B5 (182 * 257 mm)", 18.2, 25.7),
        cm("B6 (128 * 182 mm)", 12.8, 18.2),
        PaperPreset{postcard, 10.0, 14.8, 1, kUnitCm, kUnitCm, QColor(), 0},
        px(sticker + " (x1)", 370, 320),
        px(sticker + " (x2)", 740, 640),
        px(sticker + " (x4)", 1480, 1280),
    };
}

QJsonObject paperPresetRecord(const PaperPreset& preset)
{
    QJsonObject record{
        {"w", preset.width},
        {"h", preset.height},
        {"digit", preset.digits},
        {"wUnit", preset.widthUnit},
        {"hUnit", preset.heightUnit},
    };
    // name() yields "#rrggbb" without alpha, so alpha needs a key of its own.
    if (preset.background.isValid()) {
        record.insert("bgName", preset.background.name());
        record.insert("bgAlpha", preset.background.alpha());
    }
    return record;
}

PaperPresetApplication applyPaperPresetRecord(const QJsonObject& record, int dpi)
{
    PaperPresetApplication out;
    if (record.isEmpty())
        return out;
    out.valid = true;
    const double w = record.value("w").toDouble();
    const double h = record.value("h").toDouble();
    // The number of decimals QString::number accepts stays small.
    const int digits = std::clamp(record.value("digit").toInt(), 0, 6);
    out.widthUnit = record.value("wUnit").toInt();
    out.heightUnit = record.value("hUnit").toInt();
    out.widthText = QString::number(w, 'f', digits);
    out.heightText = QString::number(h, 'f', digits);
    // Computed from the stored number, not from the rounded text: 14.85 cm with one decimal still
    // converts as 14.85.
    out.widthPixels = lengthToPixels(w, out.widthUnit, dpi);
    out.heightPixels = lengthToPixels(h, out.heightUnit, dpi);
    if (record.contains("bgName")) {
        out.hasBackground = true;
        // Alpha 0 leaves hasBackground set without a colour; any other alpha gives the named
        // colour made fully opaque.
        if (record.value("bgAlpha").toInt() != 0) {
            out.backgroundIsColor = true;
            out.background = QColor(record.value("bgName").toString());
            out.background.setAlpha(255);
        }
    }
    return out;
}
