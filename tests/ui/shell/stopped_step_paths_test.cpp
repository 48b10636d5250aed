// What a canvas window prints, exports, copies, saves or lifts into a free
// transform, and the dialogs it opens from the layer list, after an undo or
// a redo that memory stopped part way (the test program's failing operator new is in
// numbered_frame_refusal_test.cpp). The stopped try left a page that is
// neither before nor after the step. Each path must finish the try first:
// what goes out is what the same path gives on the page the finished try
// leaves (before the step for an undo, after it for a redo), and a dialog
// never shows while the try is still pending.
#include "canvas_window_fixture.h"

#include "engine/document/vector_object.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/history/manga_history.h"
#include "engine/scene3d/scene3d.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/shell/file_menu_commands.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"
#include "tests/support/refused_off_gui_thread.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <new>

namespace stopped_step_paths_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

constexpr int kUndo = 0;
constexpr int kRedo = 1;

const char* stepName(int direction)
{
    return direction == kUndo ? "undo" : "redo";
}

QImage composite(vorn::CMangaDocument& document)
{
    QImage image;
    EXPECT_TRUE(flatSaveImage(document, true, true, image));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage clipboardPicture()
{
    return QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
}

// Runs call() while taking note of the first modal widget that shows,
// which it closes: whether one showed, and what the document and its
// history were then.
class ModalWatch {
public:
    bool shown = false;
    bool pendingWhenShown = false;
    QImage pageWhenShown;

    ModalWatch(vorn::CMangaDocument& document, vorn::CMangaHistory& history, const std::function<void()>& call)
    {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (!shown) {
                shown = true;
                pendingWhenShown = history.PendingStepDirection() >= 0;
                pageWhenShown = composite(document);
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        closer.start(10);
        call();
        closer.stop();
    }
};

class StoppedStepPathsTest : public CanvasWindowTest {
public:
    MainWindow& mainWindow() { return *window; }
    vorn::CMangaHistory& history() { return *child->editor().History(); }
    vorn::CMangaDocument& document() { return *child->document(); }
    bool pending() { return history().PendingStepDirection() >= 0; }
    vorn::TEditContext editContext() { return child->editor().Tools()->EditContext(); }

    // A window of two painted layers, active the upper one, whose last
    // step is a canvas resize; with `others`, a text layer and vector
    // layers of one 3D object and of one text object between the two.
    void makePage(bool others)
    {
        child = addCanvas(120, 90, 300, L"page");
        activateMaximised();
        vorn::CMangaDocument& doc = document();
        const vorn::TEditContext context = editContext();
        doc.ActiveLayer()->store32.FillRect(10, 10, 80, 60, 0xff336699u);
        doc.ActiveLayer()->RebuildLevels();
        if (others) {
            ASSERT_NE(doc.AddTextLayer(&textLayer, true), nullptr);
            doc.SetActiveLayer(textLayer);
            vorn::CMangaLayer* scene = doc.AddVectorLayer(&sceneLayer, true);
            ASSERT_NE(scene, nullptr);
            doc.SetActiveLayer(sceneLayer);
            vorn::CMangaVectorObject* model = scene->objects.InsertNew(0);
            model->SetDocument(&doc);
            model->Make3D(L"3D");
            model->scene->BuildDefault();
            vorn::CMangaLayer* texts = doc.AddVectorLayer(&textObjectLayer, true);
            ASSERT_NE(texts, nullptr);
            doc.SetActiveLayer(textObjectLayer);
            vorn::CMangaVectorObject* text = texts->objects.AppendNew();
            text->SetDocument(&doc);
            text->MakeText(L"");
        }
        vorn::AddLayerByKind(context, vorn::kAdd32bpp);
        doc.ActiveLayer()->store32.FillRect(40, 30, 70, 50, 0x80ff2000u);
        doc.ActiveLayer()->RebuildLevels();
        paintedLayer = doc.ActiveIndex();
    }

    // The resize recorded and, for a redo, undone whole, with `atExpected`
    // run on the page the finished try will leave, kept in `expected`; then
    // the try stopped part way. False when no try stopped.
    bool stopResizePartWay(int direction, const std::function<void()>& atExpected)
    {
        const auto keepExpected = [&] {
            expected = composite(document());
            atExpected();
        };
        if (direction == kUndo)
            keepExpected();
        if (!vorn::ResizeCanvasCommand(editContext(), 190, 60, 4, true, nullptr))
            return false;
        if (direction == kRedo) {
            keepExpected();
            (void)child->editor().Undo();
        }
        return stopPartWay(direction);
    }

    // The step (undo or redo) of the resize tried with its allocations
    // refused from each point of a sweep in turn, the try taken whole back
    // again, until one stops after it began changing the page. False when
    // no point of the sweep left a try pending.
    bool stopPartWay(int direction)
    {
        vorn::CMangaEditor& editor = child->editor();
        const auto step = [&] {
            try {
                (void)(direction == kUndo ? editor.Undo() : editor.Redo());
            } catch (const std::bad_alloc&) {
            }
        };
        const auto stepBack = [&] {
            if (direction == kUndo ? history().CanRedo() : !history().CanRedo())
                (void)(direction == kUndo ? editor.Redo() : editor.Undo());
        };
        const int used = vorn::test::CountAllocationsOffGuiThread(step);
        stepBack();
        for (const vorn::test::TRefusalSweep& sweep : vorn::test::kRefusalSweeps)
            for (const int allowed : vorn::test::RefusalPoints(used, 60)) {
                (void)vorn::test::RunRefusingOffGuiThread(allowed, sweep.refusals, step);
                if (history().PendingStepDirection() == direction)
                    return true;
                stepBack();
            }
        return false;
    }

    // The page and the history as the finished try leaves them.
    bool finishedAsExpected(int direction)
    {
        return !pending() && history().CanRedo() == (direction == kUndo) && composite(document()) == expected;
    }

    const vorn::test::TMultithreading serial{false};
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped{&provider};
    WidgetChild* child = nullptr;
    // The page the finished try leaves.
    QImage expected;
    int paintedLayer = -1;
    int textLayer = -1;
    int sceneLayer = -1;
    int textObjectLayer = -1;
    // Names the files of each output apart.
    int files = 0;
};

QString nextPath(StoppedStepPathsTest& t, const char* suffix)
{
    const QString path = t.folder.filePath(QStringLiteral("out%1.%2").arg(++t.files).arg(QLatin1String(suffix)));
    QFile::remove(path);
    return path;
}

QImage exported(StoppedStepPathsTest& t, int format, const char* suffix)
{
    t.provider.path = nextPath(t, suffix);
    QApplication::clipboard()->clear();
    test::answerNextModal<DialogExport>([format](DialogExport* dialog) {
        dialog->formatList()->setCurrentIndex(dialog->formatList()->findData(format));
        dialog->onFormat(dialog->formatList()->currentIndex());
        dialog->accept();
    });
    if (!t.child->exportImage())
        return {};
    return format == DialogExport::kFormatClipboard ? clipboardPicture()
                                                    : QImage(t.provider.path).convertToFormat(QImage::Format_ARGB32);
}

// A path that writes the document's pixels out or hands them on, and what
// it gave, read back.
struct TOutputCase {
    const char* name;
    std::function<QImage(StoppedStepPathsTest&)> output;
};

const TOutputCase kOutputs[] = {
    {"save",
     [](StoppedStepPathsTest& t) {
         const QString path = nextPath(t, "kvx");
         if (!t.child->saveToPath(path, true))
             return QImage();
         const DocumentFileRead read = readDocumentFile(path, t.mainWindow());
         if (!read.window)
             return QImage();
         const QImage image = composite(*read.window->document());
         delete read.window;
         return image;
     }},
    {"export PNG", [](StoppedStepPathsTest& t) { return exported(t, DialogExport::kFormatPngAlpha, "png"); }},
    {"export JPEG", [](StoppedStepPathsTest& t) { return exported(t, DialogExport::kFormatJpeg, "jpg"); }},
    {"export to the clipboard",
     [](StoppedStepPathsTest& t) { return exported(t, DialogExport::kFormatClipboard, "none"); }},
    // The print dialog shows once the flat picture that is printed is made:
    // the page then is the page printed.
    {"print",
     [](StoppedStepPathsTest& t) {
         const QString pdf = nextPath(t, "pdf");
         setPrinterSource([pdf] {
             auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
             printer->setOutputFormat(QPrinter::PdfFormat);
             printer->setOutputFileName(pdf);
             return printer;
         });
         const ModalWatch watch(t.document(), t.history(), [&] { printDocument(*t.child, &t.mainWindow()); });
         setPrinterSource({});
         return watch.shown && !watch.pendingWhenShown ? watch.pageWhenShown : QImage();
     }},
    // The pixels lifted are what the transform's step would record; put
    // back unchanged, they show which page they came from.
    {"free transform",
     [](StoppedStepPathsTest& t) {
         t.mainWindow().ui->action_SelectTransform->trigger();
         if (!t.child->isTransformFloating())
             return QImage();
         t.child->finishTransform(false);
         return composite(t.document());
     }},
    {"copy",
     [](StoppedStepPathsTest& t) {
         QApplication::clipboard()->clear();
         t.child->copy();
         return clipboardPicture();
     }},
    {"copy merged",
     [](StoppedStepPathsTest& t) {
         QApplication::clipboard()->clear();
         return vorn::CopyMerged(t.editContext()) ? clipboardPicture() : QImage();
     }},
};

// For each path: what it gives on the page the finished try leaves, taken
// first, then what it gives with the try stopped part way.
TEST_F(StoppedStepPathsTest, WhatGoesOutIsThePageTheFinishedStepLeaves)
{
    int runs = 0;
    int wrong = 0;
    for (const int direction : {kUndo, kRedo})
        for (const TOutputCase& c : kOutputs) {
            SCOPED_TRACE(testing::Message() << c.name << " after a stopped " << stepName(direction));
            ASSERT_NO_FATAL_FAILURE(makePage(false));
            QImage wanted;
            ASSERT_TRUE(stopResizePartWay(direction, [&] { wanted = c.output(*this); }));
            ASSERT_FALSE(wanted.isNull());
            ASSERT_NE(composite(document()), expected);
            ++runs;
            const QImage given = c.output(*this);
            if (given != wanted || !finishedAsExpected(direction)) {
                ++wrong;
                ADD_FAILURE() << "the half page went out";
            }
            closeDocumentsUnasked();
        }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

// A dialog opened from the layer list over a layer of each kind that has
// one. The list showed the half page; the try is finished first, and a
// dialog, if it still shows, shows over the finished page.
struct TDialogCase {
    const char* name;
    std::function<void(StoppedStepPathsTest&, WidgetLayerList&)> open;
};

const TDialogCase kDialogs[] = {
    {"layer properties", [](StoppedStepPathsTest& t, WidgetLayerList& list) { list.openLayerProperties(t.paintedLayer); }},
    {"3D", [](StoppedStepPathsTest& t, WidgetLayerList& list) { list.openLayerProperties(t.sceneLayer); }},
    {"text layer", [](StoppedStepPathsTest& t, WidgetLayerList& list) { list.openLayerProperties(t.textLayer); }},
    {"text object", [](StoppedStepPathsTest& t, WidgetLayerList& list) { list.editTextLayer(t.textObjectLayer, 0); }},
};

TEST_F(StoppedStepPathsTest, ALayerDialogNeverShowsOverTheHalfPage)
{
    WidgetLayer* dock = panelRegistry().layerPanel;
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(WidgetLayerList::propertiesDialog);
    int runs = 0;
    int wrong = 0;
    for (const int direction : {kUndo, kRedo})
        for (const TDialogCase& c : kDialogs) {
            SCOPED_TRACE(testing::Message() << c.name << " after a stopped " << stepName(direction));
            ASSERT_NO_FATAL_FAILURE(makePage(true));
            ASSERT_TRUE(stopResizePartWay(direction, [] {}));
            ASSERT_NE(composite(document()), expected);
            ++runs;
            const ModalWatch watch(document(), history(), [&] { c.open(*this, *dock->list); });
            const bool overHalfPage = watch.shown && (watch.pendingWhenShown || watch.pageWhenShown != expected);
            if (overHalfPage || !finishedAsExpected(direction)) {
                ++wrong;
                ADD_FAILURE() << (overHalfPage ? "the dialog showed over the half page" : "the try was left pending");
            }
            // Asked again, the dialog shows over the finished page.
            const ModalWatch again(document(), history(), [&] { c.open(*this, *dock->list); });
            EXPECT_TRUE(again.shown && !again.pendingWhenShown && again.pageWhenShown == expected);
            closeDocumentsUnasked();
        }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

} // namespace stopped_step_paths_test
