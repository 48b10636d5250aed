/*
 * Holds a heap block that doubles as content is appended. The string, integer and padding appends
 * turn their input into bytes and pass through Append, which settles the new capacity before
 * Reserve reallocates. Members change only after an allocation has succeeded.
 */
#include "engine/support/byte_buffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorn {
namespace {
constexpr int kInitialCapacity = 16;
}

CByteBuffer::CByteBuffer()
{
    Reset();
}

CByteBuffer::~CByteBuffer()
{
    std::free(data);
}

void CByteBuffer::Reset()
{
    // The new block is obtained before the old one is freed, so a failure leaves the content in
    // place.
    auto* fresh = static_cast<std::uint8_t*>(std::calloc(kInitialCapacity, 1));
    if (!fresh)
        throw std::bad_alloc();
    std::free(data);
    data = fresh;
    capacity = kInitialCapacity;
    size = 0;
}

void CByteBuffer::Reserve(int newCapacity)
{
    auto* grown = static_cast<std::uint8_t*>(std::realloc(data, static_cast<std::size_t>(newCapacity)));
    if (!grown)
        throw std::bad_alloc();
    // realloc leaves the added tail undefined. newCapacity must not be below capacity, or the
    // difference would turn into a huge size.
    std::memset(grown + capacity, 0, static_cast<std::size_t>(newCapacity - capacity));
    data = grown;
    capacity = newCapacity;
}

void CByteBuffer::Grow()
{
    if (capacity > INT_MAX / 2)
        throw std::bad_alloc();
    Reserve(capacity * 2);
}

void CByteBuffer::Append(const void* src, int len)
{
    if (len <= 0)
        return;
    // The doubling is worked out first so a large append reallocates once.
    const long long needed = static_cast<long long>(size) + len;
    long long target = capacity;
    // Keeps at least one zero byte after the content: at capacity 16, 15 bytes fit, while 16
    // doubles it to 32.
    while (target - 1 < needed)
        target *= 2;
    if (target > INT_MAX)
        throw std::bad_alloc();
    if (target != capacity)
        Reserve(static_cast<int>(target));
    std::memcpy(data + size, src, static_cast<std::size_t>(len));
    size += len;
}

void CByteBuffer::AppendString(const char* s)
{
    if (s)
        Append(s, static_cast<int>(std::strlen(s)));
}

void CByteBuffer::AppendCrLf()
{
    Append("\r\n", 2);
}

void CByteBuffer::AppendU32(std::uint32_t v)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    Append(bytes, 4);
}

void CByteBuffer::AppendU16(std::uint16_t v)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    Append(bytes, 2);
}

void CByteBuffer::AppendU8(std::uint8_t v)
{
    Append(&v, 1);
}

void CByteBuffer::PadTo(int n)
{
    if (n != 2 && n != 4)
        return;
    static const std::uint8_t kZeros[4] = {};
    // A size of 5 with n = 4 has remainder 1 and gets 3 zeros.
    if (size % n != 0)
        Append(kZeros, n - size % n);
}

} // namespace vorn
