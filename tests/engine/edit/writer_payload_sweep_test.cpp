// The history's writers, run once with each of their allocations refused in
// turn: a writer that says its step holds its payload leaves a step whose
// undo puts the document back whole, and some refusal makes each say it
// does not. Commands trust the answer to decide whether they may go on.
#include "edit_fixture.h"
#include "record_kind_fixtures.h"
#include "writer_case.h"

#include "engine/document/material_list.h"
#include "engine/history/layer_props.h"
#include "engine/image/image32.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace writer_payload_sweep_test {

// Entries are filled by position: what, record, change, prepare, recordedAfter. A shorter entry
// keeps the do-nothing defaults, so for "Document" the undo is run on an unchanged document and
// must leave it equal to the snapshot.
const std::vector<TWriterCase>& Writers()
{
    // Fills the change slot where a case needs the later fields but has nothing to change after
    // recording.
    const auto none = [](CMangaDocument&) {};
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
             // The rectangle spans the full mask, so the record covers the selection wherever it
             // lies.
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
             // Both layers are passed while they still exist apart; the change then merges the
             // same layer 1, so the indices here and there must agree.
             return h.RecordMergeDown(*d.GetLayer(1), 1, *d.GetLayer(0), 0, false, "M");
         },
         [](CMangaDocument& d) { ASSERT_TRUE(d.MergeDown(1)); }},
        // The layer's material items are part of what its undo puts back.
        {"Layer32WithMaterials",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayer(*d.GetLayer(0), 0, "LM"); },
         [](CMangaDocument& d) { d.GetLayer(0)->materials.Clear(); }, AddMaterials},
        {"LayerDeleted",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerDeleted(*d.GetLayer(0), 0, "Del"); },
         [](CMangaDocument& d) { d.DeleteLayer(0); }, [](CMangaDocument& d) { d.SetActiveLayer(0); }},
        {"LayerOrder", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerOrder(d, 2, 0, "O"); },
         [](CMangaDocument& d) { (void)d.layers.Move(2, 0); }},
        {"LayerTree", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerTree(d, "T"); },
         [](CMangaDocument& d) {
             // Changes both parentage and order, so an undo that restores just one fails the
             // comparison. The parent is set first, because the move can put another layer at
             // index 1.
             d.GetLayer(1)->parentId = 5;
             (void)d.layers.Move(3, 1);
         }},
        {"LayerFlags", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerFlags(d, {0, 2}, "F"); },
         SetLayerFlags},
        // A name past the short-string buffer, so that keeping it asks for
        // memory.
        {"LayerProperties",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const CMangaLayer& layer = *d.GetLayer(0);
             return h.RecordLayerProperties(0, PropsOfLayer(layer), layer.name, "P");
         },
         [](CMangaDocument& d) {
             // Alpha and name both change: a step that claimed its payload but lost the long name
             // would leave "X" behind after the undo.
             d.GetLayer(0)->alpha = 100;
             d.GetLayer(0)->name = L"X";
         },
         [](CMangaDocument& d) { d.GetLayer(0)->name = L"A layer named past the short-string buffer"; }},
        {"LayerOffset",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerOffset(*d.GetLayer(0), 0, 7, 5, "Off"); },
         [](CMangaDocument& d) { d.GetLayer(0)->ApplyOffset(7, 5); }},
        {"LayersOffset",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayersOffset(d, {0, 1}, 7, 5, "Offs"); },
         OffsetTwoLayers},
        {"VectorObject",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // The layer is looked up in the prepared document; object 1 of it is the one the
             // change moves.
             const int index = VectorLayerIndex(d);
             return h.RecordVectorObject(*d.GetLayer(index)->objects.Get(1), index, 1, "V");
         },
         [](CMangaDocument& d) { MoveObject(d, 1, 9, 4); }, AddVectorLayer},
        {"VectorMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             // The writer runs before the change, so the offset 6, 4 describes a move that
             // MoveBothObjects has yet to make.
             return h.RecordVectorMove(*d.GetLayer(index), index, 6, 4, "VM");
         },
         MoveBothObjects,
         AddVectorLayer},
        {"VectorRotate",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             return h.RecordVectorRotate(*d.GetLayer(index), index, 0.5, 100, 90, "VR");
         },
         TurnBothObjects,
         AddVectorLayer},
        {"MaterialAdded",
         [](CMangaHistory& h, const CMangaDocument& d) {
             // AddMaterials has already run as the preparation, so the current item is the one
             // recorded as added. GetCurrent is dereferenced unchecked and relies on that.
             const CMangaLayer& layer = *d.GetLayer(0);
             return h.RecordMaterialAdded(layer, 0, layer.materials.GetCurrent()->image, "MA");
         },
         none, AddMaterials, true},
        {"MaterialDeleted",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordMaterialDeleted(*d.GetLayer(0), 0, "MD"); },
         DeleteCurrentMaterial,
         AddMaterials},
        // A polygon frame, whose corners the record keeps.
        {"MaterialState",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordMaterialState(*d.GetLayer(0), 0, "MS"); },
         ReshapeCurrentFrame,
         AddPolygonFrame},
    };
    return writers;
}

