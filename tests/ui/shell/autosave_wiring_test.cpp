// Auto-save through the real main window: the status tick writes the active
// canvas window's container into its own folder, a later main window on the
// same settings folder offers it and opens an equal document in that same
// folder, and closing the recovered window after its question removes it.
#include "canvas_window_fixture.h"

#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/history/manga_history.h"
#include "ui/canvas/transform_bars.h"
#include "engine/file/native_save_options.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/auto_save_messages.h"
#include "ui/dialogs/flat_save_image.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace autosave_wiring_test {

using canvas_window_fixture::CanvasWindowTest;

QImage compositeOf(WidgetChild& child)
{
    QImage image;
    EXPECT_TRUE(flatSaveImage(*child.document(), true, true, image));
    return image;
}

QString containerOf(const MainWindow& window, WidgetChild& child)
{
    return window.autoSave->AutoSaveDir() + child.autoSaveSession()->Folder() + QStringLiteral("/auto_save.kvx");
}

// The next message box: its text kept, answered with button.
void answerBox(QString* text, QMessageBox::StandardButton button)
{
    test::answerNextModal<QMessageBox>([text, button](QMessageBox* box) {
        *text = box->text();
        // The question box reads the clicked button, not the result code.
        box->button(button)->click();
    });
}

class AutoSaveWiringTest : public CanvasWindowTest {
protected:
    // A status tick one outline interval after the last, as the timer
    // gives them: only such a tick reaches the auto-save step.
    void dueStatusTick()
    {
        window->outlineLastTick -= window->outlineInterval;
        window->statusTick();
    }
    // Runs due status ticks, as the timer would, until the window's container
    // stands in its folder or two seconds pass.
    bool tickUntilSaved(WidgetChild& child)
    {
        vorn::CAutoSaveWriter& writer = child.autoSaveSession()->Writer();
        // The first tick notices the change; then the minute since the
        // first change and the quiet time since the stroke count as gone.
        dueStatusTick();
        writer.firstChangeMs -= vorn::CAutoSaveWriter::kFirstChangeDelayMs;
        writer.lastActivityMs -= vorn::CAutoSaveWriter::kQuietMs;
        const QString container = containerOf(*window, child);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            dueStatusTick();
            child.autoSaveSession()->WaitForPublish();
            if (QFile::exists(container)) {
                // The tick after the publish reports it.
                dueStatusTick();
                return true;
            }
        }
        return false;
    }
};

TEST_F(AutoSaveWiringTest, AStrokeIsSavedRecoveredInTheSameFolderAndRemovedAtClose)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(child->width() * 0.3, child->height() * 0.3),
         QPointF(child->width() * 0.6, child->height() * 0.5));
    ASSERT_TRUE(child->hasUnsavedChanges());
    const QString folder = child->autoSaveSession()->Folder();
    ASSERT_FALSE(folder.isEmpty());

    ASSERT_TRUE(tickUntilSaved(*child));
    const QString folderPath = window->autoSave->AutoSaveDir() + folder;
    EXPECT_TRUE(QFile::exists(folderPath + QStringLiteral("/auto_save_path.xml")));
    EXPECT_EQ(window->statusText, QStringLiteral("Auto Save Done"));
    const QImage saved = compositeOf(*child);
    const int savedLayers = child->document()->layers.Count();

    // The run ends without the window's close (as a crash would): the
    // files stay for the next start.
    window.reset();
    ASSERT_TRUE(QFile::exists(folderPath + QStringLiteral("/auto_save.kvx")));

    window = std::make_unique<MainWindow>();
    window->resize(1000, 760);
    window->show();
    QString question;
    answerBox(&question, QMessageBox::Yes);
    ASSERT_FALSE(window->startupRecovery) << "the start-up step offers the window's own recovery";
    EXPECT_EQ(window->recoverAutoSavedDocuments(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(question, QStringLiteral("Recover Auto Saved Image?\n\nUntitled"));

    ASSERT_EQ(window->documentWindows().size(), 1u);
    auto* recovered = dynamic_cast<WidgetChild*>(window->documentWindows().front());
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->autoSaveSession()->Folder(), folder);
    EXPECT_EQ(recovered->documentName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(recovered->unsavedExtraChange);
    EXPECT_TRUE(window->recentFiles.isEmpty());
    EXPECT_EQ(recovered->document()->layers.Count(), savedLayers);
    EXPECT_EQ(compositeOf(*recovered), saved);

    // Closing with the question answered leaves nothing to recover.
    answerBox(&question, QMessageBox::No);
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->documentWindows().empty());
    EXPECT_FALSE(QDir(folderPath).exists());
}

TEST_F(AutoSaveWiringTest, ASavedDocumentLeavesNoAutoSaveAndTheSwitchIsReadFromTheSettings)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(40, 40), QPointF(90, 70));
    ASSERT_TRUE(tickUntilSaved(*child));
    const QString folderPath = window->autoSave->AutoSaveDir() + child->autoSaveSession()->Folder();
    ASSERT_TRUE(QDir(folderPath).exists());

    QTemporaryDir target;
    ASSERT_TRUE(child->saveToPath(target.filePath(QStringLiteral("page.kvx"))));
    EXPECT_FALSE(QFile::exists(folderPath + QStringLiteral("/auto_save.kvx")));

    // Turned off in the settings: a later window keeps the switch off and
    // its ticks write nothing.
    const QString configPath = window->paths.configIniPath;
    window.reset();
    {
        QSettings config(configPath, QSettings::IniFormat);
        config.setValue(QStringLiteral("env/autoSave"), false);
    }
    window = std::make_unique<MainWindow>();
    window->resize(1000, 760);
    window->show();
    EXPECT_FALSE(window->autoSave->enabled);
    WidgetChild* quiet = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(quiet, nullptr);
    drag(quiet, QPointF(40, 40), QPointF(90, 70));
    EXPECT_FALSE(tickUntilSaved(*quiet));
}

