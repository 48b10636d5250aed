// The real canvas window turned 30 degrees over a page larger than it: its
// full repaint on the fast path (bands on the workers, only the columns the
// turn reads) shows byte for byte what the same window shows on the plain
// path; a screenshot is kept as an artefact.
#include "ui/canvas/widget_child.h"

#include "engine/brush/current_tool.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/support/parallel.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"
#include "tests/support/artifacts.h"

#include <gtest/gtest.h>

namespace canvas_turned_view_test {

constexpr double kThirtyDegrees = vorn::kTwoPi / 12.0;

class CanvasTurnedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rulers follow the pointer over the window only; the page under
        // them is what is compared.
        vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
        keptRulers = settings.showRulers;
        settings.showRulers = false;
        vorn::GetCurrentTool()->Clear();
        vorn::GetCurrentTool()->SelectHand();
        ASSERT_TRUE(window.newDocument(900, 700, 254, 2));
        vorn::CMangaDocument& doc = *window.document();
        vorn::CMangaLayer& layer = *doc.ActiveLayer();
        // Blocks of colour, translucent stripes and a diagonal, so that a
        // column or row out of place shows.
        for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(layer.store32.FillRect(60 * k + 13, 45 * k + 7, 150, 90,
                                               0xff000000u | (0x00152a3fu * static_cast<unsigned>(k + 1))));
        for (int y = 0; y < 700; y += 23)
            ASSERT_TRUE(layer.store32.FillRect(0, y, 900, 9, 0x8020c060u));
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE(layer.store32.FillRect(i + 100, i, 5, 1, 0xffd02010u));
        doc.RebuildAllLevels();
        window.setReady(true);
        window.resize(360, 280);
        window.show();
        window.updateLayout();
    }
    void TearDown() override
    {
        vorn::GetEngineContext()->settings->showRulers = keptRulers;
        vorn::GetCurrentTool()->SelectBrush();
    }

    bool keptRulers = false;
    WidgetChild window{nullptr};
};

TEST_F(CanvasTurnedView, FastRepaintShowsThePlainPathsPicture)
{
    vorn::CMangaView& view = *window.editor().View();
    for (const double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        view.transform->SetZoom(zoom);
        view.transform->SetAngle(kThirtyDegrees);
        view.transform->SetScroll(40, -25);
        window.requestFullRepaint();
        const vorn::CImage32 shown(*view.displayImage);

        // The same window repainted on the plain path: one compose on the
        // calling thread, every draw written as pixels at once.
        const bool threads = vorn::IsMultithreadingEnabled();
        vorn::SetMultithreadingEnabled(false);
        view.compositor->holdCells = false;
        window.requestFullRepaint();
        const vorn::CImage32 plain(*view.displayImage);
        view.compositor->holdCells = true;
        vorn::SetMultithreadingEnabled(threads);
        window.requestFullRepaint();

        ASSERT_EQ(plain.width, shown.width);
        int bad = 0;
        for (int y = 0; y < shown.height && bad < 5; ++y)
            for (int x = 0; x < shown.width && bad < 5; ++x)
                if (shown.ConstGetPixel(x, y) != plain.ConstGetPixel(x, y)) {
                    ++bad;
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << shown.ConstGetPixel(x, y)
                                  << " instead of " << plain.ConstGetPixel(x, y);
                }

        window.grab().save(test_support::artifactsFolder() + QStringLiteral("/canvas_turned_")
                           + QString::number(zoom) + QStringLiteral(".png"));
    }
}

} // namespace canvas_turned_view_test
