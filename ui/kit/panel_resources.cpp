#include "ui/kit/panel_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerPanelResources()
{
    Q_INIT_RESOURCE(panels);
    Q_INIT_RESOURCE(brushes);
}

void initPanelResources()
{
    static const bool registered = (registerPanelResources(), true);
    (void)registered;
}
