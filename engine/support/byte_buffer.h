#pragma once
// A growable byte buffer for building records in memory. The content is
// always followed by zero bytes up to the end of the allocation, so a buffer
// that holds text can be read as a C string.
//
// Growth that cannot be had (no memory, or a size past the int range) throws
// std::bad_alloc; the buffer is then unchanged.
#include <cstdint>

namespace vorn {

class CByteBuffer {
public:
    CByteBuffer();
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Drops the content and starts again with 16 zeroed bytes.
    void Reset();
    // Doubles the capacity; the new bytes are zero.
    void Grow();

    void Append(const void* src, int len);
    void AppendString(const char* s);
    void AppendCrLf();
    void AppendU32(std::uint32_t v);
    void AppendU16(std::uint16_t v);
    void AppendU8(std::uint8_t v);
    // Pads the size with zero bytes to a multiple of n, for n 2 or 4 only.
    void PadTo(int n);

    int Size() const { return size; }
    std::uint8_t* Data() { return data; }
    const std::uint8_t* Data() const { return data; }

    std::uint8_t* data = nullptr;
    int capacity = 0;
    int size = 0;

private:
    void Reserve(int newCapacity);
};

} // namespace vorn
