#include "engine/image/tile_blocks.h"

#include "engine/support/memory.h"

#include <algorithm>
#include <memory>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#endif

namespace vorn {
namespace {

// A shared block from the heap (every block under the sanitizers, so their
// checks cover the records' blocks too).
std::shared_ptr<std::uint8_t> SharedHeapBlock(std::size_t bytes)
{
    auto* block = static_cast<std::uint8_t*>(Malloc(static_cast<std::int64_t>(std::max<std::size_t>(bytes, 1))));
    if (!block)
        return nullptr;
    try {
        return std::shared_ptr<std::uint8_t>(block, [](std::uint8_t* p) { Free(p); });
    } catch (const std::bad_alloc&) {
        // The deleter has freed the block.
        return nullptr;
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)

void* AllocateTileBlock(std::int64_t bytes) { return Malloc(bytes); }
std::shared_ptr<std::uint8_t> AllocateSharedBlock(std::size_t bytes) { return SharedHeapBlock(bytes); }
bool ReleaseTileBlock(void* /*block*/) { return false; }
TTileSlabCounts TileSlabCounts() { return {}; }
bool TileSlabsServeBlocks() { return false; }

#else

namespace {

constexpr std::uintptr_t kTileSlabBytes = std::uintptr_t{2} << 20;
// Eight slabs: few enough that a chunk left with a single tile holds
// little, many enough that a page of tiles maps in a few dozen calls.
constexpr int kTileChunkSlabs = 8;
constexpr std::uintptr_t kTileChunkBytes = kTileSlabBytes * kTileChunkSlabs;
constexpr int kSmallestBlockShift = 11;
constexpr int kLargestBlockShift = 17;
constexpr int kBlockClasses = kLargestBlockShift - kSmallestBlockShift + 1;
// More lanes than cores, so threads seldom share the slab they fill.
constexpr int kTileLanes = 16;
// Emptied slabs kept resident for the next tiles, so a stroke that makes
// and drops a tile again and again does not fault a slab in every time.
constexpr std::size_t kKeptIdleSlabs = 4;

struct TTileChunk;

struct TTileSlab {
    TTileChunk* chunk = nullptr;
    std::uintptr_t base = 0;
    // -1 while the slab holds no block.
    int blockClass = -1;
    int lane = 0;
    std::uint32_t used = 0;
    // Blocks below this index have been handed out at least once.
    std::uint32_t fresh = 0;
    bool listed = false;
    std::vector<std::uint32_t> freed;
};

struct TTileChunk {
    std::uintptr_t base = 0;
    int slabsInUse = 0;
    TTileSlab slabs[kTileChunkSlabs];
};

bool AddressSpaceCapped()
{
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::uint32_t BlocksPerSlab(int blockClass)
{
    return static_cast<std::uint32_t>(kTileSlabBytes >> (blockClass + kSmallestBlockShift));
}

// The class of a block size, -1 for a size the slabs do not serve.
int BlockClassOf(std::int64_t bytes)
{
    for (int c = 0; c < kBlockClasses; ++c)
        if (bytes == std::int64_t{1} << (c + kSmallestBlockShift))
            return c;
    return -1;
}

// A fresh mapping of length bytes (a multiple of a slab) starting on a slab
// boundary and advised as huge pages; 0 when none can be had.
std::uintptr_t MapAligned(std::size_t length)
{
    // Mapped one slab longer and trimmed, so every slab can be one huge page.
    const std::size_t span = length + kTileSlabBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return 0;
    const auto raw = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t base = (raw + kTileSlabBytes - 1) & ~(kTileSlabBytes - 1);
    if (base > raw)
        (void)munmap(mapped, base - raw);
    if (raw + span > base + length)
        (void)munmap(reinterpret_cast<void*>(base + length), raw + span - (base + length));
    (void)madvise(reinterpret_cast<void*>(base), length, MADV_HUGEPAGE);
    return base;
}

class CTileBlockPool {
public:
    void* Take(int blockClass, int lane)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TTileSlab* slab = PartialSlab(blockClass, lane);
        if (!slab) {
            slab = IdleSlab();
            if (!slab)
                return nullptr;
            slab->blockClass = blockClass;
            slab->lane = lane;
            slab->used = 0;
            slab->fresh = 0;
            slab->freed.clear();
            ++slab->chunk->slabsInUse;
            ++slabsInUse_;
            // Unlisted, the slab still serves this block, and is listed
            // again when one of its blocks comes back.
            try {
                List(*slab);
            } catch (const std::bad_alloc&) {
            }
        }
        std::uint32_t index = 0;
        if (!slab->freed.empty()) {
            index = slab->freed.back();
            slab->freed.pop_back();
        } else {
            index = slab->fresh++;
        }
        ++slab->used;
        ++blocks_;
        if (slab->used == BlocksPerSlab(blockClass))
            Unlist(*slab);
        return reinterpret_cast<void*>(slab->base +
                                       (static_cast<std::uintptr_t>(index) << (blockClass + kSmallestBlockShift)));
    }

    bool Give(void* block)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        if (address < low_.load(std::memory_order_acquire) || address >= high_.load(std::memory_order_acquire))
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = chunks_.upper_bound(address);
        if (it == chunks_.begin())
            return false;
        --it;
        TTileChunk& chunk = *it->second;
        if (address - chunk.base >= kTileChunkBytes)
            return false;
        TTileSlab& slab = chunk.slabs[(address - chunk.base) / kTileSlabBytes];
        if (slab.blockClass < 0)
            return true;
        --blocks_;
        if (--slab.used > 0) {
            slab.freed.push_back(static_cast<std::uint32_t>((address - slab.base) >>
                                                            (slab.blockClass + kSmallestBlockShift)));
            if (!slab.listed) {
                try {
                    List(slab);
                } catch (const std::bad_alloc&) {
                }
            }
            return true;
        }
        Unlist(slab);
        slab.blockClass = -1;
        slab.freed.clear();
        --slabsInUse_;
        if (--chunk.slabsInUse == 0 && AddressSpaceCapped()) {
            Unmap(chunk);
            return true;
        }
        if (hotIdle_.size() < kKeptIdleSlabs) {
            hotIdle_.push_back(&slab);
        } else {
            // The system takes the memory back only when it runs short; a
            // slab reused before that faults nothing.
            (void)madvise(reinterpret_cast<void*>(slab.base), kTileSlabBytes, MADV_FREE);
            lazyIdle_.push_back(&slab);
        }
        return true;
    }

    TTileSlabCounts Counts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TTileSlabCounts counts;
        counts.chunks = static_cast<std::int64_t>(chunks_.size());
        counts.slabs = slabsInUse_;
        counts.blocks = blocks_;
        counts.idleSlabs = static_cast<std::int64_t>(hotIdle_.size() + lazyIdle_.size());
        return counts;
    }

private:
    // A slab of the class with a free block: the lane's own first, then
    // another lane's, whose memory is already faulted in.
    TTileSlab* PartialSlab(int blockClass, int lane)
    {
        for (int k = 0; k < kTileLanes; ++k) {
            std::vector<TTileSlab*>& list = partial_[(lane + k) % kTileLanes][blockClass];
            if (!list.empty())
                return list.back();
        }
        return nullptr;
    }

    void List(TTileSlab& slab)
    {
        partial_[slab.lane][slab.blockClass].push_back(&slab);
        slab.listed = true;
    }

    void Unlist(TTileSlab& slab)
    {
        if (!slab.listed)
            return;
        std::vector<TTileSlab*>& list = partial_[slab.lane][slab.blockClass];
        list.erase(std::find(list.begin(), list.end(), &slab));
        slab.listed = false;
    }

    TTileSlab* IdleSlab()
    {
        // Under a cap on the address space, mapped but unused slabs would
        // hide how much of it is left, and the allocations that should fail
        // first would succeed: new slabs are refused, and the heap serves.
        if (AddressSpaceCapped())
            return nullptr;
        for (std::vector<TTileSlab*>* idle : {&hotIdle_, &lazyIdle_})
            if (!idle->empty()) {
                TTileSlab* slab = idle->back();
                idle->pop_back();
                return slab;
            }
        return MapChunk();
    }

    // A new chunk, its first slab returned and the others idle; null when
    // the system gives no address space.
    TTileSlab* MapChunk()
    {
        const std::uintptr_t base = MapAligned(kTileChunkBytes);
        if (!base)
            return nullptr;
        TTileChunk* chunk = nullptr;
        try {
            auto made = std::make_unique<TTileChunk>();
            for (int i = 0; i < kTileChunkSlabs; ++i)
                made->slabs[i].freed.reserve(BlocksPerSlab(0));
            // Room for every slab of every chunk, so that a release never
            // has to grow an idle list.
            lazyIdle_.reserve((chunks_.size() + 1) * kTileChunkSlabs);
            hotIdle_.reserve(kKeptIdleSlabs);
            chunk = made.get();
            chunks_.emplace(base, std::move(made));
        } catch (const std::bad_alloc&) {
            (void)munmap(reinterpret_cast<void*>(base), kTileChunkBytes);
            return nullptr;
        }
        chunk->base = base;
        for (int i = 0; i < kTileChunkSlabs; ++i) {
            chunk->slabs[i].chunk = chunk;
            chunk->slabs[i].base = base + static_cast<std::uintptr_t>(i) * kTileSlabBytes;
        }
        for (int i = kTileChunkSlabs - 1; i > 0; --i)
            lazyIdle_.push_back(&chunk->slabs[i]);
        if (low_.load(std::memory_order_relaxed) > base)
            low_.store(base, std::memory_order_release);
        if (high_.load(std::memory_order_relaxed) < base + kTileChunkBytes)
            high_.store(base + kTileChunkBytes, std::memory_order_release);
        TTileSlab* first = &chunk->slabs[0];
        return first;
    }

    void Unmap(TTileChunk& chunk)
    {
        for (std::vector<TTileSlab*>* idle : {&hotIdle_, &lazyIdle_})
            idle->erase(std::remove_if(idle->begin(), idle->end(),
                                       [&](const TTileSlab* s) { return s->chunk == &chunk; }),
                        idle->end());
        const std::uintptr_t base = chunk.base;
        (void)munmap(reinterpret_cast<void*>(base), kTileChunkBytes);
        chunks_.erase(base);
    }

    std::mutex mutex_;
    std::map<std::uintptr_t, std::unique_ptr<TTileChunk>> chunks_;
    std::vector<TTileSlab*> partial_[kTileLanes][kBlockClasses];
    // Emptied slabs: a few kept as they are, the rest offered back to the
    // system; both are taken again before a chunk is mapped.
    std::vector<TTileSlab*> hotIdle_;
    std::vector<TTileSlab*> lazyIdle_;
    std::int64_t slabsInUse_ = 0;
    std::int64_t blocks_ = 0;
    // Bounds of every address ever mapped, for a release to turn away
    // other pointers without the lock.
    std::atomic<std::uintptr_t> low_{~std::uintptr_t{0}};
    std::atomic<std::uintptr_t> high_{0};
};

// Large shared blocks let go are kept for the next ones up to this many
// bytes, offered back to the system meanwhile: a document opened after
// another was closed then reads its entries into memory that faults no
// more, unless the system took it back. Faulting fresh huge pages costs the
// kernel a compaction of memory whenever free huge pages run short.
constexpr std::size_t kKeptSharedBytes = std::size_t{512} << 20;

class CSharedBlockCache {
public:
    // A kept mapping of at least length bytes and at most twice that (its
    // own length in outLength), or 0.
    std::uintptr_t Take(std::size_t length, std::size_t& outLength)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = idle_.lower_bound(length);
        if (it == idle_.end() || it->first / 2 > length)
            return 0;
        outLength = it->first;
        const std::uintptr_t base = it->second;
        idle_.erase(it);
        bytes_ -= outLength;
        return base;
    }

