// The slabs tile pixels come from: blocks that never overlap whichever
// thread takes them, sizes the slabs do not serve left to the heap, memory
// given back reused before more is mapped, tiles that return their blocks
// wherever they end, and no slab started under a cap on the address space.
#include "engine/image/image32.h"
#include "engine/image/new_tile.h"
#include "engine/image/tile_blocks.h"
#include "engine/image/tiled_image.h"
#include "engine/support/memory.h"
#include "support/memory_cap.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {
namespace tile_blocks_test {

struct TBlock {
    std::uint8_t* at = nullptr;
    std::int64_t bytes = 0;
    bool fromSlab = false;
};

void ReleaseBlock(const TBlock& b)
{
    if (!ReleaseTileBlock(b.at))
        Free(b.at);
}

TEST(TileBlocks, BlocksOfEverySizeFromManyThreadsNeverOverlapAndKeepTheirBytes)
{
    // Served sizes, then sizes the heap keeps.
    const std::int64_t sizes[] = {2048, 16384, 32768, 65536, 131072, 1000, 3 * 16384, 262144};
    constexpr int kThreads = 4;
    constexpr int kPerThreadAndSize = 40;
    std::vector<std::vector<TBlock>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kPerThreadAndSize; ++k)
                for (const std::int64_t bytes : sizes) {
                    auto* at = static_cast<std::uint8_t*>(AllocateTileBlock(bytes));
                    if (!at)
                        continue;
                    std::memset(at, (t * 31 + k) & 0xff, static_cast<std::size_t>(bytes));
                    taken[t].push_back({at, bytes, false});
                }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<TBlock> all;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(taken[t].size(), std::size(sizes) * kPerThreadAndSize) << "thread " << t;
        for (std::size_t i = 0; i < taken[t].size(); ++i) {
            const TBlock& b = taken[t][i];
            const auto expected = static_cast<std::uint8_t>((t * 31 + static_cast<int>(i / std::size(sizes))) & 0xff);
            ASSERT_TRUE(std::all_of(b.at, b.at + b.bytes, [&](std::uint8_t v) { return v == expected; }))
                << "thread " << t << " block " << i << " was written by another";
            all.push_back(b);
        }
    }
    std::sort(all.begin(), all.end(), [](const TBlock& a, const TBlock& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < all.size(); ++i)
        ASSERT_LE(all[i - 1].at + all[i - 1].bytes, all[i].at);
    for (const TBlock& b : all) {
        const bool served = (b.bytes & (b.bytes - 1)) == 0 && b.bytes <= 131072;
        const bool released = ReleaseTileBlock(b.at);
        EXPECT_EQ(released, served && TileSlabsServeBlocks()) << b.bytes << " bytes";
        if (served && TileSlabsServeBlocks()) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % static_cast<std::uintptr_t>(b.bytes), 0u);
        }
        if (!released)
            Free(b.at);
    }
    EXPECT_FALSE(ReleaseTileBlock(nullptr));
}

TEST(TileBlocks, MemoryGivenBackIsReusedBeforeMoreIsMapped)
{
    if (!TileSlabsServeBlocks())
        GTEST_SKIP() << "every block comes from the heap in this build";
    const TTileSlabCounts start = TileSlabCounts();
    std::vector<void*> blocks;
    // Three chunks' worth of 64 KiB blocks.
    for (int i = 0; i < 3 * 8 * 32; ++i) {
        blocks.push_back(AllocateTileBlock(65536));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i & 0xff, 65536);
    }
    const TTileSlabCounts full = TileSlabCounts();
    EXPECT_EQ(full.blocks - start.blocks, 3 * 8 * 32);
    for (int round = 0; round < 3; ++round) {
        for (void* b : blocks)
            ASSERT_TRUE(ReleaseTileBlock(b));
        const TTileSlabCounts empty = TileSlabCounts();
        EXPECT_EQ(empty.blocks, start.blocks);
        EXPECT_EQ(empty.slabs, start.slabs);
        for (void*& b : blocks) {
            b = AllocateTileBlock(65536);
            ASSERT_NE(b, nullptr);
            std::memset(b, round, 65536);
        }
        EXPECT_EQ(TileSlabCounts().chunks, full.chunks) << "round " << round;
    }
    for (void* b : blocks)
        ASSERT_TRUE(ReleaseTileBlock(b));
}

