#pragma once
// The real main window, shown offscreen, with canvas windows made through
// its File menu; a fresh settings folder per test; helpers that drive the
// canvas with mouse and pen events and read a layer's pixels.
#include "app/app_context.h"
#include "app/debug_log.h"
#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/dialog_new.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/dialogs/widget_new_standard.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include "tests/support/layer_pixels.h"
#include "tests/support/fresh_program_start.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace canvas_window_fixture {

// Answers every file dialog with one path, as if the user had chosen it.
class PathProvider : public FileDialogProvider {
public:
    QString path;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {path}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
};

class CanvasWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshProgramStart();
        vorn::SetEngineBusy(false);
        startWindow();
    }

    // The main window on the current settings folder, shown.
    void startWindow()
    {
        window = std::make_unique<MainWindow>();
        window->resize(1000, 760);
        window->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        vorn::ClearHeldKeys();
        window.reset();
    }

    // Every canvas window closed without a question about unsaved changes.
    void closeDocumentsUnasked()
    {
        for (DocumentWindow* open : window->documentWindows()) {
            auto* canvas = dynamic_cast<WidgetChild*>(open);
            canvas->document()->modified = 0;
            canvas->unsavedExtraChange = false;
        }
        window->central->mdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }

    // The window maximised and active, as a person works in it: the
    // commands that act on the active window find it.
    void activateMaximised()
    {
        window->showMaximized();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // File > New with the paper preset of that index at the resolution.
    WidgetChild* newCanvas(int presetIndex, const QString& dpi)
    {
        test::answerNextModal<DialogNew>([presetIndex, dpi](DialogNew* dialog) {
            WidgetNewStandard& page = *dialog->standardPage();
            page.resolutionCombo()->setEditText(dpi);
            page.paperCombo()->setCurrentIndex(presetIndex);
            dialog->accept();
        });
        window->ui->action_FileNew->trigger();
        return dynamic_cast<WidgetChild*>(window->currentChild());
    }

    // A canvas window on a new colour document, added to the main window
    // under that name.
    WidgetChild* addCanvas(int w, int h, int dpi, const std::wstring& name)
    {
        auto* child = new WidgetChild(window.get());
        EXPECT_TRUE(child->newDocument(w, h, dpi, 2));
        window->addDocumentWindow(child, name);
        return child;
    }

    static void mouse(QWidget* w, QEvent::Type type, QPointF p)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, w->mapToGlobal(p.toPoint()), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    static void drag(QWidget* w, QPointF from, QPointF to, int steps = 20)
    {
        mouse(w, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i)
            mouse(w, QEvent::MouseMove, from + (to - from) * (double(i) / steps));
        mouse(w, QEvent::MouseButtonRelease, to);
    }

    static void pen(QWidget* w, QEvent::Type type, QPointF p, double pressure)
    {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, p, w->mapToGlobal(p.toPoint()), QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0, 0,
                       0.0, 0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(w, &e);
    }

    // Every pixel of the active layer, row by row.
    static std::vector<vorn::TBpp32> layerPixels(const WidgetChild& child)
    {
        return vorn::test::ActiveLayerPixels(*child.document());
    }

    static QPoint docPoint(WidgetChild& child, QPointF widgetPoint)
    {
        double x = 0.0;
        double y = 0.0;
        child.editor().View()->WidgetToDoc(widgetPoint.x(), widgetPoint.y(), x, y);
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }

    static int alphaAt(const WidgetChild& child, QPoint p)
    {
        return static_cast<int>(child.document()->ActiveLayer()->store32.GetPixel(p.x(), p.y()) >> 24);
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace canvas_window_fixture
