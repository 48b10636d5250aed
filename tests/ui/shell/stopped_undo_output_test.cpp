// What a canvas window writes out, copies or previews over after an undo
// that memory stopped part way (the test program's failing operator new is
// in numbered_frame_refusal_test.cpp). The stopped try left a page that is
// neither before nor after the step: a save must finish the undo first and
// write the page before the step, or, with memory still short, write
// nothing and leave the old file as it was, the undo still pending. A
// filter dialog opens over the finished page, a command whose gate
// finishes the undo shows it on the canvas, and a layer panel control set
// from the layer the half page had active changes that layer or none.
// Auto-save waits while the undo is pending rather than keep its page.
#include "canvas_window_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "ui/dialogs/dialog_hue.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/shell/file_menu_commands.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"
#include "tests/support/refused_off_gui_thread.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <new>
#include <vector>

namespace stopped_undo_output_test {

using canvas_window_fixture::CanvasWindowTest;

QImage composite(vorn::CMangaDocument& document)
{
    QImage image;
    EXPECT_TRUE(flatSaveImage(document, true, true, image));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage opaqueComposite(vorn::CMangaDocument& document)
{
    QImage image;
    EXPECT_TRUE(flatSaveImage(document, false, false, image));
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class StoppedUndoOutputTest : public CanvasWindowTest {
protected:
    vorn::CMangaHistory& history() { return *child->editor().History(); }
    bool pending() { return history().PendingStepDirection() >= 0; }

    // A window with two painted layers whose last step, a canvas resize, is
    // undone part way: the undo's allocations are refused from each point
    // of a sweep in turn (a whole undo redone again) until a try stops
    // after it began putting the page back. `before` gets the page before
    // the resize. False when no point of the sweep left a try pending.
    bool stopUndoPartWay()
    {
        child = addCanvas(120, 90, 300, L"page");
        vorn::CMangaDocument& doc = *child->document();
        const vorn::TEditContext context = child->editor().Tools()->EditContext();
        doc.ActiveLayer()->store32.FillRect(10, 10, 80, 60, 0xff336699u);
        doc.ActiveLayer()->RebuildLevels();
        vorn::AddLayerByKind(context, vorn::kAdd32bpp);
        doc.ActiveLayer()->store32.FillRect(40, 30, 70, 50, 0x80ff2000u);
        doc.ActiveLayer()->RebuildLevels();
        before = composite(doc);
        beforeOpaque = opaqueComposite(doc);
        if (!vorn::ResizeCanvasCommand(context, 190, 60, 4, true, nullptr))
            return false;
        vorn::CMangaEditor& editor = child->editor();
        const auto undo = [&] {
            try {
                (void)editor.Undo();
            } catch (const std::bad_alloc&) {
            }
        };
        const int used = vorn::test::CountAllocationsOffGuiThread(undo);
        (void)editor.Redo();
        for (const vorn::test::TRefusalSweep& sweep : vorn::test::kRefusalSweeps)
            for (const int allowed : vorn::test::RefusalPoints(used, 60)) {
                (void)vorn::test::RunRefusingOffGuiThread(allowed, sweep.refusals, undo);
                if (pending())
                    return true;
                if (history().CanRedo())
                    (void)editor.Redo();
            }
        return false;
    }

    // The undo finished whole: the page before the resize, the resize
    // there to redo, nothing pending.
    void expectUndoFinished()
    {
        EXPECT_FALSE(pending());
        EXPECT_TRUE(history().CanRedo());
        EXPECT_EQ(composite(*child->document()), before);
    }

    const vorn::test::TMultithreading serial{false};
    QTemporaryDir folder;
    WidgetChild* child = nullptr;
    QImage before;
    QImage beforeOpaque;
    int pointsUsed = 0;
};

// A format the window saves in without asking anything, and what of the
// document its file holds, read back.
struct TSaveCase {
    const char* file;
    // The file holds the picture without its transparency.
    bool opaque;
    std::function<QImage(MainWindow&, const QString&)> readBack;
};

QImage readDocument(MainWindow& window, const QString& path)
{
    const DocumentFileRead read = readDocumentFile(path, window);
    if (!read.window)
        return {};
    const QImage image = composite(*read.window->document());
    delete read.window;
    return image;
}

const TSaveCase kSaves[] = {
    {"page.kvx", false, readDocument},
    {"page.psd", false, readDocument},
    {"page.bmp", true,
     [](MainWindow&, const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }},
};

TEST_F(StoppedUndoOutputTest, ASaveFinishesTheUndoAndWritesThePageBeforeTheStep)
{
    for (const TSaveCase& c : kSaves) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(stopUndoPartWay());
        ASSERT_NE(composite(*child->document()), before);
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        PaintCounter counter;
        child->installEventFilter(&counter);
        EXPECT_TRUE(child->saveToPath(path, true));
        child->removeEventFilter(&counter);
        expectUndoFinished();
        EXPECT_GT(counter.paints, 0);
        EXPECT_EQ(c.readBack(*window, path), c.opaque ? beforeOpaque : before);
        closeDocumentsUnasked();
    }
}

// Memory still short for the undo: only the engine's checked allocations
// are refused, which the step's restores make and the window's dialogs and
// files do not.
TEST_F(StoppedUndoOutputTest, ASaveTheUndoCannotBeFinishedForWritesNothing)
{
    for (const TSaveCase& c : kSaves) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(stopUndoPartWay());
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        const QByteArray old("the file as it was");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(old), old.size());
        }
        // The refusal is told by the event loop's out-of-memory report, not
        // by a message of the save's own (a failed write's), which is
        // closed here and counted.
        int messages = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&messages] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++messages;
                modal->close();
            }
        });
        closer.start(20);
        const vorn::test::TRefusedRun run = vorn::test::RunRefusing(
            0, -1, vorn::test::EAllocations::kChecked, [&] { (void)child->saveToPath(path, true); });
        closer.stop();
        // The try may have got further before it stopped again; it is
        // still pending.
        EXPECT_TRUE(run.threw);
        EXPECT_EQ(messages, 0);
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_TRUE(pending());
        EXPECT_NE(composite(*child->document()), before);
        // With memory back the next try finishes it.
        (void)child->editor().Undo();
        expectUndoFinished();
        closeDocumentsUnasked();
    }
}

