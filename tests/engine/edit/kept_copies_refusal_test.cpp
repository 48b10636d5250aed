// Copies the editing commands keep beside a layer, put back or refreshed
// when memory runs out: the active layer's backup after a gradient that did
// not land (the next stroke draws beside it and records its undo step from
// it), and a folder member's store kept by a cutting lift, put back on
// cancel after the member was resized. With allocations refused from each
// point on, the copy must come out whole once memory is back.
#include "edit_fixture.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/gradient_kernels.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn::test {
namespace kept_copies_refusal_test {

class KeptCopiesRefusal : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        settings.SetForeColor(0xff000000u);
        settings.SetBackColor(0xffffffffu);
        settings.gradientType = kGradientForeToBack;
        context.toolSettings = &settings;
    }
    CToolSettings settings;
};

// Pixels of the active layer's backup that differ from its store.
int BackupDifferences(CMangaDocument& doc)
{
    const CMangaLayer& layer = *doc.ActiveLayer();
    int wrong = 0;
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x) {
            if (layer.kind == kLayer32bpp)
                wrong += doc.Backup32().GetPixel(x, y) != layer.store32.GetPixel(x, y);
            else if (layer.kind == kLayer8bpp)
                wrong += doc.Backup8().GetPixel(x, y) != layer.store8.GetPixel(x, y);
            else
                wrong += doc.Backup1().GetPixel(x, y) != layer.store1.GetPixel(x, y);
        }
    return wrong;
}

TEST_F(KeptCopiesRefusal, AGradientThatDidNotLandLeavesTheBackupEqualToTheLayer)
{
    const TMultithreading serial(false);
    const struct {
        const char* name;
        int layer;
    } cases[] = {{"32-bit", 0}, {"8-bit", 1}, {"1-bit", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&] { DrawGradation(context, 0, 0, kDocW, kDocH / 2, nullptr); };
        SetUp();
        doc->SetActiveLayer(c.layer);
        // Picture and tile blocks: refusing Qt's own allocations as the
        // command sets the wait cursor would break Qt, not the command.
        const int used = CountAllocations(draw, EAllocations::kChecked);
        ASSERT_EQ(BackupDifferences(*doc), 0);
        int wrong = 0;
        for (const TRefusalSweep& sweep : kRefusalSweeps)
            for (int at = 0; at <= used; ++at) {
                SetUp();
                doc->SetActiveLayer(c.layer);
                (void)RunRefusing(at, sweep.refusals, EAllocations::kChecked, draw);
                const int differences = BackupDifferences(*doc);
                wrong += differences != 0 ? 1 : 0;
                EXPECT_EQ(differences, 0) << sweep.what << " " << at;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(KeptCopiesRefusal, AFolderMemberResizedSinceTheLiftGetsItsKeptStoreBackWhole)
{
    // The kept store: pixels over several tiles, a uniform run kept as fills,
    // and a size unlike the member's.
    TiledImage32 want;
    ASSERT_TRUE(want.Resize(kDocW + 70, kDocH + 30));
    ASSERT_TRUE(want.FillRect(0, 0, 260, 200, 0xff204080u));
    for (int y = 5; y < kDocH + 20; y += 3)
        for (int x = 7; x < kDocW + 60; x += 5)
            want.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 977 + y * 131));
    const auto paste = [&](CFreeTransform& transform) { transform.PasteBack(*doc, *doc->GetLayer(5)); };
    const auto ready = [&](CFreeTransform& transform) {
        SetUp();
        auto kept = std::make_unique<CMangaLayer>();
        kept->kind = kLayer32bpp;
        kept->id = doc->GetLayer(4)->id;
        ASSERT_TRUE(kept->store32.Assign(want));
        transform.savedLayers.push_back(std::move(kept));
    };
    int used = 0;
    {
        CFreeTransform transform;
        ready(transform);
        used = CountAllocations([&] { paste(transform); });
        ASSERT_EQ(StoreDifferences(doc->GetLayer(4)->store32, want), 0);
    }
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 40)) {
            CFreeTransform transform;
            ready(transform);
            (void)RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { paste(transform); });
            const int differences = StoreDifferences(doc->GetLayer(4)->store32, want);
            wrong += differences != 0 ? 1 : 0;
            EXPECT_EQ(differences, 0) << sweep.what << " " << at;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace kept_copies_refusal_test
} // namespace vorn::test
