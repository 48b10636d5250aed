#pragma once
// A main window (not shown) with, on request, one canvas window over the
// layer tree of layer_tree_fixture.h, for the dock panels' widget tests.
// Every run starts from an empty settings folder, English texts and no
// held keys; the panels a test makes are its own to delete, before the
// main window goes.
#include "layer_tree_fixture.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "ui/shell/main_window.h"
#include "ui/panels/panel_registry.h"

#include "engine/document/manga_document.h"
#include "engine/support/held_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace paneltest {

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        AppContext* context = AppContext::instance();
        context->setLanguageWithoutTranslator(0);
        context->setTranslationEnabled(true);
        DebugLog::instance().setLogging(false);
        vorn::ClearHeldKeys();
        window = std::make_unique<MainWindow>();
    }

    void TearDown() override
    {
        vorn::ClearHeldKeys();
        panelRegistry().layerPanel = nullptr;
        panelRegistry().naviPanel = nullptr;
        panelRegistry().palettePanel = nullptr;
        window.reset();
    }

    PanelDocumentWindow* openDocument()
    {
        document = new PanelDocumentWindow;
        window->addDocumentWindow(document, L"Untitled");
        return document;
    }

    vorn::CMangaDocument& doc() { return *document->engine.Document(); }

    static void press(QWidget* w, Qt::MouseButton button, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), button, button, modifiers);
        QCoreApplication::sendEvent(w, &e);
    }
    // A move with the button held, as a drag sends it.
    static void move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void release(QWidget* w, Qt::MouseButton button, QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    std::unique_ptr<MainWindow> window;
    PanelDocumentWindow* document = nullptr; // owned by the document area
};

} // namespace paneltest