// Information files an earlier run left that cannot be read, one of them
// nested 100,000 deep (which once ended the program at every start, before
// its window showed): the start-up step tells of both in one message, keeps
// their folders, and goes on to offer the folder that can be read.
TEST_F(AutoSaveWiringTest, UnreadableInformationFilesAreToldOfOnceAtStartAndTheRestIsOffered)
{
    const QString autoSaveDir = window->autoSave->AutoSaveDir();
    auto document = vorn::GetEngineContext()->NewDocument();
    ASSERT_TRUE(document->Create(64, 48, vorn::kLayer32bpp));
    const auto leave = [&](const QString& name, const QByteArray& info) {
        const vorn::TAutoSavePaths paths = window->autoSave->FilePaths(name);
        EXPECT_TRUE(vorn::SaveKvxDocument(*document, paths.container, vorn::TKvxSaveOptions()));
        QFile file(QString::fromStdWString(paths.info));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(info), info.size());
        return QString::fromStdWString(paths.container);
    };
    const QString nested = leave(QStringLiteral("1700000100"),
                                 "<?xml version=\"1.0\"?><Kvwapp path=\"/deep.kvx\">" + QByteArray("<a>").repeated(100000));
    const QString cut = leave(QStringLiteral("1700000150"), "<Kvwapp path=\"/cut");
    leave(QStringLiteral("1700000200"), "<?xml version=\"1.0\"?><Kvwapp path=\"/work/page.kvx\"/>");

    // The next start, on the same settings folder.
    window.reset();
    window = std::make_unique<MainWindow>();
    window->resize(1000, 760);
    window->show();
    QString told;
    QString question;
    int boxes = 0;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        ++boxes;
        answerBox(&question, QMessageBox::No);
        box->button(QMessageBox::Ok)->click();
    });
    window->startupStep();
    QCoreApplication::processEvents();
    boxes += question.isEmpty() ? 0 : 1;

    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(told, AutoSaveUnreadableText({nested, cut}));
    EXPECT_TRUE(told.startsWith(QStringLiteral("An auto-saved image could not be offered for recovery")));
    EXPECT_TRUE(told.endsWith(QStringLiteral("\n\n") + nested + QLatin1Char('\n') + cut)) << told.toStdString();
    EXPECT_EQ(question, QStringLiteral("Recover Auto Saved Image?\n\n/work/page.kvx"));
    EXPECT_TRUE(window->documentWindows().empty());
    EXPECT_TRUE(QFile::exists(nested));
    EXPECT_TRUE(QFile::exists(cut));
    EXPECT_FALSE(QDir(autoSaveDir + QStringLiteral("1700000200")).exists()) << "declined";
}

// Pixels lifted by a free transform are in no layer: no auto-save is
// written while they float, and none marks the document clean. Applied,
// they are in the next one.
TEST_F(AutoSaveWiringTest, NothingIsWrittenWhileATransformFloatsAndNothingIsMarkedClean)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(child->width() * 0.35, child->height() * 0.35),
         QPointF(child->width() * 0.55, child->height() * 0.5));
    window->ui->action_SelectAll->trigger();
    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    const QPointF from(child->width() * 0.45, child->height() * 0.42);
    drag(child, from, from + QPointF(40, 25));
    ASSERT_TRUE(child->transformHasChange());

    vorn::CAutoSaveWriter& writer = child->autoSaveSession()->Writer();
    dueStatusTick();
    writer.firstChangeMs -= vorn::CAutoSaveWriter::kFirstChangeDelayMs;
    writer.lastActivityMs -= vorn::CAutoSaveWriter::kQuietMs;
    for (int i = 0; i < 20; ++i)
        dueStatusTick();
    child->autoSaveSession()->WaitForPublish();
    EXPECT_FALSE(QFile::exists(containerOf(*window, *child)));
    EXPECT_TRUE(child->isTransformFloating());
    EXPECT_TRUE(child->hasUnsavedChanges());

    window->central->transformBar->okButton->click();
    ASSERT_FALSE(child->isTransformFloating());
    ASSERT_TRUE(tickUntilSaved(*child));
    EXPECT_TRUE(child->hasUnsavedChanges()) << "an auto-save is no save";
    auto saved = vorn::GetEngineContext()->NewDocument();
    vorn::TKvxReadInfo info;
    ASSERT_TRUE(vorn::LoadKvxDocument(*saved, containerOf(*window, *child).toStdWString(), nullptr, info, nullptr));
    saved->SetActiveLayer(child->document()->ActiveIndex());
    EXPECT_TRUE(vorn::test::ActiveLayerPixels(*saved) == layerPixels(*child)) << "the moved stroke is saved";
}

} // namespace autosave_wiring_test
