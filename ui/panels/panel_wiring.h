#pragma once
// Joins the docks in one place: the panels that announce a change of the
// brush or of the fore colour to the panels that follow it, so that no panel
// calls another. A panel the registry lacks is left out; joining again adds
// no second connection. The main window joins its docks once they are
// built. GUI thread only.
struct PanelRegistry;

void connectPanels(const PanelRegistry& panels);
