/*
 * Exercises the history ring and its records without a document: steps are committed with a bare
 * kind and, where size matters, a stream buffer reserved but never written. A step goes in through
 * TakeRecord, which hands out the slot at writeIndex, and then Commit, which advances the ring and
 * drops old steps. Undo is imitated by moving the offset and counters, so the tests see
 * bookkeeping and not restored pixels. The checks compare the held count with the slots that still
 * carry records, so a step dropped from the count but left in memory shows up. The last test
 * covers how a single record estimates its size and what clearing it leaves.
 */
#include "engine/history/manga_history.h"

#include "engine/support/bit_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace manga_history_test {

// Records whose estimate is exactly `bytes` (a multiple of 1,024): a tile
// stream buffer of that capacity.
void AddStep(CMangaHistory& h, std::int32_t kind, std::int64_t bytes = 0, const std::string& name = "")
{
    // The ASSERT checks return from this helper only, so after a failure the step is left
    // uncommitted and the calling test runs on with fewer steps.
    THistoryRecord* rec = h.TakeRecord();
    ASSERT_NE(rec, nullptr);
    rec->kind = kind;
    rec->name = name;
    if (bytes > 0) {
        rec->tiles8 = new TTileStream(h.compression);
        // Reserve rounds the capacity up (1,023 gives 1,024), so asking for one byte less lands on
        // the wanted size; the next line confirms it, since the budget tests depend on exact sums.
        ASSERT_TRUE(rec->tiles8->data->Reserve(static_cast<int>(bytes - 1)));
        ASSERT_EQ(rec->MemorySize(), bytes);
    }
    h.Commit();
}

// The ring side of an undo step.
void RingUndo(CMangaHistory& h)
{
    // undoOffset is 0 with nothing undone and falls by one per undo, so stepping it without this
    // check could run past the oldest held step. serial rises even on an undo, while changeCounter
    // goes back down.
    ASSERT_TRUE(h.CanUndo());
    --h.undoOffset;
    ++h.serial;
    --h.changeCounter;
}

// The slot of the k-th newest step, 1 being the newest. The difference goes negative once the ring
// has wrapped, and Slot folds it back: writeIndex 1 with k = 125 gives -124, which is slot 4.
int HeldSlot(const CMangaHistory& h, int k)
{
    return CMangaHistory::Slot(std::int64_t{h.writeIndex} - k);
}

// Slots whose undo or redo record is in use, a slot with both counting once. It looks at all
// slots, not just the held ones, so it exceeds count when a dropped step was not cleared.
int NonEmptySlots(const CMangaHistory& h)
{
    int n = 0;
    for (int s = 0; s < CMangaHistory::kSlotCount; ++s)
        n += h.undo[s].kind != 0 || h.redo[s].kind != 0;
    return n;
}

TEST(HistoryRing, StartsEmptyWithTheDocumentedDefaults)
{
    auto h = std::make_unique<CMangaHistory>();
    EXPECT_EQ(h->compression, kTileStreamSnappy);
    EXPECT_EQ(h->memoryLimit, 67108864);
    EXPECT_EQ(h->count, 0);
    EXPECT_FALSE(h->CanUndo());
    EXPECT_FALSE(h->CanRedo());
    EXPECT_EQ(h->AdvanceRedo(), nullptr);
}

TEST(HistoryRing, WrapsAt128AndDropsTheOldestStep)
{
    auto h = std::make_unique<CMangaHistory>();
    for (int i = 0; i < 128; ++i) {
        AddStep(*h, 1, 0, "step" + std::to_string(i));
        EXPECT_EQ(h->writeIndex, (i + 1) % 128);
    }
    EXPECT_EQ(h->count, 128);
    EXPECT_EQ(h->undo[0].name, "step0");
    // The 129th step takes slot 0 and so clears the first step's records.
    THistoryRecord* rec = h->TakeRecord();
    EXPECT_EQ(rec, &h->undo[0]);
    EXPECT_EQ(h->undo[0].kind, 0);
    EXPECT_TRUE(h->undo[0].name.empty());
    rec->kind = 2;
    h->Commit();
    EXPECT_EQ(h->count, 128);
    EXPECT_EQ(h->writeIndex, 1);
    AddStep(*h, 1);
    EXPECT_EQ(h->writeIndex, 2);
    EXPECT_EQ(h->count, 128);
    // 128 steps, the one committed by hand and one more: both counters follow commits, not the
    // number of steps held.
    EXPECT_EQ(h->serial, 130);
    EXPECT_EQ(h->changeCounter, 130);
}

