#pragma once
// What the Perlin noise filter does to one pixel: the noise at the pixel's
// sample position (turned and scaled, with a third coordinate fixed or taken
// from the pixel's ink density), shaped by contrast, a gamma tone table,
// brightness and two thresholds into a value r of 0..255, then written by
// one of six write modes. One template over pixel type and write mode makes
// the per-pixel kernels and the whole-tile loops.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;
class CImage8;

// Write modes and third-coordinate modes; the named ones are what filter
// programs see as FS_PERLIN_WT_* and FS_PERLIN_ZT_*.
enum EPerlinWrite { kPerlinCopy = 0, kPerlinNormal = 1, kPerlinAdd = 2, kPerlinSubtract = 3, kPerlinAlpha = 4,
                    kPerlinErase = 5 };
enum EPerlinZ { kPerlinZFixed = 0, kPerlinZDensity = 1 };

struct TPerlinParams {
    int zMode = kPerlinZFixed;         // any value but 1 acts as fixed
    double scaleX = 1.0;               // pixels per lattice cell
    double scaleY = 1.0;
    double densityDivisor = 1.0;
    int period = 0;                    // 0 or less: no repeat
    int octaves = 1;                   // below 2: one plain evaluation
    double persistence = 1.0;
    double angle = 0.0;                // radians
    double zValue = 0.0;
    double contrast = 0.0;             // stretch about 0.5 by 2c + 1
    double gamma = 1.0;
    int brightness = 0;
    std::uint8_t lowThreshold = 0;
    std::uint8_t highThreshold = 255;
    int lowMode = 0;
    int highMode = 0;
    int writeMode = kPerlinCopy;
    TBpp32 foreColor = 0xff000000u;
    TBpp32 backColor = 0xffffffffu;

    // Every field in this order; zValue and writeMode become 0.
    void SetAll(double sx, double sy, int oct, double pers, double con, double ang, int zm, double divisor, int per,
                double gam, int bright, std::uint8_t low, std::uint8_t high, int lowM, int highM, TBpp32 fore,
                TBpp32 back);
    // Both colours with their alpha forced to 255.
    void SetColors(const TBpp32& fore, const TBpp32& back);
    // A z value from 0 to 32.767 drawn from the engine generator reseeded
    // with the time of day in seconds.
    void RandomizeZ();
    // The settings a dialog shows, compared at its precision (integer parts,
    // hundredths of persistence, angle, contrast and gamma); z, write mode
    // and colours are not compared.
    bool Equals(const TPerlinParams& other) const;
};

// The working settings of the Perlin noise dialog: scale 128, 4 octaves,
// persistence 0.5, contrast 0.2, the rest at the record's defaults.
TPerlinParams& DefaultPerlinParams();

// The record one run reads from every thread.
struct TPerlinKernel {
    TPerlinParams params;
    std::uint8_t toneTable[256] = {};
    // cos and sin of params.angle, computed once.
    double cosAngle = 1.0;
    double sinAngle = 0.0;

    explicit TPerlinKernel(const TPerlinParams& p);
};

// 0 for alpha 0 or white; else the darkness (255 - luma) weighted by alpha.
std::uint8_t InkDensity32(const TBpp32& p);

// The shaped value r at sample position (sx, sy); density is read only in
// density mode.
std::uint8_t PerlinValue(const TPerlinKernel& k, int sx, int sy, std::uint8_t density);

// The write step of a mode for the value r (modes outside 0..5 keep p).
void PerlinWrite8(TBpp8& p, int mode, std::uint8_t r, const TPerlinParams& params);
void PerlinWrite32(TBpp32& p, int mode, std::uint8_t r, const TPerlinParams& params);

// One pixel at a sample position (sx, sy).
void PerlinPixel8(TBpp8& p, const TPerlinKernel& k, int sx, int sy);
void PerlinPixel32(TBpp32& p, const TPerlinKernel& k, int sx, int sy);

// Every pixel of a 128 x 128 tile whose top-left pixel is (originX,
// originY), or only those whose mask byte is not 0 when mask is given.
void PerlinApplyTile8(CImage8& tile, const CImage8* mask, const TPerlinKernel& k, int originX, int originY,
                      int sampleStep);
void PerlinApplyTile32(CImage32& tile, const CImage8* mask, const TPerlinKernel& k, int originX, int originY,
                       int sampleStep);

} // namespace vorn
