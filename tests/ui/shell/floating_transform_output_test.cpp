// Every way the document's pixels leave the program while a free transform
// floats, through the real main window: a stroke, Ctrl+A, Ctrl+T, a drag of
// the lifted pixels, then Save, Save As, each export format, the CMYK
// export, Print to a PDF file, Rasterize or closing the window. Each writes
// what pressing the transform bar's OK would have given (the transform
// applied as one undo step), read back from the file; none writes a layer
// without the lifted pixels, and only a file holding them clears the
// modified state.
#include "canvas_window_fixture.h"

#include "engine/compose/colour_manager.h"
#include "engine/edit/free_transform.h"
#include "engine/file/kvx_container.h"
#include "engine/file/psd_reader.h"
#include "engine/history/manga_history.h"
#include "support/artifacts.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/dialogs/dialog_raster.h"
#include "ui/dialogs/print_layout.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/dialogs/save_option_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageLayout>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace floating_transform_output_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

// Compares what an output command writes while a transform floats with what it writes after OK.
// The export, print and rasterize tests run the command twice over the same lift and drag:
// floatAndDrag, pressOk, the command for the reference, undo, then floatAndDrag and the command
// again. The step count is taken while the pixels float, and expectApplied then checks the layer,
// the bar and the history against it. File names come from provider.path and dialog answers from
// answerNextModal, so both must be set before the command is triggered, as a modal dialog holds up
// the triggering call.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixels of the first layer of a document file, read by the engine.
std::vector<vorn::TBpp32> documentFilePixels(const QString& path)
{
    // The file is read into a document of its own, so the comparison does not lean on the open
    // window's state. A name that does not end in .kvx goes to the PSD reader.
    auto document = vorn::GetEngineContext()->NewDocument();
    bool read = false;
    if (path.endsWith(QLatin1String(".kvx"))) {
        vorn::TKvxReadInfo info;
        read = vorn::LoadKvxDocument(*document, path.toStdWString(), nullptr, info, nullptr);
    } else {
        vorn::TPsdOpenOptions options;
        read = vorn::ReadPsd(path.toStdWString(), *document, options, nullptr);
    }
    // A file that cannot be read gives an empty list, which differs from a reference that has
    // pixels, so the caller's comparison fails.
    if (!read || document->LayerCount() < 1)
        return {};
    // ActiveLayerPixels reads the active layer, so the first one is made active whatever the
    // reader left selected.
    document->SetActiveLayer(0);
    return vorn::test::ActiveLayerPixels(*document);
}

// Pixels at least half covered: where the stroke is.
int coveredCount(const std::vector<vorn::TBpp32>& pixels)
{
    int n = 0;
    for (vorn::TBpp32 p : pixels)
        n += (p >> 24) >= 128 ? 1 : 0;
    return n;
}

class FloatingTransformOutputTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // A fatal assertion inside a called function returns from that function alone; the wrapper
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(activateMaximised());
        setFileDialogProvider(&provider);
    }
    void TearDown() override
    {
        // The provider is a member of this fixture, and the print test's printer source holds a
        // reference to a local of the test body. Both hooks are withdrawn here so that neither is
        // called after its object is gone.
        setFileDialogProvider(nullptr);
        setPrinterSource({});
        CanvasWindowTest::TearDown();
    }

    // A shortcut as the painter types it on the canvas window (the main
    // window active again after whatever dialog was up).
    void shortcut(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QApplication::setActiveWindow(window.get());
        // With no document open there is no canvas to focus, and the key still goes to the main
        // window.
        if (DocumentWindow* active = window->currentChild())
            active->widget()->setFocus();
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }

    // File > New and one brush stroke.
    WidgetChild* paintedCanvas()
    {
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        if (!child)
            return nullptr;
        window->ui->action_ToolBrush->trigger();
        // Positions are fractions of the canvas widget, so the stroke lands inside it at whatever
        // size the maximised window has.
        drag(child, QPointF(child->width() * 0.35, child->height() * 0.35),
             QPointF(child->width() * 0.55, child->height() * 0.5));
        return child;
    }

    // Ctrl+A, Ctrl+T, and the lifted pixels dragged by (40, 25) window pixels.
    void floatAndDrag(WidgetChild& child)
    {
        shortcut(Qt::Key_A);
        shortcut(Qt::Key_T);
        ASSERT_TRUE(child.isTransformFloating());
        // The stroke runs from (35%, 35%) to (55%, 50%) with its middle at (45%, 42.5%), so the
        // press lands about there. The start and the offset are the same on every call, which is
        // what makes a second lift comparable with the reference.
        const QPointF from(child.width() * 0.45, child.height() * 0.42);
        drag(&child, from, from + QPointF(40, 25));
        ASSERT_TRUE(child.isTransformFloating());
        // A lift that has not moved would give the same pixels as the untouched layer, and the
        // comparisons would prove nothing.
        ASSERT_TRUE(child.transformHasChange());
    }

    // What the bar's OK gives, then Edit > Undo back to before the lift.
    std::vector<vorn::TBpp32> pressOk(WidgetChild& child)
    {
        window->central->transformBar->okButton->click();
        EXPECT_FALSE(child.isTransformFloating());
        return layerPixels(child);
    }
    void undo(WidgetChild& child)
    {
        // One undo is enough because the applied transform is a single step. It must be the latest
        // step, so nothing may be floating or recorded after it.
        window->ui->action_EditUndo->trigger();
        EXPECT_FALSE(child.isTransformFloating());
    }

    // The steps undo can take back; an undone step that the next step
    // replaces is not one of them.
    static int undoable(WidgetChild& child)
    {
        const vorn::CMangaHistory& history = *child.editor().History();
        // The offset is zero or negative. With three steps and one undone this gives 3 - 1 = 2;
        // the next step replaces the undone one, so count stays 3, the offset returns to 0 and the
        // result is 3. Count alone would show no growth.
        return history.count + history.undoOffset;
    }

    // After an output command: nothing floats, the transform is one more
    // undo step, and the layer is what OK gave.
    void expectApplied(WidgetChild& child, int stepsBefore, const std::vector<vorn::TBpp32>& reference)
    {
        EXPECT_FALSE(child.isTransformFloating());
        // isHidden reads the bar's own flag; isVisible would also be false when a parent is not on
        // screen.
        EXPECT_TRUE(window->central->transformBar->isHidden());
        EXPECT_EQ(undoable(child), stepsBefore + 1);
        // The layers are compared pixel by pixel. The counts are there for the failure message,
        // since a stroke moved to the wrong place can keep the same count.
        const std::vector<vorn::TBpp32> now = layerPixels(child);
        EXPECT_TRUE(now == reference) << "the layer holds what OK would have given: " << coveredCount(now)
                                      << " covered pixels against " << coveredCount(reference);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    PathProvider provider;
};

