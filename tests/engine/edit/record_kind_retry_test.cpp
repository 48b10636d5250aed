// Every record kind's step, and groups of them, undone and redone with
// allocations refused at each point in turn, then run again with memory
// back until it comes back whole, as a painter presses Ctrl+Z (Ctrl+Y) again
// after being told memory ran out. The page must then be the one before the
// command (after it, for a redo), and the history must have moved exactly
// one step: one more undo reaches the page before the step below, and the
// redo of the step gives the page after the command, not a page put back in
// part. A try that moved the history past a step it did not put back whole
// would make the second press undo the step below instead.
#include "edit_fixture.h"
#include "record_kind_cases.h"

#include "engine/edit/edit_frame.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/layer_property_commands.h"
#include "support/failing_allocations.h"
#include "support/fake_progress_clock.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace vorn::test {
namespace record_kind_retry_test {

using namespace record_kind_cases;

// A command: records its step in the history and changes the document.
struct TStepCase {
    std::string what;
    std::function<void(CMangaHistory&, CMangaDocument&)> command;
    TDocChange prepare = Nothing;
    // Pixel records may hold their tiles, whose restore exchanges them.
    bool holdTiles = true;
};

TStepCase FromKind(const TKindCase& c, bool holdTiles, const char* suffix = "")
{
    TStepCase s;
    s.what = std::string(c.what) + suffix;
    s.prepare = c.prepare;
    s.holdTiles = holdTiles;
    s.command = [c](CMangaHistory& h, CMangaDocument& d) {
        if (c.recordedAfter) {
            c.change(d);
            c.record(h, d);
        } else {
            c.record(h, d);
            c.change(d);
        }
    };
    return s;
}

// A 32-bit layer's pixels, recorded as the brush records them.
void PaintLayer0(CMangaHistory& h, CMangaDocument& d, std::uint32_t colour)
{
    Record(h.RecordPixels32(d.GetLayer(0)->store32, TRect(0, 0, 260, 180), 0, "P32"));
    d.GetLayer(0)->store32.FillRect(40, 30, 200, 140, colour);
}

// Groups whose records restore in place and records that must not run twice
// (held tiles exchanged, layers added, moved or merged, objects moved).
std::vector<TStepCase> GroupCases()
{
    TStepCase inPlace;
    inPlace.what = "GroupOfPixelsAndLayers";
    inPlace.prepare = ActivateFirst;
    inPlace.command = [](CMangaHistory& h, CMangaDocument& d) {
        h.BeginGroup("G");
        PaintLayer0(h, d, 0xff884422u);
        Record(h.RecordPixels8(d.GetLayer(1)->store8, TRect(0, 0, 200, 140), 1, "P8"));
        d.GetLayer(1)->store8.FillRect(5, 5, 150, 120, 17);
        int index = -1;
        CMangaLayer* added = d.AddLayer32(&index, false);
        ASSERT_NE(added, nullptr);
        added->store32.FillRect(3, 3, 30, 30, 0xff0000ffu);
        h.RecordLayerAdded(index, "Add");
        // The 32-bit layer in the folder, one up since the addition.
        Record(h.RecordLayer(*d.GetLayer(5), 5, "L"));
        d.GetLayer(5)->store32.FillRect(0, 0, 250, 150, 0xff00ff00u);
        h.EndGroup("G");
    };
    TStepCase moves;
    moves.what = "GroupOfMovesAndMerge";
    moves.prepare = [](CMangaDocument& d) {
        AddVectorLayer(d);
        ActivateFirst(d);
    };
    moves.command = [](CMangaHistory& h, CMangaDocument& d) {
        h.BeginGroup("G");
        Record(h.RecordLayerOffset(*d.GetLayer(0), 0, 7, 5, "Off"));
        d.GetLayer(0)->ApplyOffset(7, 5);
        const int vector = VectorLayerIndex(d);
        Record(h.RecordVectorMove(*d.GetLayer(vector), vector, 6, 4, "VM"));
        MoveBothObjects(d);
        Record(h.RecordLayerOrder(d, 2, 0, "O"));
        (void)d.layers.Move(2, 0);
        d.SetActiveLayer(1);
        Record(h.RecordMergeDown(*d.GetLayer(1), 1, *d.GetLayer(0), 0, false, "M"));
        ASSERT_TRUE(d.MergeDown(1));
        h.RecordDocumentTransform(0, "Turn");
        ASSERT_TRUE(d.RotateOrFlip(0, NoProgressCallback()));
        h.EndGroup("G");
    };
    return {inPlace, moves};
}

std::vector<TStepCase> StepCases()
{
    std::vector<TStepCase> cases;
    for (const TKindCase& c : Kinds()) {
        cases.push_back(FromKind(c, true));
        // Pixel records restore from a stream once the ring may not hold
        // their tiles.
        if (std::string(c.what).rfind("Pixels", 0) == 0)
            cases.push_back(FromKind(c, false, "Streamed"));
    }
    TStepCase p32;
    p32.what = "Pixels32";
    p32.command = [](CMangaHistory& h, CMangaDocument& d) { PaintLayer0(h, d, 0xff112233u); };
    cases.push_back(p32);
    TStepCase p32s = p32;
    p32s.what = "Pixels32Streamed";
    p32s.holdTiles = false;
    cases.push_back(p32s);
    for (TStepCase& g : GroupCases())
        cases.push_back(g);
    return cases;
}

// Background settings: a step below the case and one above it, recorded as
// the background command records them and asking for no memory to undo.
void ChangeBackground(CMangaHistory& h, CMangaDocument& d, std::uint32_t colour)
{
    h.RecordBackground(d, "Bg");
    d.checkerBG = 0;
    d.bgColor = colour;
}

class RecordKindRetry : public EditFixture {
public:
    // A new document with the step below, the case's step and the step
    // above recorded, the pages between them kept: page[0] before the step
    // below, page[1] before the case, page[2] after it, page[3] after the
    // step above. The step above is undone, and for a redo the case too.
    void Fresh(const TStepCase& c, int direction)
    {
        TearDown();
        SetUp();
        history.holdTiles = c.holdTiles;
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
        c.prepare(*doc);
        page[0] = SettledStateOf(*doc);
        ChangeBackground(history, *doc, 0xff0a0b0cu);
        page[1] = SettledStateOf(*doc);
        c.command(history, *doc);
        page[2] = SettledStateOf(*doc);
        ChangeBackground(history, *doc, 0xff0c0d0eu);
        page[3] = SettledStateOf(*doc);
        (void)UndoRedoWhole(*doc, history, 0);
        if (direction == 1)
            (void)UndoRedoWhole(*doc, history, 0);
    }

