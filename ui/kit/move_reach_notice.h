#pragma once
// What the painter is told when a layer move goes less far than asked: a
// layer's store holds content only so far out, so a drag, a pending move
// committed by a command, or an alignment may go part of the way or not at
// all. The notice goes where tool refusals go, the status line's hint
// place: a drag or a menu command must not stop for a message box.
#include "engine/edit/layer_move_commands.h"

#include <QString>

class DocumentWindow;
class WindowServices;

// The notice for a move that went that far; empty when it went as asked.
QString moveReachNotice(const vorn::TMoveReach& reach);

// Shows the notice for the move in the status line when there is one.
void tellMoveReach(WindowServices* services, const vorn::TMoveReach& reach);

// One call that may commit the window's pending layer move, watched: how far
// the move can go is taken before the call, and told after it when the call
// committed a move that went less far than asked. A call that leaves the
// move pending tells nothing.
class PendingMoveWatch {
public:
    explicit PendingMoveWatch(DocumentWindow& window);
    void tell(WindowServices* services) const;

private:
    DocumentWindow& window;
    vorn::TMoveReach reach;
};
