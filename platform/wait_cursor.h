#pragma once
// The wait cursor around long operations, as an application-wide override
// cursor. BeginWaitCursor returns a handle that RestoreCursor takes back;
// each handle restores exactly once, so a handle restored twice, or a copy of
// it restored as well, never pops somebody else's override. Sections may
// nest: the application's override cursors then hold the wait cursor once,
// until the outermost section ends. Neither throws: when memory runs out a
// section may go without the wait cursor, but one that went up comes off
// again, and nothing else is taken off. Without a GUI application, or off its thread, both do nothing.
#include <cstdint>

namespace vorn {

struct TCursorHandle {
    std::uint64_t token = 0;  // 0: nothing to restore
};

TCursorHandle BeginWaitCursor() noexcept;
void RestoreCursor(TCursorHandle previous) noexcept;

// The wait cursor for the life of a scope.
class CWaitCursorScope {
public:
    CWaitCursorScope() : handle_(BeginWaitCursor()) {}
    ~CWaitCursorScope() { RestoreCursor(handle_); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    TCursorHandle handle_;
};

} // namespace vorn
