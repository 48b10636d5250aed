#pragma once
// Conversions between packed RGB (the TBpp32 word 0x??RRGGBB; alpha ignored on
// input, left as it was on output) and HSV, HSL and the hue-chroma-luma model
// of the hue/saturation/colour/luminosity blends (luma 0.30 R + 0.59 G +
// 0.11 B). Floating-point channels are byte / 255; hues are degrees [0, 360).
// Every conversion back to bytes truncates toward zero, never rounds: the blend
// modes depend on exactly this rounding. All functions are pure and
// thread-safe.
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <string>

namespace vorn {

bool RgbToHsv(TBpp32 rgb, double& h, double& s, double& v);
bool HsvToRgb(double h, double s, double v, TBpp32& out);

// Integer HSV: hue in tenths of a degree 0..3599 (3600 accepted on input),
// saturation 0..1000, value 0..255. `bgr` receives blue, green, red.
bool RgbToHsvInt(TBpp32 rgb, int& h, int& s, int& v);
bool HsvIntToRgb(int h, int s, int v, std::uint8_t* bgr);

bool RgbToHsl(TBpp32 rgb, double& h, double& l, double& s);
double HslHueToValue(double m1, double m2, double hue);
bool HslToRgb(double h, double l, double s, TBpp32& out);

// Hue is -1 for greys (no hue); chroma = max - min; luma as above.
void RgbToHueChromaLuma(TBpp32 rgb, double& hue, double& chroma, double& luma);
// Keeps the luma: a colour that would leave the gamut is pulled in along its
// chroma. r, g, b come back as 0..255.
void HueChromaLumaToRgb(double hue, double chroma, double luma, int& r, int& g, int& b);

bool IsBlackRgb(TBpp32 rgb);
bool IsWhiteRgb(TBpp32 rgb);
bool IsBlackOrWhiteRgb(TBpp32 rgb);
// True when all n 32-bit pixels have equal red, green and blue (true for n <= 0).
bool IsGreyRun(const std::uint8_t* pixels, int n);

// Accepts "abc", "#abc", "a1b2c3" and "#a1b2c3" (either case) and gives the
// opaque colour; anything else gives false and leaves `out` unchanged.
[[nodiscard]] bool ParseColorString(TBpp32& out, const std::string& text);
// "#rrggbb" in lower case from blue, green, red bytes.
std::string FormatColorString(const std::uint8_t* bgr);

} // namespace vorn
