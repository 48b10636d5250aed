// Canvas Size and Image Size of the canvas window: each asks its dialog for
// the new values and changes the document as one undo step, or not at all.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "ui/kit/warning_box.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/kit/widget_processing.h"


#include <algorithm>
#include <memory>

namespace {

constexpr int kContentTooFarTextId = 149;
constexpr int kScaleTooFarTextId = 150;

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

// The painter's warning for a change refused whole, over the window.
void warnRefused(QWidget* parent, int textId)
{
    showWarningBox(parent, UiText::documentWindow(AppContext::instance(), textId));
}

} // namespace

void WidgetChild::resizeCanvas()
{
    vorn::CMangaDocument& doc = *canvasEditor.Document();
    auto dialog = std::make_unique<DialogResize>(this);
    dialog->setSize(doc.width, doc.height);
    dialog->preview()->setDocument(doc);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // A side below 1 would collapse the canvas; the dialog's OK refuses it,
    // and a caller driving the dialog otherwise gets no change either.
    bool changed = false;
    withBusyIndicator([&] {
        changed = vorn::ResizeCanvasCommand(canvasEditor.Tools()->EditContext(), dialog->newWidth(), dialog->newHeight(),
                                            dialog->anchor(), dialog->deleteOutside(), processingProgress);
    });
    if (!changed) {
        // The one refusal the dialog cannot foresee: content lying too far
        // out for the canvas's shift. The others are values that change
        // nothing, which the painter sees.
        if (!dialog->deleteOutside() &&
            !vorn::CanvasShiftKeepsContent(doc, dialog->newWidth(), dialog->newHeight(), dialog->anchor()))
            warnRefused(this, kContentTooFarTextId);
        return;
    }
    canvasEditor.View()->CenterDocument();
    updateLayout();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

void WidgetChild::changeResolution()
{
    vorn::CMangaDocument& doc = *canvasEditor.Document();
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
        if (!vorn::ChangeResolutionCommand(canvasEditor.Tools()->EditContext(), dpi))
            return;
        updateLayout();
        if (mainWindow)
            mainWindow->updateStatusBar();
        return;
    }
    bool changed = false;
    withBusyIndicator([&] {
        changed = vorn::ResampleImageCommand(canvasEditor.Tools()->EditContext(), w, h, dpi, processingProgress);
    });
    if (!changed) {
        // Sizes below 1 and an unchanged size are sorted out above: what is
        // left is content lying too far out to scale with the picture.
        if (!vorn::ImageScaleKeepsContent(doc, w, h))
            warnRefused(this, kScaleTooFarTextId);
        return;
    }
    canvasEditor.View()->CenterDocument();
    updateLayout();
    if (mainWindow) {
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
        mainWindow->updateStatusBar();
    }
}
