/*
 * Probes an X server by connecting, passing an empty name as null so that Xlib reads DISPLAY.
 */
#include "platform/display_session.h"

#include <X11/Xlib.h>

namespace vorn {

bool CanOpenXDisplay(const std::string& name)
{
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace vorn
