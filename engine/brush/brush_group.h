#pragma once
// One group of the brush list: brushes whose group index is the group's
// position in the group table are listed under its header.
#include <string>

namespace vorn {

struct TBrushGroup {
    // The members are shown below the header.
    bool expanded = true;
    std::wstring name;
};

} // namespace vorn
