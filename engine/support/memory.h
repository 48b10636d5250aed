#pragma once
// Checked allocation of large engine buffers and the process-wide
// out-of-memory flag. The flag is only ever set (from any thread).
#include <cstdint>
#include <new>

namespace vorn {

// A block of `size` bytes from the system allocator, released with Free.
// Gives null and sets the out-of-memory flag when the allocation fails or
// the size is negative or beyond what the process can address.
[[nodiscard]] void* Malloc(std::int64_t size);
void Free(void* block);

bool IsOutOfMemory();

// Byte size of a w x h block of `bitsPerPixel` pixels (1-bit rows padded to
// whole bytes), or -1 when it cannot be represented: sizes and byte totals
// are computed in 64 bits so a product never wraps.
std::int64_t ImageByteSize(int w, int h, int bitsPerPixel);

// Runs call, which reports failure by returning false, and counts memory
// running out inside it as that failure: for the entry points of writers,
// whose callers are commands that must outlive a full memory.
template <class TCall>
bool FalseWhenOutOfMemory(TCall&& call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The same for a reader or writer that also tells why it failed: error is
// set to outOfMemory when memory ran out.
template <class TCall, class TError>
bool FalseWhenOutOfMemory(TCall&& call, TError& error, TError outOfMemory)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        error = outOfMemory;
        return false;
    }
}

// Deletes an owned object and leaves its pointer null.
template <class T>
void DeleteOwned(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace vorn
