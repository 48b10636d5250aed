// The View menu's colour management: switching the active document's
// display conversion and its CMYK soft proof on and off, and the settings
// dialog, which edits the document's colour manager live and puts it back
// on Cancel. None of them records an undo step; the settings dialog marks
// the document changed after OK, since the profiles travel with it.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/view/editor.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_cms.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

namespace {

vorn::CColorManager* colourManagerOf(DocumentWindow* window)
{
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    return document ? document->colorManager.get() : nullptr;
}

// The palette's swatches are shown through the document's colour manager.
void repaintPalette()
{
    if (WidgetPalette* palette = panelRegistry().palettePanel)
        palette->list->update();
}

} // namespace

void MainWindow::onViewCMS()
{
    vorn::CColorManager* colours = colourManagerOf(currentChild());
    if (!colours)
        return;
    colours->SetEnabled(!colours->IsEnabled());
    refreshAfterColorManagement();
}

void MainWindow::onViewCMSProof()
{
    vorn::CColorManager* colours = colourManagerOf(currentChild());
    if (!colours)
        return;
    colours->SetCmykView(!colours->IsCmykView());
    refreshAfterColorManagement();
}

void MainWindow::onViewCMSSettings()
{
    DocumentWindow* window = currentChild();
    vorn::CColorManager* colours = colourManagerOf(window);
    if (!colours)
        return;
    DialogCMSTarget target;
    target.manager = colours;
    target.profiles = &iccProfiles;
    target.profileFolder = paths.iccProfileFolder;
    target.redraw = [this, window] {
        window->updateLayout();
        updatePanels(UpdateFlags::NAVI | UpdateFlags::COLOR);
        repaintPalette();
    };
    if (runColorManagementDialog(target, nullptr)) {
        if (auto* child = dynamic_cast<WidgetChild*>(window))
            child->unsavedExtraChange = true;
        options.useMonitorProfile = colours->GetUseOutputProfile();
        persistOptions();
    }
    refreshAfterColorManagement();
}

void MainWindow::refreshAfterColorManagement()
{
    updatePanels(UpdateFlags::COLOR | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R);
    repaintPalette();
    if (DocumentWindow* window = currentChild())
        window->updateWindowTitle(QString());
}
