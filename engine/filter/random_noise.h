#pragma once
// Cloud and Sand: fractal Perlin noise over the work rectangle, stretched
// so its smallest value is the back colour and its largest the fore colour
// (a 256-step ramp between them). The lattice cell is the rectangle's
// shorter side (at most 512 pixels); the noise is taken at a random offset
// drawn from the seed, so the same seed repeats the same fill. With a
// selection each ramp colour is blended by the mask value; without one the
// pixels are set. Runs on the calling thread.
#include "engine/filter/filter_context.h"

#include <cstdint>

namespace vorn {

struct TNoiseParams {
    int octaves = 6;
    double persistence = 0.6;
    int seed = 0;

    // Cloud: 6 octaves at 0.6. Sand: 8 octaves at 1.0. The seed stays.
    void SetKind6();
    void SetKind8();
};

// The ramp entry i for one channel: back + i (fore - back) / 255.
inline int NoiseRampValue(int back, int fore, int i)
{
    return (255 * back + i * (fore - back)) / 255;
}

// False, with the layer unchanged, for an empty work rectangle or when the
// value buffer cannot be had. Fore and back are used as given (callers force
// alpha 255).
bool RandomNoise32(const TFilterContext& context, TiledImage32& layer, TBpp32 fore, TBpp32 back,
                   const TNoiseParams& params);
bool RandomNoise8(const TFilterContext& context, TiledImage8& layer, std::uint8_t foreInk, std::uint8_t backInk,
                  const TNoiseParams& params);

} // namespace vorn
