/*
 * Translates a Qt key event into a virtual-key code, then routes it by event type to the
 * controller's press or release handler. Code 0 ends the delivery early; otherwise the handler's
 * flags come back unchanged.
 */
#include "engine/view/keyboard_modes_qt.h"

#include "engine/view/tool_controller.h"
#include "platform/key_state.h"

#include <QKeyEvent>

namespace vorn {

int KeyEventToVk(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return 0;
    return QtKeyToVk(event.key(), event.modifiers());
}

int DeliverKeyEvent(CMangaToolController& controller, const QKeyEvent& event)
{
    const int vk = KeyEventToVk(event);
    if (vk == 0)
        return 0;
    if (event.type() == QEvent::KeyPress)
        return controller.OnKeyDown(vk);
    if (event.type() == QEvent::KeyRelease)
        return controller.OnKeyUp(vk);
    return 0;
}

} // namespace vorn
