// The brush panels draw their sample stroke while a stroke is in progress on
// the canvas (a zoom key or a tool option mid-stroke redraws them). Run with
// each of its allocations refused in turn, the sample picture is either the
// one a run with all its memory draws, or plain white and said not drawn, so
// the panel draws it again later; never a part of it passed off as drawn.
// The stroke on the canvas goes on and lands as it would without the preview.
#include "tests/engine/view/editor_fixture.h"

#include "engine/brush/brush_preview.h"
#include "engine/image/image32.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <ostream>
#include <vector>

namespace vorn::test {
namespace brush_preview_refusal_test {

constexpr int kPreviewW = 150;
constexpr int kPreviewH = 60;
constexpr TBpp32 kNotDrawn = 0xffffffffu;
// What the panel showed before: the picture of the brush chosen earlier.
constexpr TBpp32 kEarlierPicture = 0xff204060u;

struct TPreviewCase {
    const char* name;
    int type;
    EAllocations refused;
};

void PrintTo(const TPreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrushPreviewMidStroke : public EditorTest, public ::testing::WithParamInterface<TPreviewCase> {
public:
    void Fresh()
    {
        TearDown();
        SetUp();
        ToolSettings().brushDefault.SetType(GetParam().type);
        ToolSettings().brushDefault.SetSizeParams(14.0, true, false, 0.2);
        Layer().store32.FillRect(30, 20, 60, 50, 0xff3070b0u);
        Layer().RebuildLevels();
        Document().SnapshotActiveLayer();
    }
    void PressAndDrag()
    {
        Mouse(QEvent::MouseButtonPress, 20, 30);
        Mouse(QEvent::MouseMove, 60, 45);
        Mouse(QEvent::MouseMove, 100, 60);
    }
    void DragAndLift()
    {
        Mouse(QEvent::MouseMove, 140, 75);
        Mouse(QEvent::MouseButtonRelease, 150, 90);
    }
    // The preview of the brush being stroked, into a picture that shows the
    // earlier brush; whether it says it drew.
    bool Preview(CImage32& picture)
    {
        picture.Fill(kEarlierPicture);
        bool drawn = false;
        (void)RenderBrushPreview(*ToolSettings().currentBrush, picture, 0, true, 0, nullptr, nullptr, nullptr,
                                 &drawn);
        return drawn;
    }
};

bool Plain(const CImage32& a, TBpp32 colour)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != colour)
                return false;
    return true;
}

TEST_P(BrushPreviewMidStroke, IsWholeOrVisiblyNotDrawnAndLeavesTheStroke)
{
    // Tiles are made on the calling thread, where allocations are refused.
    const TMultithreading serial(false);
    const TPreviewCase& c = GetParam();

    CImage32 whole;
    ASSERT_TRUE(whole.Resize(kPreviewW, kPreviewH));
    Fresh();
    PressAndDrag();
    int used = 0;
    bool drawn = false;
    used = CountAllocations([&] { drawn = Preview(whole); }, c.refused);
    ASSERT_TRUE(drawn);
    ASSERT_FALSE(Plain(whole, kNotDrawn));
    DragAndLift();
    const TDocState stroked = DocumentStateOf(Document());
    ASSERT_GT(used, 0);

    CImage32 picture;
    ASSERT_TRUE(picture.Resize(kPreviewW, kPreviewH));
    int failures = 0;
    for (const int at : RefusalPoints(used, 80)) {
        Fresh();
        PressAndDrag();
        bool said = false;
        const TRefusedRun run = RunRefusingOnly(at, [&] { said = Preview(picture); }, c.refused);
        EXPECT_FALSE(run.threw) << c.name << ": allocation " << at << " of " << used
                                << " refused, the failure left the preview into the stroke's event";
        if (said) {
            EXPECT_TRUE(picture.Equals(whole)) << c.name << ": allocation " << at << " of " << used
                                              << " refused, a picture not drawn whole said drawn";
        } else {
            ++failures;
            EXPECT_TRUE(Plain(picture, kNotDrawn))
                << c.name << ": allocation " << at << " of " << used
                << " refused, a picture not drawn must not show part of one, nor the earlier brush's";
        }
        DragAndLift();
        EXPECT_TRUE(DocumentStateOf(Document()) == stroked)
            << c.name << ": allocation " << at << " refused in the preview changed the stroke";
        EXPECT_FALSE(Tools().strokeTool->strokePending) << c.name << ": allocation " << at;
    }
    EXPECT_GT(failures, 0) << c.name << ": the sweep never met a refusal";
}

INSTANTIATE_TEST_SUITE_P(Brushes, BrushPreviewMidStroke,
                         ::testing::Values(TPreviewCase{"Pen", kBrushPen, EAllocations::kAny},
                                           TPreviewCase{"PenTiles", kBrushPen, EAllocations::kChecked},
                                           TPreviewCase{"Blur", kBrushBlur, EAllocations::kAny},
                                           TPreviewCase{"Eraser", kBrushEraser, EAllocations::kAny},
                                           TPreviewCase{"Watercolour", kBrushWatercolor, EAllocations::kAny}),
                         [](const ::testing::TestParamInfo<TPreviewCase>& info) { return info.param.name; });

} // namespace brush_preview_refusal_test
} // namespace vorn::test
