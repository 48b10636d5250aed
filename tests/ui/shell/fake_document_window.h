/*
 * A command called on this window appends its own name to one list, in call order, and a test
 * reads that list afterwards. State queries answer from plain public fields which the test sets
 * directly, and they leave no entry. Undo, redo, resetViewRotation and flipView also act on the
 * engine; the other logged commands change nothing but the list.
 */
#pragma once
// A canvas window for the main window's tests: a plain widget over a real
// engine editor (document, view, history, tool controller) that records which
// of its operations the main window called. Undo and redo go to the editor,
// so the history moves as it does in the program.
#include "ui/kit/document_window.h"

#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/view_commands.h"

#include <QStringList>
#include <QWidget>

class FakeDocumentWindow : public QWidget, public DocumentWindow {
public:
    // A document of one layer: kind 0 1-bit, 1 8-bit, 2 32-bit.
    FakeDocumentWindow(int width, int height, int kind, int dpi = 600);

    QWidget* widget() override { return this; }
    vorn::CMangaEditor& editor() override { return engine; }
    bool isReady() const override { return ready; }
    // Not logged: it only changes what isReady answers.
    void setReady(bool on) override { ready = on; }

    void repaintDirtyArea() override { calls << QStringLiteral("repaintDirtyArea"); }
    void requestFullRepaint() override { calls << QStringLiteral("requestFullRepaint"); }
    void updateLayout() override { calls << QStringLiteral("updateLayout"); }
    void invalidateView() override { calls << QStringLiteral("invalidateView"); }
    void clearViewCache() override { calls << QStringLiteral("clearViewCache"); }
    void updateCursor() override { calls << QStringLiteral("updateCursor"); }
    // Hands back the field as the test set it, (0, 0) by default; the real pointer is not asked.
    QPoint cursorPosition() const override { return cursor; }
    void requestPartialRepaint() override { calls << QStringLiteral("requestPartialRepaint"); }
    void zoomToFit() override { calls << QStringLiteral("zoomToFit"); }
    void updateWindowTitle(const QString&) override { calls << QStringLiteral("updateWindowTitle"); }

    void zoomIn() override { calls << QStringLiteral("zoomIn"); }
    void zoomOut() override { calls << QStringLiteral("zoomOut"); }
    void rotateViewLeft() override { calls << QStringLiteral("rotateViewLeft"); }
    void rotateViewRight() override { calls << QStringLiteral("rotateViewRight"); }
    // The view changes as the canvas window's own does.
    void resetViewRotation() override
    {
        calls << QStringLiteral("resetViewRotation");
        engine.View()->commands->ResetRotation();
    }
    void flipView() override
    {
        calls << QStringLiteral("flipView");
        engine.View()->commands->ToggleMirror();
    }

    bool isTransformFloating() const override { return floating; }
    bool transformHasChange() const override { return changed; }
    // The flag is dropped, so the list tells that a transform was finished but not which way.
    // floating and changed keep their values until the test alters them.
    void finishTransform(bool) override { calls << QStringLiteral("finishTransform"); }
    void applyTransform() override { calls << QStringLiteral("applyTransform"); }

    void undo() override;
    void redo() override;
    void cut() override { calls << QStringLiteral("cut"); }
    void copy() override { calls << QStringLiteral("copy"); }
    void paste() override { calls << QStringLiteral("paste"); }
    void trimCanvas() override { calls << QStringLiteral("trimCanvas"); }
    void changeResolution() override { calls << QStringLiteral("changeResolution"); }
    void resizeCanvas() override { calls << QStringLiteral("resizeCanvas"); }
    void rotateCanvasLeft() override { calls << QStringLiteral("rotateCanvasLeft"); }
    void rotateCanvasRight() override { calls << QStringLiteral("rotateCanvasRight"); }
    void mirrorCanvas() override { calls << QStringLiteral("mirrorCanvas"); }

    void onKeyPress(QKeyEvent*) override { calls << QStringLiteral("onKeyPress"); }
    void onKeyRelease(QKeyEvent*) override { calls << QStringLiteral("onKeyRelease"); }
    void onPenProximity(QEvent*) override { calls << QStringLiteral("onPenProximity"); }
    void addMaterial(int, int, const QByteArray&) override { calls << QStringLiteral("addMaterial"); }

    // Held by value, so it dies with this window and a reference from editor() must not outlive
    // it.
    vorn::CMangaEditor engine;
    // Stays false after construction although the document already exists; a test that needs a
    // ready window sets it.
    bool ready = false;
    bool floating = false;
    bool changed = false;
    QPoint cursor;
    // Nothing here clears the list, so a test interested in one action clears it first. For
    // example undo() followed by zoomIn() leaves "undo", "zoomIn".
    QStringList calls;
};