// Runs the sweep below once for each entry of Writers(). Fresh() gives each attempt the same
// starting document, since an earlier attempt may have changed it or left a step behind.
class WriterPayloadSweep : public EditFixture, public ::testing::WithParamInterface<TWriterCase> {
public:
    // A new history too: records keep their lists' memory through Clear,
    // so a reused one would not ask for what a first record does.
    void Fresh()
    {
        // The framework has already called SetUp once before the test body, so the fixture's SetUp
        // must bear being run repeatedly on one object.
        SetUp();
        // Selected before the case's own preparation, so the writers that take MaskOf(d) have a
        // mask to record.
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
        GetParam().prepare(*doc);
        steps = std::make_unique<CMangaHistory>();
    }

    // Null until the first Fresh().
    std::unique_ptr<CMangaHistory> steps;
};

// A clean run counts the writer's allocations, then one attempt is made for each of them. With
// used = 3, the attempts refuse allocation 0, 1 and 2 in turn. An attempt ends in one of three
// ways: the writer throws and is skipped, it admits a short step and is counted, or it claims its
// payload and must prove it by undoing.
TEST_P(WriterPayloadSweep, HeldOnlyWhenItsUndoRestoresWhole)
{
    // Streams are written on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    Fresh();
    // Taken after the preparation and before recording or changing anything. It serves every later
    // attempt too, which holds only while Fresh() builds an equal document each time.
    const TDocState before = StateOf(*doc);
    bool cleanHeld = false;
    // Only the writer runs inside the counted call, so the positions swept below are its own
    // allocations and not those of the setup or the snapshot.
    const int used = CountAllocations([&] { cleanHeld = GetParam().record(*steps, *doc); });
    ASSERT_TRUE(cleanHeld);
    // With no allocations the loop would never run and nothing would be tested.
    ASSERT_GT(used, 0);

    int reportedShort = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        bool held = false;
        // Just this one allocation fails and later ones succeed, so a writer that overlooks the
        // failure can carry on to the end and still claim success.
        const TRefusedRun run = RunRefusingOnly(at, [&] { held = GetParam().record(*steps, *doc); });
        // A bad_alloc out of a writer leaves its record uncommitted, which
        // only a tentative step can take back: not asked of the writers.
        if (run.threw)
            continue;
        // A step known to be short is not undone, as its writer made no promise about it.
        if (!held) {
            ++reportedShort;
            continue;
        }
        // Made outside the refusing call, as are the undo and redo, so a failure below comes from
        // what the step kept.
        GetParam().change(*doc);
        int kind = 0;
        bool complete = false;
        // 0 asks for the undo and 1, further down, for the redo; a zero result means no step was
        // taken. EXPECT lets the sweep go on to the remaining allocations.
        EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, steps.get(), &kind, &complete), 0)
            << GetParam().what << ": allocation " << at;
        if (GetParam().recordedAfter) {
            // Checked here because the redo overwrites the flag. In "MaterialAdded" the snapshot
            // already contains the added item, so the undo alone would not match it.
            EXPECT_TRUE(complete) << GetParam().what << ": allocation " << at;
            EXPECT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, steps.get(), &kind, &complete), 0)
                << GetParam().what << ": allocation " << at;
        }
        EXPECT_TRUE(complete && StateOf(*doc) == before)
            << GetParam().what << ": allocation " << at << " of " << used
            << " refused, the step said it held its payload and its undo did not restore the document";
    }
    // One admitted shortfall is enough. If every refusal either threw or was reported as held, the
    // count stays 0 and the test fails, as the false answer was never seen.
    EXPECT_GT(reportedShort, 0) << GetParam().what << ": no refusal made the writer say its step fell short";
}

// Each case's text becomes part of its test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Writers, WriterPayloadSweep, ::testing::ValuesIn(Writers()),
                         [](const ::testing::TestParamInfo<TWriterCase>& info) { return std::string(info.param.what); });

} // namespace writer_payload_sweep_test
} // namespace vorn::test
