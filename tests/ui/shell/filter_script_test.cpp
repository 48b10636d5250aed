// Filter > Script through the real menu: a program chosen from disk filters
// the active layer as one undo step; one that does not compile changes
// nothing, records nothing and shows the painter its error; hostile programs
// are stopped within their budget, say why and leave the program working; a
// long one shows a progress window whose Cancel leaves the layer as it was
// without an undo step or a message.
#include "canvas_window_fixture.h"

#include "support/artifacts.h"
#include "support/peak_memory.h"

#include "engine/filter/filter_program.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clock.h"
#include "engine/support/lua_sandbox.h"
#include "ui/kit/widget_processing.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace filter_script_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

// A canvas whose layer holds one filled rectangle, and Filter > Script
// answered with programs the test writes.
class FilterScriptTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        child->document()->ActiveLayer()->store32.FillRect(10, 10, 30, 20, 0xff204080u);
        before = layerPixels(*child);
    }

    // Writes the program to a file of that name and runs it on the layer.
    // The entry is retired from the menu; the command stays a slot.
    void runScript(const std::string& name, const std::string& text)
    {
        provider.path = folder.filePath(QString::fromStdString(name));
        QFile file(provider.path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
        file.close();
        QMetaObject::invokeMethod(window.get(), "onFilterScript");
    }

    // The program that inverts the layer's colours.
    void runInvert() { runScript("invert.fs", "function main() fs_inverse() end"); }

    vorn::TBpp32 filledPixel() const { return child->document()->ActiveLayer()->store32.GetPixel(20, 20); }

    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped{&provider};
    WidgetChild* child = nullptr;
    std::vector<vorn::TBpp32> before;
};

TEST_F(FilterScriptTest, FilterScriptFiltersTheLayerAsOneUndoStep)
{
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;

    QString told;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    runScript("broken.lua", "function main( fs_inverse() end");
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(history.count, steps) << "a program that does not load records nothing";
    EXPECT_TRUE(told.contains(QStringLiteral(":1:"))) << "the painter reads Lua's error: "
                                                                 << told.toStdString();

    runInvert();
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(filledPixel() & 0x00ffffffu, 0x00dfbf7fu);

    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), before);
}

// A program file past the Lua host's limit is refused before it is read: a
// valid program followed by zeros (a sparse file), which a read would run up
// to its first zero, changes nothing and takes no memory to speak of.
TEST_F(FilterScriptTest, AnOversizedProgramFileIsRefusedUnread)
{
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;
    const QString path = folder.filePath(QStringLiteral("large.fs"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("function main() fs_inverse() end");
        ASSERT_TRUE(file.resize(qint64(vorn::kMaxLuaChunkBytes) + 1));
    }
    provider.path = path;
    const long peakBefore = test::resetPeakResidentKb();
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    if (peakBefore > 0) {
        EXPECT_LT(test::peakResidentKb() - peakBefore, 4 * 1024);
    }
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(history.count, steps);

    // Cut to the program, the same file runs.
    ASSERT_TRUE(QFile::resize(path, 32));
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(filledPixel() & 0x00ffffffu, 0x00dfbf7fu);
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

TEST_F(FilterScriptTest, HostileFilterProgramsAreStoppedAndTheProgramGoesOn)
{
    const ShortProgramLimits limits;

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
        const test::ModalWatch watch;
        const std::int64_t start = vorn::ElapsedMs();
        runScript("hostile" + std::to_string(++written) + ".lua", program);
        EXPECT_LT(vorn::ElapsedMs() - start, 5000);
        // The one dialog is the message saying why it stopped: no progress
        // window came up for it.
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("QMessageBox")})
            << watch.seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(layerPixels(*child), before) << "the layer is as it was";
        EXPECT_FALSE(vorn::GetEngineBusy());
    }

    // The program still filters.
    runInvert();
    EXPECT_EQ(filledPixel() & 0x00ffffffu, 0x00dfbf7fu);
}

TEST_F(FilterScriptTest, ALongFilterProgramShowsProgressAndCancelLeavesTheLayerAsItWas)
{
    vorn::CMangaDocument& doc = *child->document();
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;
    const int modified = doc.modified;

    // Changes the whole layer, then runs until stopped (the budget is a
    // minute).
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
    runScript("long.fs", "function main() fs_inverse() while true do end end");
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
    runInvert();
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_NE(layerPixels(*child), before);
}

} // namespace filter_script_test
