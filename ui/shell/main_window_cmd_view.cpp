// The View menu: zoom, mirror and rotation of the active view, the grid,
// pixel grid, guides and brush-size outline, the comic guide's display, the
// transparent background and the onion skin. These change how a document is
// shown; only the background toggle records an undo step.
#include "ui/shell/main_window.h"

#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui_main_window.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/edit/document_look_commands.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <QAction>

DocumentWindow* MainWindow::viewCommandTarget(QAction* own, bool guarded, bool busyTest)
{
    if (guarded && !guardSlot(sender(), own, &MainWindow::onViewMenu))
        return nullptr;
    if (busyTest && isMenuForbidden())
        return nullptr;
    DocumentWindow* window = currentChild();
    return window && window->editor().View() ? window : nullptr;
}

void MainWindow::viewZoomCommand(QAction* own, const std::function<void(vorn::CViewCommands&)>& zoom)
{
    DocumentWindow* window = viewCommandTarget(own, true, true);
    if (!window)
        return;
    // A pending material paste is placed on the view as it stands.
    const WidgetMaterialPaste* paste = central ? central->materialPasteBar : nullptr;
    if (paste && paste->isPasting() && paste->target() == window->widget())
        return;
    vorn::CMangaView& view = *window->editor().View();
    const vorn::CWaitCursorScope wait;
    zoom(*view.commands);
    view.UpdateScrollBars();
    window->requestFullRepaint();
    updatePanels(UpdateFlags::BRUSH | UpdateFlags::NAVI);
}

void MainWindow::onViewZoomIn()
{
    viewZoomCommand(ui->action_ViewZoomIn, [](vorn::CViewCommands& c) { c.ZoomIn(); });
}

void MainWindow::onViewZoomOut()
{
    viewZoomCommand(ui->action_ViewZoomOut, [](vorn::CViewCommands& c) { c.ZoomOut(); });
}

void MainWindow::onViewZoomAdjust()
{
    viewZoomCommand(ui->action_ViewZoomAdjust, [](vorn::CViewCommands& c) { c.FitToWindow(); });
}

void MainWindow::onViewZoom100()
{
    viewZoomCommand(ui->action_ViewZoom100, [](vorn::CViewCommands& c) { c.SetZoom(1.0); });
}

void MainWindow::onViewZoom200()
{
    viewZoomCommand(ui->action_ViewZoom200, [](vorn::CViewCommands& c) { c.SetZoom(2.0); });
}

// The window mirrors or resets its view and refreshes its scroll bars, the
// panels and the navigator's buttons, which show the view's state.
void MainWindow::onViewFlip()
{
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewFlip, true, true))
        window->flipView();
}

void MainWindow::onViewFlipInit()
{
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewFlipInit, true, true))
        window->resetViewRotation();
}

void MainWindow::rotateView(QAction* own, bool right)
{
    DocumentWindow* window = viewCommandTarget(own, true, true);
    if (!window)
        return;
    // The window turns its view and refreshes the panels and navigator.
    if (right)
        window->rotateViewRight();
    else
        window->rotateViewLeft();
}

void MainWindow::onViewRight() { rotateView(ui->action_ViewRight, true); }
void MainWindow::onViewLeft() { rotateView(ui->action_ViewLeft, false); }

void MainWindow::toggleViewFlag(QAction* own, bool guarded, bool vorn::CEngineSettings::*flag)
{
    if (guarded) {
        if (!guardSlot(sender(), own, &MainWindow::onViewMenu) || isMenuForbidden())
            return;
    }
    // The flag is global: it changes with no document open too.
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    settings.*flag = !(settings.*flag);
    if (DocumentWindow* window = currentChild())
        window->invalidateView();
    enableToolOptionBars();
}

void MainWindow::onViewGrid() { toggleViewFlag(ui->action_ViewGrid, true, &vorn::CEngineSettings::showGrid); }
void MainWindow::onViewPixelGrid()
{
    toggleViewFlag(ui->action_ViewPixelGrid, true, &vorn::CEngineSettings::showPixelGrid);
}
void MainWindow::onViewBrushSize()
{
    toggleViewFlag(ui->action_ViewBrushSize, true, &vorn::CEngineSettings::showBrushSize);
}
void MainWindow::onViewGuides() { toggleViewFlag(ui->action_ViewGuides, false, &vorn::CEngineSettings::showGuides); }

void MainWindow::onViewComicShow()
{
    if (!guardSlot(sender(), ui->action_ViewComicShow, &MainWindow::onViewMenu))
        return;
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document)
        return;
    document->comicGuide.visible = !document->comicGuide.visible;
    window->updateLayout();
}

void MainWindow::onViewTrans()
{
    if (!guardSlot(sender(), ui->action_ViewTrans, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    if (DocumentWindow* window = currentChild()) {
        if (window->editor().Document() && window->editor().History()) {
            (void)vorn::ToggleTransparentBackground(editContextOf(*window));
            window->invalidateView();
        }
    }
    updatePanels(UpdateFlags::NAVI_R);
}

void MainWindow::toggleOnionSkinOption(int option)
{
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document)
        return;
    if (!document->onionSkin)
        document->onionSkin = std::make_unique<vorn::COnionSkin>(document);
    vorn::COnionSkin& onion = *document->onionSkin;
    switch (option) {
    case 0: onion.enabled = !onion.enabled; break;
    case 1: onion.baseFrame = !onion.baseFrame; break;
    case 2: onion.showNeighbours = !onion.showNeighbours; break;
    default: break;
    }
    const vorn::CWaitCursorScope wait;
    // Activating the active layer again rebuilds the neighbour frames' inks.
    document->SetActiveLayer(document->LayerCount() > 0 ? document->ActiveIndex() : -1);
    updatePanels(UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::stepOnionFrame(int direction)
{
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document || !document->onionSkin || !document->onionSkin->enabled)
        return;
    const vorn::COnionSkin& onion = *document->onionSkin;
    vorn::TFrameList frames;
    frames.Build(onion);
    if (frames.Count() < 2)
        return;
    // Stepping wraps round at both ends.
    int layer = direction == 1 ? onion.NextFrameIndex() : onion.PrevFrameIndex();
    if (layer == -1)
        layer = direction == 1 ? frames[0] : frames[frames.Count() - 1];
    if (layer == -1)
        return;
    const vorn::CWaitCursorScope wait;
    document->SetActiveLayer(layer);
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R);
}

void MainWindow::onViewOnion() { toggleOnionSkinOption(0); }
void MainWindow::onViewOnionBase() { toggleOnionSkinOption(1); }
void MainWindow::onViewOnionNextPrev() { toggleOnionSkinOption(2); }
void MainWindow::onViewOnionUpper() { stepOnionFrame(1); }
void MainWindow::onViewOnionLower() { stepOnionFrame(0); }
