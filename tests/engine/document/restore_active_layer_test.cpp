// The active layer put back from its backup while memory runs out at each
// allocation in turn: the layer either holds the backup whole and the call
// says so, or is as it was and the call says it failed. A copy that lost
// tiles part way left the layer with holes where neither was true.
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/layer_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace vorn::test {
namespace restore_active_layer_test {

constexpr int kW = 300;
constexpr int kH = 200;

struct TKindCase {
    const char* what;
    std::uint32_t kind;
};

std::ostream& operator<<(std::ostream& os, const TKindCase& c)
{
    return os << c.what;
}

// Paints a rectangle of the layer's store with a value its depth holds.
void Paint(CMangaLayer& layer, int x, int y, int w, int h)
{
    switch (layer.kind) {
    case kLayer8bpp:
        (void)layer.store8.FillRect(x, y, w, h, 180);
        break;
    case kLayer1bpp:
        (void)layer.store1.FillRect(x, y, w, h, 1);
        break;
    default:
        (void)layer.store32.FillRect(x, y, w, h, 0xff204060u);
        break;
    }
}

class RestoreActiveLayer : public ::testing::TestWithParam<TKindCase> {
protected:
    // A layer whose backup holds one rectangle and whose store another;
    // the pixels of each.
    void Build(CMangaDocument& doc, TLayerBytes& backup, TLayerBytes& painted)
    {
        BuildLayers(doc, {{GetParam().kind, 1, -1}}, kW, kH);
        CMangaLayer& layer = *doc.ActiveLayer();
        Paint(layer, 10, 10, 200, 120);
        doc.SnapshotActiveLayer();
        backup = BytesOf(layer);
        Paint(layer, 100, 60, 190, 130);
        painted = BytesOf(layer);
        ASSERT_FALSE(backup == painted);
    }
};

TEST_P(RestoreActiveLayer, HoldsTheBackupWholeOrStaysAsItWasAndSaysWhich)
{
    int allocations = 0;
    {
        CMangaDocument doc(nullptr, nullptr);
        TLayerBytes backup;
        TLayerBytes painted;
        Build(doc, backup, painted);
        allocations = CountAllocations([&] { ASSERT_TRUE(doc.RestoreActiveLayer()); });
        EXPECT_TRUE(BytesOf(*doc.ActiveLayer()) == backup);
    }
    ASSERT_GT(allocations, 0);
    int failed = 0;
    for (int allowed = 0; allowed <= allocations; ++allowed) {
        CMangaDocument doc(nullptr, nullptr);
        TLayerBytes backup;
        TLayerBytes painted;
        Build(doc, backup, painted);
        bool restored = false;
        const TRefusedRun run = RunRefusingFrom(allowed, [&] { restored = doc.RestoreActiveLayer(); });
        ASSERT_FALSE(run.threw) << "refused from allocation " << allowed;
        const TLayerBytes now = BytesOf(*doc.ActiveLayer());
        if (restored) {
            EXPECT_TRUE(now == backup) << "said restored, refused from allocation " << allowed;
        } else {
            ++failed;
            EXPECT_TRUE(now == painted) << "said failed, refused from allocation " << allowed;
        }
    }
    EXPECT_GT(failed, 0) << "some refusal made the restore fail";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestoreActiveLayer,
                         ::testing::Values(TKindCase{"k32bit", kLayer32bpp}, TKindCase{"k8bit", kLayer8bpp},
                                           TKindCase{"k1bit", kLayer1bpp}),
                         ::testing::PrintToStringParamName());

} // namespace restore_active_layer_test
} // namespace vorn::test
