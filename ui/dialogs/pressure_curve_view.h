#pragma once
// The pressure curve editor's picture and pointer mapping: the exponent
// gamma of pressure' = pressure ^ gamma chosen by a horizontal position
// (left half 0.2 .. 1, right half 1 .. 4) and drawn as y = x ^ gamma over
// the unit square with its axes and its value. GUI thread only.
#include <QString>

namespace vorn {

class CImageView;

// The exponent for pointer column x of a picture w pixels wide; 1 when the
// picture is narrower than 2 pixels.
double PressureGammaFromX(int x, int width);

// "1.00", "4.00 (Hard)", "0.20 (Soft)": the value with two decimals and the
// word for a curve clearly harder (above 1.2) or softer (below 0.8).
QString PressureGammaCaption(double gamma);

void DrawPressureCurve(CImageView& image, double gamma);

} // namespace vorn