    // One press of Ctrl+Z (0) or Ctrl+Y (1): true when it came back whole.
    bool Press(int direction)
    {
        int kind = 0;
        bool complete = false;
        try {
            (void)UndoRedoStep(direction, nullptr, doc.get(), nullptr, &history, &kind, &complete);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return complete;
    }

    TDocState page[4];
};

// What the case's step did, undone (redone) once with nothing refused: the
// sweep means nothing unless that reaches the page it should.
bool StepReachesItsPage(RecordKindRetry& f, const TStepCase& c, int direction)
{
    f.Fresh(c, direction);
    return f.page[1] != f.page[2] && f.Press(direction)
        && SettledStateOf(*f.doc) == f.page[direction == 0 ? 1 : 2];
}

// After the retried step came back whole: the page it gives, one more step
// the same way, and back over the case the other way.
bool MovedExactlyOneStep(RecordKindRetry& f, int direction)
{
    CMangaDocument& d = *f.doc;
    if (direction == 0) {
        return SettledStateOf(d) == f.page[1] && f.Press(0) && SettledStateOf(d) == f.page[0] && f.Press(1)
            && SettledStateOf(d) == f.page[1] && f.Press(1) && SettledStateOf(d) == f.page[2];
    }
    return SettledStateOf(d) == f.page[2] && f.Press(1) && SettledStateOf(d) == f.page[3] && f.Press(0)
        && SettledStateOf(d) == f.page[2] && f.Press(0) && SettledStateOf(d) == f.page[1];
}

// Runs of the sweep after which the step, pressed again with memory back,
// did not come back whole within a few presses or left the page or the
// history wrong.
int WrongRetries(RecordKindRetry& f, const TStepCase& c, int direction)
{
    f.Fresh(c, direction);
    int used = 0;
    OffGuiThread([&] { used = CountAllocations([&] { (void)f.Press(direction); }); });
    constexpr int kPresses = 3;
    // Fewer points than a sweep of one kind takes: the table runs each
    // point in both sweeps and both directions over some sixty steps.
    constexpr int kPoints = 20;
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, kPoints)) {
            f.Fresh(c, direction);
            bool whole = false;
            OffGuiThread([&] {
                (void)RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { whole = f.Press(direction); });
            });
            for (int press = 0; !whole && press < kPresses; ++press)
                whole = f.Press(direction);
            if (!whole || !MovedExactlyOneStep(f, direction)) {
                ++wrong;
                ADD_FAILURE() << c.what << (direction == 0 ? " undo, " : " redo, ") << sweep.what << " " << at
                              << " of " << used;
            }
        }
    return wrong;
}

