// Filter > Cloud and Filter > Sand through the real window: noise between
// the fore and back colours (the inverted greys on an 8-bit layer), a new
// pattern every run, one undo step each, only inside the selection, and
// nothing at all on a layer they do not serve.
#include "canvas_window_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/selection.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/view/tool_controller.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace filter_noise_commands_test {

using canvas_window_fixture::CanvasWindowTest;

// Triggers the two noise commands through the window's menu actions and judges them by comparing
// snapshots of the active layer, taken by pixels(), and the history's step count before and after.
// SetUp puts red and white into the engine context's tool settings, and a test that needs another
// pair sets it afterwards. The commands go through run(), which keeps two runs from starting on
// the same clock value.
constexpr vorn::TBpp32 kFore = 0xffff0000u;  // red: grey ink 170
constexpr vorn::TBpp32 kBack = 0xffffffffu;  // white: grey ink 0
constexpr vorn::TBpp32 kBlue = 0xff0000ffu;

class FilterNoiseCommandsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = newCanvas(5, QStringLiteral("72"));
        // A failed assertion ends SetUp and gtest then skips the test body, but TearDown still
        // runs.
        ASSERT_NE(child, nullptr);
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(kFore);
        tools.SetBackColor(kBack);
    }
    void TearDown() override
    {
        // The colours belong to the engine context and not to this fixture, so a later test could
        // start with red ink if they stayed.
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(0xff000000u);
        tools.SetBackColor(0xffffffffu);
        CanvasWindowTest::TearDown();
    }

    vorn::CMangaDocument& doc() { return *child->document(); }
    int steps() { return child->editor().History()->count; }

    // Every pixel of the active layer's store, whatever its depth.
    std::vector<std::uint32_t> pixels()
    {
        // Rows are pushed top to bottom, so pixel (x, y) sits at y * width + x. A kind other than
        // 8 or 1 bit is read from the 32-bit store.
        const vorn::CMangaLayer& layer = *doc().ActiveLayer();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < doc().height; ++y)
            for (int x = 0; x < doc().width; ++x)
                out.push_back(layer.kind == vorn::kLayer8bpp  ? layer.store8.GetPixel(x, y)
                              : layer.kind == vorn::kLayer1bpp ? layer.store1.GetPixel(x, y)
                                                                : layer.store32.GetPixel(x, y));
        return out;
    }

    // Runs the command a millisecond or more after the last run, as a user
    // would: the seed is the clock.
    void run(QAction* Ui_MainWindow::*action)
    {
        (void)QTest::qWaitFor([this] { return vorn::ElapsedMs() > lastRunMs; });
        (window->ui->*action)->trigger();
        // Read after the command returns, so it is no earlier than the seed. With a seed of 1000
        // and the end at 1003, the next run waits for 1004 and gets a different seed.
        lastRunMs = vorn::ElapsedMs();
    }

    // At or after the last run's seed was taken.
    std::int64_t lastRunMs = -1;

    WidgetChild* child = nullptr;
};

TEST_F(FilterNoiseCommandsTest, EachRunIsANewPatternOfOneUndoStepOnAColourOrGreyLayer)
{
    struct TRow {
        const char* what;
        void (MainWindow::*add)();
        QAction* Ui_MainWindow::*command;
    };
    const TRow rows[] = {
        {"Cloud on colour", &MainWindow::onLayerAdd32, &Ui_MainWindow::action_FilterCloud},
        {"Sand on colour", &MainWindow::onLayerAdd32, &Ui_MainWindow::action_FilterSand},
        {"Cloud on grey", &MainWindow::onLayerAdd8, &Ui_MainWindow::action_FilterCloud},
        {"Sand on grey", &MainWindow::onLayerAdd8, &Ui_MainWindow::action_FilterSand},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        (window.get()->*row.add)();
        const std::vector<std::uint32_t> blank = pixels();
        // Counted after the layer was added, so a step recorded by the add is not taken for the
        // filter's.
        const int before = steps();
        run(row.command);
        const std::vector<std::uint32_t> first = pixels();
        EXPECT_EQ(steps(), before + 1);
        EXPECT_NE(first, blank);
        run(row.command);
        EXPECT_EQ(steps(), before + 2);
        EXPECT_NE(pixels(), first) << "a second run is a new pattern";
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(pixels(), first) << "one undo takes one run back";
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(pixels(), blank);
    }
}

