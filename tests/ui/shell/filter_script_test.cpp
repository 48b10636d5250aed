// Filter > Script through the real menu: a program chosen from disk filters
// the active layer as one undo step; one that does not compile changes
// nothing and records nothing; hostile programs are stopped within their
// budget and leave the program working; a long one shows a progress window
// whose Cancel leaves the layer as it was without an undo step.
#include "canvas_window_fixture.h"

#include "support/artifacts.h"

#include "engine/filter/filter_program.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clock.h"
#include "ui/kit/widget_processing.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace filter_script_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

QString writeScript(const QTemporaryDir& folder, const char* name, const char* text)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

TEST_F(CanvasWindowTest, FilterScriptFiltersTheLayerAsOneUndoStep)
{
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    layer.store32.FillRect(10, 10, 30, 20, 0xff204080u);
    const auto before = layerPixels(*child);
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;

    provider.path = writeScript(folder, "broken.lua", "function main( fs_inverse() end");
    // The entry is retired from the menu; the command stays a slot.
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(history.count, steps) << "a program that does not load records nothing";

    provider.path = writeScript(folder, "invert.fs", "function main() fs_inverse() end");
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(layer.store32.GetPixel(20, 20) & 0x00ffffffu, 0x00dfbf7fu);

    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), before);
}

// Shortened limits of filter programs for the scope.
class ShortProgramLimits {
public:
    ShortProgramLimits() : old_(vorn::g_filterProgramLimits)
    {
        vorn::g_filterProgramLimits = vorn::TLuaLimits{16u << 20, 300, 600};
    }
    ~ShortProgramLimits() { vorn::g_filterProgramLimits = old_; }

private:
    vorn::TLuaLimits old_;
};

TEST_F(CanvasWindowTest, HostileFilterProgramsAreStoppedAndTheProgramGoesOn)
{
    const ShortProgramLimits limits;
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    layer.store32.FillRect(10, 10, 30, 20, 0xff204080u);
    const auto before = layerPixels(*child);

    const std::string loop = "function() while true do end end";
    const std::string programs[] = {
        "function main() while true do end end",
        "function main() xpcall(function() error('x') end, " + loop + ") end",
        "function main() while true do xpcall(" + loop + ", function() return 'fine' end) end end",
        "function main() while true do xpcall(error, error) end end",
        "function main() coroutine.wrap(" + loop + ")() end",
        "xpcall(function() error('x') end, " + loop + ") function main() end",
        "function main() local p = newproxy(true) getmetatable(p).__gc = " + loop + " end",
        "function main() string.find(string.rep('a', 100000), '.-.-.-b') end",
    };
    int written = 0;
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        provider.path = writeScript(folder, ("hostile" + std::to_string(++written) + ".lua").c_str(), program.c_str());
        const test::ModalWatch watch;
        const std::int64_t start = vorn::ElapsedMs();
        QMetaObject::invokeMethod(window.get(), "onFilterScript");
        EXPECT_LT(vorn::ElapsedMs() - start, 5000);
        EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(layerPixels(*child), before) << "the layer is as it was";
        EXPECT_FALSE(vorn::GetEngineBusy());
    }

    // The program still filters.
    provider.path = writeScript(folder, "invert.fs", "function main() fs_inverse() end");
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(layer.store32.GetPixel(20, 20) & 0x00ffffffu, 0x00dfbf7fu);
}

TEST_F(CanvasWindowTest, ALongFilterProgramShowsProgressAndCancelLeavesTheLayerAsItWas)
{
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaDocument& doc = *child->document();
    doc.ActiveLayer()->store32.FillRect(10, 10, 30, 20, 0xff204080u);
    const auto before = layerPixels(*child);
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;
    const int modified = doc.modified;

    // Changes the whole layer, then runs until stopped (the budget is a
    // minute).
    provider.path = writeScript(folder, "long.fs", "function main() fs_inverse() while true do end end");
    QString label;
    bool pressed = false;
    test::answerNextModal<QProgressDialog>(
        [&](QProgressDialog* progress) {
            label = progress->labelText();
            (void)progress->grab().save(test_support::artifactsFolder() + QStringLiteral("/filter_program_progress.png"));
            auto* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            pressed = true;
        },
        30000);
    const std::int64_t start = vorn::ElapsedMs();
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    const std::int64_t ms = vorn::ElapsedMs() - start;

    EXPECT_TRUE(pressed);
    EXPECT_EQ(label, QStringLiteral("Filter Script"));
    EXPECT_LT(ms, 30000) << "Cancel stops it well before its budget";
    EXPECT_EQ(layerPixels(*child), before) << "the layer is exactly as it was";
    EXPECT_EQ(history.count, steps) << "no undo step";
    EXPECT_EQ(doc.modified, modified);
    EXPECT_EQ(cancellableProcessingWindow(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
    EXPECT_FALSE(vorn::GetEngineBusy());

    // The next run is not cancelled by the last one's Cancel.
    provider.path = writeScript(folder, "invert.fs", "function main() fs_inverse() end");
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_NE(layerPixels(*child), before);
}

} // namespace filter_script_test
