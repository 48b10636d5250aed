#pragma once
// ICC profiles made with Little CMS on the spot, so no test depends on
// profile files: the bytes of any profile, sRGB, and RGB profiles with the
// sRGB primaries and white but tone curves of the test's choosing.
#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace vorn::test {

// The profile's bytes, empty when it could not be made or saved; the
// profile is closed either way.
inline std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile)
{
    std::vector<std::uint8_t> bytes;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

inline std::vector<std::uint8_t> SrgbProfileBytes()
{
    return ProfileBytes(cmsCreate_sRGBProfile());
}

// The sRGB primaries and D65 white with one tone curve for all three
// channels; the curve stays the caller's.
inline std::vector<std::uint8_t> RgbProfileBytes(cmsToneCurve* curve)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return ProfileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
}

// Linear light: mid tones change clearly on the way to or from sRGB.
inline std::vector<std::uint8_t> LinearRgbProfileBytes()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    std::vector<std::uint8_t> bytes = RgbProfileBytes(linear);
    cmsFreeToneCurve(linear);
    return bytes;
}

} // namespace vorn::test
