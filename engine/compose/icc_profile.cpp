#include "engine/compose/icc_profile.h"

#include <lcms2.h>

namespace vorn {

bool DescribeIccProfile(const std::uint8_t* bytes, int size, int& outKind, std::string& outName)
{
    if (!bytes || size <= 0)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(size));
    if (!profile)
        return false;
    outName = GetIccProfileDescription(profile);
    // The signature is the file's own word, any 32 bits: held as a number,
    // since most of them name no member of Little CMS's enumeration.
    const auto space = static_cast<cmsUInt32Number>(cmsGetColorSpace(profile));
    cmsCloseProfile(profile);
    if (space == cmsSigRgbData) {
        outKind = kIccKindRgb;
        return true;
    }
    if (space == cmsSigCmykData) {
        outKind = kIccKindCmyk;
        return true;
    }
    return false;
}

std::string GetIccProfileDescription(void* profile)
{
    if (!profile)
        return {};
    char buffer[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = 0;
    return buffer;
}

} // namespace vorn
