/*
 * Computes one noise value from 0 to 255 for a pixel position and writes it into an 8-bit or
 * 32-bit pixel in one of six modes. A TPerlinKernel is prepared once from the parameters, with its
 * tone table and rotation, and is then only read, so threads can share it. PerlinValue does the
 * sampling and shaping, and Write8 and Write32 do the writing. The tile functions fix the mode at
 * compile time through DispatchTile, while the single pixel functions choose it on every call;
 * both end in the same writers and so give the same result.
 */
#include "engine/filter/perlin_kernel.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/compose/perlin_noise.h"
#include "engine/filter/tone_tables.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "platform/random15.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vorn {

namespace {

// An 8-bit pixel has a single channel, so copy and alpha coincide, as do subtract and erase.
// Normal scales the old value by the noise: 200 with r = 128 becomes 25600 / 255, about 100.
template <int kMode>
void Write8(TBpp8& p, int r)
{
    if constexpr (kMode == kPerlinCopy || kMode == kPerlinAlpha)
        p = static_cast<TBpp8>(r);
    else if constexpr (kMode == kPerlinNormal)
        p = static_cast<TBpp8>(Div255(static_cast<std::uint32_t>(p * r)));
    else if constexpr (kMode == kPerlinAdd)
        p = static_cast<TBpp8>(std::min(255, p + r));
    else
        p = static_cast<TBpp8>(std::max(0, p - r));
}

// r acts as the weight of foreColor in copy and normal, as an amount per colour channel in add and
// subtract, and as alpha in the last two modes.
template <int kMode>
void Write32(TBpp32& p, int r, const TPerlinParams& params)
{
    const int a = static_cast<int>(p >> 24);
    const auto op = static_cast<std::uint8_t>(r);
    if constexpr (kMode == kPerlinCopy) {
        // The old pixel is dropped entirely. The blend keeps alpha, so the result's alpha is that
        // of backColor.
        p = params.backColor;
        BlendNormalKeepAlpha32(p, params.foreColor, op);
    } else if constexpr (kMode == kPerlinNormal) {
        if (r == 0)
            return;
        // A fully transparent pixel has no colour worth mixing, so it takes the fore colour with r
        // as its alpha. The following cases are chosen by coverage: full noise replaces the pixel,
        // an opaque pixel keeps its alpha, and a translucent one is blended with alpha as well.
        if (a == 0)
            p = (params.foreColor & 0x00ffffffu) | static_cast<TBpp32>(r) << 24;
        else if (r == 255)
            p = params.foreColor;
        else if (a == 255)
            BlendNormalKeepAlpha32(p, params.foreColor, op);
        else
            BlendNormal32(p, params.foreColor, op);
    } else if constexpr (kMode == kPerlinAdd || kMode == kPerlinSubtract) {
        // Without coverage there is no visible colour to shift, so the pixel stays as it is.
        if (a == 0)
            return;
        TBpp32 out = p & 0xff000000u;
        for (int shift : {16, 8, 0}) {
            const int c = static_cast<int>((p >> shift) & 0xffu);
            const int v = kMode == kPerlinAdd ? std::min(255, c + r) : std::max(0, c - r);
            out |= static_cast<TBpp32>(v) << shift;
        }
        p = out;
    } else if constexpr (kMode == kPerlinAlpha) {
        p = (p & 0x00ffffffu) | static_cast<TBpp32>(r) << 24;
    } else {
        // Alpha 200 with r = 50 leaves 150. Once nothing is left the whole pixel becomes 0, so no
        // stale colour stays behind under zero alpha.
        const int left = a - r;
        p = left <= 0 ? 0u : (p & 0x00ffffffu) | static_cast<TBpp32>(left) << 24;
    }
}

// The old value goes in as the density by value, before the writer changes it; PerlinValue uses it
// only in kPerlinZDensity mode.
template <int kMode>
void Pixel8(TBpp8& p, const TPerlinKernel& k, int sx, int sy)
{
    Write8<kMode>(p, PerlinValue(k, sx, sy, p));
}

template <int kMode>
void Pixel32(TBpp32& p, const TPerlinKernel& k, int sx, int sy)
{
    // The density is worked out only when the z mode reads it, which saves the luma sum on every
    // other pixel.
    const std::uint8_t density = k.params.zMode == kPerlinZDensity ? InkDensity32(p) : 0;
    Write32<kMode>(p, PerlinValue(k, sx, sy, density), k.params);
}

// px and mask share one layout, kTileSize pixels per row, so a single index serves both.
template <class TPixel, int kMode>
void Tile(TPixel* px, const std::uint8_t* mask, const TPerlinKernel& k, int ox, int oy, int step)
{
    for (int row = 0; row < kTileSize; ++row)
        for (int col = 0; col < kTileSize; ++col) {
            const int i = row * kTileSize + col;
            if (mask && !mask[i])
                continue;
            // The step scales the position in the image, not the one within the tile: at step 4,
            // target pixel 10 samples position 40.
            const int sx = step * (ox + col);
            const int sy = step * (oy + row);
            if constexpr (sizeof(TPixel) == 1)
                Pixel8<kMode>(px[i], k, sx, sy);
            else
                Pixel32<kMode>(px[i], k, sx, sy);
        }
}

// The mode chosen once per tile, not per pixel.
template <class TPixel>
void DispatchTile(int mode, TPixel* px, const std::uint8_t* mask, const TPerlinKernel& k, int ox, int oy, int step)
{
    switch (mode) {
    case kPerlinCopy: Tile<TPixel, kPerlinCopy>(px, mask, k, ox, oy, step); break;
    case kPerlinNormal: Tile<TPixel, kPerlinNormal>(px, mask, k, ox, oy, step); break;
    case kPerlinAdd: Tile<TPixel, kPerlinAdd>(px, mask, k, ox, oy, step); break;
    case kPerlinSubtract: Tile<TPixel, kPerlinSubtract>(px, mask, k, ox, oy, step); break;
    case kPerlinAlpha: Tile<TPixel, kPerlinAlpha>(px, mask, k, ox, oy, step); break;
    case kPerlinErase: Tile<TPixel, kPerlinErase>(px, mask, k, ox, oy, step); break;
    default: break;
    }
}

} // namespace

