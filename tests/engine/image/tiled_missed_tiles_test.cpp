// Writers into a tiled store, run once with each of their allocations
// refused in turn. A writer whose result differs from the one it gives with
// all the memory it wants must say so: through its own result, a bad_alloc,
// or the store's count of missed tiles. One that promises to leave the store
// as it was on failure must do that too.
#include "engine/compose/tiled_blit.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tile_memory.h"
#include "engine/image/tiled_turn.h"
#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/multithreading_switch.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace tiled_missed_tiles_test {

constexpr int kW = 300;
constexpr int kH = 260;

// Content in the first tile, a position held as a fill value, the rest
// absent: writers meet all three.
void Prepare(TiledImage32& store)
{
    ASSERT_TRUE(store.Resize(kW, kH));
    store.FillRect(10, 10, 60, 50, 0xff336699u);
    store.SetTileFill(2, 1, 0x80402010u);
}

// A source with pixels over every position of the target.
void Source(TiledImage32& source)
{
    ASSERT_TRUE(source.Resize(kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            source.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 977 + y * 131));
}

void Coverage(TiledImage8& source)
{
    ASSERT_TRUE(source.Resize(kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            source.SetPixel(x, y, static_cast<std::uint8_t>(1 + (x + 3 * y) % 254));
}

// The same pixels from the same tiles: a writer that only makes tiles
// changes no pixel.
bool SameResult(const TiledImage32& a, const TiledImage32& b)
{
    return AllocatedTiles(a) == AllocatedTiles(b) && test::SamePixels(a, b);
}

struct TWriterCase {
    const char* name;
    // Writes into the store; false when it reports failure.
    std::function<bool(TiledImage32& store, const TiledImage32& source, const TiledImage8& coverage)> write;
    // A reported failure leaves the store as it was.
    bool restores = false;
};

const std::vector<TWriterCase>& Cases()
{
    using Store = TiledImage32;
    using Cover = TiledImage8;
    static const std::vector<TWriterCase> cases = {
        {"SetPixel",
         [](Store& s, const Store&, const Cover&) {
             for (int y = 0; y < kH; y += 5)
                 for (int x = 0; x < kW; x += 7)
                     s.SetPixel(x, y, 0xff00ff00u);
             return true;
         }},
        {"BlendPixel",
         [](Store& s, const Store&, const Cover&) {
             for (int y = 0; y < kH; y += 9)
                 for (int x = 0; x < kW; x += 11)
                     s.BlendPixel(x, y, 0xff0000ffu, 128);
             return true;
         }},
        {"FillRect", [](Store& s, const Store&, const Cover&) { return s.FillRect(5, 5, kW - 10, kH - 10, 0xffa0a0a0u); }},
        {"FillSpan",
         [](Store& s, const Store&, const Cover&) {
             bool ok = true;
             for (int y = 0; y < kH; y += 3)
                 ok = s.FillSpan(2, kW - 3, y, 0xff102030u, 200) && ok;
             return ok;
         }},
        {"WriteRow",
         [](Store& s, const Store& src, const Cover&) {
             for (int y = 0; y < kH; ++y) {
                 TBpp32* row = src.ReadRow(s.RowBuffer(), 0, y, kW);
                 (void)s.WriteRow(row, 0, y, kW);
             }
             return true;
         }},
        {"BlitAtTileColumn",
         [](Store& s, const Store& src, const Cover&) { return s.BlitRect(TPaintOp32{}, 0, 0, src, 0, 0, kW, kH); }},
        {"BlitShifted",
         [](Store& s, const Store& src, const Cover&) { return s.BlitRect(TPaintOp32{}, 37, 11, src, 0, 0, kW, kH); }},
        {"CoverageBlit",
         [](Store& s, const Store&, const Cover& cover) {
             TPaintOp32 op;
             op.mode = EPaintMode::kNormal;
             op.coverageColour = 0xff804020u;
             return BlitTiled8To32(op, s, 0, 0, cover, 0, 0, kW, kH);
         }},
        {"AllocateTiles", [](Store& s, const Store&, const Cover&) { return s.AllocateTiles(TRect(0, 0, kW, kH)); }},
        {"FillAbsentTiles", [](Store& s, const Store&, const Cover&) { return s.FillAbsentTiles(0xff0f0f0fu); }},
        {"CopyRegion",
         [](Store& s, const Store& src, const Cover&) {
             const TRect all(0, 0, kW, kH);
             return s.CopyRegion(src, &all);
         }},
        {"PasteTiles",
         [](Store& s, const Store& src, const Cover&) { return s.PasteTiles(0, 0, src); }},
        {"Assign", [](Store& s, const Store& src, const Cover&) { return s.Assign(src); }},
        {"QuarterTurn",
         [](Store& s, const Store&, const Cover&) {
             TiledImage32 scratch;
             return RotateTiled32Right(s, scratch, nullptr);
         },
         true},
    };
    return cases;
}

void PrintTo(const TWriterCase& c, std::ostream* os)
{
    *os << c.name;
}

class TiledWriterSweep : public ::testing::TestWithParam<TWriterCase> {};

TEST_P(TiledWriterSweep, AResultWithAHoleIsNeverSilent)
{
    // Tile making runs on the calling thread, where allocations are refused.
    const TMultithreading serial(false);
    const TWriterCase& c = GetParam();
    TiledImage32 source;
    Source(source);
    TiledImage8 coverage;
    Coverage(coverage);

    TiledImage32 clean;
    Prepare(clean);
    bool cleanOk = false;
    const int used = CountAllocations([&] { cleanOk = c.write(clean, source, coverage); });
    ASSERT_TRUE(cleanOk);
    ASSERT_EQ(clean.MissedTiles(), 0u);
    ASSERT_GT(used, 0) << "the writer makes no tile";

    int holes = 0;
    for (int at = 0; at < used; ++at) {
        TiledImage32 store;
        Prepare(store);
        TiledImage32 before;
        ASSERT_TRUE(before.Assign(store));
        bool ok = false;
        const TRefusedRun run = RunRefusingOnly(at, [&] { ok = c.write(store, source, coverage); });
        const bool told = run.threw || !ok || store.MissedTiles() != 0;
        if (!SameResult(store, clean)) {
            ++holes;
            EXPECT_TRUE(told) << c.name << ": allocation " << at << " of " << used
                              << " refused, a different result reported as whole";
        }
        if (told && c.restores) {
            EXPECT_EQ(StoreDifferences(store, before), 0) << c.name << ": allocation " << at;
        }
    }
    EXPECT_GT(holes, 0) << c.name << ": no refusal met a tile";
}

INSTANTIATE_TEST_SUITE_P(Writers, TiledWriterSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TWriterCase>& info) { return std::string(info.param.name); });

} // namespace tiled_missed_tiles_test
} // namespace vorn::test
