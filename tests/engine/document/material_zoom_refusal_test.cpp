// The quick redraw of one overlay level while a material item is dragged
// (RenderForZoom), with memory refused at each of its allocations in turn:
// the levels it redraws show what a redraw with all its memory shows, or
// the overlay carries the mark, so that the canvas renders it whole before
// showing it again and then shows what a full render shows. A level left
// half drawn without the mark would show until the drag ends.
#include "engine/document/material_list.h"

#include "engine/image/image32.h"
#include "tests/engine/document/material_states.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace material_zoom_refusal_test {

// Several tiles on every level the cases redraw.
constexpr int kW = 1024;
constexpr int kH = 768;

CImage32 Varied(int w, int h, int seed)
{
    CImage32 pixels;
    EXPECT_TRUE(pixels.Resize(w, h));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            *pixels.PixelPtr(u, v) = 0xff000000u | (static_cast<std::uint32_t>(u * 7 + v * 13 + seed) * 2654435761u >> 8);
    return pixels;
}

// A frame (which the quick redraw leaves out) and two pictures, one of them
// scaled and turned, rendered whole; then the turned one dragged, as the
// path tool moves the current item before it redraws.
std::unique_ptr<CMangaMaterialList> DraggedList()
{
    auto list = std::make_unique<CMangaMaterialList>();
    list->ResizeOverlay(kW, kH);
    list->AddFrame(Rect(20, 20, 1000, 740, 3), true, false);
    EXPECT_TRUE(list->AddBitmap(Varied(300, 200, 1), Placement(250, 200), false));
    EXPECT_TRUE(list->AddBitmap(Varied(260, 180, 2), Placement(600, 450, 1.5, 0.75, 0.4), false));
    list->Render();
    EXPECT_FALSE(list->overlayIncomplete);
    list->GetCurrent()->state.x += 137;
    list->GetCurrent()->state.y -= 61;
    return list;
}

// Level n of the overlay's pyramid (0 the overlay) read pixel by pixel.
std::vector<TBpp32> LevelPixels(const CMangaMaterialList& list, int n)
{
    const TiledImage32& level = n == 0 ? list.overlay : *list.levels.levels[n - 1];
    std::vector<TBpp32> pixels;
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
            pixels.push_back(level.GetPixel(x, y));
    return pixels;
}

struct TZoomCase {
    const char* name;
    double zoom;
    // The level the zoom redraws; the quick redraw halves it into the next.
    int level;
};

void PrintTo(const TZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class MaterialZoomRefusal : public ::testing::TestWithParam<TZoomCase> {};

TEST_P(MaterialZoomRefusal, RedrawnLevelsAreWholeOrMarked)
{
    const TMultithreading serial(false);
    const TZoomCase& c = GetParam();
    const int shown[] = {c.level, c.level + 1};

    // What the redraw gives with all its memory, and what a full render of
    // the dragged list gives, overlay and every level.
    const std::unique_ptr<CMangaMaterialList> quick = DraggedList();
    const int used = CountAllocations([&] { quick->RenderForZoom(c.zoom); });
    ASSERT_GT(used, 0);
    ASSERT_FALSE(quick->overlayIncomplete);
    const std::unique_ptr<CMangaMaterialList> full = DraggedList();
    full->Render();
    ASSERT_FALSE(full->overlayIncomplete);

    int marked = 0;
    int stale = 0;
    int mendedWrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 40)) {
            const std::unique_ptr<CMangaMaterialList> list = DraggedList();
            const TRefusedRun run =
                RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { list->RenderForZoom(c.zoom); });
            const std::string where = RefusalPoint(sweep.what, at, used);
            if (!list->overlayIncomplete) {
                for (const int n : shown)
                    if (LevelPixels(*list, n) != LevelPixels(*quick, n)) {
                        ++stale;
                        ADD_FAILURE() << where << (run.threw ? ", threw" : "") << ": level " << n
                                      << " shows other pixels than a whole redraw, unmarked";
                        break;
                    }
                continue;
            }
            ++marked;
            // What the canvas does before it shows a marked overlay.
            ASSERT_TRUE(list->MendOverlay()) << where;
            for (int n = 0; n <= kReducedLevelCount; ++n)
                if (LevelPixels(*list, n) != LevelPixels(*full, n)) {
                    ++mendedWrong;
                    ADD_FAILURE() << where << ": level " << n << " mended otherwise than a full render";
                    break;
                }
        }
    EXPECT_EQ(stale, 0) << "runs whose redrawn levels were stale without the mark";
    EXPECT_EQ(mendedWrong, 0);
    EXPECT_GT(marked, 0) << "no refused run was marked";
}

INSTANTIATE_TEST_SUITE_P(Zooms, MaterialZoomRefusal,
                         ::testing::Values(TZoomCase{"FullSize", 1.0, 0}, TZoomCase{"Half", 0.4, 1},
                                           TZoomCase{"Eighth", 0.1, 3}),
                         [](const ::testing::TestParamInfo<TZoomCase>& info) { return info.param.name; });

} // namespace material_zoom_refusal_test
} // namespace vorn::test
