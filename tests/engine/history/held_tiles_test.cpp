// Pixel records that hold their tiles: undo and redo exchange them with the
// layer's, so each step must give back exactly the recorded pixels and fill
// values, as many times as it is repeated, and exactly what a record kept as
// a stream gives back. The held tiles must go when nothing can reach them,
// and the memory limit must stream them before it drops a step for them.
#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/history/held_tiles.h"
#include "engine/history/manga_history.h"
#include "engine/history/tile_stream.h"
#include "engine/support/parallel.h"
#include "support/memory_cap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace held_tiles_test {

constexpr int kW = 700;
constexpr int kH = 400;

// Every pixel, then per tile position whether a tile is there and, for an
// absent one, the fill value it reads as. (The fill under a present tile
// is never read; a stream's restore leaves the one it finds.)
template <class T>
std::vector<std::uint64_t> StateOf(const TiledImage<T>& store, bool withLayout = true)
{
    std::vector<std::uint64_t> s{static_cast<std::uint64_t>(store.width), static_cast<std::uint64_t>(store.height)};
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            s.push_back(static_cast<std::uint64_t>(store.GetPixel(x, y)));
    for (int row = 0; withLayout && row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            const bool present = store.FindTile(col, row) != nullptr;
            s.push_back(present ? 1 : 0);
            s.push_back(present ? 0 : static_cast<std::uint64_t>(store.TileFill(col, row)));
        }
    return s;
}

// What a layer's store of each kind takes and gives.
template <class T>
struct TKind;

template <>
struct TKind<CImage32> {
    static constexpr int kLayer = kLayer32bpp;
    static TiledImage32& Store(CMangaLayer& l) { return l.store32; }
    static void Record(CMangaHistory& h, CMangaLayer& l, const TRect& r) { h.RecordPixels32(l.store32, r, 0, "Brush"); }
    static TBpp32 Value(int x, int y) { return 0xff000000u | static_cast<TBpp32>(x * 977 + y * 131); }
    static TBpp32 Fill() { return 0x80402010u; }
    static std::shared_ptr<THeldTiles32> Held(const THistoryRecord& r) { return r.held32; }
};

template <>
struct TKind<CImage8> {
    static constexpr int kLayer = kLayer8bpp;
    static TiledImage8& Store(CMangaLayer& l) { return l.store8; }
    static void Record(CMangaHistory& h, CMangaLayer& l, const TRect& r) { h.RecordPixels8(l.store8, r, 0, "Brush"); }
    static TBpp8 Value(int x, int y) { return static_cast<TBpp8>(x * 7 + y * 3); }
    static TBpp8 Fill() { return 99; }
    static std::shared_ptr<THeldTiles8> Held(const THistoryRecord& r) { return r.held8; }
};

template <>
struct TKind<CImage1> {
    static constexpr int kLayer = kLayer1bpp;
    static TiledImage1& Store(CMangaLayer& l) { return l.store1; }
    static void Record(CMangaHistory& h, CMangaLayer& l, const TRect& r) { h.RecordPixels1(l.store1, r, 0, "Brush"); }
    static TBpp1 Value(int x, int y) { return static_cast<TBpp1>(((x * 5 + y) / 3) & 1); }
    static TBpp1 Fill() { return 1; }
    static std::shared_ptr<THeldTiles1> Held(const THistoryRecord& r) { return r.held1; }
};

// Tiles of varied pixels, a uniform tile, an absent position with a
// non-zero fill and absent positions reading 0.
template <class T>
void PaintBefore(TiledImage<T>& s)
{
    using K = TKind<T>;
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 400; ++x)
            s.SetPixel(x, y, K::Value(x, y));
    (void)s.FillRect(512, 128, 128, 128, K::Value(3, 1) | 1);
    s.SetTileFill(4, 2, K::Fill());
}

