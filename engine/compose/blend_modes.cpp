/*
 * Maps the blend ids stored in documents to names, paint modes and pixel kernels through one table
 * indexed by id. The lookups check the id first, so one outside the table yields null, an empty
 * optional or an untouched pixel instead of a read past the end.
 */
#include "engine/compose/blend_modes.h"

#include "engine/blend/blend_kernels.h"

#include <cstring>

namespace vorn {
namespace {

struct BlendModeRow {
    const char* name;
    EPaintMode fullAlphaMode;
    EPaintMode colourOnlyMode;
    void (*kernel)(TBpp32&, const TBpp32&, std::uint8_t);
};

// Row order must follow EBlendMode, since the id is the index: id 2 is "mul". A new id needs its
// row here too; a missing last row would be zero-filled, and its null name would reach strcmp in
// BlendModeFromName. Renaming a row makes documents that store the old name unreadable to that
// lookup.
constexpr BlendModeRow kBlendModes[kBlendModeCount] = {
    {"through", EPaintMode::kNone, EPaintMode::kNone, nullptr},
    {"normal", EPaintMode::kNormal, EPaintMode::kColourNormal, &BlendNormal32},
    {"mul", EPaintMode::kMultiply, EPaintMode::kColourMultiply, &BlendMultiply32},
    {"add", EPaintMode::kAdd, EPaintMode::kColourAdd, &BlendAdd32},
    {"inverse", EPaintMode::kInverse, EPaintMode::kColourInverse, &BlendInverse32},
    {"div", EPaintMode::kDivide, EPaintMode::kColourDivide, &BlendDivide32},
    {"overlay", EPaintMode::kOverlay, EPaintMode::kColourOverlay, &BlendOverlay32},
    {"screen", EPaintMode::kScreen, EPaintMode::kColourScreen, &BlendScreen32},
    {"light", EPaintMode::kLighten, EPaintMode::kColourLighten, &BlendLighten32},
    {"dark", EPaintMode::kDarken, EPaintMode::kColourDarken, &BlendDarken32},
    {"diff", EPaintMode::kDifference, EPaintMode::kColourDifference, &BlendDifference32},
    {"dodge", EPaintMode::kDodge, EPaintMode::kColourDodge, &BlendDodge32},
    {"burn", EPaintMode::kBurn, EPaintMode::kColourBurn, &BlendBurn32},
    {"softlight", EPaintMode::kSoftLight, EPaintMode::kColourSoftLight, &BlendSoftLight32},
    {"hardlight", EPaintMode::kHardLight, EPaintMode::kColourHardLight, &BlendHardLight32},
    {"hue", EPaintMode::kHue, EPaintMode::kColourHue, &BlendHue32},
    {"saturation", EPaintMode::kSaturation, EPaintMode::kColourSaturation, &BlendSaturation32},
    {"color", EPaintMode::kColor, EPaintMode::kColourColor, &BlendColor32},
    {"luminosity", EPaintMode::kLuminosity, EPaintMode::kColourLuminosity, &BlendLuminosity32},
};

bool ValidId(int id) { return id >= 0 && id < kBlendModeCount; }

} // namespace

const char* BlendModeName(int id) { return ValidId(id) ? kBlendModes[id].name : nullptr; }

int BlendModeFromName(const char* name)
{
    if (!name)
        return -1;
    for (int id = 0; id < kBlendModeCount; ++id) {
        // The match is exact and case-sensitive: "mul" gives 2, "Mul" gives -1.
        if (std::strcmp(kBlendModes[id].name, name) == 0)
            return id;
    }
    return -1;
}

std::optional<EPaintMode> FullAlphaPaintMode(int id)
{
    // Pass-through is turned away although it has a row, so callers get an empty optional and not
    // kNone.
    if (!ValidId(id) || id == kBlendThrough)
        return std::nullopt;
    return kBlendModes[id].fullAlphaMode;
}

std::optional<EPaintMode> ColourOnlyPaintMode(int id)
{
    if (!ValidId(id) || id == kBlendThrough)
        return std::nullopt;
    return kBlendModes[id].colourOnlyMode;
}

void BlendLayerPixel(int id, TBpp32& d, const TBpp32& s, std::uint8_t op)
{
    // The pass-through row has a null kernel; skipping it leaves d as it was.
    if (ValidId(id) && kBlendModes[id].kernel)
        kBlendModes[id].kernel(d, s, op);
}

} // namespace vorn
