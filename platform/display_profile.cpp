#include "platform/display_profile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vorn {

namespace {

// Real display profiles are a few kilobytes; a property beyond this is not
// one, and is not worth holding.
constexpr long kMaxProfileBytes = 16L * 1024 * 1024;

} // namespace

std::vector<std::uint8_t> DisplayProfileBytes()
{
    std::vector<std::uint8_t> bytes;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return bytes;
    const Atom atom = XInternAtom(display, "_ICC_PROFILE", True);
    if (atom != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units.
        const int status = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, kMaxProfileBytes / 4, False,
                                              AnyPropertyType, &type, &format, &count, &remaining, &data);
        if (status == Success && data && format == 8 && remaining == 0)
            bytes.assign(data, data + count);
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return bytes;
}

} // namespace vorn