TEST(HistoryRing, NewStepAfterUndoDiscardsTheUndoneSteps)
{
    auto h = std::make_unique<CMangaHistory>();
    AddStep(*h, 1, 0, "a");
    AddStep(*h, 1, 0, "b");
    AddStep(*h, 1, 0, "c");
    RingUndo(*h);
    RingUndo(*h);
    EXPECT_TRUE(h->CanUndo());
    EXPECT_TRUE(h->CanRedo());
    // With a, b and c in slots 0 to 2 and two undone, d goes into slot 1 over b, and count becomes
    // 3 - 2 + 1 = 2.
    AddStep(*h, 1, 0, "d");
    EXPECT_EQ(h->count, 2);
    EXPECT_EQ(h->undoOffset, 0);
    EXPECT_FALSE(h->CanRedo());
    EXPECT_EQ(h->undo[HeldSlot(*h, 1)].name, "d");
    EXPECT_EQ(h->undo[HeldSlot(*h, 2)].name, "a");
    // The other undone step keeps its records until its slot is reused.
    EXPECT_EQ(h->undo[2].name, "c");
}

TEST(HistoryRing, UndoAndRedoWalkTheOffsetAndCounters)
{
    auto h = std::make_unique<CMangaHistory>();
    AddStep(*h, 1);
    AddStep(*h, 1);
    RingUndo(*h);
    RingUndo(*h);
    EXPECT_FALSE(h->CanUndo());
    EXPECT_TRUE(h->CanRedo());
    EXPECT_EQ(h->changeCounter, 0);

    // Redo re-applies the oldest undone step first.
    EXPECT_EQ(h->AdvanceRedo(), &h->redo[0]);
    EXPECT_EQ(h->AdvanceRedo(), &h->redo[1]);
    EXPECT_EQ(h->AdvanceRedo(), nullptr);
    EXPECT_EQ(h->undoOffset, 0);
    // Two commits, two undos and two redos each add one; the redo that returned null adds nothing.
    EXPECT_EQ(h->serial, 6);
    EXPECT_EQ(h->changeCounter, 2);

    h->Clear();
    EXPECT_FALSE(h->CanUndo());
    EXPECT_FALSE(h->CanRedo());
    EXPECT_EQ(h->changeCounter, 0);
    EXPECT_EQ(h->count, 0);
    EXPECT_EQ(h->writeIndex, 0);
    // Clear resets the ring's positions and changeCounter but leaves serial, so its value is not
    // reused after a clear.
    EXPECT_EQ(h->serial, 6);
    EXPECT_EQ(NonEmptySlots(*h), 0);
}

