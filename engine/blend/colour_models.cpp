/*
 * Converts colours between packed bytes and hue-based models, and reads and writes hex colour
 * strings. The forward conversions take the largest and smallest channel, derive saturation or
 * chroma from their spread, and the hue from whichever channel is largest. The way back picks one
 * of six 60-degree sectors, or for HSL samples one curve at three hues. The floating-point HSV and
 * HSL paths share the small helpers at the top, while integer HSV stays in scaled integers
 * throughout. Nothing is kept between calls.
 */
#include "engine/blend/colour_models.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// Channels as fractions 0..1; HueChromaLumaToRgb also uses it for the pure colour of a hue.
struct UnitRgb {
    double r, g, b;
};

UnitRgb Unpack(TBpp32 rgb)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Truncates, so 0.5 (127.5) gives 127. There is no clamp: callers must keep x within 0..1, since
// StoreRgb masks to eight bits and 256 would wrap to 0.
int ToByte(double x) { return static_cast<int>(x * 255); }

void StoreRgb(TBpp32& out, int r, int g, int b)
{
    // The top byte of `out` is read back, so callers must initialise it before converting into it.
    out = (out & 0xff000000u) | (static_cast<TBpp32>(r & 0xff) << 16) | (static_cast<TBpp32>(g & 0xff) << 8)
        | static_cast<TBpp32>(b & 0xff);
}

// Hue of the HSV and HSL models in degrees; d = max - min > 0.
double HueOf(const UnitRgb& c, double mx, double d)
{
    // The exact comparisons with mx work because mx is a copy of one of the channels. On a tie red
    // wins over green, and green over blue.
    double h;
    if (c.r == mx)
        h = (c.g - c.b) / d;
    else if (c.g == mx)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h *= 60;
    // Only the red case can go negative, when blue exceeds green; adding a turn puts such hues
    // between magenta and red.
    return h < 0 ? h + 360 : h;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

bool RgbToHsv(TBpp32 rgb, double& h, double& s, double& v)
{
    const UnitRgb c = Unpack(rgb);
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    v = mx;
    h = 0;
    s = 0;
    // Black leaves here, before the division by mx.
    if (mx == 0)
        return true;
    s = (mx - mn) / mx;
    if (s == 0)
        return true;
    h = HueOf(c, mx, mx - mn);
    return true;
}

bool HsvToRgb(double h, double s, double v, TBpp32& out)
{
    if (s == 0) {
        const int x = ToByte(v);
        StoreRgb(out, x, x, x);
        return true;
    }
    const double p = v * (1 - s);
    // 360 would fall into sector 6, which the switch does not have, so it is answered as red.
    if (h == 360) {
        StoreRgb(out, ToByte(v), ToByte(p), ToByte(p));
        return true;
    }
    // k is the sector and f the position inside it. For h = 90, s = 1, v = 1: k = 1, f = 0.5, q =
    // 0.5, p = 0, which stores 127, 255, 0.
    const double k = std::floor(h / 60);
    const double f = h / 60 - k;
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(k)) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
    StoreRgb(out, ToByte(r), ToByte(g), ToByte(b));
    return true;
}

bool RgbToHsvInt(TBpp32 rgb, int& h, int& s, int& v)
{
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    v = mx;
    h = 0;
    s = 0;
    if (mx == 0)
        return true;
    const int d = mx - mn;
    s = d * 1000 / mx;
    // Any spread of at least 1 gives at least 1000 / 255 = 3, so zero means grey and the divisions
    // by d below cannot be by zero.
    if (s == 0)
        return true;
    // x counts hundredths of a sector, so 6 * x is tenths of a degree. For 255, 128, 0 it is 128 *
    // 100 / 255 = 50, giving h = 300, or 30 degrees.
    int x;
    if (r == mx)
        x = (g - b) * 100 / d;
    else if (g == mx)
        x = (b - r) * 100 / d + 200;
    else
        x = (r - g) * 100 / d + 400;
    h = 6 * x;
    if (h < 0)
        h += 3600;
    return true;
}

bool HsvIntToRgb(int h, int s, int v, std::uint8_t* bgr)
{
    int r = 0, g = 0, b = 0;
    const int p = (1000 - s) * v / 1000;
    if (s == 0) {
        r = g = b = v;
    } else if (h == 3600) {
        r = v, g = p, b = p;
    } else {
        const int k = h / 600;
        // Position inside the sector in thousandths, in steps of 10. The truncations make the
        // round trip lossy: h = 300, s = 1000, v = 255 gives m = 500 and t = 127, so a green of
        // 128 comes back as 127.
        const int m = (h / 6 - 100 * k) * 10;
        const int q = (1000 - s * m / 1000) * v / 1000;
        const int t = (1000 - s * (1000 - m) / 1000) * v / 1000;
        switch (k) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: break;
        }
    }
    // Just three bytes are written; an alpha byte after them is untouched.
    bgr[0] = static_cast<std::uint8_t>(b);
    bgr[1] = static_cast<std::uint8_t>(g);
    bgr[2] = static_cast<std::uint8_t>(r);
    return true;
}

bool RgbToHsl(TBpp32 rgb, double& h, double& l, double& s)
{
    const UnitRgb c = Unpack(rgb);
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    l = (mx + mn) / 2;
    h = 0;
    s = 0;
    if (mx == mn)
        return true;
    const double d = mx - mn;
    // Neither divisor can be zero, because equal extremes have already returned.
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    h = HueOf(c, mx, d);
    return true;
}

