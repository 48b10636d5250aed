/*
 * Carries out view commands on a document window, on the engine-wide settings or on both a
 * document and its panels. Each function first checks that what it needs exists, changes the
 * state, and only then asks for the repaint, layout or panel update that makes the change visible.
 * The onion skin functions share the document's onionSkin object: toggling an option creates it,
 * while stepping through frames needs it to exist and be enabled.
 */
#include "ui/shell/view_menu_commands.h"

#include "app/config_file.h"
#include "app/update_flags.h"
#include "ui/dialogs/dialog_grid.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "platform/wait_cursor.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/edit/document_look_commands.h"
#include "engine/edit/engine_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/view_commands.h"

#include <memory>

void zoomDocumentView(DocumentWindow& window, WindowServices& services,
                      const std::function<void(vorn::CViewCommands&)>& zoom)
{
    vorn::CMangaView* view = window.editor().View();
    if (!view)
        return;
    // The scope lasts to the end of the function, so the wait cursor also covers the panel update.
    const vorn::CWaitCursorScope wait;
    zoom(*view->commands);
    view->UpdateScrollBars();
    window.requestFullRepaint();
    services.updatePanels(UpdateFlags::BRUSH | UpdateFlags::NAVI);
}

void toggleDisplayFlag(DocumentWindow* active, bool vorn::CEngineSettings::*flag)
{
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    // The member pointer picks the flag, so one function serves any boolean setting of the engine.
    settings.*flag = !(settings.*flag);
    if (active)
        active->invalidateView();
}

void editGridSettings(ConfigFile* config, DocumentWindow* active)
{
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    DialogGrid dialog;
    dialog.showSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's values enter the live settings only after OK, and the configuration is then
    // written from that same object, so the two agree.
    dialog.storeSettings(settings);
    if (config)
        (void)config->writeEngineSettings(settings);
    if (active)
        active->updateLayout();
}

void toggleComicGuide(DocumentWindow& window)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document)
        return;
    document->comicGuide.visible = !document->comicGuide.visible;
    window.updateLayout();
}

void toggleTransparentBackground(DocumentWindow& window, WindowServices& services)
{
    if (window.editor().Document() && window.editor().History()) {
        (void)vorn::ToggleTransparentBackground(editContextOf(window));
        window.invalidateView();
    }
    // Outside the test on purpose of order: the panels are refreshed whether or not the toggle
    // ran.
    services.updatePanels(UpdateFlags::NAVI_R);
}

void toggleOnionSkinOption(DocumentWindow& window, WindowServices& services, OnionSkinOption option)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document)
        return;
    if (!document->onionSkin)
        document->onionSkin = std::make_unique<vorn::COnionSkin>(document);
    vorn::COnionSkin& onion = *document->onionSkin;
    switch (option) {
    case OnionSkinOption::Shown: onion.enabled = !onion.enabled; break;
    case OnionSkinOption::BaseFrame: onion.baseFrame = !onion.baseFrame; break;
    case OnionSkinOption::Neighbours: onion.showNeighbours = !onion.showNeighbours; break;
    }
    const vorn::CWaitCursorScope wait;
    // Activating the active layer again rebuilds the neighbour frames' inks.
    document->SetActiveLayer(document->LayerCount() > 0 ? document->ActiveIndex() : -1);
    services.updatePanels(UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void stepOnionSkinFrame(DocumentWindow& window, WindowServices& services, bool forward)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document || !document->onionSkin || !document->onionSkin->enabled)
        return;
    const vorn::COnionSkin& onion = *document->onionSkin;
    vorn::TFrameList frames;
    frames.Build(onion);
    if (frames.Count() < 2)
        return;
    int layer = forward ? onion.NextFrameIndex() : onion.PrevFrameIndex();
    // No neighbour in this direction means wrapping round. With frames at layers 2, 5 and 9,
    // stepping forward past the end gives 2 and stepping back past the start gives 9.
    if (layer == -1)
        layer = forward ? frames[0] : frames[frames.Count() - 1];
    // The entry taken by wrapping is tested as well, so -1 is not passed on as the active layer.
    if (layer == -1)
        return;
    const vorn::CWaitCursorScope wait;
    document->SetActiveLayer(layer);
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R);
}
