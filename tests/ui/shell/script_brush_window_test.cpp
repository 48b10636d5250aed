// Hostile brush scripts through the real window, the way a shared brush file
// reaches a user: a .kvz carrying the script is dropped on the brush panel,
// its brush is clicked in the list, and a stroke is drawn on a canvas. Each
// script must end in one "Script Error" box per step with its message in
// Lua's [string "..."]:n: form, leave the canvas as it was, and leave the
// program working: a pen stroke afterwards paints. The script limits are
// shortened for the tests, as the host allows.
#include "canvas_window_fixture.h"

#include "support/artifacts.h"
#include "support/brush_rows.h"
#include "support/one_of.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/file/brush_file.h"
#include "engine/support/clock.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/panel_registry.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

namespace script_brush_window_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr int kCallBudgetMs = 150;
// A stopped script returns within a few budgets; the bound is loose so a
// loaded machine passes, while a script left to run its course (a billion
// table entries, an endless loop) cannot.
constexpr std::int64_t kStoppedWithinMs = 10000;

class ScriptBrushWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        oldLimits = vorn::g_brushScriptLimits;
        vorn::TLuaLimits limits;
        limits.timeBudgetMs = kCallBudgetMs;
        limits.totalBudgetMs = 400;
        limits.memoryBytes = 16u << 20;
        vorn::g_brushScriptLimits = limits;
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        dock = panelRegistry().brushPanel;
        ASSERT_NE(dock, nullptr);
        list = dock->brushList;
        list->resize(220, 600);
        list->updateLayout();
        child = addCanvas(300, 200, 300, L"page");
        child->resize(500, 400);
        child->updateLayout();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        CanvasWindowTest::TearDown();
        vorn::g_brushScriptLimits = oldLimits;
    }

    // A brush file carrying the script, as another user would share it.
    QString brushFileWith(const std::string& script)
    {
        const QString name = QStringLiteral("shared%1").arg(++made);
        const QString scriptPath = window->paths.brushScriptFolder + name + QStringLiteral(".bs");
        QFile out(scriptPath);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(script.data(), static_cast<qint64>(script.size()));
        out.close();
        vorn::CBrushInfo brush;
        brush.SetTypeProgram();
        brush.name = name.toStdWString();
        brush.script = (name + QStringLiteral(".bs")).toStdWString();
        brush.size = brush.R = 12.0;
        const QString kvz = files.filePath(name + QStringLiteral(".kvz"));
        EXPECT_TRUE(vorn::ExportBrushFile(kvz.toStdWString(), brush, window->paths.brushBitmapFolder.toStdWString()));
        // Only the brush file has the script now; the import brings it in.
        QFile::remove(scriptPath);
        return kvz;
    }

    // A press and release on the list row of the brush.
    void clickBrush(int index)
    {
        list->updateLayout();
        list->view.ScrollToEnd();
        const int rowH = list->view.RowHeight();
        const int y = list->view.topOffset - list->view.ScrollOffset() + list->view.RowOf(index) * rowH + rowH / 2;
        test::clickListAt(list, QPoint(60, y));
    }

    // The widget point over a document point.
    QPointF over(double x, double y) const
    {
        double wx = 0.0;
        double wy = 0.0;
        child->editor().View()->DocToWidget(x, y, wx, wy);
        return QPointF(wx, wy);
    }

    // A stroke across the middle of the document.
    void strokeAcross() { drag(child, over(40, 80), over(260, 120)); }

    // Runs the step and returns the texts of the warning boxes it showed;
    // every box is answered, so a second one fails the "once" expectations
    // rather than hanging.
    template <class TStep>
    QStringList boxesOf(TStep&& step, std::int64_t& outMs)
    {
        QStringList texts;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [this, &texts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                texts << box->text();
                if (!shotName.isEmpty()) {
                    EXPECT_TRUE(box->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + shotName));
                    shotName.clear();
                }
                box->accept();
            }
        });
        answer.start();
        const std::int64_t start = vorn::ElapsedMs();
        step();
        outMs = vorn::ElapsedMs() - start;
        return texts;
    }

    QTemporaryDir files;
    vorn::TLuaLimits oldLimits;
    WidgetBrush* dock = nullptr;
    WidgetBrushList* list = nullptr;
    WidgetChild* child = nullptr;
    int made = 0;
    // When set, the next box is saved under this name among the artifacts.
    QString shotName;
};

