#pragma once
// The value forms of the native document's XML part: every value is the
// text of an attribute. Integers are written through "%d", reals with six
// significant digits, flags as "true"/"false", names as UTF-8 and colours as
// eight upper-case hexadecimal digits of 0xAARRGGBB.
//
// The readers convert strictly: an absent or empty attribute leaves the
// target at its default and counts as read; any other text that is not a
// whole number leaves the target alone and gives false, so each caller
// decides what a malformed value means. Nothing here throws.
#include <cstdint>
#include <string>

class TiXmlElement;

namespace vorn {

void SetXmlInt(TiXmlElement* element, const char* name, int value);
void SetXmlReal(TiXmlElement* element, const char* name, double value);
void SetXmlBool(TiXmlElement* element, const char* name, bool value);
void SetXmlName(TiXmlElement* element, const char* name, const std::wstring& value);
void SetXmlColour(TiXmlElement* element, const char* name, std::uint32_t value);

bool HasXmlValue(const TiXmlElement* element, const char* name);
// False for malformed text (out keeps its value); absent or empty: true,
// out untouched.
[[nodiscard]] bool ReadXmlInt(const TiXmlElement* element, const char* name, int& out);
[[nodiscard]] bool ReadXmlReal(const TiXmlElement* element, const char* name, double& out);
// "true" gives true, "false" false, anything else keeps out.
void ReadXmlBool(const TiXmlElement* element, const char* name, bool& out);
void ReadXmlFlag(const TiXmlElement* element, const char* name, std::uint8_t& out);
// Hexadecimal digits of either case; false (out kept) for other text.
[[nodiscard]] bool ReadXmlColour(const TiXmlElement* element, const char* name, std::uint32_t& out);

} // namespace vorn