// The edit: pixels changed across tiles, a varied tile cleared, the filled
// position cleared, an empty one filled, a new fill where a tile was.
template <class T>
void PaintAfter(TiledImage<T>& s)
{
    using K = TKind<T>;
    for (int y = 50; y < 380; y += 3)
        for (int x = 30; x < 690; x += 2)
            if (x / 128 != 4 || y / 128 != 2)
                s.SetPixel(x, y, K::Value(y, x));
    s.ClearTile(1, 0);
    s.ClearTile(4, 2);
    s.SetTileFill(5, 3, K::Fill());
    s.SetTileFill(2, 1, K::Fill());
}

struct TRun {
    // Before the edit, after it, then after each step.
    std::vector<std::vector<std::uint64_t>> pixels;
    // After each step, with the layout.
    std::vector<std::vector<std::uint64_t>> states;
    bool held = false;
    bool complete = true;
};

// Records r, edits, then undo, redo, undo, redo; the store's state before
// the edit, after it and after each step.
template <class T>
TRun UndoRedoTwice(const TRect& r, bool holdTiles)
{
    using K = TKind<T>;
    TRun run;
    CMangaDocument doc(nullptr, nullptr);
    CMangaHistory history;
    history.holdTiles = holdTiles;
    EXPECT_TRUE(doc.Create(kW, kH, K::kLayer));
    CMangaLayer& layer = *doc.GetLayer(0);
    TiledImage<T>& store = K::Store(layer);
    PaintBefore(store);
    run.pixels.push_back(StateOf(store, false));
    K::Record(history, layer, r);
    run.held = K::Held(history.undo[0]) != nullptr;
    PaintAfter(store);
    run.pixels.push_back(StateOf(store, false));
    for (const int direction : {0, 1, 0, 1}) {
        int kind = 0;
        bool complete = true;
        (void)UndoRedoStep(direction, nullptr, &doc, nullptr, &history, &kind, &complete);
        run.complete = run.complete && complete;
        run.pixels.push_back(StateOf(store, false));
        run.states.push_back(StateOf(store));
    }
    return run;
}

template <class T>
void CheckKind(const char* name)
{
    struct TCase {
        const char* what;
        TRect r;
    };
    const TCase cases[] = {
        {"whole layer", TRect(0, 0, kW, kH)},
        {"unaligned part", TRect(70, 30, 400, 300)},
        {"reaching past the layer", TRect(600, 300, 500, 500)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(name) + ", " + c.what);
        const TRun held = UndoRedoTwice<T>(c.r, true);
        const TRun streamed = UndoRedoTwice<T>(c.r, false);
        EXPECT_TRUE(held.held);
        EXPECT_FALSE(streamed.held);
        EXPECT_TRUE(held.complete);
        EXPECT_TRUE(streamed.complete);
        // Each step leaves the layer as the stream's restore does, tile
        // layout and fill values included.
        ASSERT_EQ(held.states.size(), 4u);
        for (std::size_t i = 0; i < held.states.size(); ++i)
            EXPECT_EQ(held.states[i], streamed.states[i]) << "step " << i;
        // Undo gives the pixels before the edit, redo the ones after, each
        // time; outside a partial rectangle the edit stays.
        ASSERT_EQ(held.pixels.size(), 6u);
        if (c.r.IsFullArea(kW, kH)) {
            EXPECT_EQ(held.pixels[2], held.pixels[0]);
            EXPECT_EQ(held.pixels[4], held.pixels[0]);
        }
        EXPECT_NE(held.pixels[2], held.pixels[1]);
        EXPECT_EQ(held.pixels[3], held.pixels[1]);
        EXPECT_EQ(held.pixels[5], held.pixels[1]);
        EXPECT_EQ(held.pixels[4], held.pixels[2]);
    }
}

TEST(HeldTiles, UndoAndRedoGiveTheRecordedStatesEachTimeAsAStreamWould)
{
    CheckKind<CImage32>("32-bit");
    CheckKind<CImage8>("8-bit");
    CheckKind<CImage1>("1-bit");
}

// A layer whose every tile holds a run-heavy pattern: each tile holds 64 KiB
// but streams to little.
struct TLayerFixture {
    CMangaDocument doc{nullptr, nullptr};
    CMangaHistory history;