// Ink in the brush preview's sample stroke.
int darkPreviewPixels()
{
    const WidgetBrushPreview* preview = panelRegistry().brushPreviewPanel;
    int dark = 0;
    for (int y = 0; preview && y < preview->strokeImage.height; ++y)
        for (int x = 0; x < preview->strokeImage.width; ++x)
            dark += (preview->strokeImage.GetPixel(x, y) & 0xffu) < 0x80 ? 1 : 0;
    return dark;
}

void expectOneScriptError(const QStringList& boxes, const char* message)
{
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" || ")).toStdString();
    const QString text = boxes.front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Script Error\n\n[string \""))) << text.toStdString();
    EXPECT_TRUE(test_support::HasOneOf(text.toStdString(), message)) << text.toStdString();
}

TEST_F(ScriptBrushWindowTest, HostileScriptsFromABrushFileAreStoppedAtChoiceAndStroke)
{
    // Marks the brush preview only, so a preview that ran it shows.
    const std::string main =
        "function main(x, y, p) if bs_preview() then bs_rect(x - 4, y - 4, 8, 8, 0, 0, 0, 255) end end\n";
    // Half a call's budget per call: each call stays inside its own budget
    // even on a loaded machine, and a few of them exceed the shared one.
    const std::string busy = "local function busy() local t = bs_ms() while bs_ms() - t < "
        + std::to_string(kCallBudgetMs / 2) + " do end end\n";
    const struct {
        const char* what;
        std::string script;
        // At the choice (settings and preview) and at the stroke.
        const char* atChoice;
        const char* atStroke;
        // Reading the brush's settings fails already.
        bool failsInSettings = false;
    } cases[] = {
        {"__index raising", main + "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})",
         "no global param1", "no global last", true},
        {"__index looping", main + "setmetatable(_G, {__index = function() while true do end end})", "time budget",
         "time budget", true},
        {"__index hoarding",
         main + "setmetatable(_G, {__index = function() local t = {} for i = 1, 1e9 do t[i] = i end end})",
         "not enough memory|time budget", "not enough memory|time budget", true},
        {"slow main", busy + "function main(x, y, p) busy() end", "together", "together"},
        {"endless main", "function main(x, y, p) while true do end end", "time budget", "time budget"},
        {"backtracking pattern", "function main() string.find(string.rep('a', 100000), '.-.-.-b') end",
         "pattern too costly", "pattern too costly"},
        {"growing polygon", "function main(x, y) for i = 1, 30000 do bs_polygon(x, y) end end",
         "the polygon already holds", "the polygon already holds"},
        {"huge bezier fill",
         "function main() bs_bezier_begin(0, 0) bs_bezier_c(0, 1e9, 1e9, 1e9, 1e9, 0) bs_fill(0, 0, 0, 255) end",
         "too large to fill", "too large to fill"},
        {"xpcall handler looping",
         "function main() xpcall(function() error('x') end, function() while true do end end) end", "time budget",
         "time budget"},
        {"xpcall handler swallowing the budget",
         "function main() while true do xpcall(function() while true do end end, function() return 1 end) end end",
         "time budget", "time budget"},
        {"coroutine looping", "function main() coroutine.wrap(function() while true do end end)() end",
         "time budget", "time budget"},
        {"finaliser of a proxy",
         "function main() local p = newproxy(true) getmetatable(p).__gc = function() while true do end end end",
         "newproxy", "newproxy"},
        {"not-a-number dabs", "function main(x, y) bs_air(0/0, y, 1/0, 0/0, 0, 0, 0, 255) "
                              "bs_rect(2^31, -2^31, 2^31, 2^31, 0, 0, 0, 255) error('reached') end",
         "reached", "reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString kvz = brushFileWith(c.script);
        const std::size_t before = list->brushes.size();
        std::int64_t ms = 0;
        const QStringList atImport = boxesOf([&] { dock->addDroppedFiles({kvz}); }, ms);
        EXPECT_TRUE(atImport.isEmpty()) << atImport.join(QStringLiteral(" || ")).toStdString();
        ASSERT_EQ(list->brushes.size(), before + 1);
        EXPECT_LT(ms, kStoppedWithinMs);

        const int index = static_cast<int>(before);
        expectOneScriptError(boxesOf([&] { clickBrush(index); }, ms), c.atChoice);
        EXPECT_EQ(list->selectedIndex(), index);
        EXPECT_LT(ms, kStoppedWithinMs);
        if (c.failsInSettings) {
            // Its script is not run again for the preview: the sample stroke
            // (which "main" would mark) stays empty.
            EXPECT_EQ(darkPreviewPixels(), 0);
        }

        const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
        if (c.script == cases[0].script)
            shotName = QStringLiteral("script_error_after_stroke.png");
        expectOneScriptError(boxesOf([&] { strokeAcross(); }, ms), c.atStroke);
        EXPECT_LT(ms, kStoppedWithinMs);
        EXPECT_TRUE(layerPixels(*child) == pixels) << "the canvas is as it was";
    }

    // The program is still working: the first brush paints.
    std::int64_t ms = 0;
    EXPECT_TRUE(boxesOf([&] { list->selectBrush(0); }, ms).isEmpty());
    EXPECT_GT(darkPreviewPixels(), 0) << "the preview shows the pen's stroke";
    const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
    EXPECT_TRUE(boxesOf([&] { strokeAcross(); }, ms).isEmpty());
    EXPECT_FALSE(layerPixels(*child) == pixels) << "a pen stroke paints";
}

TEST_F(ScriptBrushWindowTest, ChoosingAScriptBrushReadsEachSettingAfresh)
{
    // Settings, use_base and default_size all answer, and the preview stroke
    // is marked: each reading runs the file in a fresh state (ten settings
    // and use_base; the list keeps the values, so default_size is not read),
    // and the preview runs on one more made while choosing.
    const QString kvz = brushFileWith("function param1() return 'width', 0, 100, 40 end\n"
                                      "function param2() return 'gap', 0, 10, 3 end\n"
                                      "function use_base() return false end\n"
                                      "function default_size() return 12, 0.5 end\n"
                                      "function main(x, y, p) bs_rect(x - 3, y - 3, 6, 6, 0, 0, 0, 255) end\n");
    std::int64_t ms = 0;
    EXPECT_TRUE(boxesOf([&] { dock->addDroppedFiles({kvz}); }, ms).isEmpty());
    const int index = static_cast<int>(list->brushes.size()) - 1;

    const int loads = vorn::ScriptLoadCount();
    EXPECT_TRUE(boxesOf([&] { clickBrush(index); }, ms).isEmpty());
    ASSERT_EQ(list->selectedIndex(), index);
    const int choiceLoads = vorn::TBrushOptions::kCapacity + 1 + 1;
    EXPECT_EQ(vorn::ScriptLoadCount(), loads + choiceLoads);
    EXPECT_EQ(list->brushes[static_cast<std::size_t>(index)].options.count, 2);
    EXPECT_GT(darkPreviewPixels(), 0) << "the preview ran the script's main";

    // A stroke loads it afresh, once, and paints.
    const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
    EXPECT_TRUE(boxesOf([&] { strokeAcross(); }, ms).isEmpty());
    EXPECT_EQ(vorn::ScriptLoadCount(), loads + choiceLoads + 1);
    EXPECT_FALSE(layerPixels(*child) == pixels);
}

} // namespace script_brush_window_test
