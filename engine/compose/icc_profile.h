#pragma once
// Describing ICC profiles: their colour space and the ASCII description
// Little CMS reads from them. Re-entrant.
#include <cstdint>
#include <string>

namespace vorn {

constexpr int kIccKindRgb = 0;
constexpr int kIccKindCmyk = 1;

// Opens the bytes as a profile. False (nothing set) when they are no
// profile. Otherwise outName receives the description, and an RGB or CMYK
// profile sets outKind (kIccKindRgb / kIccKindCmyk) and gives true; any
// other colour space leaves outKind and gives false.
[[nodiscard]] bool DescribeIccProfile(const std::uint8_t* bytes, int size, int& outKind, std::string& outName);

// The description of an open Little CMS profile (a cmsHPROFILE), at most
// 255 bytes; empty for a null profile.
std::string GetIccProfileDescription(void* profile);

} // namespace vorn
