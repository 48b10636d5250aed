#pragma once
// A stand-in for the main window with, on request, one canvas window over
// the layer tree of layer_tree_fixture.h, for the dock panels' widget tests:
// a panel is built over it as the main window builds it, without the rest
// of the window. Every run starts from an empty settings folder, English
// texts and no held keys; the panels a test makes are its own to delete,
// before the stand-in goes.
#include "layer_tree_fixture.h"
#include "support/fake_window_services.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/settings_folder.h"
#include "ui/panels/panel_registry.h"

#include "engine/document/manga_document.h"
#include "engine/support/held_keys.h"
#include "tests/support/fresh_program_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSharedMemory>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace paneltest {

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshProgramStart();
        services = std::make_unique<testsupport::FakeWindowServices>();
        services->paths = initSettingsFolder(instanceSegment);
    }

    void TearDown() override
    {
        vorn::ClearHeldKeys();
        panelRegistry() = PanelRegistry();
        services.reset();
        ownedDocument.reset();
    }

    PanelDocumentWindow* openDocument()
    {
        ownedDocument = std::make_unique<PanelDocumentWindow>();
        document = ownedDocument.get();
        services->current = document;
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

    QSharedMemory instanceSegment;
    std::unique_ptr<testsupport::FakeWindowServices> services;
    std::unique_ptr<PanelDocumentWindow> ownedDocument;
    PanelDocumentWindow* document = nullptr;
};

} // namespace paneltest
