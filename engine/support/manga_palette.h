#pragma once
// One named swatch of the user's palette.
#include "engine/support/pixel_types.h"

#include <string>

namespace vorn {

struct CMangaPalette {
    // Bytes blue, green, red, alpha in memory.
    TBpp32 color = 0xff000000u;
    std::wstring name;
};

} // namespace vorn