TEST_F(FloatingTransformOutputTest, SaveAndSaveAsWriteTheLiftedPixels)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+S on an untitled document asks for the name as Save As does.
    const Case cases[] = {{"page.kvx", Qt::ControlModifier},
                          {"page.psd", Qt::ControlModifier | Qt::ShiftModifier},
                          {"page.png", Qt::ControlModifier | Qt::ShiftModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetChild* child = paintedCanvas();
        ASSERT_NE(child, nullptr);
        floatAndDrag(*child);
        const std::vector<vorn::TBpp32> reference = pressOk(*child);
        // Without this guard a stroke that was never painted would let empty layers match each
        // other.
        ASSERT_GT(coveredCount(reference), 100) << "the stroke is there to be lost";
        undo(*child);
        floatAndDrag(*child);
        const int steps = undoable(*child);

        provider.path = path(QString::fromLatin1(c.name));
        // Saving a PNG brings up an options dialog of its own. Transparency is chosen so that the
        // alpha reaches the file and the pixels can equal the layer's.
        if (provider.path.endsWith(QLatin1String(".png")))
            test::answerNextModal<DialogPng>([](DialogPng* dialog) {
                dialog->transparentButton()->setChecked(true);
                dialog->accept();
            });
        shortcut(Qt::Key_S, c.modifiers);
        expectApplied(*child, steps, reference);
        EXPECT_FALSE(child->hasUnsavedChanges());
        EXPECT_EQ(child->windowTitle(), QString::fromLatin1(c.name));
        if (provider.path.endsWith(QLatin1String(".png"))) {
            const QImage written(provider.path);
            ASSERT_FALSE(written.isNull());
            // QImage::pixel gives 0xAARRGGBB whatever the image's own format, the layout of the
            // layer's pixels, and the loop goes row by row as the reference does.
            std::vector<vorn::TBpp32> pixels;
            for (int y = 0; y < written.height(); ++y)
                for (int x = 0; x < written.width(); ++x)
                    pixels.push_back(written.pixel(x, y));
            EXPECT_TRUE(pixels == reference) << "the PNG holds the moved stroke";
        } else {
            EXPECT_TRUE(documentFilePixels(provider.path) == reference) << "read back by the engine";
        }
        // The next case needs an untitled document again. The save has cleared the modified state,
        // so closing asks nothing.
        window->central->mdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

TEST_F(FloatingTransformOutputTest, EveryExportFormatWritesWhatOkWouldHaveGiven)
{
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    std::vector<int> formats;
    {
        // The formats are taken from the dialog's own list, so one added there is tested without a
        // change here. The probe is never shown.
        DialogExport probe(nullptr, child->document());
        for (int i = 0; i < probe.formatList()->count(); ++i)
            formats.push_back(probe.formatList()->itemData(i).toInt());
    }
    ASSERT_GE(formats.size(), 7u);
    const auto exportAs = [this](int format, const QString& name) {
        provider.path = path(name);
        test::answerNextModal<DialogExport>([format](DialogExport* dialog) {
            // The entry is found by its stored format number, not by position. The handlers are
            // then called directly, because setting a value that is already current emits no
            // change signal.
            dialog->formatList()->setCurrentIndex(dialog->formatList()->findData(format));
            dialog->onFormat(dialog->formatList()->currentIndex());
            dialog->sizeLimitBox()->setChecked(false);
            dialog->onCheckLimit(false);
            dialog->accept();
        });
        window->ui->action_FileExport->trigger();
    };
    // What the file or the clipboard holds, decoded.
    const auto exported = [this](int format, const QString& name) -> QByteArray {
        if (format == DialogExport::kFormatClipboard) {
            // Converting to one pixel format makes the bytes comparable. A lossy format still
            // matches, since equal pixels went through the same encoder both times.
            const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
            return QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        }
        // A PSD is compared as a whole file, so two exports of the same pixels must give identical
        // bytes.
        if (name.endsWith(QLatin1String(".psd")))
            return fileBytes(path(name));
        const QImage image = QImage(path(name)).convertToFormat(QImage::Format_ARGB32);
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    };
    // Indexed by format number; a number past the end gets the suffix "out". Two entries share
    // "png", so the file names carry the number too, as in ok_0.png and ok_1.png.
    const QStringList suffixes = {"png", "png", "jpg", "bmp", "tif", "webp", "psd", "clip"};
    for (int format : formats) {
        SCOPED_TRACE(format);
        const QString suffix = suffixes.value(format, QStringLiteral("out"));
        floatAndDrag(*child);
        const std::vector<vorn::TBpp32> reference = pressOk(*child);
        exportAs(format, QStringLiteral("ok_%1.%2").arg(format).arg(suffix));
        const QByteArray expected = exported(format, QStringLiteral("ok_%1.%2").arg(format).arg(suffix));
        ASSERT_FALSE(expected.isEmpty());
        // Otherwise the image copied after OK could still be there and pass for the floating
        // export.
        QGuiApplication::clipboard()->clear();
        undo(*child);

        floatAndDrag(*child);
        const int steps = undoable(*child);
        exportAs(format, QStringLiteral("floating_%1.%2").arg(format).arg(suffix));
        expectApplied(*child, steps, reference);
        EXPECT_TRUE(exported(format, QStringLiteral("floating_%1.%2").arg(format).arg(suffix)) == expected)
            << "the export equals the one made after OK";
        EXPECT_TRUE(child->hasUnsavedChanges()) << "an export saves nothing";
        undo(*child);
    }
}

TEST_F(FloatingTransformOutputTest, CmykExportWritesWhatOkWouldHaveGiven)
{
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    vorn::CColorManager& colours = *child->document()->colorManager;
    const QByteArray rgb = fileBytes(QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    const QByteArray cmyk = fileBytes(QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"));
    // Both profiles must be read and accepted, otherwise the test is skipped; the checks stop at
    // the first that fails.
    if (rgb.isEmpty() || cmyk.isEmpty() ||
        !colours.SetRgbProfileData(reinterpret_cast<const std::uint8_t*>(rgb.constData()), rgb.size()) ||
        !colours.SetCmykProfileData(reinterpret_cast<const std::uint8_t*>(cmyk.constData()), cmyk.size()))
        GTEST_SKIP() << "no RGB and CMYK profiles on this machine";
    colours.SetEnabled(true);
    colours.SetCmykView(true);

    floatAndDrag(*child);
    const std::vector<vorn::TBpp32> reference = pressOk(*child);
    provider.path = path(QStringLiteral("ok.psd"));
    window->ui->action_FileExportCMYK->trigger();
    const QByteArray expected = fileBytes(provider.path);
    ASSERT_FALSE(expected.isEmpty());
    undo(*child);

    floatAndDrag(*child);
    const int steps = undoable(*child);
    provider.path = path(QStringLiteral("floating.psd"));
    window->ui->action_FileExportCMYK->trigger();
    expectApplied(*child, steps, reference);
    EXPECT_TRUE(fileBytes(provider.path) == expected) << "the CMYK file equals the one made after OK";
}

TEST_F(FloatingTransformOutputTest, PrintToPdfShowsTheLiftedPixels)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QString pdf;
    // The path is captured by reference and a new printer is made for each call, so each print
    // goes to the file named just before it.
    setPrinterSource([&pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    });
    // The printed sheet at 72 dpi, as pdftoppm draws it.
    const auto printSheet = [&](const QString& name) {
        pdf = path(name + QStringLiteral(".pdf"));
        test::answerNextModal<DialogPrint>([](DialogPrint* dialog) {
            dialog->modeCombo->setCurrentIndex(kPrintToFitPaper);
            dialog->accept();
        });
        shortcut(Qt::Key_P);
        QProcess run;
        // The PDFs are compared as pictures because a PDF can carry its creation time. With
        // -singlefile the output is named exactly name.png, without a page number. If the tool
        // fails, the image is null and the caller's assertion stops the test.
        run.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, path(name)});
        EXPECT_TRUE(run.waitForFinished(60000));
        return QImage(path(name) + QStringLiteral(".png"));
    };
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    floatAndDrag(*child);
    const std::vector<vorn::TBpp32> reference = pressOk(*child);
    const QImage expected = printSheet(QStringLiteral("ok"));
    ASSERT_FALSE(expected.isNull());
    undo(*child);

    floatAndDrag(*child);
    const int steps = undoable(*child);
    const QImage printed = printSheet(QStringLiteral("floating"));
    expectApplied(*child, steps, reference);
    ASSERT_FALSE(printed.isNull());
    printed.save(test_support::artifactsFolder() + QStringLiteral("/floating_transform_print.png"));
    EXPECT_TRUE(printed == expected) << "the sheet equals the one printed after OK";
    // Two blank sheets would also be equal, so some dark pixels have to be present.
    int dark = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x)
            dark += qGray(printed.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the stroke is on the sheet";
}

TEST_F(FloatingTransformOutputTest, RasterizeCopiesTheLiftedPixels)
{
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    // A successful run leaves the new document's window current. If none was made, this returns
    // the original window, which the callers rule out by comparing it with child.
    const auto rasterize = [this]() -> WidgetChild* {
        test::answerNextModal<DialogRaster>([](DialogRaster* dialog) {
            dialog->output->setCurrentIndex(0);
            dialog->accept();
        });
        window->ui->action_FileRasterize->trigger();
        return dynamic_cast<WidgetChild*>(window->currentChild());
    };
    floatAndDrag(*child);
    const std::vector<vorn::TBpp32> reference = pressOk(*child);
    WidgetChild* flat = rasterize();
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(flat, child);
    const std::vector<vorn::TBpp32> expected = layerPixels(*flat);
    // The copy is closed so that the original is current again; the undo action and the shortcuts
    // that follow act on the current window.
    window->central->mdiArea->activeSubWindow()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->currentChild(), child);
    undo(*child);

    floatAndDrag(*child);
    const int steps = undoable(*child);
    WidgetChild* copy = rasterize();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, child);
    EXPECT_TRUE(layerPixels(*copy) == expected) << "the new document holds the moved stroke";
    expectApplied(*child, steps, reference);
}

