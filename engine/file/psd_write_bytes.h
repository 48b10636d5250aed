#pragma once
// The big-endian fields the PSD writers append to their buffers, and moving
// a file being written to an absolute position.
#include "engine/support/file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace vorn {

inline void PutBe16(std::vector<std::uint8_t>& o, std::uint32_t v)
{
    o.push_back(static_cast<std::uint8_t>(v >> 8));
    o.push_back(static_cast<std::uint8_t>(v));
}

inline void PutBe32(std::vector<std::uint8_t>& o, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        o.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Skips in steps an int can hold, backward or forward.
inline bool SeekFileTo(CFile& file, std::int64_t position)
{
    std::int64_t delta = position - file.position;
    while (delta != 0) {
        const int step = static_cast<int>(std::clamp<std::int64_t>(delta, INT_MIN / 2, INT_MAX / 2));
        if (!file.Skip(step))
            return false;
        delta -= step;
    }
    return true;
}

} // namespace vorn
