#pragma once
// Kernels of single 8- and 16-bit values (grey layers, masks, coverage): the
// destination changes in place by an opacity 0..255 (0..0xffff for 16 bits).
#include <algorithm>
#include <cstdint>

namespace vorn {

inline void BlendValue8(std::uint8_t& d, const std::uint8_t& s, std::uint8_t op)
{
    if (op == 0)
        return;
    if (op == 255) {
        d = s;
        return;
    }
    d = static_cast<std::uint8_t>((s * op + d * (255 - op)) / 255);
}

inline void AddValue8(std::uint8_t& d, const std::uint8_t& s, std::uint8_t op)
{
    d = static_cast<std::uint8_t>(std::min(255, d + s * op / 255));
}

inline void SubtractValue8(std::uint8_t& d, const std::uint8_t& s, std::uint8_t op)
{
    d = static_cast<std::uint8_t>(std::max(0, d - s * op / 255));
}

inline void BlendValue16(std::uint16_t& d, const std::uint16_t& s, std::uint16_t op)
{
    if (op == 0)
        return;
    if (op == 0xffff) {
        d = s;
        return;
    }
    d = static_cast<std::uint16_t>(((0xffffu - op) * std::uint32_t{d} + std::uint32_t{op} * s) >> 16);
}

} // namespace vorn
