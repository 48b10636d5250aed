#pragma once
// Readable rectangles in test failure messages.
#include "engine/support/rect.h"

#include <ostream>

namespace vorn {

inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

} // namespace vorn