    explicit TLayerFixture(int w = 512, int h = 512)
    {
        EXPECT_TRUE(doc.Create(w, h, kLayer32bpp));
        Paint(1);
    }
    TiledImage32& Store() { return doc.GetLayer(0)->store32; }
    static TBpp32 Pattern(TBpp32 seed, int x, int y)
    {
        return 0xff000000u | (seed * 0x010101u) | static_cast<TBpp32>(x / 64 + y / 32 * 8);
    }
    void Paint(TBpp32 seed)
    {
        TiledImage32& s = Store();
        for (int y = 0; y < s.height; ++y) {
            TBpp32* row = s.ReadRow(s.RowBuffer(), 0, y, s.width);
            for (int x = 0; x < s.width; ++x)
                row[x] = Pattern(seed, x, y);
            (void)s.WriteRow(row, 0, y, s.width);
        }
    }
    // The layer reads as Paint(seed) left it.
    bool Shows(TBpp32 seed)
    {
        TiledImage32& s = Store();
        for (int y = 0; y < s.height; ++y) {
            const TBpp32* row = s.ReadRow(s.RowBuffer(), 0, y, s.width);
            for (int x = 0; x < s.width; ++x)
                if (row[x] != Pattern(seed, x, y))
                    return false;
        }
        return true;
    }
    void Record() { history.RecordPixels32(Store(), TRect(0, 0, Store().width, Store().height), 0, "Filter"); }
    bool Step(int direction)
    {
        int kind = 0;
        bool complete = true;
        (void)UndoRedoStep(direction, nullptr, &doc, nullptr, &history, &kind, &complete);
        return complete;
    }
    int NewestSlot(int k = 1) const { return CMangaHistory::Slot(std::int64_t{history.writeIndex} - k); }
};

TEST(HeldTiles, TheSlotsRecordsShareOneSetThatANewEditAfterTheUndoReleases)
{
    TLayerFixture f;
    f.Record();
    std::weak_ptr<THeldTiles32> set = f.history.undo[0].held32;
    ASSERT_FALSE(set.expired());
    // 16 tiles of 64 KiB, once for the slot although both records hold it.
    EXPECT_EQ(f.history.SlotMemory(0), 16 * 65536);
    f.Paint(2);
    ASSERT_TRUE(f.Step(0));
    EXPECT_EQ(f.history.redo[0].held32, set.lock());
    EXPECT_EQ(f.history.SlotMemory(0), 16 * 65536);
    // The new step takes the next slot; the undone one is out of reach.
    f.Record();
    EXPECT_TRUE(set.expired());
    EXPECT_EQ(f.history.count, 1);
}

TEST(HeldTiles, HoldingIsRefusedWhenItWouldPushOutAnotherStep)
{
    TLayerFixture f;
    // Alone, a record over the limit is held: the ring keeps its newest
    // step whatever its size, so holding pushes nothing out.
    f.history.memoryLimit = 8 * 65536;
    f.Record();
    EXPECT_TRUE(f.history.undo[0].HoldsTiles());
    EXPECT_EQ(f.history.count, 1);
    // Beside it, a second one is streamed; the first, then over the limit
    // with it, is streamed as well rather than dropped.
    f.Paint(2);
    f.Record();
    EXPECT_FALSE(f.history.undo[1].HoldsTiles());
    ASSERT_NE(f.history.undo[1].tiles32, nullptr);
    EXPECT_EQ(f.history.count, 2);
    EXPECT_FALSE(f.history.undo[0].HoldsTiles());
    ASSERT_NE(f.history.undo[0].tiles32, nullptr);
    EXPECT_LE(f.history.SlotMemory(0) + f.history.SlotMemory(1), f.history.memoryLimit);
    // The streamed steps still undo to exactly what they recorded.
    f.Paint(3);
    TLayerFixture one, two;
    two.Paint(2);
    ASSERT_TRUE(f.Step(0));
    EXPECT_EQ(StateOf(f.Store()), StateOf(two.Store()));
    ASSERT_TRUE(f.Step(0));
    EXPECT_EQ(StateOf(f.Store()), StateOf(one.Store()));
}

