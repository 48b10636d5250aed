/*
 * Finds the colour manager behind a document window, flips its display settings or lends it to the
 * settings dialog. Each command looks the manager up again and answers false, changing nothing,
 * when there is none. The toggles ask for no repaint here, so refreshAfterColourManagement has to
 * follow them, while the dialog repaints through its own callback as it runs.
 */
#include "ui/shell/colour_management_commands.h"

#include "app/update_flags.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_cms.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_palette.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/view/editor.h"

namespace {

vorn::CColorManager* documentColourManager(DocumentWindow& window)
{
    // A window without a document and a document without a manager both come out as null. The
    // pointer is borrowed: the document keeps ownership.
    vorn::CMangaDocument* document = window.editor().Document();
    return document ? document->colorManager.get() : nullptr;
}

// The palette's swatches are shown through the document's colour manager.
void repaintPaletteSwatches()
{
    if (WidgetPalette* palette = panelRegistry().palettePanel)
        palette->list->update();
}

} // namespace

bool hasColourManagement(DocumentWindow& window)
{
    return documentColourManager(window) != nullptr;
}

bool toggleDisplayConversion(DocumentWindow& window)
{
    vorn::CColorManager* colours = documentColourManager(window);
    if (!colours)
        return false;
    colours->SetEnabled(!colours->IsEnabled());
    return true;
}

bool toggleSoftProof(DocumentWindow& window)
{
    vorn::CColorManager* colours = documentColourManager(window);
    if (!colours)
        return false;
    colours->SetCmykView(!colours->IsCmykView());
    return true;
}

bool editColourManagement(DocumentWindow& window, WindowServices& services, const vorn::CIccProfileList& profiles,
                          const QString& profileFolder, bool& outUseMonitorProfile)
{
    vorn::CColorManager* colours = documentColourManager(window);
    if (!colours)
        return false;
    DialogCMSTarget target;
    target.manager = colours;
    target.profiles = &profiles;
    target.profileFolder = profileFolder;
    // Captures its arguments by reference, so the callback must not be kept beyond this call.
    target.redraw = [&window, &services] {
        window.updateLayout();
        services.updatePanels(UpdateFlags::NAVI | UpdateFlags::COLOR);
        repaintPaletteSwatches();
    };
    // On Cancel `outUseMonitorProfile` keeps the caller's value and the document isn't marked
    // changed.
    if (!runColorManagementDialog(target, nullptr))
        return false;
    if (auto* child = dynamic_cast<WidgetChild*>(&window))
        child->unsavedExtraChange = true;
    outUseMonitorProfile = colours->GetUseOutputProfile();
    return true;
}

void refreshAfterColourManagement(WindowServices& services)
{
    services.updatePanels(UpdateFlags::COLOR | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R);
    repaintPaletteSwatches();
    // With no active window the panels and swatches are still refreshed.
    if (DocumentWindow* window = services.currentChild())
        window->updateWindowTitle(QString());
}
