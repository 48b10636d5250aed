// The bucket fill and the magic wand, run once with each of their checked
// allocations refused in turn: the region's store, the layer copy the
// region is found on, the grown region, the tiles the paint or the
// selection needs. A run
// either ends as memory running out with the document and the undo list as
// they were, or gives exactly what a run with all its memory gives. (The
// program's failing operator new comes from whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/auto_select.h"
#include "engine/edit/bucket_fill.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>

namespace vorn::test {
namespace fill_region_refusal_test {

struct TRegionCase {
    const char* what;
    // Sets the document and the settings up, before the sweep.
    std::function<void(CMangaDocument&, CToolSettings&)> prepare;
    std::function<void(const TEditContext&)> command;
};

void PrintTo(const TRegionCase& c, std::ostream* os)
{
    *os << c.what;
}

// The 32-bit layer moved off the canvas origin, so that the layer is read
// through a copy at its offset.
void OffsetBase(CMangaDocument& doc)
{
    doc.GetLayer(0)->ofsx = 7;
    doc.GetLayer(0)->ofsy = 5;
    doc.SetActiveLayer(0);
}

// A drawn frame on the 32-bit layer, which the wand reads over the layer's
// own pixels.
void FramedBase(CMangaDocument& doc)
{
    TMaterialState frame;
    frame.x0 = 20;
    frame.y0 = 20;
    frame.x1 = 220;
    frame.y1 = 170;
    frame.fw = 4;
    frame.color = 0xff102030u;
    doc.GetLayer(0)->materials.AddFrame(frame, true, true);
    doc.SetActiveLayer(0);
}

// A frame on a new vector layer, active: the wand reads the layer's objects
// drawn into a picture of the page.
void VectorBase(CMangaDocument& doc)
{
    int index = 0;
    CMangaLayer* layer = doc.AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* frame = doc.AddVectorObject(layer, -1);
    ASSERT_NE(frame, nullptr);
    frame->SetRectFrame(20, 20, 210, 150, 3);
    doc.SetActiveLayer(index);
}

void Bucket(const TEditContext& c)
{
    BucketFill(c, 250, 180, 0xffcc2200u);
}

void Wand(const TEditContext& c)
{
    (void)SelectAuto(c, 100, 80, 0, 0, nullptr);
}

const std::vector<TRegionCase>& Cases()
{
    static const std::vector<TRegionCase> cases = {
        {"bucket over the composite into the folder's layer",
         [](CMangaDocument&, CToolSettings& s) { s.bucketTarget = 0; }, Bucket},
        {"bucket over the composite with a selection",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.bucketTarget = 0;
             doc.CurrentSelectionMask()->mask.FillRect(150, 20, 140, 170, 255);
         },
         Bucket},
        {"bucket on an offset layer",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.bucketTarget = 1;
             OffsetBase(doc);
         },
         Bucket},
        {"bucket on the 8-bit layer",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.bucketTarget = 1;
             doc.SetActiveLayer(1);
         },
         Bucket},
        {"bucket closing gaps on an offset layer",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.bucketTarget = 1;
             s.bucketLeakGap = 2;
             OffsetBase(doc);
         },
         Bucket},
        {"wand over the composite", [](CMangaDocument&, CToolSettings& s) { s.wandTarget = 0; }, Wand},
        {"wand on a layer with a frame",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.wandTarget = 1;
             FramedBase(doc);
         },
         Wand},
        {"wand on a vector layer",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.wandTarget = 1;
             VectorBase(doc);
         },
         Wand},
        {"wand closing gaps on a layer with a frame",
         [](CMangaDocument& doc, CToolSettings& s) {
             s.wandTarget = 1;
             s.wandLeakGap = 2;
             FramedBase(doc);
         },
         Wand},
    };
    return cases;
}

class FillRegionRefusal : public EditFixture, public ::testing::WithParamInterface<TRegionCase> {};

TEST_P(FillRegionRefusal, RunsOutOfMemoryWithNothingChangedOrGivesTheWholeResult)
{
    // Everything the command allocates is taken on the calling thread.
    const TMultithreading serial(false);
    const TRegionCase& c = GetParam();
    CToolSettings settings;
    settings.bucketPointCheck = false;
    c.prepare(*doc, settings);
    context.toolSettings = &settings;
    const TDocState before = StateOf(*doc);

    const int used = CountAllocations([&] { c.command(context); }, EAllocations::kChecked);
    const TDocState whole = StateOf(*doc);
    const int wholeSteps = history.count;
    ASSERT_NE(whole, before) << "the command changed nothing";
    ASSERT_EQ(wholeSteps, 1);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        SetUp();
        CToolSettings refusedSettings;
        refusedSettings.bucketPointCheck = false;
        c.prepare(*doc, refusedSettings);
        context.toolSettings = &refusedSettings;
        const TRefusedRun run = RunRefusingOnly(at, [&] { c.command(context); }, EAllocations::kChecked);
        const TDocState after = StateOf(*doc);
        if (run.threw) {
            ++failures;
            EXPECT_TRUE(after == before && history.count == 0)
                << c.what << ": allocation " << at << " of " << used
                << " refused, out of memory reported with the document or the undo list changed";
            continue;
        }
        EXPECT_TRUE(after == whole && history.count == wholeSteps)
            << c.what << ": allocation " << at << " of " << used
            << " refused, no failure reported and the result is not the whole one";
    }
    EXPECT_GT(failures, 0) << c.what << ": no refusal reached the command";
}

INSTANTIATE_TEST_SUITE_P(Commands, FillRegionRefusal, ::testing::ValuesIn(Cases()), CaseName<TRegionCase>);

// The wand on the second layer's bits, which records no step: left of a
// wall of bits, grown and smoothed.
class BitLayerWandRefusal : public EditFixture {
public:
    void Prepare(CToolSettings& settings)
    {
        settings.wandAA = true;
        context.toolSettings = &settings;
        doc->GetLayer(1)->store1.FillRect(150, 0, 6, kDocH, 1);
    }
    void Select() { (void)SelectAutoBitLayer(context, 30, 40, 0, 3, nullptr); }
};

TEST_F(BitLayerWandRefusal, RunsOutOfMemoryWithTheSelectionAsItWasOrSelectsTheWholeRegion)
{
    const TMultithreading serial(false);
    CToolSettings settings;
    Prepare(settings);
    const TDocState before = StateOf(*doc);
    const int used = CountAllocations([&] { Select(); }, EAllocations::kChecked);
    const TDocState whole = StateOf(*doc);
    ASSERT_NE(whole, before) << "the wand selected nothing";
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        SetUp();
        CToolSettings refusedSettings;
        Prepare(refusedSettings);
        const TRefusedRun run = RunRefusingOnly(at, [&] { Select(); }, EAllocations::kChecked);
        const TDocState after = StateOf(*doc);
        EXPECT_EQ(history.count, 0);
        if (run.threw) {
            ++failures;
            EXPECT_TRUE(after == before) << "allocation " << at << " of " << used
                                         << " refused, out of memory reported with the selection changed";
            continue;
        }
        EXPECT_TRUE(after == whole) << "allocation " << at << " of " << used
                                    << " refused, no failure reported and the selection is not the whole one";
    }
    EXPECT_GT(failures, 0);
}

} // namespace fill_region_refusal_test
} // namespace vorn::test
