#pragma once
// The program's operator new and delete, failing as failing_allocations.h
// arms them: include this from exactly one source file of a test program.
// Unarmed they are malloc and free, with a bad_alloc on failure, as the
// standard ones.
#include "tests/support/failing_allocations.h"
#include "engine/support/block_refusal.h"

#include <cstdlib>
#include <new>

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
    if (vorn::test::RefuseThisAllocation(true))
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

// The engine's own blocks (pictures, tile buffers) fail as the nothrow form
// does: their callers check for null.
namespace {
const bool kEngineBlocksRefusable =
    (vorn::SetBlockRefusal([] { return vorn::test::RefuseThisAllocation(true); }), true);
} // namespace