    // Keeps the mapping, or unmaps it when the cache is full or address
    // space is capped.
    void Give(std::uintptr_t base, std::size_t length)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (bytes_ + length <= kKeptSharedBytes && !AddressSpaceCapped()) {
                try {
                    idle_.emplace(length, base);
                    bytes_ += length;
                    (void)madvise(reinterpret_cast<void*>(base), length, MADV_FREE);
                    return;
                } catch (const std::bad_alloc&) {
                }
            }
        }
        (void)munmap(reinterpret_cast<void*>(base), length);
    }

private:
    std::mutex mutex_;
    std::multimap<std::size_t, std::uintptr_t> idle_;
    std::size_t bytes_ = 0;
};

// Never destroyed, as the tile pool.
CSharedBlockCache& SharedBlocks()
{
    static CSharedBlockCache* cache = new CSharedBlockCache();
    return *cache;
}

// Never destroyed: tiles of static objects may be released after it would be.
CTileBlockPool& TilePool()
{
    static CTileBlockPool* pool = new CTileBlockPool();
    return *pool;
}

int TileLane()
{
    static std::atomic<int> next{0};
    thread_local const int lane = next.fetch_add(1, std::memory_order_relaxed) % kTileLanes;
    return lane;
}

} // namespace

void* AllocateTileBlock(std::int64_t bytes)
{
    const int blockClass = BlockClassOf(bytes);
    if (blockClass >= 0)
        if (void* block = TilePool().Take(blockClass, TileLane()))
            return block;
    return Malloc(bytes);
}

bool ReleaseTileBlock(void* block) { return block && TilePool().Give(block); }

std::shared_ptr<std::uint8_t> AllocateSharedBlock(std::size_t bytes)
{
    // Below a huge page a mapping gains nothing over the heap.
    if (bytes < kTileSlabBytes || bytes > (std::numeric_limits<std::size_t>::max() >> 1))
        return SharedHeapBlock(bytes);
    std::size_t length = (bytes + kTileSlabBytes - 1) & ~(kTileSlabBytes - 1);
    std::uintptr_t base = SharedBlocks().Take(length, length);
    if (!base)
        base = MapAligned(length);
    if (!base)
        return nullptr;
    try {
        return std::shared_ptr<std::uint8_t>(reinterpret_cast<std::uint8_t*>(base), [length](std::uint8_t* p) {
            SharedBlocks().Give(reinterpret_cast<std::uintptr_t>(p), length);
        });
    } catch (const std::bad_alloc&) {
        // The deleter has taken the block back.
        return nullptr;
    }
}

TTileSlabCounts TileSlabCounts() { return TilePool().Counts(); }

bool TileSlabsServeBlocks() { return true; }

#endif

} // namespace vorn