// Also resets zValue to 0 and writeMode to copy, so a caller wanting other values must set them
// afterwards. The colours are stored as given, without the forced opacity of SetColors.
void TPerlinParams::SetAll(double sx, double sy, int oct, double pers, double con, double ang, int zm, double divisor,
                           int per, double gam, int bright, std::uint8_t low, std::uint8_t high, int lowM, int highM,
                           TBpp32 fore, TBpp32 back)
{
    scaleX = sx;
    scaleY = sy;
    octaves = oct;
    persistence = pers;
    contrast = con;
    angle = ang;
    zMode = zm;
    densityDivisor = divisor;
    period = per;
    gamma = gam;
    brightness = bright;
    lowThreshold = low;
    highThreshold = high;
    lowMode = lowM;
    highMode = highM;
    foreColor = fore;
    backColor = back;
    zValue = 0.0;
    writeMode = kPerlinCopy;
}

// Forces both colours opaque, so that copy mode, which takes its alpha from backColor, yields
// opaque pixels.
void TPerlinParams::SetColors(const TBpp32& fore, const TBpp32& back)
{
    foreColor = fore | 0xff000000u;
    backColor = back | 0xff000000u;
}

void TPerlinParams::RandomizeZ()
{
    EngineRandom().Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    const float x = static_cast<float>(Random15()) / 1000.0f;
    const float whole = std::trunc(x);
    // Wraps the whole part to 0..255, the repeat length of the noise, and keeps the fraction: a
    // draw of 12345 gives 12.345, hence 12 + 0.345.
    zValue = static_cast<double>(static_cast<int>(whole) % 256) + static_cast<double>(x - whole);
}

// Compares at reduced precision: scales and divisor by whole part, so 128.2 equals 128.9, and the
// other real values by hundredths, so 0.501 equals 0.509. Colours, zValue and writeMode are not
// compared, so sets differing only in those count as equal.
bool TPerlinParams::Equals(const TPerlinParams& o) const
{
    const auto whole = [](double v) { return static_cast<long long>(std::trunc(v)); };
    const auto hundredths = [&](double v) { return whole(100.0 * v); };
    return zMode == o.zMode && whole(scaleX) == whole(o.scaleX) && whole(scaleY) == whole(o.scaleY)
        && whole(densityDivisor) == whole(o.densityDivisor) && period == o.period && octaves == o.octaves
        && hundredths(persistence) == hundredths(o.persistence) && hundredths(angle) == hundredths(o.angle)
        && hundredths(contrast) == hundredths(o.contrast) && hundredths(gamma) == hundredths(o.gamma)
        && brightness == o.brightness && lowThreshold == o.lowThreshold && highThreshold == o.highThreshold
        && lowMode == o.lowMode && highMode == o.highMode;
}