TEST_F(StoppedUndoOutputTest, AFilterDialogOpensOverThePageBeforeTheStep)
{
    ASSERT_TRUE(stopUndoPartWay());
    bool opened = false;
    bool pendingAtOpen = true;
    QImage shown;
    test::answerNextModal<DialogHue>([&](DialogHue* dialog) {
        opened = true;
        pendingAtOpen = pending();
        shown = composite(*child->document());
        dialog->reject();
    });
    window->ui->action_FilterHue->trigger();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(pendingAtOpen);
    EXPECT_EQ(shown, before);
    expectUndoFinished();
    closeDocumentsUnasked();
}

// Edit > Cut with nothing selected records nothing and asks for no redraw
// of its own; its gate finished the undo, which must be shown all the same.
TEST_F(StoppedUndoOutputTest, ACommandWhoseGateFinishedTheUndoRedrawsTheCanvas)
{
    ASSERT_TRUE(stopUndoPartWay());
    activateMaximised();
    ASSERT_EQ(window->currentChild(), child);
    QCoreApplication::processEvents();
    PaintCounter counter;
    child->installEventFilter(&counter);
    child->cut();
    child->removeEventFilter(&counter);
    expectUndoFinished();
    EXPECT_GT(counter.paints, 0);
    closeDocumentsUnasked();
}

