/*
 * Turns memory exhaustion inside a sink into a plain false for C callers.
 */
#include "engine/file/byte_sink.h"

#include <new>

namespace vorn {

bool PassToSinkFromC(const TByteSink& sink, const std::uint8_t* data, std::size_t size) noexcept
{
    try {
        return sink(data, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace vorn
