/*
 * Precomputes truncated square roots over byte values, so soft-light blending does a table lookup
 * per channel; entry 64, for example, is 255 * 0.50098 = 127.75, stored as 127.
 */
#include "engine/blend/gamma_tables.h"

#include <array>
#include <cmath>

namespace vorn {
namespace {

std::array<std::uint8_t, 256> MakeSqrtTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 * std::sqrt(i / 255.0));
    return t;
}

} // namespace

const std::uint8_t* SoftLightSqrtTable()
{
    static const std::array<std::uint8_t, 256> table = MakeSqrtTable();
    return table.data();
}

void BuildGammaTables()
{
    (void)SoftLightSqrtTable();
}

} // namespace vorn