TEST_F(RecordKindRetry, AStepStoppedByMemoryIsFinishedByTheSamePressRunAgain)
{
    const TMultithreading serial(false);
    std::map<std::string, int> wrongByCase;
    for (const TStepCase& c : StepCases()) {
        for (int direction = 0; direction <= 1; ++direction) {
            SCOPED_TRACE(c.what + (direction == 0 ? " undo" : " redo"));
            ASSERT_TRUE(StepReachesItsPage(*this, c, direction));
            const int wrong = WrongRetries(*this, c, direction);
            if (wrong != 0)
                wrongByCase[c.what + (direction == 0 ? " undo" : " redo")] = wrong;
        }
    }
    for (const auto& [what, wrong] : wrongByCase)
        ADD_FAILURE() << what << ": " << wrong << " wrong runs";
    EXPECT_TRUE(wrongByCase.empty());
}

// --- What the painter does next -----------------------------------------------------------
// A press stopped by memory may leave the page part way through the step.
// Whatever comes next, with memory back, must go on from a page the history
// knows: the one before the press, or the one after the step came back
// whole. Every undo and redo after it then walks pages the painter had.

// With memory back: Ctrl+Z down to the oldest step, then Ctrl+Y up to the
// newest, each page checked against the timeline, whose at-th page shows.
bool WalksTimeline(RecordKindRetry& f, const std::vector<TDocState>& pages, int at)
{
    for (int k = at - 1; k >= 0; --k)
        if (!f.Press(0) || SettledStateOf(*f.doc) != pages[k])
            return false;
    if (f.history.CanUndo())
        return false;
    for (std::size_t k = 1; k < pages.size(); ++k)
        if (!f.Press(1) || SettledStateOf(*f.doc) != pages[k])
            return false;
    return !f.history.CanRedo();
}

// Where the page stood before the stopped press, and where the step leaves it.
int PageBeforePress(int direction)
{
    return direction == 0 ? 2 : 1;
}

int PageAfterStep(int direction)
{
    return direction == 0 ? 1 : 2;
}

