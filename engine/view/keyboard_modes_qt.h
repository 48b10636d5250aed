#pragma once
// Qt key events of a canvas window handed to its tool controller as Windows
// virtual-key codes (the key-state service's table). Auto-repeated events
// and keys without a code are dropped. GUI thread only.
class QKeyEvent;

namespace vorn {

class CMangaToolController;

// The code of the event's key; 0 for an auto-repeat or a key without one.
int KeyEventToVk(const QKeyEvent& event);

// A press goes to OnKeyDown, a release to OnKeyUp; returns their update
// flags, 0 for a dropped event or an event of another type.
int DeliverKeyEvent(CMangaToolController& controller, const QKeyEvent& event);

} // namespace vorn
