// The brush the user chose and the size they gave it, after a normal restart
// and after a killed process: Brush.ini follows the list within a second of
// a change that no command writes (a click in the list, a size typed in the
// controls), and at start-up the stored brush is the one chosen, shown
// highlighted in the list. A hostile Brush.ini gives a brush inside its
// ranges, and the controls show those values.
#include "restart_fixture.h"

#include "app/brush_list_file.h"
#include "support/brush_rows.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/panel_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace brush_restart_test {

constexpr int kPencil = 2;

// Copies a folder's files, subfolders included; what a killed process leaves
// on the disk is exactly what it had written at that moment.
void copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

class BrushRestartTest : public restart_fixture::RestartTest {
protected:
    WidgetBrushList& list() const { return *panelRegistry().brushPanel->brushList; }
    WidgetBrushControl& control() const { return *panelRegistry().brushControlPanel; }
    vorn::CToolSettings& tools() const { return *vorn::GetEngineContext()->tools; }

    void clickRow(int row) { test::clickBrushRow(&list(), row); }

    void typeSize(const QString& size)
    {
        control().sizeEdit->clear();
        QTest::keyClicks(control().sizeEdit, size);
    }

    BrushListContent stored() const { return BrushListFile(window->paths.brushIniPath).read(); }

    // The chosen brush is the engine's brush, highlighted in the list, at
    // that size, and the controls show it.
    void expectChosen(int index, double size, double registered)
    {
        ASSERT_LT(index, static_cast<int>(list().brushes.size()));
        EXPECT_EQ(list().selectedIndex(), index);
        EXPECT_TRUE(list().view.IsShown(index)) << "the chosen row is not shown";
        const vorn::CBrushInfo& brush = list().brushes[static_cast<std::size_t>(index)];
        EXPECT_EQ(tools().CurrentBrush(), &brush);
        EXPECT_EQ(tools().stroke.GetBrush(), &brush);
        EXPECT_DOUBLE_EQ(brush.size, size);
        EXPECT_DOUBLE_EQ(brush.R, registered);
        EXPECT_DOUBLE_EQ(control().sizeEdit->text().toDouble(), size);
    }

    // Set by a test: the folder that replaces the settings folder while the
    // window is away, as a killed process would have left it.
    QString snapshot;
    // Set by a test: run the real program on the settings folder while the
    // window is away and kill it once its start-up is through.
    bool killedProgramStart = false;

    void SetUp() override
    {
        RestartTest::SetUp();
        settingsFolder = window->paths.settingsFolder;
    }

    void whileClosed() override
    {
        const QString folder = QDir(settingsFolder).absolutePath();
        if (!snapshot.isEmpty()) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            copyFolder(snapshot, folder);
        }
        if (killedProgramStart)
            startAndKillTheProgram(folder);
    }

    void startAndKillTheProgram(const QString& folder)
    {
        const QString program =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/tobrelunix"));
        ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
        ASSERT_TRUE(process.waitForStarted(10000));
        // The start-up step removes the abort marker as its last act.
        const QString brushIni = folder + QStringLiteral("/Brush.ini");
        const QString marker = folder + QStringLiteral("/_Abort.dat");
        (void)QTest::qWaitFor(
            [&] {
                return process.state() != QProcess::Running ||
                       (QFileInfo::exists(brushIni) && !QFileInfo::exists(marker));
            },
            60000);
        const bool started = QFileInfo::exists(brushIni) && !QFileInfo::exists(marker);
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_TRUE(started) << process.readAllStandardError().toStdString();
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << "killed, not closed";
    }

    QString settingsFolder;
};

TEST_F(BrushRestartTest, TheChosenBrushAndItsSizeComeBackAfterARestart)
{
    ASSERT_EQ(list().brushes.size(), 35u);
    expectChosen(0, 15, 15);
    clickRow(kPencil);
    typeSize(QStringLiteral("40"));
    expectChosen(kPencil, 40, 10);

    restart();
    expectChosen(kPencil, 40, 10);
    // The registered size is still there to go back to: a click on the preview.
    QTest::mouseClick(panelRegistry().brushPreviewPanel, Qt::LeftButton);
    expectChosen(kPencil, 10, 10);
}

TEST_F(BrushRestartTest, AKilledProcessKeepsTheChosenBrushAndItsSize)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    clickRow(kPencil);
    typeSize(QStringLiteral("40"));
    // Nothing but the list's own follow-up writes this: no command ran.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const BrushListContent now = stored();
            return now.activeIndex == kPencil && now.brushes.size() > std::size_t{kPencil} &&
                   now.brushes[kPencil].size == 40.0;
        },
        5000));
    snapshot = disk.path();
    copyFolder(window->paths.settingsFolder, snapshot);
    // The close below writes its own files; the restart finds the snapshot.
    restart();
    expectChosen(kPencil, 40, 10);
}

// The report: killed right after the first start, the next start chose the
// last brush the built-in set had appended (a logo stamp of size 70), with
// no row highlighted.
TEST_F(BrushRestartTest, AProgramKilledAfterItsFirstStartComesBackWithThePen)
{
    killedProgramStart = true;
    restart();
    ASSERT_EQ(list().brushes.size(), 35u);
    expectChosen(0, 15, 15);
    EXPECT_EQ(list().brushes[0].name, L"Pen");
}

TEST_F(BrushRestartTest, AHostileBrushIniGivesABrushInsideItsRanges)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    snapshot = disk.path();
    copyFolder(window->paths.settingsFolder, snapshot);
    QFile ini(snapshot + QStringLiteral("/Brush.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("version=1\nactiveIndex=1\n"
              "[0]\nname=a\nwidth=3\n"
              "[1]\nname=hostile\ntype=edge\nwidth=1e308\nsize=nan\nmin=nan\nopacity=-1e308\noption=99999999999\n"
              "group=-5\n");
    ini.close();
    restart();
    ASSERT_EQ(list().brushes.size(), 2u);
    const vorn::CBrushInfo& brush = list().brushes[1];
    EXPECT_EQ(tools().CurrentBrush(), &brush);
    EXPECT_DOUBLE_EQ(brush.R, 1000);
    EXPECT_DOUBLE_EQ(brush.size, 0.1);
    EXPECT_DOUBLE_EQ(brush.minR, 0);
    EXPECT_DOUBLE_EQ(brush.alpha, 0);
    EXPECT_EQ(brush.group, -1);
    EXPECT_EQ(brush.options.value[0], brush.options.max[0]);
    EXPECT_TRUE(list().view.IsShown(1));
    EXPECT_EQ(control().sizeEdit->text(), QStringLiteral("0.1"));
}

} // namespace brush_restart_test
