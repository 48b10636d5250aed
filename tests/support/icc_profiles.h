#pragma once
// ICC profiles made with Little CMS on the spot, so no test depends on
// profile files: the bytes of any profile, sRGB, and RGB profiles with the
// sRGB primaries and white but tone curves of the test's choosing.
#include <lcms2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::test {

// Where the header holds the time the profile was made: six 16-bit
// numbers, year to second.
constexpr std::size_t kIccDateOffset = 24;
constexpr std::size_t kIccDateBytes = 12;

// The profile's bytes, empty when it could not be made or saved; the
// profile is closed either way. The time of making is set to one fixed
// date, so that a profile made twice in a test gives the same bytes even
// when the clock passes a second between the two.
inline std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile)
{
    std::vector<std::uint8_t> bytes;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (bytes.size() >= kIccDateOffset + kIccDateBytes) {
        // 2000-01-01 00:00:00
        const std::uint8_t fixed[kIccDateBytes] = {0x07, 0xd0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
        std::copy(fixed, fixed + kIccDateBytes, bytes.begin() + kIccDateOffset);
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
