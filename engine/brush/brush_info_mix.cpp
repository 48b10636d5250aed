/*
 * Works out the paint of a mixing brush, for 32-bit colour and for 8-bit grey. An init call comes
 * first, because it sets both the starting levels and the base that later mixing refills towards.
 * Each mix then moves the levels towards the canvas samples and back towards base. The read-out
 * methods truncate only their result, so the fractions stay in the levels and small changes add up
 * from dab to dab.
 */
#include "engine/brush/brush_info_mix.h"

#include <algorithm>

namespace vorn {

namespace {

double Channel(TBpp32 c, int shift)
{
    return static_cast<double>((c >> shift) & 0xffu);
}

double Alpha(TBpp32 c)
{
    return Channel(c, 24);
}

// Integer part of a level; a level pushed outside 0..255 by out-of-range
// mixing factors saturates instead of wrapping.
std::uint32_t LevelByte(double level)
{
    return static_cast<std::uint32_t>(std::clamp(level, 0.0, 255.0));
}

// (R x 19595 + G x 38469 + B x 7471) / 65535, truncated.
int Luminance32(TBpp32 c)
{
    const int red = static_cast<int>((c >> 16) & 0xffu);
    const int green = static_cast<int>((c >> 8) & 0xffu);
    const int blue = static_cast<int>(c & 0xffu);
    // The weights add up to 65535, so white gives exactly 255 and no result exceeds it.
    return (red * 19595 + green * 38469 + blue * 7471) / 65535;
}

} // namespace

void TMixColor::InitFromCanvas32(TBpp32 canvas, TBpp32 colour, double keep)
{
    base = colour;
    // A clear canvas gives k = 0, so the paint starts as the pure brush colour.
    const double k = Alpha(canvas) / 255.0 * keep;
    double* levels[3] = {&r, &g, &b};
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        *levels[i] = Channel(colour, shift) + k * (Channel(canvas, shift) - Channel(colour, shift));
    }
}

void TMixColor::Mix32(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double amount, double refill)
{
    const TBpp32 samples[4] = {s1, s2, s3, s4};
    double alphaSum = 0.0;
    for (TBpp32 s : samples)
        alphaSum += Alpha(s);
    // Two opaque and two clear samples give m = 0.5, halving the pickup, while the mean comes from
    // the opaque two alone.
    const double m = alphaSum / 4.0 / 255.0;
    double* levels[3] = {&r, &g, &b};
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        double mean = 0.0;
        // Avoids 0 / 0 when all samples are clear; the mean of 0 then does no harm, since m is 0
        // too.
        if (alphaSum != 0.0) {
            for (TBpp32 s : samples)
                mean += Channel(s, shift) * Alpha(s);
            mean /= alphaSum;
        }
        double& c = *levels[i];
        c = c + m * amount * (mean - c);
        c = c + refill * (Channel(base, shift) - c);
    }
}

TBpp32 TMixColor::ToColor32() const
{
    return 0xff000000u | (LevelByte(r) << 16) | (LevelByte(g) << 8) | LevelByte(b);
}

void TMixColor::InitFromCanvas8(std::uint8_t canvas, TBpp32 colour, double keep)
{
    const int grey = 255 - Luminance32(colour);
    // Only the red byte changes; Mix8 reads it back as its refill target.
    base = (base & 0xff00ffffu) | (static_cast<TBpp32>(grey) << 16);
    r = grey + keep * (canvas - grey);
}

void TMixColor::Mix8(std::uint8_t s1, std::uint8_t s2, std::uint8_t s3, std::uint8_t s4,
                     double amount, double refill)
{
    const double mean = (static_cast<double>(s1) + s2 + s3 + s4) / 4.0;
    r = r + (mean - r) * amount;
    r = r + (Channel(base, 16) - r) * refill;
}

std::uint8_t TMixColor::ToValue8() const
{
    return static_cast<std::uint8_t>(LevelByte(r));
}

} // namespace vorn
