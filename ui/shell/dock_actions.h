#pragma once
// The Window menu's entry for each dock it shows and hides: one table for
// the menu's check marks and for disabling the entries of docks never built.
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include <array>

struct DockAction {
    QAction* action;
    DockPanel panel;
};

inline std::array<DockAction, 9> dockActions(const Ui_MainWindow& ui)
{
    return {{{ui.action_WindowColor, DockPanel::Color},
             {ui.action_WindowPalette, DockPanel::Palette},
             {ui.action_WindowBrushPreview, DockPanel::BrushPreview},
             {ui.action_WindowBrushControl, DockPanel::BrushControl},
             {ui.action_WindowBrush, DockPanel::Brush},
             {ui.action_WindowNavigator, DockPanel::Navi},
             {ui.action_WindowLayer, DockPanel::Layer},
             {ui.action_WindowReference, DockPanel::Reference},
             {ui.action_WindowBrushSize, DockPanel::BrushSize}}};
}