double HslHueToValue(double m1, double m2, double hue)
{
    // One turn of correction is enough for the h + 120 and h - 120 that HslToRgb passes with h in
    // 0..360.
    if (hue > 360)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    // The curve climbs from m1 to m2 over 0..60, holds m2 until 180, falls back by 240 and stays
    // at m1.
    if (hue < 60)
        return m1 + (m2 - m1) * hue / 60;
    if (hue < 180)
        return m2;
    if (hue < 240)
        return m1 + (m2 - m1) * (240 - hue) / 60;
    return m1;
}

bool HslToRgb(double h, double l, double s, TBpp32& out)
{
    if (s == 0) {
        const int x = ToByte(l);
        StoreRgb(out, x, x, x);
        return true;
    }
    // m2 is the highest channel and m1 the lowest, with l as their mean: l = 0.25, s = 0.5 gives
    // 0.375 and 0.125.
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    StoreRgb(out, ToByte(HslHueToValue(m1, m2, h + 120)), ToByte(HslHueToValue(m1, m2, h)),
             ToByte(HslHueToValue(m1, m2, h - 120)));
    return true;
}

void RgbToHueChromaLuma(TBpp32 rgb, double& hue, double& chroma, double& luma)
{
    chroma = 0;
    hue = -1;
    // White is answered directly because the weighted sum may land just under 1 in floating point,
    // which ToByte would truncate to 254.
    if ((rgb & 0xffffff) == 0xffffff) {
        luma = 1;
        return;
    }
    if ((rgb & 0xffffff) == 0) {
        luma = 0;
        return;
    }
    const UnitRgb c = Unpack(rgb);
    luma = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    if (mx == mn)
        return;
    chroma = mx - mn;
    if (c.r == mx)
        hue = (c.g - c.b) * 60 / chroma;
    else if (c.g == mx)
        hue = (c.b - c.r) * 60 / chroma + 120;
    else
        hue = (c.r - c.g) * 60 / chroma + 240;
    if (hue < 0)
        hue += 360;
}

void HueChromaLumaToRgb(double hue, double chroma, double luma, int& r, int& g, int& b)
{
    if (chroma == 0 || hue == -1) {
        r = g = b = ToByte(luma);
        return;
    }
    const double h = hue / 60;
    const int k = static_cast<int>(h);
    // The middle channel of the pure hue: it rises through even sectors and falls through odd
    // ones. At h = 0.5 and h = 1.5 it is 0.5.
    const double m = 1 - std::fabs(h - 2 * static_cast<double>(k / 2) - 1);
    UnitRgb u{0, 0, 0};
    switch (k) {
    case 0: u = {1, m, 0}; break;
    case 1: u = {m, 1, 0}; break;
    case 2: u = {0, 1, m}; break;
    case 3: u = {0, m, 1}; break;
    case 4: u = {m, 0, 1}; break;
    case 5: u = {1, 0, m}; break;
    default: r = g = b = 0; return;
    }
    const double lu = 0.30 * u.r + 0.59 * u.g + 0.11 * u.b;
    // The weights add up to 1, so adding o to each channel of chroma * u shifts the luma by o and
    // lands on the requested one.
    double o = luma - chroma * lu;
    double c = chroma;
    if (o < 0) {
        // The lowest channel would be negative, so it is pinned to 0 and c shrinks to luma / lu.
        // Pure red (lu 0.30) with chroma 1 and luma 0.15 has o = -0.15 and gets c = 0.5.
        c = chroma + o / lu;
        o = 0;
    } else if (chroma + o > 1) {
        // The highest channel would pass 1; this c makes c + o exactly 1 once o is recomputed for
        // the same luma.
        c = (1 - luma) / (1 - lu);
        o = luma - c * lu;
    }
    r = ToByte(c * u.r + o);
    g = ToByte(c * u.g + o);
    b = ToByte(c * u.b + o);
}

bool IsBlackRgb(TBpp32 rgb) { return (rgb & 0xffffff) == 0; }
bool IsWhiteRgb(TBpp32 rgb) { return (rgb & 0xffffff) == 0xffffff; }
bool IsBlackOrWhiteRgb(TBpp32 rgb) { return IsBlackRgb(rgb) || IsWhiteRgb(rgb); }

bool IsGreyRun(const std::uint8_t* pixels, int n)
{
    // The fourth byte of each pixel is skipped, so alpha has no influence.
    for (int i = 0; i < n; ++i, pixels += 4) {
        if (pixels[0] != pixels[1] || pixels[1] != pixels[2])
            return false;
    }
    return true;
}

bool ParseColorString(TBpp32& out, const std::string& text)
{
    const std::size_t len = text.size();
    std::size_t start = 0;
    // Length alone selects the form: 4 and 7 must begin with '#', while 3 and 6 are all digits, so
    // "#ab" fails at its first character.
    if (len == 4 || len == 7) {
        if (text[0] != '#')
            return false;
        start = 1;
    } else if (len != 3 && len != 6) {
        return false;
    }
    const bool shortForm = len - start == 3;
    TBpp32 value = 0;
    for (std::size_t i = start; i < len; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<TBpp32>(digit);
        // The short form doubles each digit, turning "abc" into aabbcc.
        if (shortForm)
            value = value * 16 + static_cast<TBpp32>(digit);
    }
    out = 0xff000000u | value;
    return true;
}

std::string FormatColorString(const std::uint8_t* bgr)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s = "#";
    // Runs backwards because the bytes start with blue and the text with red: 0x00, 0x80, 0xff
    // becomes "#ff8000".
    for (int i = 2; i >= 0; --i) {
        s += kDigits[bgr[i] >> 4];
        s += kDigits[bgr[i] & 15];
    }
    return s;
}

} // namespace vorn
