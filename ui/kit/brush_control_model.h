#pragma once
// The number rules of the brush controls, apart from their widgets: how a
// size is shown and read back from the size edit, the size steps of the
// wheel and the widen and shrink commands, the size bar's breakpoint scale,
// and the captions that replace the option names of the fixed brush types.
#include <QString>

#include <utility>
#include <vector>

namespace vorn {

constexpr double kMinBrushSize = 0.1;
constexpr double kMaxBrushSize = 1000.0;

// A piecewise linear map from a position (a fraction of the bar's width)
// to a value: the first value before the first point, the last one from the
// last point on. Points are in rising order of both position and value.
class CBreakpointScale {
public:
    void Clear() { points_.clear(); }
    void Add(double position, double value) { points_.emplace_back(position, value); }
    bool Empty() const { return points_.empty(); }
    double ValueAt(double position) const;
    // The inverse: the first position giving the value (clamped to the
    // table's ends).
    double PositionOf(double value) const;

private:
    std::vector<std::pair<double, double>> points_;
};

// The size bar's table: 0 .. 1 of the bar reach 150, dragging on to 1.75
// bar widths reaches 1000.
CBreakpointScale BrushSizeScale();

// The size as the size edit shows it: the whole number from 15 on, below
// that rounded to one decimal (halves away from zero).
QString BrushSizeText(double size);
// The shortest form with up to 6 significant digits.
QString ShortestNumberText(double value);

struct TSizeEditResult {
    double size = kMinBrushSize;
    // The edit's text is replaced by rewrittenText.
    bool rewrite = false;
    QString rewrittenText;
};

// What a typed size means: a comma reads as a decimal point, text that is
// not a number as 0; the size is held to 0.1 .. 1000 and the edit shows the
// held value, except that an empty or zero text stays as typed.
TSizeEditResult ParseSizeEdit(const QString& text);

// One size step from the size the edit shows (its text, read as the edit
// reads it), held to 0.1 .. 1000.
double StepBrushSize(const QString& shownText, bool down);

// The UiText brushEdit id that names option row `row` of a brush of `type`,
// or -1 when the record's own option name stays.
int OptionCaptionId(int type, int row);

} // namespace vorn
