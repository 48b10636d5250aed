#pragma once
// Program-wide byte tables read by the blend kernels. The square-root table
// SQ[i] = trunc(255 * sqrt(i / 255)) drives the soft-light blend. It is built
// on first use (thread-safe) and never changes afterwards; BuildGammaTables
// builds it ahead of the first blend so no pixel loop pays for it.
#include <cstdint>

namespace vorn {

void BuildGammaTables();

// 256 entries; SQ[0] = 0, SQ[255] = 255.
const std::uint8_t* SoftLightSqrtTable();

} // namespace vorn
