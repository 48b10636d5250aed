#pragma once
// The canvas window's cursors by the tool controller's cursor code: the
// tool cursor images of the resources with their hot spots, and Qt's own
// shapes for the hand, size and text codes. Made once per process, on first
// use (application thread).
#include <QCursor>

// pressed: a tool press is in progress (the hand closes). handleDirection
// is the tool controller's direction of the handle under the pointer, read
// for the handle code only.
QCursor toolCursorFor(int code, bool pressed, int handleDirection);

// The cursor over a canvas window while a material paste waits on it.
QCursor materialMoveCursor();

// The image name (without folder and suffix) a code shows, empty for codes
// that use one of Qt's shapes.
const char* toolCursorImage(int code);