// The Edit menu's fill of the active layer, or of a layer without pixels
// its opacity, each recording its step over the page as it finds it.
bool EditAfterStop(RecordKindRetry& f, int direction)
{
    TEditContext context;
    context.document = f.doc.get();
    context.history = &f.history;
    try {
        if (IsActiveLayerRaster(context))
            (void)FillSelection(context, 0xff3355aau);
        else
            SetLayerOpacityOp(context, 77);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const TDocState edited = SettledStateOf(*f.doc);
    if (!f.Press(0))
        return false;
    const TDocState base = SettledStateOf(*f.doc);
    int k = -1;
    for (const int at : {PageBeforePress(direction), PageAfterStep(direction)})
        if (base == f.page[at])
            k = at;
    if (k < 0 || edited == base)
        return false;
    std::vector<TDocState> pages(f.page, f.page + k + 1);
    pages.push_back(edited);
    return WalksTimeline(f, pages, k);
}

// The press the other way: it either takes the step that stopped back to
// where it was, or, the stopped press having changed nothing, goes one step
// the other way from there.
bool OtherPressAfterStop(RecordKindRetry& f, int direction)
{
    if (!f.Press(1 - direction))
        return false;
    const TDocState now = SettledStateOf(*f.doc);
    const int before = PageBeforePress(direction);
    int k = -1;
    for (const int at : {before, direction == 0 ? before + 1 : before - 1})
        if (now == f.page[at])
            k = at;
    return k >= 0 && WalksTimeline(f, std::vector<TDocState>(f.page, f.page + 4), k);
}

// Every report passes the throttle and answers stop.
int Stop(TNumberVariant)
{
    TFakeProgressClock::PassWindow();
    return 0;
}

// A filter stopped by the painter: its step, recorded before the run,
// is taken back, and the history must stand as the filter found it.
bool StoppedFilterAfterStop(RecordKindRetry& f, int direction)
{
    const TFakeProgressClock clock;
    TFakeProgressClock::PassWindow();
    TEditContext context;
    context.document = f.doc.get();
    context.history = &f.history;
    try {
        if (ApplyLayerFilter(context, TLensBlurFilter{8, 2.0}, &Stop))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    const TDocState now = SettledStateOf(*f.doc);
    int k = -1;
    for (const int at : {PageBeforePress(direction), PageAfterStep(direction)})
        if (now == f.page[at])
            k = at;
    return k >= 0 && WalksTimeline(f, std::vector<TDocState>(f.page, f.page + 4), k);
}

bool Always(const CMangaDocument&)
{
    return true;
}

// The filter records its step on a 32-bit layer only.
bool Active32(const CMangaDocument& d)
{
    return d.ActiveLayer() && d.ActiveLayer()->kind == kLayer32bpp;
}

struct TAfterStop {
    const char* what;
    bool (*run)(RecordKindRetry&, int direction);
    bool (*applies)(const CMangaDocument&);
};

const TAfterStop kAfterStop[] = {{"an edit", EditAfterStop, Always},
                                 {"a filter stopped", StoppedFilterAfterStop, Active32},
                                 {"the other press", OtherPressAfterStop, Always}};

TEST_F(RecordKindRetry, WhatFollowsAStoppedStepGoesOnFromAPageTheHistoryKnows)
{
    const TMultithreading serial(false);
    std::map<std::string, int> wrongByCase;
    int runs = 0;
    for (const TStepCase& c : StepCases()) {
        for (int direction = 0; direction <= 1; ++direction) {
            const std::string name = c.what + (direction == 0 ? " undo" : " redo");
            Fresh(c, direction);
            int used = 0;
            OffGuiThread([&] { used = CountAllocations([&] { (void)Press(direction); }); });
            for (const TAfterStop& after : kAfterStop)
                for (const TRefusalSweep& sweep : kRefusalSweeps)
                    for (const int at : RefusalPoints(used, 10)) {
                        Fresh(c, direction);
                        if (!after.applies(*doc))
                            continue;
                        ++runs;
                        const TDocState shown = SettledStateOf(*doc);
                        const std::int32_t stamp = history.serial;
                        OffGuiThread([&] {
                            (void)RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { (void)Press(direction); });
                        });
                        // A page changed by the stopped press is shown again.
                        const bool redrawn = SettledStateOf(*doc) == shown || history.serial != stamp;
                        if (!redrawn || !after.run(*this, direction)) {
                            ++wrongByCase[name + ", then " + after.what];
                            ADD_FAILURE() << name << ", then " << after.what << (redrawn ? "" : " (not redrawn)")
                                          << ", " << sweep.what << " " << at << " of " << used;
                        }
                    }
        }
    }
    int total = 0;
    for (const auto& [what, wrong] : wrongByCase) {
        ADD_FAILURE() << what << ": " << wrong << " wrong runs";
        total += wrong;
    }
    EXPECT_EQ(total, 0) << "of " << runs << " runs";
}

// A press whose redo capture finds no memory stops before the page changes:
// nothing shown or saved depends on it, and the history's change stamp,
// which the display, the navigator and the autosave follow, stays.
TEST_F(RecordKindRetry, AnUndoStoppedBeforeThePageChangedLeavesTheChangeStamp)
{
    const TMultithreading serial(false);
    int wrong = 0;
    for (const TStepCase& c : StepCases()) {
        if (c.what != "Pixels32Streamed" && c.what != "Pixels8Streamed" && c.what != "Layer"
            && c.what != "Document")
            continue;
        Fresh(c, 0);
        const TDocState shown = SettledStateOf(*doc);
        const std::int32_t stamp = history.serial;
        bool whole = true;
        OffGuiThread([&] { (void)RunRefusingFrom(0, [&] { whole = Press(0); }); });
        ASSERT_FALSE(whole) << c.what;
        ASSERT_EQ(SettledStateOf(*doc), shown) << c.what;
        if (history.serial != stamp) {
            ++wrong;
            ADD_FAILURE() << c.what << ": the stamp moved";
        }
        ASSERT_TRUE(Press(0));
        EXPECT_NE(history.serial, stamp) << c.what;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace record_kind_retry_test
} // namespace vorn::test
