/*
 * Turns brush sizes into text, bar positions and steps, and back. Typed text and step commands
 * share ReadSizeText, so both take the same text for the same number, and both hold the result
 * between kMinBrushSize and kMaxBrushSize. The functions keep no state between calls apart from
 * constant caption tables.
 */
#include "ui/kit/brush_control_model.h"

#include "engine/brush/brush_types.h"

#include <algorithm>
#include <cmath>

namespace vorn {

// Finds the first point beyond the position and interpolates from the one before it. On the brush
// size scale, 0.25 lies halfway between 0 and 0.5 and gives 0.1 + 24.9 * 0.5 = 12.55.
double CBreakpointScale::ValueAt(double position) const
{
    if (points_.empty())
        return 0.0;
    if (position < points_.front().first)
        return points_.front().second;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const auto& [p0, v0] = points_[i - 1];
        const auto& [p1, v1] = points_[i];
        if (position < p1)
            return p1 > p0 ? v0 + (v1 - v0) * (position - p0) / (p1 - p0) : v1;
    }
    return points_.back().second;
}

double CBreakpointScale::PositionOf(double value) const
{
    if (points_.empty())
        return 0.0;
    if (value <= points_.front().second)
        return points_.front().first;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const auto& [p0, v0] = points_[i - 1];
        const auto& [p1, v1] = points_[i];
        // With <= a value shared by several points stops at the first of them. On the brush size
        // scale, 100 lies halfway from 50 to 150 and gives 0.75 + 0.25 * 0.5 = 0.875.
        if (value <= v1)
            return v1 > v0 ? p0 + (p1 - p0) * (value - v0) / (v1 - v0) : p1;
    }
    return points_.back().first;
}

CBreakpointScale BrushSizeScale()
{
    CBreakpointScale scale;
    for (const auto& [position, size] :
         {std::pair{0.0, 0.1}, {0.5, 25.0}, {0.75, 50.0}, {1.0, 150.0}, {1.5, 500.0}, {1.75, 1000.0}})
        scale.Add(position, size);
    return scale;
}

QString ShortestNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

QString BrushSizeText(double size)
{
    // The cast drops the fraction, so 15.9 shows as 15. Below the limit 14.96 rounds up and also
    // shows as 15.
    if (size >= 15.0)
        return QString::number(static_cast<long long>(size));
    return ShortestNumberText(std::round(size * 10.0) * 0.1);
}

namespace {

// The size a typed text means: a comma reads as a decimal point, text that
// is not a number as 0.
double ReadSizeText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // A doubled point, as in "2.,5" after the comma is replaced, still reads as 2.5.
    t.replace(QStringLiteral(".."), QStringLiteral("."));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

TSizeEditResult ParseSizeEdit(const QString& text)
{
    const double v = ReadSizeText(text);
    TSizeEditResult result;
    if (v > kMaxBrushSize) {
        result.size = kMaxBrushSize;
        result.rewrite = true;
    } else if (v < kMinBrushSize) {
        result.size = kMinBrushSize;
        // Zero is not rewritten, so that "0.5" can be typed through "0" and "0."; "0.05" becomes
        // "0.1" at once.
        result.rewrite = v != 0.0;
    } else {
        result.size = v;
    }
    if (result.rewrite)
        result.rewrittenText = ShortestNumberText(result.size);
    return result;
}

double StepBrushSize(const QString& shownText, bool down)
{
    // Read as the edit reads it: a size typed as "2,5" is 2.5 there, and a
    // step from it must not fall back to the smallest brush.
    const double v = ReadSizeText(shownText);
    // The limits differ by direction so that a step down undoes a step up: 1 goes up to 1.5 and
    // down to 0.9, 15 goes up to 16 and down to 14.5.
    double step;
    if (down)
        step = v <= 1.0 ? 0.1 : v <= 15.0 ? 0.5 : 1.0;
    else
        step = v < 1.0 ? 0.1 : v < 15.0 ? 0.5 : 1.0;
    return std::clamp(down ? v - step : v + step, kMinBrushSize, kMaxBrushSize);
}

int OptionCaptionId(int type, int row)
{
    static const std::vector<int> kWatercolor = {14, 15};
    static const std::vector<int> kEdge = {34};
    static const std::vector<int> kBlur = {12};
    static const std::vector<int> kBitmap = {18, 40, 41, 42, 21, 27, 28};
    static const std::vector<int> kBitmapWc = {18, 40, 41, 42, 14, 15};
    static const std::vector<int> kScatter = {23, 24, 25, 40, 41, 42, 21, 27, 28};
    static const std::vector<int> kScatterWc = {23, 24, 25, 40, 41, 42, 14, 15};
    static const std::vector<int> kPattern = {21, 37};
    static const std::vector<int> kRoller = {21, 47, 28, 44, 45, 46};
    const std::vector<int>* ids = nullptr;
    switch (type) {
    case kBrushWatercolor: ids = &kWatercolor; break;
    case kBrushEdge: ids = &kEdge; break;
    case kBrushBlur: ids = &kBlur; break;
    case kBrushBitmap: ids = &kBitmap; break;
    case kBrushBitmapWc: ids = &kBitmapWc; break;
    case kBrushScatter: ids = &kScatter; break;
    case kBrushScatterWc: ids = &kScatterWc; break;
    case kBrushPattern: ids = &kPattern; break;
    case kBrushRoller: ids = &kRoller; break;
    default: return -1;
    }
    // Rows past a type's table give -1: kBrushPattern has 37 at row 1 and nothing at row 2.
    return row >= 0 && row < static_cast<int>(ids->size()) ? (*ids)[static_cast<std::size_t>(row)] : -1;
}

} // namespace vorn
