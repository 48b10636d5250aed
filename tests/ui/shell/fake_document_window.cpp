/*
 * Undo and redo each log their name before moving the real editor's history; what the engine
 * returns is dropped.
 */
#include "fake_document_window.h"

FakeDocumentWindow::FakeDocumentWindow(int width, int height, int kind, int dpi)
{
    (void)engine.NewDocument(width, height, kind, dpi);
    engine.ResizeView(400, 300);
}

void FakeDocumentWindow::undo()
{
    calls << QStringLiteral("undo");
    (void)engine.Undo();
}

void FakeDocumentWindow::redo()
{
    calls << QStringLiteral("redo");
    (void)engine.Redo();
}
