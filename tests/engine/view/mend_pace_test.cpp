// The canvas's pause between tries at mending what it shows, while memory
// stays short: one document whose mending failed must not hold back the
// mending of another. (The program's failing operator new comes from
// stroke_whole_sweep_test.cpp.)
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/view/display_compositor.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn::test {
namespace mend_pace_test {

// A document whose one layer's watercolour edge was drawn with every checked
// allocation refused, so that it waits to be mended.
std::unique_ptr<CMangaDocument> IncompleteEdgeDocument(CEngineSettings& settings)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, &settings);
    BuildLayers(*doc, {{kLayer32bpp, 1, -1}}, 256, 256);
    CMangaLayer& layer = *doc->GetLayer(0);
    layer.effect = 1;
    layer.wcEdgePx = 3;
    (void)layer.store32.FillRect(40, 40, 150, 120, 0xff336699u);
    (void)RunRefusing(0, -1, EAllocations::kChecked, [&] { layer.RebuildLevels(); });
    return doc;
}

TEST(MendPace, OneDocumentsFailedMendDoesNotHoldBackAnother)
{
    const TMultithreading serial(false);
    CEngineSettings settings;
    const auto failing = IncompleteEdgeDocument(settings);
    const auto other = IncompleteEdgeDocument(settings);
    ASSERT_TRUE(failing->GetLayer(0)->edgeLevels.incomplete);
    ASSERT_TRUE(other->GetLayer(0)->edgeLevels.incomplete);

    // A try that memory still refuses leaves the first document incomplete.
    (void)RunRefusing(0, -1, EAllocations::kChecked, [&] { (void)MendShownLevels(*failing); });
    ASSERT_TRUE(failing->GetLayer(0)->edgeLevels.incomplete);

    // Memory is back: the other document is mended at once.
    EXPECT_TRUE(MendShownLevels(*other));
    EXPECT_FALSE(other->GetLayer(0)->edgeLevels.incomplete);
    // The first is mended once it is asked without the pause.
    EXPECT_TRUE(MendShownLevels(*failing, false));
    EXPECT_FALSE(failing->GetLayer(0)->edgeLevels.incomplete);
}

} // namespace mend_pace_test
} // namespace vorn::test
