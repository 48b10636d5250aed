// The history's writers, run once with each of their allocations refused in
// turn: a writer that says its step holds its payload leaves a step whose
// undo puts the document back whole, and some refusal makes each say it
// does not. Commands trust the answer to decide whether they may go on.
#include "edit_fixture.h"

#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace writer_payload_sweep_test {

struct TWriterCase {
    const char* what;
    // Records one step of the fixture's document; whether it holds its
    // payload.
    std::function<bool(CMangaHistory&, const CMangaDocument&)> record;
    // The change the step was recorded for, where its undo needs one.
    std::function<void(CMangaDocument&)> change = [](CMangaDocument&) {};
};

void PrintTo(const TWriterCase& c, std::ostream* os)
{
    *os << c.what;
}

const CMangaSelection& MaskOf(const CMangaDocument& d)
{
    return *d.CurrentSelectionMask();
}

const std::vector<TWriterCase>& Writers()
{
    static const std::vector<TWriterCase> writers = {
        {"Document", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordDocument(d, "D"); }},
        {"Layer32", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayer(*d.GetLayer(0), 0, "L"); }},
        {"Layer8", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayer(*d.GetLayer(1), 1, "L"); }},
        {"LayerAndSelection",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordLayerAndSelection(*d.GetLayer(2), 2, MaskOf(d), "LS");
         }},
        {"LayerRange", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerRange(d, 0, 2, "R"); }},
        {"LayerList",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerList(d, {0, 2, 4}, "List"); }},
        {"Selection",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const TiledImage8& mask = MaskOf(d).mask;
             return h.RecordSelection(mask, TRect(0, 0, mask.width, mask.height), d.masks.CurrentIndex(),
                                      MaskOf(d).shape, "S");
         }},
        {"SelectionCopy",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordSelectionCopy(*d.GetLayer(0), 0, MaskOf(d), TRect(5, 5, 250, 150), "SC");
         }},
        {"SelectionMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordSelectionMove(*d.GetLayer(1), 1, TRect(5, 5, 250, 150), "SM");
         }},
        {"MergeDown",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordMergeDown(*d.GetLayer(1), 1, *d.GetLayer(0), 0, false, "M");
         },
         [](CMangaDocument& d) { ASSERT_TRUE(d.MergeDown(1)); }},
    };
    return writers;
}

class WriterPayloadSweep : public EditFixture, public ::testing::WithParamInterface<TWriterCase> {
public:
    void Fresh()
    {
        SetUp();
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
    }
};

TEST_P(WriterPayloadSweep, HeldOnlyWhenItsUndoRestoresWhole)
{
    // Streams are written on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    Fresh();
    const TDocState before = StateOf(*doc);
    bool cleanHeld = false;
    const int used = CountAllocations([&] { cleanHeld = GetParam().record(history, *doc); });
    ASSERT_TRUE(cleanHeld);
    ASSERT_GT(used, 0);

    int reportedShort = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        bool held = false;
        const TRefusedRun run = RunRefusingOnly(at, [&] { held = GetParam().record(history, *doc); });
        // A bad_alloc out of a writer leaves its record uncommitted, which
        // only a tentative step can take back: not asked of the writers.
        if (run.threw)
            continue;
        if (!held) {
            ++reportedShort;
            continue;
        }
        GetParam().change(*doc);
        int kind = 0;
        bool complete = false;
        EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0)
            << GetParam().what << ": allocation " << at;
        EXPECT_TRUE(complete && StateOf(*doc) == before)
            << GetParam().what << ": allocation " << at << " of " << used
            << " refused, the step said it held its payload and its undo did not restore the document";
    }
    EXPECT_GT(reportedShort, 0) << GetParam().what << ": no refusal made the writer say its step fell short";
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterPayloadSweep, ::testing::ValuesIn(Writers()),
                         [](const ::testing::TestParamInfo<TWriterCase>& info) { return std::string(info.param.what); });

} // namespace writer_payload_sweep_test
} // namespace vorn::test
