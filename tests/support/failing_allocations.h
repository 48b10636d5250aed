#pragma once
// Allocations on the calling thread that fail from a given one on, for
// tests of what code does when memory runs out. This header defines the
// program's operator new and delete: include it from exactly one source
// file of a test program. Unarmed, they are malloc and free, with a
// bad_alloc on failure, as the standard ones; other threads never fail.
#include <cstdlib>
#include <new>

namespace vorn::test {

// Allocations still allowed while a TFailingAllocations is alive on this
// thread; below 0 when none is.
inline thread_local int allocationsLeft = -1;
// Allocations refused since the last one was armed.
inline thread_local int allocationsRefused = 0;

class TFailingAllocations {
public:
    explicit TFailingAllocations(int allowed)
    {
        allocationsLeft = allowed;
        allocationsRefused = 0;
    }
    ~TFailingAllocations() { allocationsLeft = -1; }
    TFailingAllocations(const TFailingAllocations&) = delete;
    TFailingAllocations& operator=(const TFailingAllocations&) = delete;
};

inline bool RefuseThisAllocation()
{
    if (allocationsLeft < 0)
        return false;
    if (allocationsLeft == 0) {
        ++allocationsRefused;
        return true;
    }
    --allocationsLeft;
    return false;
}

// What a call did with allocations refused from the allowed-th on.
struct TRefusedRun {
    bool threw = false; // a bad_alloc left the call
    int refused = 0;    // allocations refused; 0 when the call never met the limit
};

// Calls call() with this thread's allocations refused from the allowed-th
// on, catching a bad_alloc that leaves it.
template <class TCall>
TRefusedRun RunRefusingFrom(int allowed, TCall&& call)
{
    TRefusedRun run;
    const TFailingAllocations failing(allowed);
    try {
        call();
    } catch (const std::bad_alloc&) {
        run.threw = true;
    }
    run.refused = allocationsRefused;
    return run;
}

} // namespace vorn::test

// Every form but the aligned ones, so that what one form allocates another
// never frees behind a sanitizer's back.
void* operator new(std::size_t size)
{
    if (vorn::test::RefuseThisAllocation())
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (vorn::test::RefuseThisAllocation())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
