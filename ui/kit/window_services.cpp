/*
 * Keeps one process-wide pointer, which the setter replaces without ever deleting the old object.
 */
#include "ui/kit/window_services.h"

namespace {

WindowServices* registered = nullptr;

} // namespace

WindowServices* windowServices()
{
    return registered;
}

void setWindowServices(WindowServices* services)
{
    registered = services;
}
