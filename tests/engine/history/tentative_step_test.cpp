// A tentative step taken back leaves the ring exactly as it was: the same
// records in the same slots, holding the very same payloads, and the same
// counters, whatever opening and committing the step had discarded (undone
// steps with held tiles, the oldest step of a full ring or its whole group,
// steps the memory trim dropped). What it kept is freed once the step stands.
#include "engine/history/manga_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vorn {
namespace tentative_step_test {

constexpr std::int32_t kPlain = kHistoryLayerProperties;

// A step whose estimate is `bytes` (a multiple of 1,024, 0 for none), its
// records told apart by name.
void AddStep(CMangaHistory& h, std::int32_t kind, const std::string& name, std::int64_t bytes = 0)
{
    THistoryRecord* rec = h.TakeRecord();
    rec->kind = kind;
    rec->name = name;
    if (bytes > 0) {
        rec->tiles8 = new TTileStream(h.compression);
        ASSERT_TRUE(rec->tiles8->data->Reserve(static_cast<int>(bytes - 1)));
    }
    h.Commit();
}

void AddSteps(CMangaHistory& h, int n, const std::string& prefix, std::int64_t bytes = 0)
{
    for (int i = 0; i < n; ++i)
        AddStep(h, kPlain, prefix + std::to_string(i), bytes);
}

// A step holding tiles, its held set shared by both records as an undo
// leaves it.
void AddHeldStep(CMangaHistory& h, const std::string& name)
{
    THistoryRecord* rec = h.TakeRecord();
    rec->kind = kHistoryPixels32;
    rec->name = name;
    rec->held32 = std::make_shared<THeldTiles32>();
    h.Commit();
}

// The ring side of an undo: the redo record shares the held set.
void RingUndo(CMangaHistory& h, int times)
{
    for (int i = 0; i < times; ++i) {
        ASSERT_TRUE(h.CanUndo());
        --h.undoOffset;
        const int s = CMangaHistory::Slot(std::int64_t{h.writeIndex} + h.undoOffset);
        h.redo[s].kind = h.undo[s].kind;
        h.redo[s].name = h.undo[s].name;
        h.redo[s].held32 = h.undo[s].held32;
        --h.changeCounter;
    }
}

using TSlotPrint = std::tuple<std::int32_t, std::string, const void*, const void*, std::int32_t, std::string,
                              const void*, const void*>;

// Counters and, per slot, both records' kinds, names and payload addresses:
// equal prints hold the very same payloads, not copies.
struct TRingPrint {
    std::int32_t count = 0;
    std::int32_t writeIndex = 0;
    std::int32_t undoOffset = 0;
    std::int32_t changeCounter = 0;
    std::vector<TSlotPrint> records;
    bool operator==(const TRingPrint& o) const
    {
        return std::tie(count, writeIndex, undoOffset, changeCounter, records)
            == std::tie(o.count, o.writeIndex, o.undoOffset, o.changeCounter, o.records);
    }
};

TRingPrint PrintOf(const CMangaHistory& h)
{
    TRingPrint p{h.count, h.writeIndex, h.undoOffset, h.changeCounter, {}};
    for (int s = 0; s < CMangaHistory::kSlotCount; ++s) {
        const THistoryRecord& u = h.undo[s];
        const THistoryRecord& r = h.redo[s];
        p.records.emplace_back(u.kind, u.name, u.tiles8, u.held32.get(), r.kind, r.name, r.tiles8, r.held32.get());
    }
    return p;
}

struct TCase {
    const char* what;
    std::int32_t memoryLimit;
    std::function<void(CMangaHistory&)> before;
    std::function<void(CMangaHistory&)> step;
};

const TCase kCases[] = {
    {"an empty ring", CMangaHistory::kDefaultMemoryLimit, [](CMangaHistory&) {},
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"a partly filled ring", CMangaHistory::kDefaultMemoryLimit, [](CMangaHistory& h) { AddSteps(h, 5, "s"); },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"a full ring gives its oldest step", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) { AddSteps(h, 200, "s", 1024); }, [](CMangaHistory& h) { AddHeldStep(h, "new"); }},
    {"a full ring gives its oldest step's whole group", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         h.BeginGroup("g");
         AddSteps(h, 3, "in");
         h.EndGroup("g");
         AddSteps(h, 123, "s");
         ASSERT_EQ(h.count, CMangaHistory::kSlotCount);
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"undone steps with held tiles", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         AddSteps(h, 6, "s");
         for (int i = 0; i < 4; ++i)
             AddHeldStep(h, "held" + std::to_string(i));
         RingUndo(h, 5);
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"a full ring with undone steps", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         AddSteps(h, 130, "s", 1024);
         RingUndo(h, 2);
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"the memory trim drops older steps", 64 * 1024,
     [](CMangaHistory& h) { AddSteps(h, 20, "s", 2048); }, [](CMangaHistory& h) { AddStep(h, kPlain, "new", 48 * 1024); }},
    {"the memory trim drops a group's begin and so its rest", 64 * 1024,
     [](CMangaHistory& h) {
         AddSteps(h, 4, "s", 4096);
         h.BeginGroup("g");
         AddSteps(h, 3, "in", 4096);
         h.EndGroup("g");
         AddSteps(h, 2, "t", 4096);
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new", 48 * 1024); }},
    {"the memory trim drops the step itself with an open group", 64 * 1024,
     [](CMangaHistory& h) {
         h.BeginGroup("g");
         AddSteps(h, 3, "in", 4096);
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new", 60 * 1024); }},
    {"inside an open group", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         AddSteps(h, 2, "s");
         h.BeginGroup("g");
         AddSteps(h, 2, "in");
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"right after a group in a full ring", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         AddSteps(h, 125, "s");
         h.BeginGroup("g");
         AddSteps(h, 3, "in");
         h.EndGroup("g");
     },
     [](CMangaHistory& h) { AddStep(h, kPlain, "new"); }},
    {"a step opened and never committed", CMangaHistory::kDefaultMemoryLimit,
     [](CMangaHistory& h) {
         AddSteps(h, 130, "s");
         RingUndo(h, 1);
     },
     [](CMangaHistory& h) { h.TakeRecord()->kind = kPlain; }},
};

TEST(TentativeStep, WithdrawingPutsBackEveryRecordAndCounterItDiscarded)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto h = std::make_unique<CMangaHistory>();
        h->memoryLimit = c.memoryLimit;
        c.before(*h);
        const TRingPrint before = PrintOf(*h);
        const std::int32_t serial = h->serial;

        h->BeginTentative();
        c.step(*h);
        ASSERT_NE(h->TentativeRecord(), nullptr);
        EXPECT_FALSE(PrintOf(*h) == before) << "the step changed nothing to take back";
        ASSERT_TRUE(h->WithdrawStep());

        EXPECT_TRUE(PrintOf(*h) == before);
        EXPECT_GT(h->serial, serial);
        EXPECT_EQ(h->TentativeRecord(), nullptr);
        EXPECT_FALSE(h->WithdrawStep()) << "a step is withdrawn once";
    }
}

// A span is one tentative step over several records: a group recorded
// piece by piece, one piece a command's own tentative step, which neither
// settles the records before it nor stands alone. Withdrawn, every record
// goes, and the ring is as it was; ended, all of them stand.
TEST(TentativeStep, ASpanOverSeveralRecordsGoesBackWhole)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const bool withdraw : {true, false}) {
            auto h = std::make_unique<CMangaHistory>();
            h->memoryLimit = c.memoryLimit;
            c.before(*h);
            const TRingPrint before = PrintOf(*h);

            h->BeginTentativeSpan();
            h->BeginGroup("span");
            AddStep(*h, kPlain, "look");
            h->BeginTentative();
            EXPECT_FALSE(h->TentativeArmed()) << "the command's step joins the span";
            c.step(*h);
            h->Settle();
            EXPECT_TRUE(h->TentativeSpanOpen());
            EXPECT_GE(h->TentativeRecordCount(), 3);
            // The memory trim may have dropped the oldest of them.
            if (c.memoryLimit == CMangaHistory::kDefaultMemoryLimit) {
                EXPECT_EQ(h->TentativeRecordAt(h->TentativeRecordCount() - 1)->name, "span");
            }
            EXPECT_EQ(h->TentativeRecordAt(h->TentativeRecordCount()), nullptr);
            if (withdraw) {
                ASSERT_TRUE(h->WithdrawStep());
                EXPECT_TRUE(PrintOf(*h) == before);
                EXPECT_FALSE(h->TentativeSpanOpen());
                continue;
            }
            h->EndTentativeSpan();
            EXPECT_FALSE(h->TentativeSpanOpen());
            EXPECT_EQ(h->TentativeRecord(), nullptr);
            EXPECT_FALSE(h->WithdrawStep()) << "a span that stands cannot be withdrawn";
        }
    }
}