TEST(HistoryRing, BudgetDropsOnlyWhenTheSumExceedsTheLimit)
{
    struct Case {
        const char* what;
        std::int32_t limit;
        std::vector<std::int64_t> steps; // estimates, oldest first
        int count;                        // steps held afterwards
    };
    // The limit applies at each commit, not just at the end. In the third case the third step
    // makes 5,120 and pushes out the 3,072, leaving 2,048; the last step then brings the sum to
    // exactly 4,096, which fits.
    const Case cases[] = {
        {"sum equal to the limit is kept", 4096, {1024, 1024, 1024, 1024}, 4},
        {"one byte over drops the oldest", 4095, {1024, 1024, 1024, 1024}, 3},
        {"big oldest step dropped", 4096, {3072, 1024, 1024, 2048}, 3},
        {"newest alone over the limit is kept", 4096, {1024, 1024, 8192}, 1},
        {"empty records count nothing", 1024, {0, 0, 1024, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = std::make_unique<CMangaHistory>();
        h->memoryLimit = c.limit;
        for (const std::int64_t bytes : c.steps)
            AddStep(*h, 5, bytes);
        EXPECT_EQ(h->count, c.count);
        EXPECT_EQ(NonEmptySlots(*h), c.count);
        for (int k = 1; k <= c.count; ++k)
            EXPECT_EQ(h->undo[HeldSlot(*h, k)].kind, 5);
    }
}

TEST(HistoryRing, DefaultBudgetIs64MiBWithAStrictComparison)
{
    auto h = std::make_unique<CMangaHistory>();
    AddStep(*h, 5, 32 << 20);
    AddStep(*h, 5, 32 << 20);
    EXPECT_EQ(h->count, 2);
    // Two steps of 32 MiB equal the limit and stay; these 1,024 bytes go over it, so the oldest is
    // dropped and the count is 2 again.
    AddStep(*h, 5, 1024);
    EXPECT_EQ(h->count, 2);
    EXPECT_EQ(NonEmptySlots(*h), 2);
}

TEST(HistoryRing, RedoRecordsCountTowardTheBudget)
{
    auto h = std::make_unique<CMangaHistory>();
    h->memoryLimit = 4096;
    AddStep(*h, 5, 1024);
    AddStep(*h, 5, 1024);
    // As an undo step's capture would: the older step's redo record grows.
    THistoryRecord& redo = h->redo[HeldSlot(*h, 2)];
    redo.kind = 5;
    redo.tiles8 = new TTileStream;
    ASSERT_TRUE(redo.tiles8->data->Reserve(2047));
    // The sum is now 3 x 1,024 for the undo records plus 2,048 for the redo record, 5,120 against
    // 4,096, so the oldest slot goes with both its records. Were redo left out, 3,072 would fit
    // and three steps would stay.
    AddStep(*h, 5, 1024);
    EXPECT_EQ(h->count, 2);
}

TEST(HistoryRing, TrimKeepsGroupsWhole)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> kinds; // oldest first, 1,024 bytes each
        std::int32_t limit;
        int count;
        std::vector<std::int32_t> kept; // kinds of the held steps, oldest first
    };
    // Kind 40 opens a group and 41 closes it. In the first case 4,096 bytes exceed 3,072 and
    // dropping the 40 alone would be enough, but 5 and 41 would then be a group without its begin,
    // so they go too. In the second no 41 follows, so everything after the begin goes, even the
    // newest step.
    const Case cases[] = {
        {"dropped begin takes the kept part up to its end", {40, 5, 41, 6}, 3072, 1, {6}},
        {"dropped begin of an open group empties the ring", {40, 5, 6}, 2048, 0, {}},
        {"whole group dropped leaves the rest alone", {40, 5, 41, 6, 7}, 2048, 2, {6, 7}},
        {"group wholly kept", {5, 40, 6, 41}, 3072, 3, {40, 6, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = std::make_unique<CMangaHistory>();
        h->memoryLimit = c.limit;
        for (const std::int32_t kind : c.kinds)
            AddStep(*h, kind, 1024);
        ASSERT_EQ(h->count, c.count);
        EXPECT_EQ(NonEmptySlots(*h), c.count);
        std::vector<std::int32_t> kept;
        for (int k = h->count; k >= 1; --k)
            kept.push_back(h->undo[HeldSlot(*h, k)].kind);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(h->CanUndo(), c.count > 0);
    }
}

TEST(HistoryRing, WrapDropsAGroupWholeWhenItsBeginIsOverwritten)
{
    struct Case {
        const char* what;
        int groupParts; // records between begin and end; -1: the end is never written
        int held;       // steps held after the 129th record
    };
    // The records carry no bytes, so only the wrap drops steps here. The first group fills slots 0
    // to 3; the 129th record takes slot 0, all four go, and 128 - 4 + 1 = 125 steps remain.
    const Case cases[] = {
        {"a group of two records goes with its begin", 2, 128 - 4 + 1},
        {"an empty group goes too", 0, 128 - 2 + 1},
        {"an open group takes every held step", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = std::make_unique<CMangaHistory>();
        AddStep(*h, kHistoryGroupBegin);
        // For an open group, 127 parts after the begin fill the ring exactly, so neither the end
        // nor the filler steps below are added.
        const int parts = c.groupParts < 0 ? 127 : c.groupParts;
        for (int i = 0; i < parts; ++i)
            AddStep(*h, kHistoryPixels8);
        if (c.groupParts >= 0)
            AddStep(*h, kHistoryGroupEnd);
        while (h->count < 128)
            AddStep(*h, kHistoryResolution);
        // The ring must be full with the begin in the slot to be written next, or the new step
        // would not overwrite it.
        ASSERT_EQ(h->writeIndex, 0);
        AddStep(*h, kHistoryResolution, 0, "new");
        EXPECT_EQ(h->count, c.held);
        EXPECT_EQ(NonEmptySlots(*h), c.held);
        // The oldest held step is never a torn group.
        const std::int32_t oldest = h->undo[HeldSlot(*h, h->count)].kind;
        EXPECT_EQ(oldest, kHistoryResolution);
        EXPECT_EQ(h->undo[HeldSlot(*h, 1)].name, "new");
    }
}

TEST(HistoryRecord, MemorySizeCountsPresentTilesAndStreamCapacities)
{
    THistoryRecord rec;
    rec.kind = 4;
    rec.image32 = new TiledImage32;
    ASSERT_TRUE(rec.image32->Resize(300, 300));
    rec.image32->SetPixel(1, 1, 0xff000001u);
    rec.image32->SetPixel(299, 299, 0xff000001u);
    // A fill value for an absent tile adds nothing to the estimate; only the two tiles made
    // present by the pixels above count.
    rec.image32->SetTileFill(1, 1, 0xff0000ffu);
    rec.image8 = new TiledImage8;
    ASSERT_TRUE(rec.image8->Resize(200, 100));
    rec.image8->SetPixel(150, 5, 7);
    rec.mask8 = new TiledImage8;
    ASSERT_TRUE(rec.mask8->Resize(100, 100));
    rec.mask8->SetPixel(5, 5, 255);
    rec.image1 = new TiledImage1;
    ASSERT_TRUE(rec.image1->Resize(400, 128));
    // One pixel in each 128-pixel column makes all four tiles present, the partly covered last one
    // at full size.
    for (int x = 0; x < 400; x += 128)
        rec.image1->SetPixel(x, 0, 1);
    rec.tiles32 = new TTileStream;
    ASSERT_TRUE(rec.tiles32->data->Reserve(1500));
    // Two 32-bit tiles, one 8-bit tile each for image and mask, four 1-bit tiles, and the stream's
    // 1,500 bytes rounded up to 2,048. The stream counts by capacity although nothing was written
    // to it.
    const std::int64_t want = 2 * 65536 + 2 * 16384 + 4 * 2048 + 2048;
    EXPECT_EQ(rec.MemorySize(), want);

    rec.rect = TRect(1, 2, 3, 4);
    rec.args[0] = 9;
    rec.list = {1, 2};
    rec.name = "Layer (Insert)";
    rec.Clear();
    EXPECT_EQ(rec.kind, 0);
    EXPECT_TRUE(rec.name.empty());
    EXPECT_EQ(rec.image32, nullptr);
    EXPECT_EQ(rec.tiles32, nullptr);
    EXPECT_EQ(rec.MemorySize(), 0);
    // Value fields belong to the next writer.
    EXPECT_EQ(rec.rect, TRect(1, 2, 3, 4));
    EXPECT_EQ(rec.args[0], 9);
    EXPECT_EQ(rec.list.size(), 2u);
}

}  // namespace manga_history_test
} // namespace vorn
