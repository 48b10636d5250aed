// Canvas Size and Image Size of the canvas window: each asks its dialog for
// the new values and changes the document as one undo step, or not at all.
#include "ui/canvas/widget_child.h"

#include "app/update_flags.h"
#include "ui/shell/main_window.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_frame.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "ui/canvas/wait_cursor_scope.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/kit/widget_processing.h"

#include <algorithm>
#include <memory>

namespace {

// Resampling a large document takes a while: the busy indicator shows its
// progress and the window keeps painting. The engine counts as busy
// meanwhile, so no timer or paint reads the half-changed document.
template <class Work>
void withBusyIndicator(Work work)
{
    const vorn::CEngineBusyScope busy;
    const ProcessingScope processing;
    work();
}

} // namespace

void WidgetChild::resizeCanvas()
{
    vorn::CMangaDocument& doc = *engine.Document();
    auto dialog = std::make_unique<DialogResize>(this);
    dialog->setSize(doc.width, doc.height);
    dialog->preview()->setDocument(doc);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const int w = dialog->newWidth();
    const int h = dialog->newHeight();
    const bool deleteOutside = dialog->deleteOutside();
    // A side below 1 would collapse the canvas; the dialog's OK refuses it,
    // and a caller driving the dialog otherwise gets no change either.
    if (w < 1 || h < 1)
        return;
    const bool sizeChanges = w != doc.width || h != doc.height;
    if (!sizeChanges && !(deleteOutside && doc.HasOffsetOrSizedLayers()))
        return;
    {
        const WaitCursorScope wait;
        doc.MarkModified();
        engine.History()->RecordDocument(doc, "");
        withBusyIndicator(
            [&] { (void)doc.ResizeCanvas(w, h, dialog->anchor(), deleteOutside, processingProgress); });
        engine.View()->CenterDocument();
    }
    updateLayout();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

void WidgetChild::changeResolution()
{
    vorn::CMangaDocument& doc = *engine.Document();
    auto dialog = std::make_unique<DialogReso>(this);
    dialog->setValues(doc.width, doc.height, doc.GetResolution());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const int w = std::min(dialog->newWidth(), int(DialogReso::kMaxSide));
    const int h = std::min(dialog->newHeight(), int(DialogReso::kMaxSide));
    const int dpi = dialog->newResolution();
    if (w < 1 || h < 1)
        return;
    if (w == doc.width && h == doc.height) {
        if (dpi == doc.GetResolution())
            return;
        {
            const WaitCursorScope wait;
            doc.MarkModified();
            engine.History()->RecordResolution(doc.GetResolution(), dpi, "");
            doc.SetResolution(dpi);
            doc.UpdateForResolution();
        }
        updateLayout();
        if (mainWindow)
            mainWindow->updateStatusBar();
        return;
    }
    {
        const WaitCursorScope wait;
        doc.MarkModified();
        engine.History()->RecordDocument(doc, "");
        withBusyIndicator([&] { (void)doc.ResizeImage(w, h, processingProgress); });
        doc.SetResolution(dpi);
        doc.UpdateForResolution();
        engine.View()->CenterDocument();
    }
    updateLayout();
    if (mainWindow) {
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
        mainWindow->updateStatusBar();
    }
}