// Returns the one shared set by mutable reference, so a change made through it is seen by later
// callers. Building it on first use is thread-safe, but later changes are not synchronised.
TPerlinParams& DefaultPerlinParams()
{
    static TPerlinParams params = [] {
        TPerlinParams p;
        p.SetAll(128.0, 128.0, 4, 0.5, 0.2, 0.0, kPerlinZFixed, 1.0, 0, 1.0, 0, 0, 255, 0, 0, 0xff000000u,
                 0xffffffffu);
        return p;
    }();
    return params;
}

TPerlinKernel::TPerlinKernel(const TPerlinParams& p)
    : params(p)
{
    // Identity first: a gamma the table builder refuses (0, negative, not a
    // number) then leaves the value unshaped.
    for (int i = 0; i < 256; ++i)
        toneTable[i] = static_cast<std::uint8_t>(i);
    BuildPowerTable(toneTable, p.gamma);
    // PerlinValue tests the angle in the same way, so these two are read only when they were set
    // here. The angle is in radians.
    if (p.angle != 0.0) {
        cosAngle = std::cos(p.angle);
        sinAngle = std::sin(p.angle);
    }
}

// How much ink a pixel carries: opaque black gives 255, while white or fully transparent gives 0.
// Opaque red has luma 76 and so gives 179.
std::uint8_t InkDensity32(const TBpp32& p)
{
    const int a = static_cast<int>(p >> 24);
    if (a == 0)
        return 0;
    const int r = static_cast<int>((p >> 16) & 0xffu);
    const int g = static_cast<int>((p >> 8) & 0xffu);
    const int b = static_cast<int>(p & 0xffu);
    // The weights add up to 65536, so the shift brings white to exactly 255 and the sum stays
    // within a byte.
    const int y = (19595 * r + 38470 * g + 7471 * b) >> 16;
    if (y == 255)
        return 0;
    if (a == 255)
        return static_cast<std::uint8_t>(255 - y);
    // Partial coverage thins the ink: black at alpha 128 gives about 128.
    return static_cast<std::uint8_t>(Div255(static_cast<std::uint32_t>((255 - y) * a)));
}

namespace {

// More octaves add nothing visible, and each costs a noise evaluation per
// pixel; a script may ask for any number.
constexpr int kMaxOctaves = 16;
// Keeps every octave's lattice position well inside int range.
constexpr int kMaxPeriod = 1 << 14;

// The noise repeats every 256 lattice units (every `period` with a period),
// so a coordinate reduced by whole repeats gives the same value at every
// octave; fmod is exact, so nothing changes for ordinary positions while
// huge ones (a tiny scale) no longer overflow the lattice index.
double Reduce(double v, int period)
{
    // Dividing by a scale or divisor of 0 gives infinity or not-a-number; both are sampled at 0
    // instead of reaching the lattice index.
    if (!std::isfinite(v))
        return 0.0;
    return std::fmod(v, period > 0 ? period : 256.0);
}

} // namespace