TEST_F(FloatingTransformOutputTest, ClosingCountsTheTransformAndSavesIt)
{
    // A document saved just before: the transform alone makes closing ask.
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    floatAndDrag(*child);
    const std::vector<vorn::TBpp32> reference = pressOk(*child);
    undo(*child);
    provider.path = path(QStringLiteral("before.kvx"));
    shortcut(Qt::Key_S);
    ASSERT_FALSE(child->hasUnsavedChanges());
    // Kept to show that cancelling the close writes nothing to the file.
    const QByteArray saved = fileBytes(provider.path);
    floatAndDrag(*child);
    const int steps = undoable(*child);

    QString question;
    test::answerNextModal<QMessageBox>([&question](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Save data before closing?"))) << question.toStdString();
    ASSERT_EQ(window->currentChild(), child) << "Cancel keeps the window";
    // The transform is applied before the question appears, so Cancel keeps the window open with
    // the applied step and not with pixels still floating.
    expectApplied(*child, steps, reference);
    EXPECT_TRUE(fileBytes(provider.path) == saved);

    // Yes saves the document with the moved stroke under its name.
    undo(*child);
    floatAndDrag(*child);
    // The document already has a name from the first save, so Yes writes to it and no new path is
    // set.
    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    // The window is closed by now, so child is not used from here on; the file is checked against
    // the reference copy.
    EXPECT_TRUE(window->documentWindows().empty());
    EXPECT_TRUE(documentFilePixels(provider.path) == reference) << "read back by the engine";
}

} // namespace floating_transform_output_test
