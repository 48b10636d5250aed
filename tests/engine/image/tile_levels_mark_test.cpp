// Reduced levels made again after their store grew, with allocations refused
// from each point in turn (or only the one there): whatever the rebuild
// managed, once memory is back a mend must leave every level equal to a
// rebuild that had all its memory. A rebuild that could not size a level and
// left it unmarked kept showing the old picture at every zoomed-out view.
#include "engine/image/tile_levels.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

namespace vorn::test {
namespace tile_levels_mark_test {

constexpr int kOldW = 300;
constexpr int kOldH = 200;
constexpr int kNewW = 700;
constexpr int kNewH = 420;

// A value per pixel that differs from its neighbours'; seed tells the old
// picture from the new one.
std::uint32_t ValueAt(int x, int y, int seed)
{
    return static_cast<std::uint32_t>(x * 7 + y * 13 + seed) * 2654435761u >> 8;
}

void Put(TiledImage32& store, int x, int y, std::uint32_t v)
{
    store.SetPixel(x, y, 0xff000000u | v);
}

void Put(TiledImage8& store, int x, int y, std::uint32_t v)
{
    store.SetPixel(x, y, static_cast<TBpp8>(v));
}

void Put(TiledImage1& store, int x, int y, std::uint32_t v)
{
    store.SetPixel(x, y, static_cast<TBpp1>(v & 1));
}

template <class T>
void Paint(TiledImage<T>& store, int seed)
{
    for (int y = 0; y < store.height; y += 3)
        for (int x = 0; x < store.width; ++x)
            Put(store, x, y, ValueAt(x, y, seed));
}

// A store and its levels, the levels built over the old picture, then the
// store grown to the new size with a new picture: the levels are now stale.
template <class TBase, class TLevel>
struct TGrownStore {
    TiledImage<TBase> store;
    TTilePyramid<TBase, TLevel> pyramid;

    TGrownStore()
    {
        CreateLevels(pyramid, &store);
        EXPECT_TRUE(store.Resize(kOldW, kOldH));
        Paint(store, 1);
        EXPECT_TRUE(Rebuilt(pyramid));
        EXPECT_TRUE(store.Resize(kNewW, kNewH));
        Paint(store, 2);
    }
    ~TGrownStore() { Delete(pyramid); }
    TGrownStore(const TGrownStore&) = delete;
    TGrownStore& operator=(const TGrownStore&) = delete;

    static bool Rebuilt(TTilePyramid8& p) { return RebuildLevels8(p); }
    static bool Rebuilt(TTilePyramid1& p) { return RebuildLevels1(p); }
    static bool Rebuilt(TTilePyramid32& p) { return ResizeLevels32(p) && RecomputeLevels32(p); }
    static bool Mended(TTilePyramid8& p) { return MendLevels8(p); }
    static bool Mended(TTilePyramid1& p) { return MendLevels1(p); }
    static bool Mended(TTilePyramid32& p) { return MendLevels32(p); }
    static void Delete(TTilePyramid8& p) { DeleteLevels8(p); }
    static void Delete(TTilePyramid1& p) { DeleteLevels8(p); }
    static void Delete(TTilePyramid32& p) { DeleteLevels32(p); }
};

// Levels that differ from a rebuild with all its memory over the same store.
template <class TBase, class TLevel>
int LevelsDiffering(const TGrownStore<TBase, TLevel>& got)
{
    using TGrown = TGrownStore<TBase, TLevel>;
    TGrown want;
    EXPECT_TRUE(TGrown::Rebuilt(want.pyramid));
    int differing = 0;
    for (int n = 0; n < kReducedLevelCount; ++n)
        differing += !SamePixels(*got.pyramid.levels[n], *want.pyramid.levels[n]);
    return differing;
}

// A rebuild of the flavour's levels over a grown store, with allocations
// refused at `at` as the sweep refuses them, then a mend with memory back;
// the levels that then differ from a whole rebuild.
struct TFlavourCase {
    const char* name;
    // Allocations the rebuild makes with all its memory.
    std::function<int()> count;
    std::function<int(int at, int refusals, int* refused)> run;
};

template <class TBase, class TLevel>
TFlavourCase FlavourCase(const char* name)
{
    using TGrown = TGrownStore<TBase, TLevel>;
    return {name,
            [] {
                TGrown grown;
                return CountAllocations([&] { (void)TGrown::Rebuilt(grown.pyramid); }, EAllocations::kChecked);
            },
            [](int at, int refusals, int* refused) {
                TGrown grown;
                *refused += RunRefusing(at, refusals, EAllocations::kChecked, [&] {
                                (void)TGrown::Rebuilt(grown.pyramid);
                            }).refused;
                (void)TGrown::Mended(grown.pyramid);
                return LevelsDiffering(grown);
            }};
}

void PrintTo(const TFlavourCase& c, std::ostream* os)
{
    *os << c.name;
}

class LevelsMark : public ::testing::TestWithParam<TFlavourCase> {};

TEST_P(LevelsMark, LevelsAStoreGrewUnderAreMendedOnceMemoryIsBack)
{
    const TMultithreading serial(false);
    const int used = GetParam().count();
    ASSERT_GT(used, 0);
    int refused = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps) {
        int wrongRuns = 0;
        for (int at = 0; at < used; ++at) {
            const int differing = GetParam().run(at, sweep.refusals, &refused);
            wrongRuns += differing != 0;
            EXPECT_EQ(differing, 0) << sweep.what << " at " << at << ": " << differing
                                    << " levels still show another picture after the mend";
        }
        EXPECT_EQ(wrongRuns, 0) << sweep.what;
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Flavours, LevelsMark,
                         ::testing::Values(FlavourCase<CImage8, CImage8>("Levels8"),
                                           FlavourCase<CImage1, CImage8>("Levels1"),
                                           FlavourCase<CImage32, CImage32>("Levels32")),
                         [](const ::testing::TestParamInfo<TFlavourCase>& info) { return info.param.name; });

} // namespace tile_levels_mark_test
} // namespace vorn::test
