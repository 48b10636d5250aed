/*
 * Hands out engine blocks from malloc behind a size check and an optional refusal hook, and
 * computes image byte sizes in 64 bits. A refused, negative, oversized or failed request ends the
 * same way: the caller gets null and a flag is set that nothing here clears. Hook and flag are
 * relaxed atomics, as neither guards other data.
 */
#include "engine/support/memory.h"
#include "engine/support/block_refusal.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace vorn {
namespace {
std::atomic<bool> g_outOfMemory{false};
std::atomic<TBlockRefusal> g_refuseBlock{nullptr};
} // namespace

void* Malloc(std::int64_t size)
{
    void* block = nullptr;
    const TBlockRefusal refuse = g_refuseBlock.load(std::memory_order_relaxed);
    const bool refused = refuse && refuse();
    // A zero size asks for one byte, because malloc(0) may return null and would then count as out
    // of memory.
    if (!refused && size >= 0 && static_cast<std::uint64_t>(size) <= std::numeric_limits<std::size_t>::max() / 2)
        block = std::malloc(size == 0 ? 1 : static_cast<std::size_t>(size));
    if (!block)
        g_outOfMemory.store(true, std::memory_order_relaxed);
    return block;
}

void SetBlockRefusal(TBlockRefusal refuse)
{
    g_refuseBlock.store(refuse, std::memory_order_relaxed);
}

void Free(void* block)
{
    std::free(block);
}

bool IsOutOfMemory()
{
    return g_outOfMemory.load(std::memory_order_relaxed);
}

std::int64_t ImageByteSize(int w, int h, int bitsPerPixel)
{
    if (w < 0 || h < 0 || bitsPerPixel <= 0)
        return -1;
    // 1-bit rows round up to whole bytes: w = 9 gives (9 + 7) / 8 = 2.
    const std::int64_t rowBytes = bitsPerPixel == 1 ? (static_cast<std::int64_t>(w) + 7) / 8
                                                    : static_cast<std::int64_t>(w) * (bitsPerPixel / 8);
    // Rows are addressed with an int byte count; a row that does not fit one is unrepresentable.
    if (rowBytes > std::numeric_limits<int>::max())
        return -1;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(rowBytes, static_cast<std::int64_t>(h), &total))
        return -1;
    return total;
}

} // namespace vorn
