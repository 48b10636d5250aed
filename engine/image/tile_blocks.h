#pragma once
// The pixel blocks of tiles. A painted page of ten layers holds close to a
// gigabyte of tiles. Taken from the general heap, every block is a fresh run
// of 4 KiB pages whose first touch faults one page at a time; when a
// document opens, every core does that at once and the faults cost more
// than decoding the pixels. Here blocks of one size share 2 MiB slabs,
// aligned and advised as huge pages, so a slab faults in one step.
//
// Slabs are cut from chunks of a few slabs mapped at once, never one system
// call per slab: mapping and unmapping change the address space, which
// stalls every thread that faults meanwhile. Each thread fills slabs of its
// own, so the first touches of fresh slabs (the kernel zeroing them) run on
// every core instead of queueing on one slab. An emptied slab is offered
// back to the system, which takes it only when memory runs short, so the
// next document's tiles reuse it without faulting (a few emptied slabs
// are kept as they are, for strokes that make and drop tiles). Emptied
// slabs are reused before a chunk is mapped, so the memory held stays
// within the peak of the tiles. Under a cap on the address space
// (RLIMIT_AS) no slab is started and an emptied chunk is unmapped: address
// space is then what runs out, and slabs mapped but unused would hide how
// much is left. When no chunk can be mapped, blocks come from the heap one
// by one, as any allocation.
//
// Any thread may allocate and release. Builds with AddressSanitizer take
// every block from the heap, so an overflow or a use after free of a tile
// is still reported.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn {

// A block of `bytes` with unspecified contents, released through
// ReleaseTileBlock, or through Free when that one declines it. Sizes that
// are powers of two from 2 KiB to 128 KiB (the tiles of 1 to 64 bits per
// pixel) come from the slabs; any other size, and any block the slabs
// cannot give, comes from Malloc. Null, with the out-of-memory flag set,
// when neither has the memory.
[[nodiscard]] void* AllocateTileBlock(std::int64_t bytes);
// Takes back a block of the slabs (true); false, doing nothing, for any
// other pointer, null included.
bool ReleaseTileBlock(void* block);

// A block of `bytes` (contents unspecified) that outlives its first user:
// the tile records of a layer's entry read from a file, kept by the records
// that point into it and released with the last of them. A large block is a
// mapping of its own, aligned and advised as huge pages like the slabs, so
// reading a page's entries into fresh blocks faults a few hundred times
// instead of once per 4 KiB; one let go is kept (offered back to the system
// meanwhile, up to a few hundred megabytes) for the next block of about its
// size, so the next document's entries fault no more. Null when the memory
// cannot be had.
[[nodiscard]] std::shared_ptr<std::uint8_t> AllocateSharedBlock(std::size_t bytes);

// What the slabs hold at this moment, for tests and memory reports.
struct TTileSlabCounts {
    // Chunks mapped, slabs holding at least one block, blocks handed out,
    // and emptied slabs waiting for blocks again.
    std::int64_t chunks = 0;
    std::int64_t slabs = 0;
    std::int64_t blocks = 0;
    std::int64_t idleSlabs = 0;
};
TTileSlabCounts TileSlabCounts();
// False in builds that take every block from the heap.
bool TileSlabsServeBlocks();

} // namespace vorn
