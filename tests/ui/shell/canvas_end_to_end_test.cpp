// The whole road of a painting session in the real main window, as a user
// takes it: File > New with a paper preset, a mouse drag and a pen stroke of
// rising pressure, undo and redo, Save As, close, reopen, and opening the
// same file again. Pictures of the painted window are kept in
// build/artifacts (never committed): the window as the test drew it, and
// the saved session opened by the real program on a virtual X display.
#include "canvas_window_fixture.h"
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "support/program_screenshot.h"

#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/flat_save_image.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <iostream>

namespace canvas_end_to_end_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

int paintedRows(const WidgetChild& child, int x)
{
    int rows = 0;
    for (int y = 0; y < child.document()->height; ++y)
        rows += (child.document()->ActiveLayer()->store32.GetPixel(x, y) >> 24) > 127 ? 1 : 0;
    return rows;
}

using test_support::artifactsFolder;

TEST_F(CanvasWindowTest, EndToEnd_NewPaintUndoSaveCloseReopen)
{
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    window->showMaximized();
    (void)QTest::qWaitForWindowExposed(window.get());

    WidgetChild* child = newCanvas(5, QStringLiteral("72")); // A6 at 72 dpi
    ASSERT_NE(child, nullptr);
    // Black strokes whatever colour earlier tests of the program left.
    vorn::GetEngineContext()->tools->SetForeColor(0xff000000u);
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(24.0, true, false, 0.0);
    const double radius = 24.0 / 2 + 2;
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);

    // A mouse drag across the upper part, a pen stroke across the lower.
    const QPointF m0(child->width() * 0.25, child->height() * 0.3);
    const QPointF m1(child->width() * 0.7, child->height() * 0.35);
    drag(child, m0, m1);
    const QPointF p0(child->width() * 0.2, child->height() * 0.65);
    const QPointF p1(child->width() * 0.75, child->height() * 0.65);
    pen(child, QEvent::TabletPress, p0, 0.05);
    const int steps = 80;
    for (int i = 1; i <= steps; ++i)
        pen(child, QEvent::TabletMove, p0 + (p1 - p0) * (double(i) / steps), 0.05 + 0.9 * i / steps);
    pen(child, QEvent::TabletRelease, p1, 0.0);

    // Only pixels along the two paths changed.
    const vorn::CMangaDocument& doc = *child->document();
    const QPointF a0 = docPoint(*child, m0);
    const QPointF a1 = docPoint(*child, m1);
    const QPointF b0 = docPoint(*child, p0);
    const QPointF b1 = docPoint(*child, p1);
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);
    int changed = 0;
    double farthest = 0.0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * doc.width + x;
            if (painted[i] == blank[i])
                continue;
            ++changed;
            const QPointF p(x + 0.5, y + 0.5);
            farthest = std::max(farthest, std::min(distanceToSegment(p, a0, a1), distanceToSegment(p, b0, b1)));
        }
    EXPECT_GT(changed, 200);
    EXPECT_LE(farthest, radius);
    // Wider where the pen pressed harder.
    const int thin = paintedRows(*child, static_cast<int>(b0.x() + (b1.x() - b0.x()) * 0.2));
    const int thick = paintedRows(*child, static_cast<int>(b0.x() + (b1.x() - b0.x()) * 0.85));
    EXPECT_GT(thick, thin + 4) << thin << " " << thick;

    // The picture of the painted window, for people to look at.
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(artifactsFolder() + QStringLiteral("/canvas_window.png")));
    // It shows both black strokes halfway along their paths.
    for (const QPointF& middle : {(m0 + m1) / 2, (p0 + p1) / 2}) {
        const QPoint at = child->mapTo(window.get(), middle.toPoint());
        EXPECT_GT(test_support::darkPixelsNear(shot, at), 0) << "no stroke at " << at.x() << ", " << at.y();
    }

    // Undo both strokes: blank byte for byte; redo both: painted again.
    for (int i = 0; i < 2; ++i) {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }
    EXPECT_EQ(layerPixels(*child), blank);
    for (int i = 0; i < 2; ++i) {
        window->onEditMenu();
        window->ui->action_EditRedo->trigger();
    }
    EXPECT_EQ(layerPixels(*child), painted);

    // Save As, close without a question, reopen the same document.
    window->ui->action_LayerAdd32->trigger();
    child->document()->ActiveLayer()->name = L"Colour";
    QImage before;
    ASSERT_TRUE(flatSaveImage(*child->document(), true, true, before));
    const int layers = child->document()->layers.Count();
    std::vector<std::wstring> names;
    for (int i = 0; i < layers; ++i)
        names.push_back(child->document()->layers.Get(i)->name);
    provider.path = folder.filePath(QStringLiteral("session.kvx"));
    window->ui->action_FileSaveAs->trigger();
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->documentWindows().empty());

    // From the File menu's recent files.
    window->onFileMenu();
    ASSERT_TRUE(window->ui->action_File0->isVisible());
    EXPECT_EQ(window->ui->action_File0->text(), provider.path);
    window->ui->action_File0->trigger();
    auto* reopened = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->document()->layers.Count(), layers);
    for (int i = 0; i < layers; ++i)
        EXPECT_EQ(reopened->document()->layers.Get(i)->name, names[static_cast<std::size_t>(i)]);
    QImage after;
    ASSERT_TRUE(flatSaveImage(*reopened->document(), true, true, after));
    EXPECT_EQ(after, before);

    // Opening it again asks first; Cancel keeps the one window.
    QString question;
    test::answerNextModal<QMessageBox>([&question](QMessageBox* box) {
        question = box->text();
        box->done(QMessageBox::Cancel);
    });
    window->ui->action_FileOpen->trigger();
    EXPECT_TRUE(question.contains(QStringLiteral("session.kvx is already opened"))) << question.toStdString();
    EXPECT_EQ(window->documentWindows().size(), 1u);

    // The saved session in the real program on a virtual X display: the
    // painted canvas among the bars and docks, under the window manager.
    const QString unavailable = test_support::programScreenshotUnavailable();
    if (!unavailable.isEmpty()) {
        std::cout << "  no X display picture: " << unavailable.toStdString() << "\n";
        return;
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The strokes are black on the page: dark pixels in the middle of the
    // screen, where the canvas window sits between the docks.
    const auto darkPixels = [](const QImage& shot) {
        int dark = 0;
        for (int y = 150; y < 650; ++y)
            for (int x = 300; x < 980; ++x)
                dark += shot.pixelColor(x, y).lightness() < 60 ? 1 : 0;
        return dark;
    };
    QString error;
    const QImage screen = test_support::programScreenshot(
        root, test_support::freshStartEnvironment(root), {provider.path},
        [&](const QImage& shot) { return darkPixels(shot) > 300; }, 30, &error);
    ASSERT_FALSE(screen.isNull()) << error.toStdString();
    EXPECT_TRUE(screen.save(artifactsFolder() + QStringLiteral("/canvas_end_to_end_xvfb.png")));
    const int dark = darkPixels(screen);
    EXPECT_GT(dark, 300) << "the painted strokes are not on the screen";
}

} // namespace canvas_end_to_end_test