TEST(HeldTiles, StepsStillTooLargeWhenStreamedAreDroppedOnlyAfterStreaming)
{
    TLayerFixture f;
    f.history.memoryLimit = 1;
    f.Record();
    EXPECT_TRUE(f.history.undo[0].HoldsTiles());
    f.Paint(2);
    f.Record();
    EXPECT_EQ(f.history.count, 1);
    EXPECT_FALSE(f.history.undo[0].HoldsTiles());
    EXPECT_EQ(f.history.undo[0].kind, 0);
    ASSERT_NE(f.history.undo[1].tiles32, nullptr);
    f.Paint(3);
    TLayerFixture two;
    two.Paint(2);
    ASSERT_TRUE(f.Step(0));
    EXPECT_EQ(StateOf(f.Store()), StateOf(two.Store()));
    EXPECT_FALSE(f.history.CanUndo());
}

TEST(HeldTiles, TheLimitStreamsTheOldestHeldStepsOnlyUntilTheStepsFit)
{
    TLayerFixture f(256, 256);
    f.history.memoryLimit = 600 * 1024;
    f.Record();
    f.Paint(2);
    f.Record();
    ASSERT_TRUE(f.history.undo[0].HoldsTiles());
    ASSERT_TRUE(f.history.undo[1].HoldsTiles());
    // Four tiles each: with a lower limit, the next step's commit must
    // stream the older one and may keep the newer one held.
    f.history.memoryLimit = 300 * 1024;
    f.Paint(3);
    f.history.RecordPixels32(f.Store(), TRect(0, 0, 10, 10), 0, "Brush");
    EXPECT_EQ(f.history.count, 3);
    EXPECT_FALSE(f.history.undo[0].HoldsTiles());
    EXPECT_NE(f.history.undo[0].tiles32, nullptr);
    EXPECT_TRUE(f.history.undo[1].HoldsTiles());
    EXPECT_FALSE(f.history.undo[2].HoldsTiles());
    f.Paint(4);
    for (const TBpp32 seed : {3u, 2u, 1u}) {
        ASSERT_TRUE(f.Step(0));
        if (seed != 3) {
            EXPECT_TRUE(f.Shows(seed)) << seed;
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// In a child process: a 4096 x 4096 layer whose 1,024 tiles (64 MiB) stream
// to little is recorded with the address space capped 32 MiB above what is
// in use, room for the stream written on one thread but not for the
// copies. Exits 3 when the record fell back to a stream and undo and redo,
// with the cap lifted, restore exactly; 4 when the record holds tiles or
// no stream, 6 when a restore was wrong.
[[noreturn]] void RecordUnderAddressLimit()
{
    if (mallopt(M_MMAP_THRESHOLD, 32 * 1024) != 1 || mallopt(M_ARENA_MAX, 1) != 1)
        std::_Exit(5);
    SetMultithreadingEnabled(false);
    TLayerFixture f(4096, 4096);
    {
        const ::test::TMemoryCap cap(RLIMIT_AS, rlim_t{32} << 20);
        if (!cap.active())
            std::_Exit(5);
        f.Record();
    }
    if (f.history.undo[0].HoldsTiles() || !f.history.undo[0].tiles32 || !f.history.undo[0].tiles32->present)
        std::_Exit(4);
    if (!f.Shows(1))
        std::_Exit(6);
    f.Paint(2);
    if (!f.Step(0) || !f.Shows(1) || !f.Step(1) || !f.Shows(2))
        std::_Exit(6);
    std::_Exit(3);
}
#endif

TEST(HeldTilesDeathTest, WithoutMemoryForTheCopiesTheRecordIsStreamed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap conflicts with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RecordUnderAddressLimit(), ::testing::ExitedWithCode(3), "");
#endif
}

} // namespace held_tiles_test
} // namespace vorn