// The undo of a merge down puts the upper layer back and makes it active
// again; the page it stopped on may have another layer active, the one the
// layer panel shows. The panel's lock box clicked then must lock the layer
// it showed, or nothing, never the layer that became active meanwhile, and
// a lock that does nothing records no step (the merge stays to redo).
TEST_F(StoppedUndoOutputTest, ALayerPanelControlChangesOnlyTheLayerItShowed)
{
    WidgetLayerPanel* panel = panelRegistry().layerPanel ? panelRegistry().layerPanel->panel : nullptr;
    ASSERT_NE(panel, nullptr);
    int stops = 0;
    int wrong = 0;
    const int points = 60;
    for (const vorn::test::TRefusalSweep& sweep : vorn::test::kRefusalSweeps)
        for (int k = 0; k <= points; ++k) {
            child = addCanvas(120, 90, 300, L"page");
            activateMaximised();
            vorn::CMangaDocument& doc = *child->document();
            const vorn::TEditContext context = child->editor().Tools()->EditContext();
            doc.ActiveLayer()->store32.FillRect(10, 10, 80, 60, 0xff336699u);
            vorn::AddLayerByKind(context, vorn::kAdd32bpp);
            doc.ActiveLayer()->store32.FillRect(40, 30, 70, 50, 0x80ff2000u);
            vorn::MergeDown(context);
            vorn::CMangaEditor& editor = child->editor();
            const auto undo = [&] {
                try {
                    (void)editor.Undo();
                } catch (const std::bad_alloc&) {
                }
            };
            if (k == 0) {
                const int used = vorn::test::CountAllocationsOffGuiThread(undo);
                (void)editor.Redo();
                pointsUsed = used;
            }
            const std::vector<int> at = vorn::test::RefusalPoints(pointsUsed, points);
            if (k < static_cast<int>(at.size()))
                (void)vorn::test::RunRefusingOffGuiThread(at[k], sweep.refusals, undo);
            if (pending()) {
                ++stops;
                const vorn::CMangaLayer* shown = doc.ActiveLayer();
                panel->onLock();
                bool right = history().CanRedo();
                for (int i = 0; i < doc.LayerCount(); ++i)
                    right = right && (doc.GetLayer(i)->locked == 0 || doc.GetLayer(i) == shown);
                if (!right) {
                    ++wrong;
                    ADD_FAILURE() << sweep.what << " " << k;
                }
            }
            closeDocumentsUnasked();
        }
    EXPECT_GT(stops, 0);
    EXPECT_EQ(wrong, 0) << "of " << stops << " stopped undos";
}

TEST_F(StoppedUndoOutputTest, AutoSaveWaitsUntilTheStoppedUndoIsFinished)
{
    ASSERT_TRUE(stopUndoPartWay());
    activateMaximised();
    ASSERT_EQ(window->currentChild(), child);
    ASSERT_NE(child->autoSaveSession(), nullptr);
    const QString container =
        window->autoSave->AutoSaveDir() + child->autoSaveSession()->Folder() + QStringLiteral("/auto_save.kvx");
    vorn::CAutoSaveWriter& writer = child->autoSaveSession()->Writer();
    // Status ticks one outline interval apart, as the timer gives them, with
    // the delays since the first change and the last activity gone by.
    const auto tick = [this] {
        window->outlineLastTick -= window->outlineInterval;
        window->statusTick();
    };
    const auto ticks = [&] {
        tick();
        writer.firstChangeMs -= vorn::CAutoSaveWriter::kFirstChangeDelayMs;
        writer.lastActivityMs -= vorn::CAutoSaveWriter::kQuietMs;
        for (int i = 0; i < 20 && !QFile::exists(container); ++i) {
            tick();
            child->autoSaveSession()->WaitForPublish();
        }
    };
    ticks();
    EXPECT_FALSE(QFile::exists(container));
    EXPECT_TRUE(pending());

    // The painter's next undo finishes it; the round after keeps that page.
    (void)child->editor().Undo();
    expectUndoFinished();
    ticks();
    ASSERT_TRUE(QFile::exists(container));
    auto saved = vorn::GetEngineContext()->NewDocument();
    vorn::TKvxReadInfo info;
    ASSERT_TRUE(vorn::LoadKvxDocument(*saved, container.toStdWString(), nullptr, info, nullptr));
    EXPECT_EQ(composite(*saved), before);
    closeDocumentsUnasked();
}

} // namespace stopped_undo_output_test