TEST_F(FilterNoiseCommandsTest, TheNoiseRunsFromTheBackToTheForeColour)
{
    window->onLayerAdd32();
    // Red and blue both have green 0, so along this ramp one channel falls exactly as the other
    // rises; white as the back colour would bring in green.
    vorn::GetEngineContext()->tools->SetBackColor(kBlue);
    run(&Ui_MainWindow::action_FilterCloud);
    std::set<std::uint32_t> seen;
    for (std::uint32_t p : pixels()) {
        ASSERT_EQ(p >> 24, 0xffu) << "opaque";
        ASSERT_EQ((p >> 8) & 0xff, 0u) << "no green between red and blue";
        const int r = static_cast<int>((p >> 16) & 0xff);
        const int b = static_cast<int>(p & 0xff);
        // Rounding may shift the sum by one: halfway, 127.5 in both channels can be stored as 128
        // and 128, which makes 256.
        ASSERT_NEAR(r + b, 255, 1) << "on the ramp between the two";
        seen.insert(p);
    }
    EXPECT_TRUE(seen.count(kFore) && seen.count(kBlue)) << "both ends of the ramp are reached";

    // A grey layer takes the inverted greys: red averages 85, so its ink is
    // 170; white's is 0.
    window->onLayerAdd8();
    // Blue averages 85 just as red does, so with it both ends would be ink 170 and the grey layer
    // flat. White restores the span from 0 to 170.
    vorn::GetEngineContext()->tools->SetBackColor(kBack);
    run(&Ui_MainWindow::action_FilterSand);
    const std::vector<std::uint32_t> grey = pixels();
    EXPECT_EQ(*std::min_element(grey.begin(), grey.end()), 0u);
    EXPECT_EQ(*std::max_element(grey.begin(), grey.end()), 170u);
}

TEST_F(FilterNoiseCommandsTest, OnlyTheSelectionChangesAndUndoRestoresIt)
{
    window->onLayerAdd32();
    const std::vector<std::uint32_t> blank = pixels();
    // Left 40, top 30, width 50, height 20: columns 40 to 89 and rows 30 to 49, the bounds of the
    // inside test below.
    vorn::SelectRect(child->editor().Tools()->EditContext(), 40, 30, 50, 20, 50, 20, 0);
    const int before = steps();
    run(&Ui_MainWindow::action_FilterSand);
    EXPECT_EQ(steps(), before + 1);
    const std::vector<std::uint32_t> after = pixels();
    int changedInside = 0;
    for (int y = 0; y < doc().height; ++y)
        for (int x = 0; x < doc().width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * doc().width + x;
            const bool inside = x >= 40 && x < 90 && y >= 30 && y < 50;
            if (!inside)
                ASSERT_EQ(after[i], blank[i]) << x << "," << y;
            else if (after[i] != blank[i])
                ++changedInside;
        }
    EXPECT_EQ(changedInside, 50 * 20);
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(pixels(), blank);
}

TEST_F(FilterNoiseCommandsTest, ALayerTheyDoNotServeIsLeftAlone)
{
    window->onLayerAdd1();
    const std::vector<std::uint32_t> blank = pixels();
    const int before = steps();
    // One snapshot serves both commands because neither may change it. The check holds whether the
    // action is disabled for this layer or the command itself declines.
    for (QAction* Ui_MainWindow::*command : {&Ui_MainWindow::action_FilterCloud, &Ui_MainWindow::action_FilterSand}) {
        run(command);
        EXPECT_EQ(pixels(), blank);
        EXPECT_EQ(steps(), before);
    }
}

} // namespace filter_noise_commands_test
