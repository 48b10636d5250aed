#pragma once
// Where the picture writers hand the bytes of a file, in order.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vorn {

// Takes the next bytes of the file; false stops the write.
using TByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Calls the sink from a C library's callback, through whose frames nothing
// may be thrown: memory running out in the sink counts as a failed write.
bool PassToSinkFromC(const TByteSink& sink, const std::uint8_t* data, std::size_t size) noexcept;

} // namespace vorn
