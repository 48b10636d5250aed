#pragma once
// The C library's malloc, failing on the calling thread as a test arms it:
// for memory that code takes with malloc rather than operator new (the
// pixels of Qt's images), which failing_new.h cannot refuse. Include it from
// exactly one source file of a test program: it replaces malloc for the
// whole program and the libraries it loads. Under AddressSanitizer, whose
// own malloc must stay, nothing is replaced and kMallocRefusable is false.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace vorn::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMallocRefusable = false;
#else
inline constexpr bool kMallocRefusable = true;
#endif

// Armed on this thread while non-zero: mallocs of at least this many bytes
// count, and may be refused.
inline thread_local std::size_t largeMallocBytes = 0;
// Large mallocs still allowed before the refusals start.
inline thread_local int largeMallocsAllowed = 0;
// Large mallocs still refused once the allowed ones are used.
inline thread_local int largeMallocRefusals = 0;
// Large mallocs met while armed, refused ones included.
inline thread_local int largeMallocsMet = 0;

// Refuses `refusals` mallocs of at least `bytes` bytes on this thread after
// `allowed` of them succeeded, while it lives.
class TFailingMallocs {
public:
    TFailingMallocs(std::size_t bytes, int allowed, int refusals)
    {
        largeMallocsAllowed = allowed;
        largeMallocRefusals = refusals;
        largeMallocsMet = 0;
        largeMallocBytes = bytes;
    }
    ~TFailingMallocs() { largeMallocBytes = 0; }
    TFailingMallocs(const TFailingMallocs&) = delete;
    TFailingMallocs& operator=(const TFailingMallocs&) = delete;

    int Met() const { return largeMallocsMet; }
};

inline bool RefuseThisMalloc(std::size_t size)
{
    if (largeMallocBytes == 0 || size < largeMallocBytes)
        return false;
    ++largeMallocsMet;
    if (largeMallocsAllowed > 0) {
        --largeMallocsAllowed;
        return false;
    }
    if (largeMallocRefusals <= 0)
        return false;
    --largeMallocRefusals;
    return true;
}

} // namespace vorn::test

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(std::size_t size) noexcept;

// Memory from the C library's own allocator, so that free, realloc and the
// rest of it serve these blocks as their own.
extern "C" void* malloc(std::size_t size) noexcept
{
    if (vorn::test::RefuseThisMalloc(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
#endif
