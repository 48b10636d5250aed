// Image Size of a page whose layer's content was moved out along both axes.
// No side of the scaled store is past the largest one, yet its grid holds
// more tiles than any store may: the resize must refuse before it
// records a step, without taking that memory, instead of running out of it
// part way. The resize runs in a child whose memory is capped.
#include "edit_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/layer_move_commands.h"
#include "support/capped_child.h"
#include "support/layer_bytes.h"

#include <cstdint>
#include <vector>

namespace vorn::test {
namespace image_scale_reach_test {

constexpr std::int64_t kAllowance = std::int64_t{256} << 20;
constexpr int kTimeoutMs = 20000;
// Content a little way out both ways, scaled to the largest canvas: its
// store, scaled, would need more tiles than the largest store a move makes.
constexpr int kDiagonal = 8000;
constexpr int kScale = kMaxDocumentSide / kDocW;

// What the resize did in the child.
enum EChildValue { kKeepsContent, kResized, kStepsAdded, kPageKept };

class FarImageScale : public EditFixture {};

TEST_F(FarImageScale, ScalingContentOutBothWaysToTheLargestCanvasRefusesBeforeRecording)
{
    doc->SetActiveLayer(2);
    const TMoveReach reach = MoveLayersBy(context, kDiagonal, kDiagonal);
    ASSERT_FALSE(reach.CutShort());
    const CMangaLayer& layer = *doc->GetLayer(2);
    ASSERT_GT(layer.GetWidth(), kDiagonal);
    ASSERT_GT(layer.GetHeight(), kDiagonal);
    // Every layer's placement and painted part, read without walking the
    // far store's every pixel.
    const auto pageOf = [this] {
        std::vector<TLayerBytes> page;
        for (int i = 0; i < doc->LayerCount(); ++i)
            page.push_back(BytesOf(*doc->GetLayer(i)));
        return page;
    };
    const std::vector<TLayerBytes> before = pageOf();

    const ::test::ChildRun run = ::test::runCapped(
        kAllowance,
        [&] {
            ::test::ChildValues v{};
            v[kKeepsContent] = ImageScaleKeepsContent(*doc, kScale * kDocW, kScale * kDocH);
            const int steps = history.count;
            v[kResized] = ResampleImageCommand(context, kScale * kDocW, kScale * kDocH, 72, nullptr);
            v[kStepsAdded] = history.count - steps;
            v[kPageKept] = doc->width == kDocW && doc->height == kDocH && pageOf() == before;
            return v;
        },
        kTimeoutMs);
    ASSERT_TRUE(run.reported) << "the resize ran out of memory or time instead of refusing";
    EXPECT_EQ(run.values[kKeepsContent], 0);
    EXPECT_EQ(run.values[kResized], 0);
    EXPECT_EQ(run.values[kStepsAdded], 0) << "no step for a refused resize";
    EXPECT_EQ(run.values[kPageKept], 1) << "the page as it was";
}

} // namespace image_scale_reach_test
} // namespace vorn::test
