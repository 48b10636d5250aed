// The canvas rendered once with each of its checked allocations refused in
// turn (the composited folder's buffer and the clipping group's among
// them), then updated once more with memory back, by a change far from
// what went short: the canvas must then show what a render with all its
// memory shows, never keep an area drawn short. (The program's failing
// operator new comes from stroke_whole_sweep_test.cpp.)
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace vorn::test {
namespace pending_redraw_test {

constexpr int kViewW = 300;
constexpr int kViewH = 200;

struct TPendingCase {
    const char* name;
    // The display tile cache and the margin picture on.
    bool buffered;
    // The render whose allocations are refused.
    std::function<void(CMangaView&)> first;
    // The later update, with memory back.
    std::function<void(CMangaView&)> later;
};

void PrintTo(const TPendingCase& c, std::ostream* os)
{
    *os << c.name;
}

void Quick(CMangaView& view)
{
    TRedrawOptions options = MakeRedrawOptions(true, false, false, true, true, true);
    view.RedrawWithOptions(options);
}

const std::vector<TPendingCase>& Cases()
{
    static const std::vector<TPendingCase> cases = {
        // A pointer move repaints a few pixels in a corner.
        {"WholeRenderThenASmallRect", false, [](CMangaView& view) { view.Redraw(); },
         [](CMangaView& view) {
             TRedrawOptions options = MakeRedrawOptions(true, true, false, true, true, true);
             view.RedrawRect(0, 0, 3, 3, options);
         }},
        // The turned view composes into a backdrop larger than the display.
        {"TurnedRenderThenASmallRect", false,
         [](CMangaView& view) {
             view.transform->SetAngle(kTwoPi / 12.0);
             view.Redraw();
         },
         // Smoothed as the whole render is.
         [](CMangaView& view) {
             TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
             view.RedrawRect(0, 0, 3, 3, options);
         }},
        // A pan by a few pixels shifts the margin picture in.
        {"QuickRenderThenASmallPan", true, Quick,
         [](CMangaView& view) {
             view.transform->SetScroll(12.0, -5.0);
             Quick(view);
         }},
    };
    return cases;
}

class PendingRedraw : public ::testing::TestWithParam<TPendingCase> {
protected:
    // A fresh document and a view of it, sized before anything is refused.
    void Fresh()
    {
        settings = std::make_unique<CEngineSettings>();
        settings->showGrid = false;
        settings->useTileCache = GetParam().buffered;
        settings->useMarginBuffer = GetParam().buffered;
        doc = std::make_unique<CMangaDocument>(nullptr, settings.get());
        BuildViewDocument(*doc);
        view = std::make_unique<CMangaView>();
        view->SetDocument(doc.get());
        view->Resize(kViewW, kViewH);
    }

    std::unique_ptr<CEngineSettings> settings;
    std::unique_ptr<CMangaDocument> doc;
    std::unique_ptr<CMangaView> view;
};

TEST_P(PendingRedraw, ALaterUpdateShowsTheWholeRender)
{
    // Everything is composed on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    const TPendingCase& c = GetParam();
    Fresh();
    const int used = CountAllocations([&] { c.first(*view); }, EAllocations::kChecked);
    c.later(*view);
    const CImage32 whole(*view->displayImage);
    ASSERT_GT(used, 0);

    int refused = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        refused += RunRefusingOnly(at, [&] { c.first(*view); }, EAllocations::kChecked).refused;
        c.later(*view);
        const CImage32 shown(*view->displayImage);
        EXPECT_TRUE(shown.Equals(whole))
            << c.name << ": allocation " << at << " of " << used
            << " refused, the canvas still shows other pixels after a later update";
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Renders, PendingRedraw, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TPendingCase>& info) { return info.param.name; });

} // namespace pending_redraw_test
} // namespace vorn::test
