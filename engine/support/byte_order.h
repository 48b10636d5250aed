#pragma once
// In-place byte swaps and byte assembly for the big-endian fields of foreign
// file formats (the engine's own records are little-endian).
#include <cstdint>
#include <utility>

namespace vorn {

inline void SwapBytes16(std::uint16_t* p)
{
    *p = static_cast<std::uint16_t>((*p >> 8) | (*p << 8));
}

inline void SwapBytes32(std::uint32_t* p)
{
    const std::uint32_t v = *p;
    *p = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

inline void SwapBytes16If(std::uint16_t* p, bool swap)
{
    if (swap)
        SwapBytes16(p);
}

inline void SwapBytes32If(std::uint32_t* p, bool swap)
{
    if (swap)
        SwapBytes32(p);
}

// Size 2 exchanges two bytes, size 4 reverses four; any other size leaves
// the memory alone. p need not be aligned.
inline void SwapBytesBySize(void* p, int size)
{
    auto* bytes = static_cast<std::uint8_t*>(p);
    if (size == 2) {
        std::swap(bytes[0], bytes[1]);
    } else if (size == 4) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
}

inline std::uint16_t MakeU16(int lo, int hi)
{
    return static_cast<std::uint16_t>(((hi & 0xff) << 8) | (lo & 0xff));
}

inline std::uint32_t MakeU32(int b0, int b1, int b2, int b3)
{
    return static_cast<std::uint32_t>(b0 & 0xff) | (static_cast<std::uint32_t>(b1 & 0xff) << 8) |
           (static_cast<std::uint32_t>(b2 & 0xff) << 16) | (static_cast<std::uint32_t>(b3 & 0xff) << 24);
}

// The little-endian 32-bit field at p (the engine's own records).
inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace vorn