// Turns the position, scales it to the lattice, takes the noise, then applies contrast, tone
// table, brightness and thresholds in that order. The thresholds come last, so they are compared
// with the final value and nothing shifts their result afterwards.
std::uint8_t PerlinValue(const TPerlinKernel& k, int sx, int sy, std::uint8_t density)
{
    const TPerlinParams& p = k.params;
    double x = sx;
    double y = sy;
    if (p.angle != 0.0) {
        // The absolute values fold the turned plane onto non-negative coordinates, so the pattern
        // mirrors where a turned coordinate passes zero.
        const double rx = std::fabs(x * k.cosAngle - y * k.sinAngle);
        const double ry = std::fabs(x * k.sinAngle + y * k.cosAngle);
        x = rx;
        y = ry;
    }
    // A period of 0 or less passes through unchanged and means the default repeat in Reduce.
    const int period = std::min(p.period, kMaxPeriod);
    const double nx = Reduce(x / p.scaleX, period);
    const double ny = Reduce(y / p.scaleY, period);
    const double z = Reduce(p.zMode == kPerlinZDensity ? density / p.densityDivisor : p.zValue, period);
    // Fewer than two octaves, including 0 or a negative count, means a single layer of noise, and
    // persistence then has no effect.
    const double n = p.octaves < 2
        ? PerlinNoise3(nx, ny, z, period, nullptr)
        : PerlinFractal3(nx, ny, z, std::min(p.octaves, kMaxOctaves), p.persistence, period, nullptr);
    // Stretches the noise around 0.5. With contrast 0.2, n = 0.5 stays at 127.5, while n = 0.1
    // falls below 0 and n = 0.9 rises to about 270, both to be clamped below.
    const double v = (n * (2.0 * p.contrast + 1.0) - p.contrast) * 255.0;
    // Starting from 255 also covers a v that is not a number: it fails both comparisons, and the
    // table index stays valid.
    int i = 255;
    if (v < 0)
        i = 0;
    else if (v < 255)
        i = static_cast<int>(v);
    const int w = k.toneTable[i] + p.brightness;
    int r = w < 0 ? 0 : w > 254 ? 255 : w;
    // Values equal to a threshold are kept. With lowThreshold 50, a value of 49 becomes 50 in mode
    // 1, 0 in modes 0 and 2, and stays 49 in any other. The low test comes first, so a value below
    // it never meets the high rule.
    if (r < p.lowThreshold) {
        switch (p.lowMode) {
        case 0:
        case 2: r = 0; break;
        case 1: r = p.lowThreshold; break;
        default: break;
        }
    } else if (r > p.highThreshold) {
        switch (p.highMode) {
        case 0: r = 0; break;
        case 1: r = 255; break;
        case 2: r = p.highThreshold; break;
        default: break;
        }
    }
    return static_cast<std::uint8_t>(r);
}

// Run-time choice of the writer for single pixels; a mode outside the six leaves the pixel alone,
// as DispatchTile does.
void PerlinWrite8(TBpp8& p, int mode, std::uint8_t r, const TPerlinParams&)
{
    switch (mode) {
    case kPerlinCopy: Write8<kPerlinCopy>(p, r); break;
    case kPerlinNormal: Write8<kPerlinNormal>(p, r); break;
    case kPerlinAdd: Write8<kPerlinAdd>(p, r); break;
    case kPerlinSubtract: Write8<kPerlinSubtract>(p, r); break;
    case kPerlinAlpha: Write8<kPerlinAlpha>(p, r); break;
    case kPerlinErase: Write8<kPerlinErase>(p, r); break;
    default: break;
    }
}

void PerlinWrite32(TBpp32& p, int mode, std::uint8_t r, const TPerlinParams& params)
{
    switch (mode) {
    case kPerlinCopy: Write32<kPerlinCopy>(p, r, params); break;
    case kPerlinNormal: Write32<kPerlinNormal>(p, r, params); break;
    case kPerlinAdd: Write32<kPerlinAdd>(p, r, params); break;
    case kPerlinSubtract: Write32<kPerlinSubtract>(p, r, params); break;
    case kPerlinAlpha: Write32<kPerlinAlpha>(p, r, params); break;
    case kPerlinErase: Write32<kPerlinErase>(p, r, params); break;
    default: break;
    }
}

void PerlinPixel8(TBpp8& p, const TPerlinKernel& k, int sx, int sy)
{
    PerlinWrite8(p, k.params.writeMode, PerlinValue(k, sx, sy, p), k.params);
}

void PerlinPixel32(TBpp32& p, const TPerlinKernel& k, int sx, int sy)
{
    const std::uint8_t density = k.params.zMode == kPerlinZDensity ? InkDensity32(p) : 0;
    PerlinWrite32(p, k.params.writeMode, PerlinValue(k, sx, sy, density), k.params);
}

// A null mask applies the kernel to every pixel of the tile. Otherwise the mask must be a tile of
// the same size, since it is read with the same index.
void PerlinApplyTile8(CImage8& tile, const CImage8* mask, const TPerlinKernel& k, int originX, int originY,
                      int sampleStep)
{
    DispatchTile(k.params.writeMode, tile.Data(), mask ? mask->Data() : nullptr, k, originX, originY, sampleStep);
}

void PerlinApplyTile32(CImage32& tile, const CImage8* mask, const TPerlinKernel& k, int originX, int originY,
                       int sampleStep)
{
    DispatchTile(k.params.writeMode, tile.Data(), mask ? mask->Data() : nullptr, k, originX, originY, sampleStep);
}

} // namespace vorn
