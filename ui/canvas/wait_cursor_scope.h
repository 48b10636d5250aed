#pragma once
// The wait cursor for the life of a scope, around the canvas window's long
// engine calls (reading, writing, flattening).
#include "platform/wait_cursor.h"

class WaitCursorScope {
public:
    WaitCursorScope() : handle(vorn::BeginWaitCursor()) {}
    ~WaitCursorScope() { vorn::RestoreCursor(handle); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    vorn::TCursorHandle handle;
};