// The ring after a withdrawal is the one before it in use too: the next
// step and the undo of a group walk it as they would have.
TEST(TentativeStep, AGroupAroundAWithdrawnStepIsUndoneAsOneStep)
{
    auto h = std::make_unique<CMangaHistory>();
    AddSteps(*h, 2, "s");
    h->BeginGroup("g");
    AddStep(*h, kPlain, "in");
    h->BeginTentative();
    AddStep(*h, kPlain, "taken back");
    ASSERT_TRUE(h->WithdrawStep());
    h->EndGroup("g");
    ASSERT_EQ(h->count, 5);
    EXPECT_EQ(h->undo[CMangaHistory::Slot(h->writeIndex - 1)].kind, kHistoryGroupEnd);
    EXPECT_EQ(h->undo[CMangaHistory::Slot(h->writeIndex - 2)].name, "in");
    EXPECT_EQ(h->undo[CMangaHistory::Slot(h->writeIndex - 3)].kind, kHistoryGroupBegin);
}

// What a tentative step kept goes as soon as the step stands, by each way
// it can come to stand; after that nothing is withdrawn.
TEST(TentativeStep, WhatItKeptIsFreedOnceTheStepStands)
{
    const struct {
        const char* what;
        std::function<void(CMangaHistory&)> stand;
        // Only the next tentative step is left to withdraw.
        bool next;
    } cases[] = {
        {"settled", [](CMangaHistory& h) { h.Settle(); }, false},
        {"the next step", [](CMangaHistory& h) { AddStep(h, kPlain, "next"); }, false},
        {"the next tentative step",
         [](CMangaHistory& h) {
             h.BeginTentative();
             AddStep(h, kPlain, "next");
         },
         true},
        {"a redo",
         [](CMangaHistory& h) {
             RingUndo(h, 1);
             (void)h.AdvanceRedo();
         },
         false},
        {"cleared", [](CMangaHistory& h) { h.Clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = std::make_unique<CMangaHistory>();
        AddHeldStep(*h, "undone");
        RingUndo(*h, 1);
        std::weak_ptr<THeldTiles32> kept = h->undo[0].held32;
        h->BeginTentative();
        AddStep(*h, kPlain, "new");
        ASSERT_FALSE(kept.expired()) << "kept while the step may be withdrawn";
        c.stand(*h);
        EXPECT_TRUE(kept.expired());
        const std::int32_t count = h->count;
        EXPECT_EQ(h->WithdrawStep(), c.next);
        if (c.next) {
            EXPECT_EQ(h->count, count - 1) << "the step that stood is not withdrawn with the next";
        }
    }
}

// Without BeginTentative a step discards as it always did; and a tentative
// step that was never opened leaves nothing to withdraw.
TEST(TentativeStep, OnlyAnOpenedTentativeStepCanBeWithdrawn)
{
    auto h = std::make_unique<CMangaHistory>();
    AddSteps(*h, 3, "s");
    EXPECT_FALSE(h->WithdrawStep());
    EXPECT_EQ(h->TentativeRecord(), nullptr);
    h->BeginTentative();
    EXPECT_FALSE(h->WithdrawStep());
    EXPECT_EQ(h->count, 3);
    h->Settle();
    AddHeldStep(*h, "held");
    RingUndo(*h, 1);
    std::weak_ptr<THeldTiles32> undone = h->undo[3].held32;
    AddStep(*h, kPlain, "plain");
    EXPECT_TRUE(undone.expired()) << "a plain step releases the undone steps' held tiles at once";
}

} // namespace tentative_step_test
} // namespace vorn
