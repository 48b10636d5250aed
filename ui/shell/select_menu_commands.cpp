/*
 * Runs the engine's selection commands on the edit context of the given window, then refreshes
 * what is shown. The two dialog commands ask first and return before touching the document, the
 * window or the panels unless the dialog is accepted. The wait scope is opened only after the
 * dialog has closed, so it covers the engine's work and not the user's typing. changeSelection
 * asks just for a repaint, while the others also name the panels to update.
 */
#include "ui/shell/select_menu_commands.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/selection_dialogs.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/editor.h"

void changeSelection(DocumentWindow& window, SelectionCommand command)
{
    {
        // The inner block ends this scope before the repaint is asked for.
        vorn::CWaitCursorScope wait;
        const vorn::TEditContext context = editContextOf(window);
        switch (command) {
        case SelectionCommand::All:
            vorn::SelectAll(context);
            break;
        case SelectionCommand::Clear:
            vorn::SelectClear(context);
            break;
        case SelectionCommand::Inverse:
            vorn::SelectInverse(context);
            break;
        }
    }
    window.requestFullRepaint();
}

void selectFromActiveLayer(DocumentWindow& window, WindowServices& services, int source)
{
    {
        vorn::CWaitCursorScope wait;
        // The layer active once an undo or redo stopped part way is finished.
        (void)window.finishStoppedStep();
        const vorn::CMangaDocument* document = window.editor().Document();
        // Read after the stopped step is finished, since that may change which layer is active.
        // Without a document, or with one that has no layers, the index is -1, and the engine
        // command is still called with it.
        const int layer = document && document->LayerCount() > 0 ? document->ActiveIndex() : -1;
        vorn::SelectFromLayerPixels(editContextOf(window), layer, source, false);
    }
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}

void growSelectionByDialog(DocumentWindow& window, WindowServices& services, SelectionGrowth growth)
{
    // One dialog class serves both directions; here they differ in the title, text 60 or 61, and
    // in the engine command run afterwards.
    const bool expand = growth == SelectionGrowth::Expand;
    DialogExpand dialog;
    dialog.setWindowTitle(UiText::common(AppContext::instance(), expand ? 60 : 61));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const vorn::CDialogWaitScope wait;
    const vorn::TEditContext context = editContextOf(window);
    if (expand)
        vorn::SelectExtend(context, dialog.width(), dialog.roundCorners(), nullptr);
    else
        vorn::SelectShrink(context, dialog.width(), dialog.roundCorners(), nullptr);
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}

void drawSelectionBorderByDialog(DocumentWindow& window, WindowServices& services)
{
    DialogBorder dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const vorn::CDialogWaitScope wait;
    // The top byte is forced to 0xff and the lower 24 bits are kept: 0x00336699 becomes
    // 0xff336699.
    const vorn::TBpp32 fore = vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u;
    vorn::FillBorder(editContextOf(window), fore, dialog.position(), dialog.width(), dialog.roundCorners(), nullptr);
    // Stored only once the border has been painted, so a cancelled dialog leaves the remembered
    // values as they were.
    DialogBorder::storeLastValues(dialog.position(), dialog.width(), dialog.roundCorners());
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI);
}
