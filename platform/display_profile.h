#pragma once
// The display's own colour profile, as X desktops publish it: the ICC bytes
// in the "_ICC_PROFILE" property of the X server's root window (screen 0).
// Empty without an X display, without the property, or for a property that
// is not 8-bit data or is larger than any real profile. Application thread.
#include <cstdint>
#include <vector>

namespace vorn {

std::vector<std::uint8_t> DisplayProfileBytes();

} // namespace vorn
