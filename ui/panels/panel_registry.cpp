/*
 * Holds the shared registry, constructed on the first call.
 */
#include "ui/panels/panel_registry.h"

PanelRegistry& panelRegistry()
{
    static PanelRegistry registry;
    return registry;
}