// A large shared block let go is kept for the next one of about its size
// (no smaller than half of it), so an open after a close faults nothing
// fresh; a block of any size holds all its bytes, and stays while any
// owner holds it.
TEST(TileBlocks, SharedBlocksLetGoAreReusedForBlocksOfAboutTheirSize)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct TCase {
        std::size_t first;
        std::size_t second;
        bool reused;
    };
    const TCase cases[] = {
        {6 * kMiB, 5 * kMiB + 7, true},
        {6 * kMiB, 2 * kMiB + 1, true},
        {20 * kMiB, 4 * kMiB, false},
        {64 * 1024, 64 * 1024, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        std::shared_ptr<std::uint8_t> a = AllocateSharedBlock(c.first);
        ASSERT_NE(a, nullptr);
        std::memset(a.get(), 0x5a, c.first);
        std::shared_ptr<std::uint8_t> held = a;
        a.reset();
        EXPECT_EQ(held.get()[c.first - 1], 0x5a);
        const std::uint8_t* first = held.get();
        held.reset();
        std::shared_ptr<std::uint8_t> b = AllocateSharedBlock(c.second);
        ASSERT_NE(b, nullptr);
        std::memset(b.get(), 0xa5, c.second);
        EXPECT_EQ(b.get()[c.second - 1], 0xa5);
        if (TileSlabsServeBlocks() && c.first >= 2 * kMiB) {
            EXPECT_EQ(b.get() == first, c.reused);
        }
    }
}

TEST(TileBlocks, TilesGiveTheirBlocksBackWhereverTheyEnd)
{
    const std::int64_t start = TileSlabCounts().blocks;
    const std::int64_t perTile = TileSlabsServeBlocks() ? 1 : 0;
    TiledImage32 a;
    TiledImage32 b;
    ASSERT_TRUE(a.Resize(512, 384));
    ASSERT_TRUE(b.Resize(512, 384));
    ASSERT_TRUE(a.FillAbsentTiles(0xff102030u));
    EXPECT_EQ(TileSlabCounts().blocks - start, 12 * perTile);
    // Made elsewhere and adopted, in place of a tile that is dropped.
    std::unique_ptr<CImage32> made = NewTile<CImage32>();
    ASSERT_NE(made, nullptr);
    std::fill(made->Data(), made->Data() + kTileSize * kTileSize, 0xff405060u);
    ASSERT_TRUE(a.AdoptTile(1, 1, std::move(made)));
    EXPECT_EQ(a.GetPixel(130, 130), 0xff405060u);
    EXPECT_EQ(TileSlabCounts().blocks - start, 12 * perTile);
    // A tile resized through its own image frees its block for a heap one.
    CImage32* tile = a.GetTile(2, 2);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->Resize(64, 64));
    EXPECT_EQ(TileSlabCounts().blocks - start, 11 * perTile);
    ASSERT_TRUE(tile->Resize(kTileSize, kTileSize));
    ASSERT_TRUE(b.Assign(a));
    EXPECT_EQ(TileSlabCounts().blocks - start, (11 + 12) * perTile);
    a.Free();
    EXPECT_EQ(TileSlabCounts().blocks - start, 12 * perTile);
    EXPECT_EQ(b.GetPixel(130, 130), 0xff405060u);
    EXPECT_EQ(b.GetPixel(0, 0), 0xff102030u);
    ASSERT_TRUE(b.Resize(128, 128));
    EXPECT_EQ(TileSlabCounts().blocks, start);
}

#if !defined(__SANITIZE_ADDRESS__)
// In a child process: with the address space capped 64 MiB above what is
// mapped, 128 KiB blocks come from the heap and start no slab, and run out
// where the cap says. Exits 3 when so, 4 when a slab was started, 6 when
// the heap gave more than the cap allows.
[[noreturn]] void AllocateUnderAddressLimit()
{
    const TTileSlabCounts before = TileSlabCounts();
    // Never released: the child ends with this function.
    const ::test::TMemoryCap cap(RLIMIT_AS, rlim_t{64} << 20);
    if (!cap.active())
        std::_Exit(5);
    std::int64_t given = 0;
    for (int i = 0; i < 2048; ++i) {
        if (!AllocateTileBlock(131072))
            break;
        given += 131072;
    }
    const TTileSlabCounts after = TileSlabCounts();
    if (after.slabs != before.slabs || after.chunks != before.chunks)
        std::_Exit(4);
    std::_Exit(given <= (std::int64_t{64} << 20) && given > 0 ? 3 : 6);
}
#endif

TEST(TileBlocksDeathTest, UnderAnAddressSpaceCapNoSlabIsStarted)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap conflicts with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AllocateUnderAddressLimit(), ::testing::ExitedWithCode(3), "");
#endif
}

} // namespace tile_blocks_test
} // namespace vorn
