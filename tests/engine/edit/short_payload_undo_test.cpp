// A writer that runs out of memory says so, but its step is recorded all the
// same (a command inside a span may keep it): its undo must then report the
// restore incomplete, never put back part of what was recorded as if it
// were the whole. Each writer runs once with each of its allocations
// refused in turn; a step that stands is undone (and, for a step recorded
// after its change, redone) with all the memory it wants.
#include "edit_fixture.h"
#include "record_kind_fixtures.h"
#include "writer_case.h"

#include "engine/document/material_list.h"
#include "engine/history/layer_props.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace short_payload_undo_test {

using TShortCase = TWriterCase;

// Pixels that differ in every tile, so that a tile missing from a copy
// reads as other pixels.
void Speckle(CMangaDocument& d)
{
    TiledImage32& store = d.GetLayer(0)->store32;
    for (int y = 0; y < store.height; y += 7)
        for (int x = (y / 7) % 5; x < store.width; x += 5)
            store.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 131 + y * 7));
    d.GetLayer(0)->RebuildLevels();
}

void WipeCopiedArea(CMangaDocument& d)
{
    ASSERT_TRUE(d.GetLayer(0)->store32.FillRect(5, 5, 250, 150, 0xff00ff00u));
    d.GetLayer(0)->RebuildLevels();
}

const std::vector<TShortCase>& Cases()
{
    static const std::vector<TShortCase> cases = {
        {"SelectionMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordSelectionMove(*d.GetLayer(0), 0, TRect(5, 5, 250, 150), "SM");
         },
         WipeCopiedArea, Speckle},
        {"SelectionCopy",
         [](CMangaHistory& h, const CMangaDocument& d) {
             return h.RecordSelectionCopy(*d.GetLayer(0), 0, MaskOf(d), TRect(5, 5, 250, 150), "SC");
         },
         [](CMangaDocument& d) {
             WipeCopiedArea(d);
             d.CurrentSelectionMask()->mask.Clear();
         },
         Speckle},
        {"MaterialAdded", [](CMangaHistory& h, const CMangaDocument& d) {
             const CMangaLayer& layer = *d.GetLayer(0);
             return h.RecordMaterialAdded(layer, 0, layer.materials.GetCurrent()->image, "MA");
         },
         [](CMangaDocument&) {}, AddMaterials, true},
        {"MaterialDeleted",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordMaterialDeleted(*d.GetLayer(0), 0, "MD"); },
         DeleteCurrentMaterial, AddMaterials},
        // A polygon frame, whose corners the record keeps.
        {"MaterialState",
         [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordMaterialState(*d.GetLayer(0), 0, "MS"); },
         ReshapeCurrentFrame, AddPolygonFrame},
        {"VectorMove",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             return h.RecordVectorMove(*d.GetLayer(index), index, 6, 4, "VM");
         },
         MoveBothObjects, AddVectorLayer},
        {"VectorRotate",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const int index = VectorLayerIndex(d);
             return h.RecordVectorRotate(*d.GetLayer(index), index, 0.5, 100, 90, "VR");
         },
         TurnBothObjects, AddVectorLayer},
        {"LayerTree", [](CMangaHistory& h, const CMangaDocument& d) { return h.RecordLayerTree(d, "T"); },
         [](CMangaDocument& d) {
             d.GetLayer(1)->parentId = 5;
             (void)d.layers.Move(3, 1);
         }},
        // A name past the short-string buffer, so that keeping it asks for
        // memory.
        {"LayerProperties",
         [](CMangaHistory& h, const CMangaDocument& d) {
             const CMangaLayer& layer = *d.GetLayer(0);
             return h.RecordLayerProperties(0, PropsOfLayer(layer), layer.name, "P");
         },
         [](CMangaDocument& d) {
             d.GetLayer(0)->alpha = 100;
             d.GetLayer(0)->name = L"X";
         },
         [](CMangaDocument& d) { d.GetLayer(0)->name = L"A layer named past the short-string buffer"; }},
    };
    return cases;
}

class ShortPayloadUndo : public EditFixture, public ::testing::WithParamInterface<TShortCase> {
public:
    void Fresh()
    {
        SetUp();
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
        GetParam().prepare(*doc);
        steps = std::make_unique<CMangaHistory>();
        // Copies of tiles would be exchanged, not copied: the copies a
        // writer makes of its own are what this sweep refuses.
        steps->holdTiles = false;
    }

    std::unique_ptr<CMangaHistory> steps;
};

TEST_P(ShortPayloadUndo, AStepThatFellShortNeverUndoesAsWhole)
{
    const TMultithreading serial(false);
    Fresh();
    const int used = CountAllocations([&] { (void)GetParam().record(*steps, *doc); });
    ASSERT_GT(used, 0);
    int fellShort = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps) {
        int points = 0;
        int reportedShort = 0;
        int shortAsWhole = 0;
        for (const int at : RefusalPoints(used, 200)) {
            Fresh();
            const TDocState before = StateOf(*doc);
            bool held = true;
            const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny,
                                                [&] { held = GetParam().record(*steps, *doc); });
            // A bad_alloc leaves the record uncommitted: no step stands.
            if (run.threw || steps->count == 0 || held)
                continue;
            ++points;
            GetParam().change(*doc);
            int kind = 0;
            bool complete = false;
            (void)UndoRedoStep(0, nullptr, doc.get(), nullptr, steps.get(), &kind, &complete);
            if (GetParam().recordedAfter && complete)
                (void)UndoRedoStep(1, nullptr, doc.get(), nullptr, steps.get(), &kind, &complete);
            if (!complete)
                ++reportedShort;
            else if (StateOf(*doc) != before)
                ++shortAsWhole;
        }
        SCOPED_TRACE(sweep.what);
        EXPECT_EQ(shortAsWhole, 0) << GetParam().what << ": " << shortAsWhole << " of " << points
                                   << " steps that fell short undid as whole without the document as recorded";
        fellShort += points;
    }
    EXPECT_GT(fellShort, 0) << GetParam().what << ": no refusal left a step that fell short";
}

INSTANTIATE_TEST_SUITE_P(Writers, ShortPayloadUndo, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TShortCase>& info) { return std::string(info.param.what); });

} // namespace short_payload_undo_test
} // namespace vorn::test
