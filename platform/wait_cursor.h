#pragma once
// The wait cursor around long operations, as an application-wide override
// cursor. BeginWaitCursor returns a handle that RestoreCursor takes back;
// each handle restores exactly once, so a handle restored twice, or a copy of
// it restored as well, never pops somebody else's override. Sections may
// nest. Without a GUI application, or off its thread, both do nothing.
#include <cstdint>

namespace vorn {

struct TCursorHandle {
    std::uint64_t token = 0;  // 0: nothing to restore
};

TCursorHandle BeginWaitCursor();
void RestoreCursor(TCursorHandle previous);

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
