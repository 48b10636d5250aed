#include "engine/compose/blend_modes.h"

#include "engine/blend/blend_kernels.h"

#include <cstring>

namespace vorn {
namespace {

struct BlendModeRow {
    const char* name;
    int fullAlphaMode;
    int colourOnlyMode;
    void (*kernel)(TBpp32&, const TBpp32&, std::uint8_t);
};

constexpr BlendModeRow kBlendModes[kBlendModeCount] = {
    {"through", -1, -1, nullptr},
    {"normal", 39, 6, &BlendNormal32},
    {"mul", 40, 8, &BlendMultiply32},
    {"add", 42, 7, &BlendAdd32},
    {"inverse", 45, 12, &BlendInverse32},
    {"div", 41, 9, &BlendDivide32},
    {"overlay", 43, 10, &BlendOverlay32},
    {"screen", 44, 11, &BlendScreen32},
    {"light", 46, 13, &BlendLighten32},
    {"dark", 47, 14, &BlendDarken32},
    {"diff", 48, 15, &BlendDifference32},
    {"dodge", 50, 17, &BlendDodge32},
    {"burn", 51, 18, &BlendBurn32},
    {"softlight", 52, 19, &BlendSoftLight32},
    {"hardlight", 53, 20, &BlendHardLight32},
    {"hue", 54, 21, &BlendHue32},
    {"saturation", 55, 22, &BlendSaturation32},
    {"color", 56, 23, &BlendColor32},
    {"luminosity", 57, 24, &BlendLuminosity32},
};

bool ValidId(int id) { return id >= 0 && id < kBlendModeCount; }

} // namespace

const char* BlendModeName(int id) { return ValidId(id) ? kBlendModes[id].name : nullptr; }

int BlendModeFromName(const char* name)
{
    if (!name)
        return -1;
    for (int id = 0; id < kBlendModeCount; ++id) {
        if (std::strcmp(kBlendModes[id].name, name) == 0)
            return id;
    }
    return -1;
}

int FullAlphaPaintMode(int id) { return ValidId(id) ? kBlendModes[id].fullAlphaMode : -1; }
int ColourOnlyPaintMode(int id) { return ValidId(id) ? kBlendModes[id].colourOnlyMode : -1; }

void BlendLayerPixel(int id, TBpp32& d, const TBpp32& s, std::uint8_t op)
{
    if (ValidId(id) && kBlendModes[id].kernel)
        kBlendModes[id].kernel(d, s, op);
}

} // namespace vorn
