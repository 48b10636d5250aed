// The per-document commands the main window's slots call on the active
// canvas window: undo and redo, the clipboard, trimming, turning and
// mirroring the canvas, and the transform hand-over. Each records its undo
// step (the engine operation does) and asks the main window to refresh.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clock.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/kit/widget_processing.h"

#include <QMessageBox>

#include <new>

namespace {

// The engine's codes of RotateOrFlipDocument.
constexpr int kRotateRight = 0;
constexpr int kRotateLeft = 1;
constexpr int kMirror = 2;

} // namespace

void WidgetChild::undo()
{
    stepHistory(0);
}

void WidgetChild::redo()
{
    stepHistory(1);
}

void WidgetChild::stepHistory(int direction)
{
    const std::int64_t start = vorn::ElapsedMs();
    const auto refresh = [this](int flags) {
        if (mainWindow) {
            mainWindow->updatePanels(flags | UpdateFlags::CHILD);
            mainWindow->onEditMenu();
        } else {
            requestFullRepaint();
        }
    };
    int flags = 0;
    try {
        flags = direction == 0 ? canvasEditor.Undo() : canvasEditor.Redo();
    } catch (const std::bad_alloc&) {
        // A try that ran out of memory part way may have changed the page,
        // though the step stays to be taken, pending until a press or a
        // command finishes it: everything shown is refreshed before memory
        // running out is reported.
        refresh(vorn::kStoppedStepFlags);
        throw;
    }
    refresh(flags);
    appendDebugLog((direction == 0 ? QStringLiteral("Undo: ") : QStringLiteral("Redo: ")) +
                   QString::number(vorn::ElapsedMs() - start) + QStringLiteral("[ms]"));
}

void WidgetChild::showFinishedStep()
{
    const int flags = canvasEditor.History()->TakeFinishedStepFlags();
    if (flags == 0)
        return;
    if (mainWindow && mainWindow->currentChild() == this)
        mainWindow->updatePanels(flags | UpdateFlags::CHILD);
    else
        requestFullRepaint();
}

void WidgetChild::cut()
{
    const int flags = vorn::CutSelection(canvasEditor.Tools()->EditContext());
    if (mainWindow)
        mainWindow->updatePanels(flags);
}

void WidgetChild::copy()
{
    vorn::CopySelection(canvasEditor.Tools()->EditContext());
    showFinishedStep();
}

void WidgetChild::paste()
{
    const int flags = vorn::PasteImage(canvasEditor.Tools()->EditContext());
    if (mainWindow)
        mainWindow->updatePanels(flags);
}

void WidgetChild::trimCanvas()
{
    vorn::CMangaDocument& doc = *canvasEditor.Document();
    const vorn::CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!selection)
        return;
    const vorn::TRect bounds = selection->mask.ContentBounds();
    if (bounds.width <= 0 || bounds.height <= 0)
        return;
    QMessageBox box(QMessageBox::Question, QString(), UiText::documentWindow(AppContext::instance(), 10),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::NoButton);
    const bool deleteOutside = box.exec() != QMessageBox::No;
    const vorn::CWaitCursorScope wait;
    int flags = 0;
    {
        const ProcessingScope busy;
        flags = vorn::TrimCanvasCommand(canvasEditor.Tools()->EditContext(), deleteOutside, processingProgress);
    }
    canvasEditor.View()->CenterDocument();
    if (mainWindow)
        mainWindow->updatePanels(flags | UpdateFlags::CHILD | UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

namespace {

// The document turned or mirrored as one undo step, the view kept on the
// document point it showed in its centre.
void turnCanvas(WidgetChild& window, int code)
{
    const vorn::CWaitCursorScope wait;
    vorn::CMangaEditor& editor = window.editor();
    vorn::CMangaView& view = *editor.View();
    double cx = 0.0;
    double cy = 0.0;
    view.GetViewCenterInDoc(cx, cy);
    const int oldWidth = editor.Document()->width;
    {
        const ProcessingScope busy;
        (void)vorn::RotateOrFlipDocument(editor.Tools()->EditContext(), code, processingProgress);
    }
    const vorn::CMangaDocument& doc = *editor.Document();
    if (code == kRotateLeft)
        view.CenterOn(cy, doc.height - cx);
    else if (code == kRotateRight)
        view.CenterOn(doc.width - cy, cx);
    else
        view.CenterOn(oldWidth - cx, cy);
}

} // namespace

void WidgetChild::rotateCanvasLeft()
{
    turnCanvas(*this, kRotateLeft);
    updateLayout();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}

void WidgetChild::rotateCanvasRight()
{
    turnCanvas(*this, kRotateRight);
    updateLayout();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}

void WidgetChild::mirrorCanvas()
{
    turnCanvas(*this, kMirror);
    canvasEditor.View()->InvalidateTiles();
    requestFullRepaint();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}
