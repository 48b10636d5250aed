#include "ui/shell/layer_menu_commands.h"

#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "platform/wait_cursor.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/mirror_commands.h"

#include <string>

void fillLayerWithForeColour(DocumentWindow& window, WindowServices& services)
{
    {
        vorn::CWaitCursorScope wait;
        vorn::FillSelection(editContextOf(window), vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u);
    }
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void clearActiveLayers(DocumentWindow& window, WindowServices& services)
{
    {
        vorn::CWaitCursorScope wait;
        vorn::ClearLayers(editContextOf(window));
    }
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void flipActiveLayerVertically(DocumentWindow& window, WindowServices& services)
{
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::FlipLayerVertical(editContextOf(window));
    }
    services.updatePanels(flags);
}

void mirrorActiveLayer(DocumentWindow& window, WindowServices& services)
{
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::MirrorLayer(editContextOf(window));
    }
    services.updatePanels(flags);
}

void resetMaterialScale(DocumentWindow& window)
{
    vorn::ResetMaterial(editContextOf(window), true, false, std::string());
    window.updateLayout();
}

void resetMaterialRotation(DocumentWindow& window)
{
    vorn::ResetMaterial(editContextOf(window), false, true, std::string());
    window.updateLayout();
}

void rasterizeLayerMaterials(DocumentWindow& window, WindowServices& services)
{
    vorn::RasterizeMaterials(editContextOf(window), "Merge Material");
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}
