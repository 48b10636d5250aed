#pragma once
// A heap block, usually a whole file loaded into memory.
#include <string>

namespace vorn {

class TMemBuffer {
public:
    TMemBuffer() = default;
    ~TMemBuffer();
    TMemBuffer(const TMemBuffer&) = delete;
    TMemBuffer& operator=(const TMemBuffer&) = delete;

    // A copy of n bytes of src; false (and an empty block) when n is negative
    // or the memory cannot be had.
    [[nodiscard]] bool Assign(const void* src, int n);
    // Loads the first n bytes of the file, or the whole file when n is 0.
    // False for a missing or empty file, a file too big for an int size, an n
    // beyond the file's end, or a short read or one of a file cut short as it
    // is read (the block then stays allocated).
    [[nodiscard]] bool LoadFile(const std::wstring& path, int n);

    void* data = nullptr;
    int size = 0;

private:
    void Release();
};

} // namespace vorn
